#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/services/CloudDatabase.h"

class CloudWorker;

// The realtime database kept by the local cloud. Every value is stored as leaves under their full
// paths (db_nodes), and every write is also appended to db_write_queue, the writes a connected
// provider would still owe the server; with no server the queue only grows. With persistence on,
// both live in cloud.sqlite and last across runs; otherwise in memory, gone with the process.
class LocalCloudDatabase : public CloudDatabase {
public:
    explicit LocalCloudDatabase(std::shared_ptr<CloudWorker> worker) : _worker(std::move(worker)) {}

    bool SetPersistenceEnabled(bool enabled) override;
    CloudTask<DataSnapshot> GetValueAsync(std::string_view path) override;
    CloudWriteTask SetValueAsync(std::string_view path, const CloudValue& value) override;
    CloudWriteTask RemoveValueAsync(std::string_view path) override;

    bool persistenceEnabled() const { return _persistent; }

private:
    // The tables' schema for this database; the first request fixes it.
    std::string Schema();
    CloudWriteTask Write(std::string_view path, const CloudValue* value);

    std::shared_ptr<CloudWorker> _worker;
    bool _persistent = false;
    bool _used = false;
};

// The path with its outer slashes trimmed, or an error naming what is wrong with it.
Result<std::string> NormalisedDatabasePath(std::string_view path);

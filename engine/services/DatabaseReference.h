#pragma once

#include <string>
#include <string_view>

#include "engine/services/CloudDatabase.h"

// A path in a cloud database, as a value: Child adds keys, the operations act on the path.
class DatabaseReference {
public:
    DatabaseReference() = default;
    DatabaseReference(CloudDatabase& database, std::string path) : _database(&database), _path(std::move(path)) {}

    // The reference one key (or a slash path of keys) further down.
    DatabaseReference Child(std::string_view pathFromHere) const;
    const std::string& path() const { return _path; }
    bool valid() const { return _database != nullptr; }

    CloudTask<DataSnapshot> GetValueAsync() const;
    CloudWriteTask SetValueAsync(const CloudValue& value) const;
    CloudWriteTask RemoveValueAsync() const;

private:
    CloudDatabase* _database = nullptr;
    std::string _path;
};

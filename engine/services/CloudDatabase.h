#pragma once

#include <string>
#include <string_view>

#include "engine/services/CloudTask.h"
#include "engine/services/CloudValue.h"
#include "engine/services/DataSnapshot.h"

class DatabaseReference;

// The cloud platform's realtime database: JSON values at slash paths ("users/<id>/coins").
// Writing a value at a path replaces everything under it. A path is a list of keys, each non-empty
// and without '.', '#', '$', '[', ']' or control characters; a request with a bad path fails.
class CloudDatabase {
public:
    virtual ~CloudDatabase() = default;
    // Keeps a local copy of the data and the queued writes on disk, across runs. Only before the
    // database is first used; false (and no change) afterwards.
    virtual bool SetPersistenceEnabled(bool enabled) = 0;
    virtual CloudTask<DataSnapshot> GetValueAsync(std::string_view path) = 0;
    virtual CloudWriteTask SetValueAsync(std::string_view path, const CloudValue& value) = 0;
    virtual CloudWriteTask RemoveValueAsync(std::string_view path) = 0;

    DatabaseReference RootReference();
    DatabaseReference GetReference(std::string_view path);
};

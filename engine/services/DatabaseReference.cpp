/*
 * Builds references that pair a database with a path, and forwards reads, writes and removals at
 * that path to the database.
 */
#include "engine/services/DatabaseReference.h"

namespace {
constexpr const char* kNoDatabase = "the reference has no database";
}

DatabaseReference CloudDatabase::RootReference() { return DatabaseReference(*this, ""); }
DatabaseReference CloudDatabase::GetReference(std::string_view path) {
    return DatabaseReference(*this, std::string(path));
}

DatabaseReference DatabaseReference::Child(std::string_view pathFromHere) const {
    // The root's path is empty, so the key stands alone; joining would give "/users" rather than
    // "users".
    if (_path.empty()) return DatabaseReference(*_database, std::string(pathFromHere));
    return DatabaseReference(*_database, _path + "/" + std::string(pathFromHere));
}

// A default-made reference has no database and answers with a failed task instead of dereferencing
// null.
CloudTask<DataSnapshot> DatabaseReference::GetValueAsync() const {
    return _database ? _database->GetValueAsync(_path) : CloudTask<DataSnapshot>::Failed(kNoDatabase);
}

CloudWriteTask DatabaseReference::SetValueAsync(const CloudValue& value) const {
    return _database ? _database->SetValueAsync(_path, value) : CloudWriteTask::Failed(kNoDatabase);
}

CloudWriteTask DatabaseReference::RemoveValueAsync() const {
    return _database ? _database->RemoveValueAsync(_path) : CloudWriteTask::Failed(kNoDatabase);
}

#pragma once

#include "engine/core/Event.h"
#include "engine/core/Result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Everything the game keeps between runs, as typed key-value rows in one SQLite file:
// prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value NOT NULL), kind "string", "int" or "float".
//
// Reads never fail: a missing key, a key stored under another kind, or a value that does not fit
// its kind (a hand-edited file) reads as the default. A value that does not fit is bad data, not a
// miss: LastReadWasBad() says so, and KeepAside saves it from being overwritten. Writes never throw:
// a failed write leaves the stored value as it was and its reason in LastError(). Every Set is
// committed and synced before it returns, so a process killed right afterwards still finds the
// value on the next Open; writes made inside a StoreTransaction land together at its Commit.
class KeyValueStore {
public:
    // Opens or creates the store, creating parent folders as needed. A file that exists but is not
    // a readable store is moved aside as "<name>.corrupt-<UTC yyyymmddThhmmssZ>" (with its side
    // files) and a fresh store started; Warnings() then says so. Fails only when no store can be
    // opened or created at that path.
    static Result<std::unique_ptr<KeyValueStore>> Open(const std::filesystem::path& file);
    // A store that lives and dies with the object, for tests and hosts with no data folder.
    static std::unique_ptr<KeyValueStore> OpenInMemory();

    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // What Open had to do about the file it found, for the host to log.
    const std::vector<std::string>& Warnings() const { return _warnings; }
    // Why the last operation failed, or empty when it succeeded.
    const std::string& LastError() const { return _lastError; }
    // The last Get found its key under its kind with a value that does not fit it.
    bool LastReadWasBad() const { return _lastReadWasBad; }
    // Copies the key's row, as stored, to "<key>.unreadable-<UTC yyyymmddThhmmssZ>" (once per
    // distinct value), so a bad value outlives the good one written over it. `what` says what is
    // wrong with it. Returns the warning it also sends to `warned`.
    Result<std::string> KeepAside(std::string_view key, std::string_view what = "a value that does not fit its kind");
    // Warnings about stored data found after Open (a bad value kept aside), for the app to show.
    Event<const std::string&> warned;


    void SetString(std::string_view key, std::string_view value);
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    void SetInt(std::string_view key, int32_t value);
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    void SetFloat(std::string_view key, float value);
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Folds the write-ahead log into the main file; values are already durable without it.
    // Inside a transaction it waits for the Commit.
    void Save();

private:
    friend class StoreTransaction;
    KeyValueStore(sqlite3* db, std::string location, std::vector<std::string> warnings);

    // Prepares the cached statements; returns SQLite's message on failure, empty on success.
    std::string Prepare();
    // Positions _get on the row of `key` if it is stored under `kind`; the caller resets _get.
    bool Find(std::string_view key, std::string_view kind) const;
    // Steps a cached write statement whose binding returned `bound`, recording a failure in _lastError.
    void RunWrite(sqlite3_stmt* statement, int bound, std::string_view what, std::string_view key);
    void BadValue(std::string_view key, std::string_view kind) const;
    bool Exec(const char* sql, std::string_view what);

    sqlite3* _db = nullptr;
    std::string _location;
    std::vector<std::string> _warnings;
    mutable std::string _lastError;
    mutable bool _lastReadWasBad = false;
    bool _inTransaction = false;
    bool _transactionFailed = false;  // a write inside the open transaction failed
    bool _writesRefused = false;      // a transaction could not start: its writes must not land alone
    bool _saveAfterCommit = false;

    sqlite3_stmt* _get = nullptr;
    sqlite3_stmt* _set = nullptr;
    sqlite3_stmt* _has = nullptr;
    sqlite3_stmt* _delete = nullptr;
    sqlite3_stmt* _deleteAll = nullptr;
    sqlite3_stmt* _asideExists = nullptr;
    sqlite3_stmt* _copy = nullptr;
};

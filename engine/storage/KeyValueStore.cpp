#include "engine/storage/KeyValueStore.h"

#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <limits>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kKindString = "string";
constexpr std::string_view kKindInt = "int";
constexpr std::string_view kKindFloat = "float";

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value NOT NULL)";

// Every SQLite database file starts with these 16 bytes.
constexpr std::string_view kSqliteHeader{"SQLite format 3\0", 16};

// Files SQLite keeps beside a database; they are part of it and move with it.
constexpr std::array<const char*, 3> kSideFiles{"-wal", "-shm", "-journal"};

// Another process (a second game window) may hold the lock for a moment.
constexpr int kBusyTimeoutMs = 2000;

bool IsCorruption(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string Message(sqlite3* db, int rc) { return db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc); }

std::string Quoted(std::string_view text) {
    std::string quoted = "'";
    quoted += text;
    quoted += "'";
    return quoted;
}

// The view is bound without a copy: every use resets and clears the statement before returning.
// An empty view may have a null pointer, which SQLite would store as NULL rather than "".
int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    return sqlite3_bind_text64(statement, index, text.empty() ? "" : text.data(),
                               static_cast<sqlite3_uint64>(text.size()), SQLITE_STATIC, SQLITE_UTF8);
}

int BindKeyAndKind(sqlite3_stmt* statement, std::string_view key, std::string_view kind) {
    const int rc = BindText(statement, 1, key);
    return rc == SQLITE_OK ? BindText(statement, 2, kind) : rc;
}

// Leaves a cached statement ready for its next use, holding no pointers into the caller's views.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* statement) : _statement(statement) {}
    ~StatementUse() {
        sqlite3_reset(_statement);
        sqlite3_clear_bindings(_statement);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* _statement;
};

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text != nullptr ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                           : std::string();
}

// Runs a one-off query, handing each row to `onRow`. Returns SQLITE_OK or the failing code.
template <typename OnRow>
int Query(sqlite3* db, const char* sql, OnRow onRow) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        onRow(statement);
        rc = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Why an existing prefs table cannot hold our rows, or empty when it matches kCreateTable.
// The untyped value column matters: with a declared type SQLite would convert stored values.
std::string ShapeProblem(sqlite3* db, int& rc) {
    struct Column {
        std::string name, type;
        int notNull, primaryKey;
    };
    const std::array<Column, 3> expected{{{"key", "TEXT", 0, 1}, {"kind", "TEXT", 1, 0}, {"value", "", 1, 0}}};
    std::vector<Column> found;
    rc = Query(db, "PRAGMA table_info(prefs)", [&](sqlite3_stmt* row) {
        found.push_back(
            {ColumnText(row, 1), ColumnText(row, 2), sqlite3_column_int(row, 3), sqlite3_column_int(row, 5)});
    });
    // No table yet: Configure creates it.
    if (rc != SQLITE_OK || found.empty()) return {};
    bool same = found.size() == expected.size();
    for (size_t i = 0; same && i < found.size(); ++i) {
        same = SameName(found[i].name, expected[i].name) && SameName(found[i].type, expected[i].type) &&
               found[i].notNull == expected[i].notNull && found[i].primaryKey == expected[i].primaryKey;
    }
    if (same) return {};
    std::string columns;
    for (const Column& column : found) {
        if (!columns.empty()) columns += ", ";
        columns += column.name + (column.type.empty() ? "" : " " + column.type);
    }
    return "its prefs table has columns (" + columns +
           ") instead of (key TEXT PRIMARY KEY, kind TEXT NOT NULL, "
           "value NOT NULL)";
}

// What Open found in an existing file.
struct Inspection {
    sqlite3* db = nullptr;   // open and sound when both texts are empty
    std::string corruption;  // why the file is not a readable store: it gets moved aside
    std::string failure;     // why the file could not be looked at: it is left alone
};

Inspection Inspect(const fs::path& file) {
    Inspection result;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        result.failure = ec ? ec.message() : "it is not a regular file";
        return result;
    }
    // A zero-length file is an empty database to SQLite. Anything else without the header is not
    // ours, and SQLite must not get the chance to write over it.
    const uintmax_t size = fs::file_size(file, ec);
    if (ec) {
        result.failure = ec.message();
        return result;
    }
    if (size > 0) {
        std::array<char, kSqliteHeader.size()> header{};
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            result.failure = "it cannot be read";
            return result;
        }
        in.read(header.data(), static_cast<std::streamsize>(header.size()));
        if (std::string_view(header.data(), static_cast<size_t>(in.gcount())) != kSqliteHeader) {
            result.corruption = "it is not an SQLite database";
            return result;
        }
    }

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // Past the header a fixed query that fails with a plain error (a file format this SQLite
    // can't read) means the file can't be read, as corruption does; busy, I/O and permission
    // codes leave it alone.
    const auto fail = [&](int code, std::string corruptionText) {
        (IsCorruption(code) || (code & 0xff) == SQLITE_ERROR
             ? result.corruption
             : result.failure) = corruptionText.empty() ? Message(db, code) : std::move(corruptionText);
        sqlite3_close(db);
        return result;
    };
    if (rc != SQLITE_OK) return fail(rc, {});
    // Keep a damaged file and its log exactly as found, for whoever looks at it later.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    // The check answers "ok" or a list of problems; the first few say enough.
    std::string verdict;
    int problems = 0;
    rc = Query(db, "PRAGMA integrity_check(3)",
               [&](sqlite3_stmt* row) { verdict += (problems++ == 0 ? "" : "; ") + ColumnText(row, 0); });
    if (rc != SQLITE_OK) return fail(rc, {});
    if (verdict != "ok") return fail(SQLITE_CORRUPT, "the integrity check failed: " + verdict);
    // A file SQLite opens read-only though we may write it is of a format newer than it writes.
    if (sqlite3_db_readonly(db, "main") == 1 && ::access(file.c_str(), W_OK) == 0)
        return fail(SQLITE_CORRUPT, "its file format can't be written by this SQLite");

    std::string otherKind;
    rc = Query(db, "SELECT type FROM sqlite_schema WHERE name = 'prefs' COLLATE NOCASE AND type <> 'table'",
               [&](sqlite3_stmt* row) { otherKind = ColumnText(row, 0); });
    if (rc != SQLITE_OK) return fail(rc, {});
    if (!otherKind.empty()) return fail(SQLITE_CORRUPT, "its prefs is " + otherKind + ", not a table");

    std::string shape = ShapeProblem(db, rc);
    if (rc != SQLITE_OK) return fail(rc, {});
    if (!shape.empty()) return fail(SQLITE_CORRUPT, std::move(shape));

    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    result.db = db;
    return result;
}

fs::path WithSuffix(const fs::path& file, const char* suffix) {
    fs::path withSuffix = file;
    withSuffix += suffix;
    return withSuffix;
}

std::string UtcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::array<char, 32> text{};
    const size_t length = std::strftime(text.data(), text.size(), "%Y%m%dT%H%M%SZ", &utc);
    return std::string(text.data(), length);
}

// Anything at the path, or a check that fails, counts as there: nothing gets overwritten or left.
bool Occupied(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

bool Taken(const fs::path& target) {
    if (Occupied(target)) return true;
    for (const char* side : kSideFiles) {
        if (Occupied(WithSuffix(target, side))) return true;
    }
    return false;
}

// Moves a damaged store and its side files to "<name>.corrupt-<UTC stamp>[-n]" beside it.
Result<fs::path> MoveAside(const fs::path& file) {
    const std::string base = file.filename().string() + ".corrupt-" + UtcStamp();
    constexpr int kMaxAttempts = 1000;
    fs::path target;
    for (int attempt = 0;; ++attempt) {
        if (attempt == kMaxAttempts) return Error{"no free name like " + Quoted(base) + " in its folder"};
        target = file.parent_path() / (attempt == 0 ? base : base + "-" + std::to_string(attempt));
        if (!Taken(target)) break;
    }
    std::error_code ec;
    fs::rename(file, target, ec);
    if (ec) return Error{"renaming it to " + Quoted(target.string()) + " failed: " + ec.message()};
    for (const char* side : kSideFiles) {
        const fs::path sideFile = WithSuffix(file, side);
        if (!Occupied(sideFile)) continue;
        // Left behind, an old log would be replayed into the fresh store.
        fs::rename(sideFile, WithSuffix(target, side), ec);
        if (ec) {
            return Error{"it was moved to " + Quoted(target.string()) + " but its side file " +
                         Quoted(sideFile.string()) + " could not be moved: " + ec.message()};
        }
    }
    return target;
}

// Journal settings and the table. Returns SQLite's message on failure, empty on success.
std::string Configure(sqlite3* db, bool onDisk, std::vector<std::string>& warnings, const std::string& where) {
    if (onDisk) {
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        std::string mode;
        int rc = Query(db, "PRAGMA journal_mode=WAL", [&](sqlite3_stmt* row) { mode = ColumnText(row, 0); });
        if (rc != SQLITE_OK) return sqlite3_errmsg(db);
        if (mode != "wal") {
            warnings.push_back("prefs store " + Quoted(where) + " could not use a write-ahead log and uses " +
                               Quoted(mode) + " journaling instead");
        }
        // FULL syncs the log on every commit: a value is on disk when Set returns.
        if (sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK) {
            return sqlite3_errmsg(db);
        }
    }
    if (sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK) return sqlite3_errmsg(db);
    return {};
}

}  // namespace

Result<std::unique_ptr<KeyValueStore>> KeyValueStore::Open(const fs::path& file) {
    const std::string where = file.string();
    std::error_code ec;
    if (file.has_parent_path()) {
        fs::create_directories(file.parent_path(), ec);
        if (ec) {
            return Error{"cannot create the folder " + Quoted(file.parent_path().string()) + " for prefs store " +
                         Quoted(where) + ": " + ec.message()};
        }
    }

    std::vector<std::string> warnings;
    sqlite3* db = nullptr;
    const fs::file_status status = fs::symlink_status(file, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        return Error{"cannot look at prefs store " + Quoted(where) + ": " + ec.message()};
    }
    if (fs::exists(status)) {
        Inspection found = Inspect(file);
        if (!found.failure.empty()) {
            return Error{"cannot open prefs store " + Quoted(where) + ": " + found.failure};
        }
        if (!found.corruption.empty()) {
            Result<fs::path> moved = MoveAside(file);
            if (!moved) {
                return Error{"prefs store " + Quoted(where) + " cannot be read (" + found.corruption +
                             ") and could not be moved aside: " + moved.ErrorMessage() + "; move or delete it by hand"};
            }
            warnings.push_back("prefs store " + Quoted(where) + " could not be read (" + found.corruption +
                               "); moved it to " + Quoted(moved.Value().string()) + " and started a fresh store");
        }
        db = found.db;
    }
    if (db == nullptr) {
        const int rc = sqlite3_open_v2(where.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            const std::string message = Message(db, rc);
            sqlite3_close(db);
            return Error{"cannot create prefs store " + Quoted(where) + ": " + message};
        }
    }

    if (std::string problem = Configure(db, true, warnings, where); !problem.empty()) {
        sqlite3_close(db);
        return Error{"cannot set up prefs store " + Quoted(where) + ": " + problem};
    }
    std::unique_ptr<KeyValueStore> store(new KeyValueStore(db, where, std::move(warnings)));
    if (std::string problem = store->Prepare(); !problem.empty()) {
        return Error{"cannot set up prefs store " + Quoted(where) + ": " + problem};
    }
    return Result<std::unique_ptr<KeyValueStore>>(std::move(store));
}

std::unique_ptr<KeyValueStore> KeyValueStore::OpenInMemory() {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::vector<std::string> warnings;
    std::string problem = rc == SQLITE_OK ? Configure(db, false, warnings, ":memory:") : Message(db, rc);
    std::unique_ptr<KeyValueStore> store;
    if (problem.empty()) {
        store.reset(new KeyValueStore(db, "the in-memory prefs store", std::move(warnings)));
        problem = store->Prepare();
    } else {
        sqlite3_close(db);
    }
    // Nothing outside the process is involved, so only running out of memory gets here.
    if (!problem.empty()) {
        std::fprintf(stderr, "KeyValueStore::OpenInMemory: %s\n", problem.c_str());
        std::abort();
    }
    return store;
}

KeyValueStore::KeyValueStore(sqlite3* db, std::string location, std::vector<std::string> warnings)
    : _db(db), _location(std::move(location)), _warnings(std::move(warnings)) {}

KeyValueStore::~KeyValueStore() {
    for (sqlite3_stmt* statement : {_get, _set, _has, _delete, _deleteAll, _asideExists, _copy})
        sqlite3_finalize(statement);
    sqlite3_close(_db);
}

std::string KeyValueStore::Prepare() {
    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&_get, "SELECT kind, value FROM prefs WHERE key = ?1"},
        {&_set,
         "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
         "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
        {&_has, "SELECT 1 FROM prefs WHERE key = ?1"},
        {&_delete, "DELETE FROM prefs WHERE key = ?1"},
        {&_deleteAll, "DELETE FROM prefs"},
        // A bad value is kept once, however often it is read.
        {&_asideExists,
         "SELECT a.key FROM prefs a, prefs b WHERE b.key = ?1 AND a.key >= ?1 || '.unreadable-' AND "
         "a.key < ?1 || '.unreadable.' AND a.kind = b.kind AND a.value IS b.value"},
        {&_copy, "INSERT INTO prefs(key, kind, value) SELECT ?2, kind, value FROM prefs WHERE key = ?1"},
    };
    for (const auto& [statement, sql] : statements) {
        if (sqlite3_prepare_v3(_db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) != SQLITE_OK) {
            return sqlite3_errmsg(_db);
        }
    }
    return {};
}

bool KeyValueStore::Find(std::string_view key, std::string_view kind) const {
    _lastReadWasBad = false;
    int rc = BindText(_get, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(_get);
    if (rc == SQLITE_ROW) {
        _lastError.clear();
        return ColumnText(_get, 0) == kind;
    }
    if (rc == SQLITE_DONE) {
        _lastError.clear();
    } else {
        _lastError = "cannot read key " + Quoted(key) + " from " + _location + ": " + sqlite3_errmsg(_db);
    }
    return false;
}

void KeyValueStore::BadValue(std::string_view key, std::string_view kind) const {
    _lastReadWasBad = true;
    _lastError = "key " + Quoted(key) + " in " + _location + " is marked " + std::string(kind) +
                 " but its value is not a valid " + std::string(kind) + "; read the default instead";
}

void KeyValueStore::RunWrite(sqlite3_stmt* statement, int bound, std::string_view what, std::string_view key) {
    if (_writesRefused) {
        _lastError = "cannot " + std::string(what) + (key.empty() ? "" : " key " + Quoted(key)) + " in " + _location +
                     ": the transaction it belongs to could not start";
        return;
    }
    const int rc = bound == SQLITE_OK ? sqlite3_step(statement) : bound;
    if (rc == SQLITE_DONE) {
        _lastError.clear();
        return;
    }
    _lastError = "cannot " + std::string(what) + (key.empty() ? "" : " key " + Quoted(key)) + " in " + _location +
                 ": " + (bound == SQLITE_OK ? sqlite3_errmsg(_db) : sqlite3_errstr(bound));
    if (_inTransaction) _transactionFailed = true;
}

bool KeyValueStore::Exec(const char* sql, std::string_view what) {
    if (sqlite3_exec(_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) {
        _lastError.clear();
        return true;
    }
    _lastError = "cannot " + std::string(what) + " in " + _location + ": " + sqlite3_errmsg(_db);
    return false;
}

Result<std::string> KeyValueStore::KeepAside(std::string_view key, std::string_view what) {
    {
        StatementUse use(_asideExists);
        if (BindText(_asideExists, 1, key) == SQLITE_OK && sqlite3_step(_asideExists) == SQLITE_ROW) {
            std::string warning = "prefs store " + Quoted(_location) + ": key " + Quoted(key) + " holds " +
                                  std::string(what) + " (kept aside before as " + Quoted(ColumnText(_asideExists, 0)) +
                                  ")";
            warned.Invoke(warning);
            return warning;
        }
    }
    std::string base = std::string(key) + ".unreadable-" + UtcStamp();
    std::string aside = base;
    for (int n = 1; HasKey(aside); ++n) aside = base + "-" + std::to_string(n);
    StatementUse use(_copy);
    int rc = BindText(_copy, 1, key);
    if (rc == SQLITE_OK) rc = BindText(_copy, 2, aside);
    RunWrite(_copy, rc, "keep aside", key);
    if (!_lastError.empty()) return Error{_lastError};
    std::string warning = "prefs store " + Quoted(_location) + ": key " + Quoted(key) + " holds " + std::string(what) +
                          "; kept it aside as " + Quoted(aside);
    warned.Invoke(warning);
    return warning;
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
    StatementUse use(_set);
    int rc = BindKeyAndKind(_set, key, kKindString);
    if (rc == SQLITE_OK) rc = BindText(_set, 3, value);
    RunWrite(_set, rc, "write", key);
}

void KeyValueStore::SetInt(std::string_view key, int32_t value) {
    StatementUse use(_set);
    int rc = BindKeyAndKind(_set, key, kKindInt);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(_set, 3, value);
    RunWrite(_set, rc, "write", key);
}

void KeyValueStore::SetFloat(std::string_view key, float value) {
    // SQLite keeps NaN as NULL, which the table refuses; say so plainly instead.
    if (std::isnan(value)) {
        _lastError = "cannot write key " + Quoted(key) + " in " + _location + ": the value is not a number";
        return;
    }
    StatementUse use(_set);
    int rc = BindKeyAndKind(_set, key, kKindFloat);
    if (rc == SQLITE_OK) rc = sqlite3_bind_double(_set, 3, static_cast<double>(value));
    RunWrite(_set, rc, "write", key);
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
    StatementUse use(_get);
    if (!Find(key, kKindString)) return std::string(defaultValue);
    if (sqlite3_column_type(_get, 1) == SQLITE_TEXT) return ColumnText(_get, 1);
    BadValue(key, kKindString);
    return std::string(defaultValue);
}

int32_t KeyValueStore::GetInt(std::string_view key, int32_t defaultValue) const {
    StatementUse use(_get);
    if (!Find(key, kKindInt)) return defaultValue;
    if (sqlite3_column_type(_get, 1) == SQLITE_INTEGER) {
        const sqlite3_int64 value = sqlite3_column_int64(_get, 1);
        if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max()) {
            return static_cast<int32_t>(value);
        }
    }
    BadValue(key, kKindInt);
    return defaultValue;
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
    StatementUse use(_get);
    if (!Find(key, kKindFloat)) return defaultValue;
    const int type = sqlite3_column_type(_get, 1);
    if (type == SQLITE_FLOAT || type == SQLITE_INTEGER) {
        const double value = sqlite3_column_double(_get, 1);
        // Narrowing a finite double beyond float's range is undefined, so such a value is bad data.
        if (std::isinf(value) || std::fabs(value) <= static_cast<double>(FLT_MAX)) return static_cast<float>(value);
    }
    BadValue(key, kKindFloat);
    return defaultValue;
}

bool KeyValueStore::HasKey(std::string_view key) const {
    StatementUse use(_has);
    int rc = BindText(_has, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(_has);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
        _lastError.clear();
        return rc == SQLITE_ROW;
    }
    _lastError = "cannot read key " + Quoted(key) + " from " + _location + ": " + sqlite3_errmsg(_db);
    return false;
}

void KeyValueStore::DeleteKey(std::string_view key) {
    StatementUse use(_delete);
    RunWrite(_delete, BindText(_delete, 1, key), "delete", key);
}

void KeyValueStore::DeleteAll() {
    StatementUse use(_deleteAll);
    RunWrite(_deleteAll, SQLITE_OK, "delete all keys", {});
}

void KeyValueStore::Save() {
    if (_inTransaction) {
        _saveAfterCommit = true;
        return;
    }
    // PASSIVE never waits for other connections, so the main loop never stalls here.
    if (sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) == SQLITE_OK) {
        _lastError.clear();
    } else {
        _lastError = "cannot save " + _location + ": " + sqlite3_errmsg(_db);
    }
}

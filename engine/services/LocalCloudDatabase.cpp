/*
 * Stores a tree of JSON values as rows of leaf path and text, and rebuilds the tree on reading.
 * Requests check their path and flatten their value on the caller's thread, then post a job that
 * does the SQL and completes the task. A write clears the rows at, under and above its path before
 * inserting its leaves, so no stored leaf lies beneath another. That is what lets a read rebuild
 * objects by walking keys. Each write shares one transaction with its entry in the write queue.
 */
#include "engine/services/LocalCloudDatabase.h"

#include <sqlite3.h>

#include <utility>
#include <vector>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "engine/services/CloudWorker.h"

using nlohmann::json;

namespace {

// Returns a phrase for the callers' messages, or nothing for a good key. A slash inside a key
// would read back as two levels. The unsigned cast lets bytes of 0x80 and up through, so UTF-8
// keys pass.
std::string KeyProblem(std::string_view key) {
    if (key.empty()) return "an empty key";
    for (char c : key) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '.' || c == '#' || c == '$' || c == '[' || c == ']' || c == '/')
            return fmt::format("the key \"{}\" holds a character keys may not hold", key);
    }
    return "";
}

std::string Join(const std::string& path, const std::string& key) { return path.empty() ? key : path + "/" + key; }

// Leaves of a value: an object with members is stored member by member, anything else whole.
std::string Flatten(const std::string& path, const json& value, std::vector<std::pair<std::string, std::string>>& out) {
    // An empty object has no members to stand for it, so it is stored whole as {}; otherwise it
    // would vanish. For example {"a":{"x":1},"b":{}} at "p" gives "p/a/x" = 1 and "p/b" = {}.
    if (value.is_object() && !value.empty()) {
        for (const auto& [key, member] : value.items()) {
            if (std::string problem = KeyProblem(key); !problem.empty()) return problem;
            if (std::string problem = Flatten(Join(path, key), member, out); !problem.empty()) return problem;
        }
        return "";
    }
    // Invalid UTF-8 is replaced, where the default setting would throw.
    out.emplace_back(path, value.dump(-1, ' ', false, json::error_handler_t::replace));
    return "";
}

// The proper prefixes of a path ("a/b/c" → "", "a", "a/b").
std::vector<std::string> Ancestors(const std::string& path) {
    std::vector<std::string> out;
    if (path.empty()) return out;
    // The root, "", is an ancestor of every other path, and a plain value may be stored there.
    out.emplace_back();
    for (size_t i = path.find('/'); i != std::string::npos; i = path.find('/', i + 1)) out.push_back(path.substr(0, i));
    return out;
}

// Owns one prepared statement and remembers its last result code. After a failure, later binds and
// steps do nothing, so calls can be chained and the error checked once at the end.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql) : _db(db) {
        _rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &_s, nullptr);
    }
    // Finalizing null does nothing, so a failed prepare needs no special case.
    ~Statement() { sqlite3_finalize(_s); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(std::string_view text) {
        // The index grows with each bind, so values must be bound in parameter order. SQLite
        // copies the text, so the caller's string need not outlive the call.
        if (_rc == SQLITE_OK)
            _rc = sqlite3_bind_text64(_s, ++_index, text.data() ? text.data() : "", text.size(), SQLITE_TRANSIENT,
                                      SQLITE_UTF8);
        return *this;
    }
    Statement& BindNull() {
        if (_rc == SQLITE_OK) _rc = sqlite3_bind_null(_s, ++_index);
        return *this;
    }
    Statement& Bind(int64_t value) {
        if (_rc == SQLITE_OK) _rc = sqlite3_bind_int64(_s, ++_index, value);
        return *this;
    }
    // True for a row; false at the end or on failure (see Error).
    bool Step() {
        // A finished statement is not stepped again, since SQLite would start it over from the
        // first row.
        if (_rc != SQLITE_OK && _rc != SQLITE_ROW) return false;
        _rc = sqlite3_step(_s);
        return _rc == SQLITE_ROW;
    }
    // Runs a statement that returns no rows; SQLite's message on failure.
    std::string Run() {
        Step();
        return Error();
    }
    std::string Error() const {
        // The message belongs to the connection, so read it before running another statement
        // there.
        return _rc == SQLITE_OK || _rc == SQLITE_ROW || _rc == SQLITE_DONE ? "" : sqlite3_errmsg(_db);
    }
    std::string Text(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_s, column));
        return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(_s, column))) : std::string();
    }

private:
    sqlite3* _db;
    sqlite3_stmt* _s = nullptr;
    int _rc;
    int _index = 0;
};

// Rows of `path` and everything under it.
const char* kUnder = "(path = ?1 OR ?1 = '' OR substr(path, 1, length(?1) + 1) = ?1 || '/')";

}  // namespace

// Checks each key between slashes after trimming the ends: "/a/b/" becomes "a/b", while "a//b"
// fails on its empty key. A path that is empty or only slashes is the root and comes back as "".
Result<std::string> NormalisedDatabasePath(std::string_view path) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    size_t start = 0;
    while (start <= path.size() && !path.empty()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (std::string problem = KeyProblem(path.substr(start, end - start)); !problem.empty())
            return Error{fmt::format("bad database path \"{}\": {}", path, problem)};
        // Steps past the slash. For "a/b" start goes 0, 2, 4, and 4 is beyond the size of 3, which
        // ends the loop.
        start = end + 1;
    }
    return std::string(path);
}

bool LocalCloudDatabase::SetPersistenceEnabled(bool enabled) {
    // Refused after the first request, because switching then would leave earlier writes behind in
    // the other schema.
    if (_used) return false;
    _persistent = enabled;
    return true;
}

std::string LocalCloudDatabase::Schema() {
    _used = true;
    return _persistent ? "main" : "volatile";
}

CloudTask<DataSnapshot> LocalCloudDatabase::GetValueAsync(std::string_view rawPath) {
    auto path = NormalisedDatabasePath(rawPath);
    // A bad path fails here without calling Schema(), so it does not fix the persistence choice.
    if (!path) return CloudTask<DataSnapshot>::Failed(path.ErrorMessage());
    CloudTask<DataSnapshot>::Completer completer;
    auto task = completer.task();
    _worker->Post([schema = Schema(), path = path.Value(), completer](sqlite3* db,
                                                                      const std::string& openError) mutable {
        if (!db) return completer.Fail(openError);
        Statement rows(db, fmt::format("SELECT path, value FROM {}.db_nodes WHERE {} ORDER BY path", schema, kUnder));
        // The condition names ?1 several times, but it is one parameter and is bound once. It
        // compares whole keys: "a" matches "a/b" but not "ab", and "" matches every row.
        rows.Bind(path);
        DataSnapshot snapshot{path, false, {}};
        json tree;
        try {
            while (rows.Step()) {
                const std::string rowPath = rows.Text(0);
                json value = json::parse(rows.Text(1));
                snapshot.exists = true;
                // A row at the requested path itself is a leaf, so its value is the whole result.
                if (rowPath == path) {
                    tree = std::move(value);
                    continue;
                }
                json* node = &tree;
                // Drops the requested path and its slash; the keys left lead down the tree,
                // creating objects on the way. Reading "users" with rows "users/a/x" = 1 and
                // "users/b" = 2 gives {"a":{"x":1},"b":2}.
                std::string_view rest = std::string_view(rowPath).substr(path.empty() ? 0 : path.size() + 1);
                for (size_t slash; (slash = rest.find('/')) != std::string_view::npos; rest.remove_prefix(slash + 1))
                    node = &(*node)[std::string(rest.substr(0, slash))];
                (*node)[std::string(rest)] = std::move(value);
            }
        } catch (const json::exception& e) {
            return completer.Fail(fmt::format("the value stored at \"{}\" is damaged: {}", path, e.what()));
        }
        // Step returns false both at the end and on failure, so the error must be checked before
        // the tree is used.
        if (std::string error = rows.Error(); !error.empty())
            return completer.Fail(fmt::format("can't read \"{}\": {}", path, error));
        if (snapshot.exists)
            snapshot.value = CloudValue::Parse(tree.dump(-1, ' ', false, json::error_handler_t::replace)).Value();
        completer.Succeed(std::move(snapshot));
    });
    return task;
}

CloudWriteTask LocalCloudDatabase::SetValueAsync(std::string_view path, const CloudValue& value) {
    return Write(path, &value);
}

CloudWriteTask LocalCloudDatabase::RemoveValueAsync(std::string_view path) { return Write(path, nullptr); }

CloudWriteTask LocalCloudDatabase::Write(std::string_view rawPath, const CloudValue* value) {
    auto path = NormalisedDatabasePath(rawPath);
    if (!path) return CloudWriteTask::Failed(path.ErrorMessage());
    std::vector<std::pair<std::string, std::string>> leaves;
    if (value) {
        // Flattened before anything is posted, so a value with a bad key fails without touching
        // the store.
        if (std::string problem = Flatten(path.Value(), json::parse(value->json()), leaves); !problem.empty())
            return CloudWriteTask::Failed(fmt::format("can't write \"{}\": the value has {}", path.Value(), problem));
    }
    CloudWriteTask::Completer completer;
    auto task = completer.task();
    _worker->Post([schema = Schema(), path = path.Value(), leaves = std::move(leaves), removal = value == nullptr,
                   queued = value ? value->json() : std::string(),
                   completer](sqlite3* db, const std::string& openError) mutable {
        if (!db) return completer.Fail(openError);
        // Takes SQLite's write lock at once, so a busy database fails here, before any row has
        // changed.
        std::string error = Statement(db, "BEGIN IMMEDIATE").Run();
        if (error.empty()) {
            // Clears the old subtree first, so members missing from the new value do not survive;
            // a write replaces and never merges.
            Statement under(db, fmt::format("DELETE FROM {}.db_nodes WHERE {}", schema, kUnder));
            error = under.Bind(path).Run();
        }
        // A value written under a leaf replaces that leaf.
        for (const std::string& ancestor : Ancestors(path)) {
            if (!error.empty()) break;
            error = Statement(db, fmt::format("DELETE FROM {}.db_nodes WHERE path = ?", schema)).Bind(ancestor).Run();
        }
        for (const auto& [leafPath, leafValue] : leaves) {
            if (!error.empty()) break;
            error = Statement(db, fmt::format("INSERT INTO {}.db_nodes(path, value) VALUES (?, ?)", schema))
                        .Bind(leafPath)
                        .Bind(leafValue)
                        .Run();
        }
        if (error.empty()) {
            // The queue gets the request as made, with the value whole at its path rather than
            // split into leaves. A removal is SQL NULL, distinct from the JSON text "null".
            Statement queue(db, fmt::format("INSERT INTO {}.db_write_queue(path, value) VALUES (?, ?)", schema));
            queue.Bind(path);
            if (removal) queue.BindNull();
            else queue.Bind(queued);
            error = queue.Run();
        }
        if (error.empty()) error = Statement(db, "COMMIT").Run();
        // Covers a failed COMMIT too. The first error is already copied, so the rollback cannot
        // replace it; if BEGIN failed, the rollback's own error is ignored.
        if (!error.empty()) {
            Statement(db, "ROLLBACK").Run();
            return completer.Fail(fmt::format("can't write \"{}\": {}", path, error));
        }
        completer.Succeed({});
    });
    return task;
}

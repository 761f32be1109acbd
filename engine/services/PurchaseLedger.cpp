/*
 * Keeps purchases in an SQLite table and moves each from pending to acknowledged. Open and
 * OpenInMemory both end in Start, which sets up the connection and checks the table before a
 * ledger is handed out. Record adds a pending row, Acknowledge changes its state, and Pending and
 * Count read the rows back. Every query goes through a Statement, which must be finalised before
 * the connection closes.
 */
#include "engine/services/PurchaseLedger.h"

#include <fmt/core.h>
#include <sqlite3.h>

namespace {
// One prepared statement for one call.
class Statement {
public:
    // When preparing fails SQLite leaves the statement null, and finalising null does nothing, so
    // the destructor needs no check.
    Statement(sqlite3* db, const char* sql) { _rc = sqlite3_prepare_v2(db, sql, -1, &_statement, nullptr); }
    ~Statement() { sqlite3_finalize(_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return _rc == SQLITE_OK; }
    sqlite3_stmt* get() const { return _statement; }

private:
    sqlite3_stmt* _statement = nullptr;
    int _rc;
};

// AUTOINCREMENT keeps a number from being used twice, which the transaction ids made from it rely
// on. IF NOT EXISTS accepts an existing table whatever its columns, hence the separate layout
// check in Start.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS purchases ("
    " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
    " product_id TEXT NOT NULL,"
    " state TEXT NOT NULL CHECK (state IN ('pending', 'acknowledged')))";
}  // namespace

// SQLite keeps only the latest error of a connection, so call this straight after the call that
// failed.
std::string PurchaseLedger::Message() const { return fmt::format("{}: {}", _location, sqlite3_errmsg(_db)); }

Result<std::unique_ptr<PurchaseLedger>> PurchaseLedger::Open(const std::filesystem::path& file) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    sqlite3* db = nullptr;
    const std::string location = file.string();
    if (sqlite3_open_v2(location.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the error text and must be
        // closed. The text is copied first because it goes with the handle.
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return Error{fmt::format("can't open the purchase ledger {}: {}", location, message)};
    }
    return Start(db, location);
}

std::unique_ptr<PurchaseLedger> PurchaseLedger::OpenInMemory() {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    auto ledger = Start(db, ":memory:");
    return ledger ? std::move(ledger).Value() : nullptr;
}

Result<std::unique_ptr<PurchaseLedger>> PurchaseLedger::Start(sqlite3* db, std::string location) {
    // The ledger owns the connection from here on, so each early return below closes it. The
    // statement further down is declared later and is therefore finalised before that close.
    std::unique_ptr<PurchaseLedger> ledger(new PurchaseLedger(db, location));
    // Waits up to 2000 ms for a lock held by another connection before a call fails as busy.
    sqlite3_busy_timeout(db, 2000);
    // A file that is not a database, or whose purchases table has another shape, is refused
    // rather than replaced.
    const bool set = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) == SQLITE_OK &&
                     sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) == SQLITE_OK &&
                     sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!set)
        return Error{fmt::format("the purchase ledger {} is unreadable: {} (it was left as it is)", location,
                                 sqlite3_errmsg(db))};
    // Preparing the query is enough to make SQLite look up the three columns; it is never stepped.
    Statement check(db, "SELECT seq, product_id, state FROM purchases LIMIT 0");
    if (!check.ok())
        return Error{fmt::format("the purchase ledger {} has an unknown layout: {} (it was left as it is)", location,
                                 sqlite3_errmsg(db))};
    return ledger;
}

PurchaseLedger::~PurchaseLedger() { sqlite3_close(_db); }

Result<int64_t> PurchaseLedger::Record(std::string_view productId) {
    Statement insert(_db, "INSERT INTO purchases (product_id, state) VALUES (?, 'pending')");
    if (!insert.ok()) return Error{Message()};
    // Parameters count from 1. The length is passed because a string_view need not end in a zero
    // byte.
    sqlite3_bind_text(insert.get(), 1, productId.data(), static_cast<int>(productId.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(insert.get()) != SQLITE_DONE) return Error{Message()};
    // seq is the table's integer primary key, so it is the same number as the rowid.
    return static_cast<int64_t>(sqlite3_last_insert_rowid(_db));
}

Result<void> PurchaseLedger::Acknowledge(int64_t seq) {
    Statement update(_db, "UPDATE purchases SET state = 'acknowledged' WHERE seq = ? AND state = 'pending'");
    if (!update.ok()) return Error{Message()};
    sqlite3_bind_int64(update.get(), 1, seq);
    if (sqlite3_step(update.get()) != SQLITE_DONE) return Error{Message()};
    // The WHERE clause matches only a pending row, so an unknown number, or acknowledging 7 a
    // second time, changes 0 rows and is reported as an error.
    if (sqlite3_changes(_db) != 1) return Error{fmt::format("{}: purchase {} is not pending", _location, seq)};
    return {};
}

std::vector<PurchaseLedger::Entry> PurchaseLedger::Pending() const {
    std::vector<Entry> pending;
    Statement select(_db, "SELECT seq, product_id FROM purchases WHERE state = 'pending' ORDER BY seq");
    if (!select.ok()) return pending;
    while (sqlite3_step(select.get()) == SQLITE_ROW) {
        const unsigned char* id = sqlite3_column_text(select.get(), 1);
        // Columns count from 0, unlike parameters. The text is copied into the entry because
        // SQLite's pointer lasts only until the next step.
        pending.push_back({sqlite3_column_int64(select.get(), 0), id ? reinterpret_cast<const char*>(id) : ""});
    }
    return pending;
}

int PurchaseLedger::Count(std::string_view productId) const {
    Statement count(_db, "SELECT COUNT(*) FROM purchases WHERE product_id = ?");
    if (!count.ok()) return 0;
    sqlite3_bind_text(count.get(), 1, productId.data(), static_cast<int>(productId.size()), SQLITE_TRANSIENT);
    return sqlite3_step(count.get()) == SQLITE_ROW ? sqlite3_column_int(count.get(), 0) : 0;
}

#include "engine/storage/StoreTransaction.h"

#include <sqlite3.h>

#include <cassert>
#include <string>

#include "engine/storage/KeyValueStore.h"

StoreTransaction::StoreTransaction(KeyValueStore& store) : _store(store) {
    assert(!store._inTransaction && "store transactions do not nest");
    // IMMEDIATE takes the write lock now, so no write inside can fail for want of it.
    _open = store.Exec("BEGIN IMMEDIATE", "start a transaction");
    store._inTransaction = _open;
    store._writesRefused = !_open;
    store._transactionFailed = false;
    store._saveAfterCommit = false;
}

StoreTransaction::~StoreTransaction() {
    if (_open) RollBack();
    _store._writesRefused = false;
}

void StoreTransaction::RollBack() {
    // Why it rolled back says more than the rollback did.
    const std::string reason = _store._lastError;
    if (!sqlite3_get_autocommit(_store._db)) sqlite3_exec(_store._db, "ROLLBACK", nullptr, nullptr, nullptr);
    _store._lastError = reason;
    _store._inTransaction = false;
    _store._saveAfterCommit = false;
    _open = false;
}

bool StoreTransaction::Commit() {
    if (!_open) {
        _store._writesRefused = false;
        return false;
    }
    if (_store._transactionFailed || !_store.Exec("COMMIT", "commit")) {
        // A failed COMMIT may leave the transaction open; it must not swallow later writes.
        RollBack();
        return false;
    }
    _open = false;
    _store._inTransaction = false;
    if (_store._saveAfterCommit) {
        _store._saveAfterCommit = false;
        _store.Save();
    }
    return true;
}

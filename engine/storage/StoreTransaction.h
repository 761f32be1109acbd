#pragma once

class KeyValueStore;

// Writes to one store that land together or not at all. From construction to Commit the store's
// Sets are held back from the disk; Commit makes all of them durable in one synced step, so a
// process killed at any moment leaves either none or all of them. A transaction destroyed without
// a successful Commit (a write inside it failed, or the caller returned early) rolls them back.
// One at a time per store: transactions do not nest.
class StoreTransaction {
public:
    explicit StoreTransaction(KeyValueStore& store);
    ~StoreTransaction();
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;

    // False, with the reason in the store's LastError(), when nothing was saved.
    [[nodiscard]] bool Commit();

private:
    void RollBack();

    KeyValueStore& _store;
    bool _open = false;
};

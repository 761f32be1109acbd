#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

struct sqlite3;

// The local store's record of every completed purchase, in one SQLite file:
// purchases(seq INTEGER PRIMARY KEY, product_id TEXT NOT NULL, state TEXT NOT NULL), state
// "pending" (paid, not yet granted) or "acknowledged" (granted). Each change is committed and
// synced before it returns, so a purchase recorded before the app died is still pending at the
// next start. A file that is not a ledger is left as it is and refused: it may hold purchases.
class PurchaseLedger {
public:
    struct Entry {
        int64_t seq;
        std::string productId;
    };

    static Result<std::unique_ptr<PurchaseLedger>> Open(const std::filesystem::path& file);
    static std::unique_ptr<PurchaseLedger> OpenInMemory();
    ~PurchaseLedger();
    PurchaseLedger(const PurchaseLedger&) = delete;
    PurchaseLedger& operator=(const PurchaseLedger&) = delete;

    // A completed purchase, pending; returns its sequence number.
    Result<int64_t> Record(std::string_view productId);
    Result<void> Acknowledge(int64_t seq);
    // Pending purchases, oldest first.
    std::vector<Entry> Pending() const;
    // Purchases of the product, pending or acknowledged.
    int Count(std::string_view productId) const;

private:
    PurchaseLedger(sqlite3* db, std::string location) : _db(db), _location(std::move(location)) {}
    static Result<std::unique_ptr<PurchaseLedger>> Start(sqlite3* db, std::string location);
    std::string Message() const;

    sqlite3* _db = nullptr;
    std::string _location;
};

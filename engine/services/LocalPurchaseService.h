#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/services/PurchaseLedger.h"
#include "engine/services/PurchaseService.h"
#include "engine/services/StoreCatalogue.h"

class Log;

// A store that works with no network: its catalogue comes from the content (store.json), it
// initialises after the catalogue's initSeconds (or never), takes payment at once and keeps every
// purchase in its ledger until it is granted. Without a ledger file it keeps one in memory.
class LocalPurchaseService : public PurchaseService {
public:
    LocalPurchaseService(Log& log, StoreCatalogue catalogue, std::unique_ptr<PurchaseLedger> ledger);
    // The catalogue from catalogueFile (the content's store.json) and the ledger in ledgerFile;
    // an error names the file that is wrong.
    static Result<std::unique_ptr<LocalPurchaseService>> Open(Log& log, const std::filesystem::path& catalogueFile,
                                                              const std::filesystem::path& ledgerFile);

    bool IsInitialized() const override { return _initialized; }
    std::optional<Product> WithID(std::string_view productId) const override;
    void InitiatePurchase(std::string_view productId) override;
    uint64_t AddProcessor(Processor processor) override;
    void RemoveProcessor(uint64_t id) override;
    void Tick(double realSeconds) override;

    // Seconds from the first tick to initialisation; empty: never. Starts as the catalogue says.
    void SetInitSeconds(std::optional<double> seconds) { _initSeconds = seconds; }
    const StoreCatalogue& catalogue() const { return _catalogue; }
    PurchaseLedger& ledger() { return *_ledger; }

private:
    void Fail(const std::string& productId, const std::string& reason);
    void Deliver();

    Log& _log;
    StoreCatalogue _catalogue;
    std::unique_ptr<PurchaseLedger> _ledger;
    std::optional<double> _initSeconds;
    std::optional<double> _startedAt;
    bool _initialized = false;
    double _now = 0;
    std::deque<PurchaseLedger::Entry> _toDeliver;
    std::vector<std::pair<uint64_t, Processor>> _processors;
    uint64_t _nextProcessor = 0;
};

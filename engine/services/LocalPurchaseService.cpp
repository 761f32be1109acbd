/*
 * Sells products from a catalogue without a network and hands each paid purchase to whoever can
 * grant it. InitiatePurchase checks the request, writes it to the ledger and queues it in
 * _toDeliver; the granting happens later, in Tick. The first Tick that reaches the initialisation
 * time also queues what the ledger still holds as pending. Deliver then offers each queued entry
 * to the processors and acknowledges it in the ledger once one of them accepts.
 */
#include "engine/services/LocalPurchaseService.h"

#include <fmt/core.h>

#include "engine/core/Log.h"

// A null ledger selects one in memory. _initSeconds reads from the member _catalogue, not the
// moved-from parameter, which works because _catalogue is declared before it.
LocalPurchaseService::LocalPurchaseService(Log& log, StoreCatalogue catalogue, std::unique_ptr<PurchaseLedger> ledger)
    : _log(log),
      _catalogue(std::move(catalogue)),
      _ledger(ledger ? std::move(ledger) : PurchaseLedger::OpenInMemory()),
      _initSeconds(_catalogue.initSeconds()) {}

Result<std::unique_ptr<LocalPurchaseService>> LocalPurchaseService::Open(Log& log,
                                                                         const std::filesystem::path& catalogueFile,
                                                                         const std::filesystem::path& ledgerFile) {
    // The catalogue is read first, so a bad one returns before PurchaseLedger::Open can create a
    // ledger file.
    auto catalogue = StoreCatalogue::LoadFile(catalogueFile);
    if (!catalogue) return Error{catalogue.ErrorMessage()};
    auto ledger = PurchaseLedger::Open(ledgerFile);
    if (!ledger) return Error{ledger.ErrorMessage()};
    return std::make_unique<LocalPurchaseService>(log, std::move(catalogue).Value(), std::move(ledger).Value());
}

std::optional<Product> LocalPurchaseService::WithID(std::string_view productId) const {
    if (const Product* product = _catalogue.Find(productId)) return *product;
    return std::nullopt;
}

void LocalPurchaseService::Fail(const std::string& productId, const std::string& reason) {
    _log.Write(LogLevel::Warning, fmt::format("Store: the purchase of \"{}\" failed: {}", productId, reason), _now);
    purchaseFailed.Invoke(productId, reason);
}

void LocalPurchaseService::InitiatePurchase(std::string_view productId) {
    const std::string id(productId);
    if (!_initialized) return Fail(id, "PurchasingUnavailable");
    const Product* product = _catalogue.Find(id);
    if (!product) return Fail(id, "ProductUnavailable");
    // Count includes pending purchases, so a non-consumable that is paid for but not yet granted
    // can't be bought a second time either.
    if (product->type != ProductType::Consumable && _ledger->Count(id) > 0) return Fail(id, "DuplicateTransaction");
    // Payment is taken at once; the purchase is on disk before anyone hears of it.
    auto seq = _ledger->Record(id);
    if (!seq) {
        _log.Write(LogLevel::Error, "Store: the purchase could not be recorded: " + seq.ErrorMessage(), _now);
        return Fail(id, "Unknown");
    }
    _toDeliver.push_back({seq.Value(), id});
}

uint64_t LocalPurchaseService::AddProcessor(Processor processor) {
    // Ids start at 1 and are not reused, so a stale id can't remove a later processor.
    _processors.emplace_back(++_nextProcessor, std::move(processor));
    return _nextProcessor;
}

void LocalPurchaseService::RemoveProcessor(uint64_t id) {
    std::erase_if(_processors, [id](const auto& p) { return p.first == id; });
}

void LocalPurchaseService::Tick(double realSeconds) {
    _now = realSeconds;
    if (!_startedAt) _startedAt = realSeconds;
    // The tolerance absorbs rounding: a start at 0.1 with a wait of 0.2 sums to slightly more than
    // 0.3, and a tick at 0.3 must still count. The pending entries are read just once, here; as
    // InitiatePurchase refuses until now, none of them is already queued.
    if (!_initialized && _initSeconds && _now + 1e-9 >= *_startedAt + *_initSeconds) {
        _initialized = true;
        _log.Write(LogLevel::Info, fmt::format("Store: initialised with {} products", _catalogue.products().size()),
                   _now);
        // What was paid for and not granted before is delivered first.
        for (PurchaseLedger::Entry& entry : _ledger->Pending()) _toDeliver.push_back(std::move(entry));
    }
    Deliver();
}

void LocalPurchaseService::Deliver() {
    // Purchases wait until someone is there to grant them.
    while (_initialized && !_processors.empty() && !_toDeliver.empty()) {
        // The entry leaves the queue before any processor runs, so a processor may start another
        // purchase; that one is delivered by this same loop.
        PurchaseLedger::Entry entry = std::move(_toDeliver.front());
        _toDeliver.pop_front();
        Product product;
        if (const Product* listed = _catalogue.Find(entry.productId)) product = *listed;
        else product.id = entry.productId;  // withdrawn from the catalogue since: still the player's
        // Built from the ledger's number, for example "local-7" for entry 7, so a purchase
        // delivered again after a restart carries the same id.
        product.transactionID = fmt::format("local-{}", entry.seq);
        bool granted = false;
        // A processor may remove itself or add others while it runs.
        const auto processors = _processors;
        // Processors are asked in the order they were added, and the first to return true ends the
        // search.
        for (const auto& [id, process] : processors)
            if (process(product)) {
                granted = true;
                break;
            }
        if (!granted) continue;  // stays pending in the ledger, delivered again after the next start
        if (auto acknowledged = _ledger->Acknowledge(entry.seq); !acknowledged) {
            _log.Write(LogLevel::Error, "Store: the purchase could not be acknowledged: " + acknowledged.ErrorMessage(),
                       _now);
            continue;
        }
        purchaseAcknowledged.Invoke(product);
    }
}

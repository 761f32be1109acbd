#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/services/Product.h"

// The in-app purchase service: a product catalogue with store prices, purchases, and the
// store's convention of grant-then-acknowledge. A completed purchase is handed to the purchase
// processors until one of them takes it (it has granted what was bought); only then is it
// acknowledged. One that nobody took, or that was not yet acknowledged when the app died, is
// handed over again after the next initialisation, so what was paid for is never lost.
// Everything is reported on the main loop, from Tick.
class PurchaseService {
public:
    // Returns true when the purchase was granted and may be acknowledged.
    using Processor = std::function<bool(const Product&)>;

    virtual ~PurchaseService() = default;

    virtual bool IsInitialized() const = 0;
    virtual std::optional<Product> WithID(std::string_view productId) const = 0;
    // The result comes later: a completed purchase goes to the processors, a failed one to purchaseFailed.
    virtual void InitiatePurchase(std::string_view productId) = 0;

    virtual uint64_t AddProcessor(Processor processor) = 0;
    virtual void RemoveProcessor(uint64_t id) = 0;

    // Called once a frame with the host's real time.
    virtual void Tick(double realSeconds) = 0;

    // The product id and the reason ("PurchasingUnavailable", "ProductUnavailable", ...).
    Event<const std::string&, const std::string&> purchaseFailed;
    // A purchase was granted and acknowledged (for the app's report).
    Event<const Product&> purchaseAcknowledged;
};

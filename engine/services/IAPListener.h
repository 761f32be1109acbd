#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/data/FieldSet.h"
#include "engine/services/Product.h"

// The store's listener in a scene: while enabled it hears of completed and failed purchases.
// With consumePurchase a completed purchase counts as granted once onPurchaseComplete has run,
// and the store acknowledges it; without, it stays pending.
class IAPListener : public Component {
public:
    bool consumePurchase = true;
    Event<const Product&> onPurchaseComplete;
    Event<const std::string&, const std::string&> onPurchaseFailed;  // product id, reason

    // Called by a handler of onPurchaseComplete that could not grant the purchase: it stays
    // pending and is delivered again after the next start.
    void KeepPending() { _keepPending = true; }

    static void Fields(FieldSet<IAPListener>& f) { f.Field("consumePurchase", &IAPListener::consumePurchase); }

    void OnEnable() override;
    void OnDisable() override;

private:
    uint64_t _processor = 0;
    uint64_t _failed = 0;
    bool _keepPending = false;
};

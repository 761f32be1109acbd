#pragma once

#include <vector>

#include "engine/Engine.h"
#include "engine/services/IAPListener.h"
#include "game/economy/CodelessPurchaseBehaviour.h"
#include "game/economy/CurrencyProduct.h"


namespace Purchases {

// Grants what a completed purchase buys: the coins of the coin pack with the product's id. One
// instance for the app's run.
class CodelessPurchaseManager : public CodelessPurchaseBehaviour {
public:
    static inline InstanceSlot<CodelessPurchaseManager> Instance;
    // The latest transactions granted, saved with the coins they granted: a purchase delivered
    // again (the app died after granting it, before the store heard so) is not granted twice.
    static constexpr const char* GrantedKey = "purchasesGranted";
    static constexpr size_t kGrantedKept = 50;

    Ref<IAPListener> iapListener;
    std::vector<CurrencyProduct> currencyProducts;

    void Initialize() override;
    void OnPurchaseComplete(const Product& product);

    static void Fields(FieldSet<CodelessPurchaseManager>& f) {
        f.Field("iapListener", &CodelessPurchaseManager::iapListener);
        f.Field("currencyProducts", &CodelessPurchaseManager::currencyProducts);
    }

    void Awake() override;
    void OnDestroy() override;

private:
    bool WasGranted(const std::string& transactionID) const;
    uint64_t _listener = 0;
};

}  // namespace Purchases

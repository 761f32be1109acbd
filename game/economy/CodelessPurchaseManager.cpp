#include "game/economy/CodelessPurchaseManager.h"

#include <fmt/core.h>

#include "engine/services/IAPListener.h"
#include "game/economy/CurrencyBank.h"
#include "game/economy/EconomyEvents.h"

namespace Purchases {

void CodelessPurchaseManager::Awake() {
    if (Instance && Instance.Get() != this) {
        Destroy(gameObject());
        return;
    }
    Instance = this;
    DontDestroyOnLoad(gameObject());
    if (!iapListener) {
        Debug::LogError("CodelessPurchaseManager: iapListener is not set; purchases will not be granted");
        return;
    }
    Ref<CodelessPurchaseManager> self = this;
    _listener = iapListener->onPurchaseComplete.Add([self](const Product& product) {
        if (self) self->OnPurchaseComplete(product);
    });
}

void CodelessPurchaseManager::OnDestroy() {
    if (_listener && iapListener) iapListener->onPurchaseComplete.Remove(_listener);
}

void CodelessPurchaseManager::Initialize() { SetInitialized(true); }

void CodelessPurchaseManager::OnPurchaseComplete(const Product& product) {
    double granted = 0;
    for (const CurrencyProduct& pack : currencyProducts) {
        if (pack.productId != product.id) continue;
        if (CurrencyBank::Instance) {
            CurrencyBank::Instance->AddCoins(pack.coins);
            granted = pack.coins;
        } else {
            Debug::LogError(fmt::format("CodelessPurchaseManager: there is no CurrencyBank for the {} coins of \"{}\"; "
                                        "the purchase waits for the next start",
                                        pack.coins, product.id));
            if (iapListener) iapListener->KeepPending();
            return;
        }
        break;  // the first pack listed with the id decides
    }
    EconomyEvents::Current().purchaseGranted.Invoke(product, granted);
}

}  // namespace Purchases

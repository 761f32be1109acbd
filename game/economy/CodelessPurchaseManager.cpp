/*
 * Turns completed store purchases into coins, at most once per recorded transaction. Awake keeps a
 * single instance across scenes and subscribes it to the listener, whose callback leads to
 * OnPurchaseComplete. That checks the saved record, adds the coins and extends the record in one
 * transaction, and announces the grant only after the commit succeeds. When the grant can't be
 * completed, the listener is told to keep the purchase pending.
 */
#include "game/economy/CodelessPurchaseManager.h"

#include <sstream>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <fmt/format.h>

#include "engine/services/IAPListener.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/analytics/AnalyticsEventsManager.h"
#include "game/economy/CurrencyBank.h"
#include "game/flow/GameEvents.h"

namespace Purchases {

void CodelessPurchaseManager::Awake() {
    // A duplicate leaves before subscribing, so its _listener stays 0 and OnDestroy removes
    // nothing.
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
    // The callback holds a Ref and tests it, so a purchase arriving after this component is gone
    // is ignored.
    Ref<CodelessPurchaseManager> self = this;
    _listener = iapListener->onPurchaseComplete.Add([self](const Product& product) {
        if (self) self->OnPurchaseComplete(product);
    });
}

void CodelessPurchaseManager::OnDestroy() {
    if (_listener && iapListener) iapListener->onPurchaseComplete.Remove(_listener);
}

void CodelessPurchaseManager::Initialize() { SetInitialized(true); }

bool CodelessPurchaseManager::WasGranted(const std::string& transactionID) const {
    if (transactionID.empty()) return false;
    // Padding both sides with spaces matches whole ids only: in the record "12 123", "23" is not
    // found but "123" is.
    const std::string granted = " " + PlayerPrefs::GetString(GrantedKey, "") + " ";
    return granted.find(" " + transactionID + " ") != std::string::npos;
}

void CodelessPurchaseManager::OnPurchaseComplete(const Product& product) {
    if (WasGranted(product.transactionID)) {
        Debug::Log(
            fmt::format("CodelessPurchaseManager: \"{}\" ({}) was granted before", product.id, product.transactionID));
        return;
    }
    double granted = 0;
    const CurrencyProduct* pack = nullptr;
    for (const CurrencyProduct& listed : currencyProducts)
        if (listed.productId == product.id) {
            pack = &listed;  // the first pack listed with the id decides
            break;
        }
    if (pack && !CurrencyBank::Instance) {
        Debug::LogError(
            fmt::format("CodelessPurchaseManager: there is no CurrencyBank for the {} coins of \"{}\"; "
                        "the purchase waits for the next start",
                        pack->coins, product.id));
        if (iapListener) iapListener->KeepPending();
        return;
    }
    {
        // The coins and the record of the transaction are one saved step.
        PlayerPrefs::Transaction step;
        if (pack) {
            CurrencyBank::Instance->AddCoins(pack->coins);
            granted = pack->coins;
        }
        if (!product.transactionID.empty()) {
            std::vector<std::string> kept;
            std::istringstream record(PlayerPrefs::GetString(GrantedKey, ""));
            for (std::string id; record >> id;) kept.push_back(id);
            kept.push_back(product.transactionID);
            // Drops the oldest ids from the front: with 50 stored, the new one makes 51 and the
            // first goes.
            if (kept.size() > kGrantedKept) kept.erase(kept.begin(), kept.end() - kGrantedKept);
            PlayerPrefs::SetString(GrantedKey, fmt::format("{}", fmt::join(kept, " ")));
        }
        if (!step.Commit()) {
            // AddCoins has already changed the bank, so its balance is reloaded to undo coins that
            // were not saved.
            if (CurrencyBank::Instance) CurrencyBank::Instance->Load();  // back to what is saved
            if (iapListener) iapListener->KeepPending();
            return;
        }
    }
    // A product without a listed pack also gets here, with granted still 0.
    if (AnalyticsEventsManager::Instance) AnalyticsEventsManager::Instance->LogBuyPurshase(product);
    GameEvents::Current().purchaseGranted.Invoke(PurchaseGranted{product.id, product.transactionID, granted});
}

}  // namespace Purchases

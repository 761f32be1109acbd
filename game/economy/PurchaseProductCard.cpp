/*
 * The base class calls Initialize once the store is ready; this enables the button through
 * SetInitialized and then fills in the localized price. A click goes to Buy, which only hands
 * productId to the store, so no coins are granted here.
 */
#include "game/economy/PurchaseProductCard.h"

#include "engine/services/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace Purchases {

void PurchaseProductCard::Awake() {
    if (!buyButton) {
        Debug::LogError("PurchaseProductCard: buyButton is not set");
        return;
    }
    Ref<PurchaseProductCard> self = this;
    buyButton->onClick.Add([self] {
        if (self) self->Buy();
    });
}

void PurchaseProductCard::SetInitialized(bool value) {
    CodelessPurchaseBehaviour::SetInitialized(value);
    if (buyButton) buyButton->interactable = value;
}

void PurchaseProductCard::Initialize() {
    CodelessPurchaseBehaviour::Initialize();
    const auto product = Services::Current().purchases().WithID(productId);
    if (!product) {
        Debug::LogError("Product " + productId + " is not found!");
        return;
    }
    if (priceText) priceText->text = product->metadata.localizedPriceString;
}

void PurchaseProductCard::Buy() {
    // Tested here as well as through the button's state, because Buy is also registered as a scene
    // method and can be reached without buyButton.
    if (initialized) Services::Current().purchases().InitiatePurchase(productId);
}

}  // namespace Purchases

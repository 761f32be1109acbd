#pragma once

#include <string>

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/economy/CodelessPurchaseBehaviour.h"


namespace Purchases {

// A shop card: shows a product's store price and starts its purchase. Its button works once
// the store is ready.
class PurchaseProductCard : public CodelessPurchaseBehaviour {
public:
    std::string productId;
    Ref<Button> buyButton;
    Ref<Text> priceText;

    void SetInitialized(bool value) override;
    void Initialize() override;
    void Buy();

    static void Fields(FieldSet<PurchaseProductCard>& f) {
        f.Field("productId", &PurchaseProductCard::productId);
        f.Field("buyButton", &PurchaseProductCard::buyButton);
        f.Field("priceText", &PurchaseProductCard::priceText);
        f.Method("Buy", &PurchaseProductCard::Buy);
    }

    void Awake() override;
};

}  // namespace Purchases

#pragma once

#include <string>

#include "engine/data/FieldSet.h"

namespace Purchases {

// A coin pack: the store product and the coins it grants.
struct CurrencyProduct {
    std::string productId;
    float coins = 0;

    const std::string& ProductId() const { return productId; }
    float Coins() const { return coins; }

    static void Fields(FieldSet<CurrencyProduct>& f) {
        f.Field("productId", &CurrencyProduct::productId);
        f.Field("coins", &CurrencyProduct::coins);
    }
};

}  // namespace Purchases

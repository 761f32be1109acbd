#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "engine/services/Product.h"

// The store's product catalogue, the content's store.json:
//
//   { "initSeconds": 0.5,              // how long the store takes to initialise; "never": it doesn't
//     "products": [ {"id": "coins_500", "type": "Consumable", "price": "$0.99", "currency": "USD",
//                    "title": "500 coins"} ] }
//
// type is "Consumable", "NonConsumable" or "Subscription"; ids are unique and made of letters,
// digits, '.', '_' and '-'; currency is an ISO 4217 code.
class StoreCatalogue {
public:
    static Result<StoreCatalogue> LoadFile(const std::filesystem::path& file);
    static Result<StoreCatalogue> Parse(std::string_view text, std::string_view fileName);

    const std::vector<Product>& products() const { return _products; }
    const Product* Find(std::string_view id) const;
    // Empty when the store never initialises.
    std::optional<double> initSeconds() const { return _initSeconds; }

private:
    std::vector<Product> _products;
    std::optional<double> _initSeconds = 0;
};

#pragma once

#include <string>

// What the in-app purchase service knows of one product of its catalogue.
enum class ProductType { Consumable, NonConsumable, Subscription };

inline const char* ProductTypeName(ProductType type) {
    switch (type) {
        case ProductType::Consumable: return "Consumable";
        case ProductType::NonConsumable: return "NonConsumable";
        case ProductType::Subscription: return "Subscription";
    }
    return "Consumable";
}

// The store's side of a product: its price as the store shows it, in the player's currency.
struct ProductMetadata {
    std::string localizedPriceString;  // "4,99 €", as the store formats it for display
    std::string isoCurrencyCode;       // "EUR"
};

struct Product {
    std::string id;
    ProductType type = ProductType::Consumable;
    ProductMetadata metadata;
};

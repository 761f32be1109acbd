#pragma once

#include <string>

enum class ProductType { Consumable, NonConsumable, Subscription };

inline const char* ProductTypeName(ProductType type) {
    switch (type) {
        case ProductType::Consumable: return "Consumable";
        case ProductType::NonConsumable: return "NonConsumable";
        case ProductType::Subscription: return "Subscription";
    }
    return "Consumable";
}

// What the store says about a product: its price as the player's store shows it.
struct ProductMetadata {
    std::string localizedPriceString;  // "$0.99"
    std::string isoCurrencyCode;       // "USD"
    std::string localizedTitle;
};

// A product of the store's catalogue; a purchased one also carries its transaction id.
struct Product {
    std::string id;
    ProductType type = ProductType::Consumable;
    ProductMetadata metadata;
    std::string transactionID;
};

/*
 * Reads the store's product list from JSON and refuses the whole file at the first mistake.
 * LoadFile reads the text and hands it to Parse, which checks the top-level keys, then the
 * initialisation time, then each product in turn. The small helpers check one value each, and
 * their errors carry the file name and the product's position. A catalogue is returned only when
 * every entry has passed, so Find never meets a half-read product.
 */
#include "engine/services/StoreCatalogue.h"

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

using Json = nlohmann::json;

namespace {
// For example "coins.100" passes and "coins 100" fails at the space. The cast is needed because
// isalnum is undefined for negative char values.
bool IsProductId(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    for (char c : id)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-')) return false;
    return true;
}

// Checks the shape only: "USD" passes, "usd" fails, and three capitals that name no currency pass
// as well.
bool IsCurrencyCode(const std::string& code) {
    if (code.size() != 3) return false;
    for (char c : code)
        if (c < 'A' || c > 'Z') return false;
    return true;
}

// A missing key, a value of another kind and an empty text all give the same error. The order of
// the tests matters, because get_ref throws when the value is not a string.
Result<std::string> Text(const Json& product, const char* key, std::string_view where) {
    auto it = product.find(key);
    if (it == product.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
        return Error{fmt::format("{}: \"{}\" must be a non-empty text", where, key)};
    return it->get<std::string>();
}
}  // namespace

// Matches the exact id, including case. The pointer leads into the catalogue's own list, so it
// must not outlive the catalogue; copy the product to keep it.
const Product* StoreCatalogue::Find(std::string_view id) const {
    for (const Product& p : _products)
        if (p.id == id) return &p;
    return nullptr;
}

Result<StoreCatalogue> StoreCatalogue::LoadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Error{fmt::format("{}: cannot open the store catalogue", file.generic_string())};
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), file.generic_string());
}

Result<StoreCatalogue> StoreCatalogue::Parse(std::string_view text, std::string_view name) {
    // The last argument turns exceptions off, so bad JSON comes back as a discarded value that the
    // next line tests.
    const Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded()) return Error{fmt::format("{}: not valid JSON", name)};
    if (!root.is_object()) return Error{fmt::format("{}: the file must be an object with \"products\"", name)};
    // Unknown keys are refused so that a misspelt "initSecond" is reported instead of silently
    // leaving the default wait in force.
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != "products" && it.key() != "initSeconds")
            return Error{
                fmt::format("{}: unknown key \"{}\" (expected \"products\", \"initSeconds\")", name, it.key())};

    StoreCatalogue catalogue;
    // "never" empties the value, and the local store then never initialises. Both ends of the
    // range are allowed: 0 initialises on the first tick, 3600 is accepted and 3601 is refused.
    // Without the key the catalogue keeps its default.
    if (auto init = root.find("initSeconds"); init != root.end()) {
        if (init->is_string() && init->get<std::string>() == "never") catalogue._initSeconds.reset();
        else if (init->is_number() && init->get<double>() >= 0 && init->get<double>() <= 3600)
            catalogue._initSeconds = init->get<double>();
        else return Error{fmt::format("{}: \"initSeconds\" must be seconds from 0 to 3600, or \"never\"", name)};
    }

    auto products = root.find("products");
    // The list must be there but may be empty, which gives a catalogue with no products.
    if (products == root.end() || !products->is_array())
        return Error{fmt::format("{}: \"products\" must be a list of products", name)};
    std::set<std::string> seen;
    for (size_t i = 0; i < products->size(); ++i) {
        const Json& entry = (*products)[i];
        // Positions are counted from 1 for the reader, so index 0 is reported as "product 1".
        const std::string where = fmt::format("{}: product {}", name, i + 1);
        if (!entry.is_object()) return Error{where + " must be an object"};
        for (auto it = entry.begin(); it != entry.end(); ++it)
            if (it.key() != "id" && it.key() != "type" && it.key() != "price" && it.key() != "currency" &&
                it.key() != "title")
                return Error{
                    fmt::format("{}: unknown key \"{}\" (expected \"id\", \"type\", \"price\", \"currency\", "
                                "\"title\")",
                                where, it.key())};
        Product product;
        auto id = Text(entry, "id", where);
        if (!id) return Error{id.ErrorMessage()};
        if (!IsProductId(id.Value()))
            return Error{
                fmt::format("{}: id \"{}\" must be 1 to 64 letters, digits, '.', '_' or '-'", where, id.Value())};
        // insert reports false when the id is already in the set. The comparison is
        // case-sensitive, so "Coins" and "coins" are two products.
        if (!seen.insert(id.Value()).second)
            return Error{fmt::format("{}: id \"{}\" is listed twice", where, id.Value())};
        product.id = id.Value();
        auto type = Text(entry, "type", where);
        if (!type) return Error{type.ErrorMessage()};
        // The spelling must match exactly. The choice matters later: the local store sells a
        // Consumable repeatedly and the other two types once.
        if (type.Value() == "Consumable") product.type = ProductType::Consumable;
        else if (type.Value() == "NonConsumable") product.type = ProductType::NonConsumable;
        else if (type.Value() == "Subscription") product.type = ProductType::Subscription;
        else
            return Error{fmt::format("{}: type \"{}\" must be \"Consumable\", \"NonConsumable\" or \"Subscription\"",
                                     where, type.Value())};
        auto price = Text(entry, "price", where);
        if (!price) return Error{price.ErrorMessage()};
        // The price stays display text and is never read as a number, so it must be quoted in the
        // file: "$0.99" is accepted, a bare 0.99 is refused by Text.
        product.metadata.localizedPriceString = price.Value();
        auto currency = Text(entry, "currency", where);
        if (!currency) return Error{currency.ErrorMessage()};
        if (!IsCurrencyCode(currency.Value()))
            return Error{fmt::format("{}: currency \"{}\" must be a three-letter ISO code such as \"USD\"", where,
                                     currency.Value())};
        product.metadata.isoCurrencyCode = currency.Value();
        // The title is the only optional key. Left out, it stays empty; given, it must not be
        // empty.
        if (entry.contains("title")) {
            auto title = Text(entry, "title", where);
            if (!title) return Error{title.ErrorMessage()};
            product.metadata.localizedTitle = title.Value();
        }
        catalogue._products.push_back(std::move(product));
    }
    return catalogue;
}

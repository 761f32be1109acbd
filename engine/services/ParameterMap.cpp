/*
 * Turns parameter maps into compact JSON text. ordered_json keeps names in the order added, where
 * plain json would sort them.
 */
#include "engine/services/ParameterMap.h"

#include <nlohmann/json.hpp>

namespace {

nlohmann::ordered_json JsonOf(const AnalyticsValue& value) {
    return std::visit(
        [](const auto& v) -> nlohmann::ordered_json {
            // An empty value becomes JSON null; the others keep their kind, so a number is not
            // quoted.
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>) return nullptr;
            else return v;
        },
        value);
}

}  // namespace

std::string ToJson(const AnalyticsParameters& parameters) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [name, value] : parameters) object[name] = JsonOf(value);
    // Invalid UTF-8 is replaced, since dump would otherwise throw.
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string ToJson(const TextParameters& parameters) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [name, value] : parameters) object[name] = value;
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

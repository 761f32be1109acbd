/*
 * Holds each value as compact JSON text and parses it again for every typed read. The Of overloads
 * and Parse all write through Dump, so equal values get the same text, which operator== and IsNull
 * compare directly. Reads check the parsed kind first and return an Error on a mismatch.
 */
#include "engine/services/CloudValue.h"

#include <cmath>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

using Json = nlohmann::json;

namespace {

// The replace handler turns invalid UTF-8 into U+FFFD, where the default would throw.
std::string Dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

Error Mismatch(const Json& value, const char* wanted) {
    return Error{fmt::format("a {} is stored where a {} was asked for", value.type_name(), wanted)};
}

}  // namespace

CloudValue CloudValue::Of(bool value) { return CloudValue(Dump(Json(value))); }
CloudValue CloudValue::Of(int64_t value) { return CloudValue(Dump(Json(value))); }
CloudValue CloudValue::Of(double value) { return CloudValue(Dump(Json(value))); }
CloudValue CloudValue::Of(std::string_view text) { return CloudValue(Dump(Json(std::string(text)))); }

Result<CloudValue> CloudValue::Parse(std::string_view text) {
    // With exceptions off, bad text gives a discarded value. Dumping the parsed value drops
    // spacing and sorts object keys, so { "b": 1, "a": 2 } is kept as {"a":2,"b":1}.
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded()) return Error{"not a JSON value"};
    return CloudValue(Dump(value));
}

std::string CloudValue::TypeName() const { return Json::parse(_json).type_name(); }

Result<bool> CloudValue::AsBool() const {
    Json value = Json::parse(_json);
    if (!value.is_boolean()) return Mismatch(value, "boolean");
    return value.get<bool>();
}

Result<int64_t> CloudValue::AsInt64() const {
    Json value = Json::parse(_json);
    if (value.is_number_integer()) {
        // The parser keeps non-negative integers as unsigned, so 9223372036854775808, one past
        // INT64_MAX, gets this far and must be refused before the signed read.
        if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
            return Error{"the stored number is too large for a whole number"};
        return value.get<int64_t>();
    }
    if (value.is_number_float()) {
        // 3.0 gives 3 and 3.5 fails. The bounds sit just inside the int64_t range, about 9.223e18,
        // so the cast can't overflow.
        const double d = value.get<double>();
        // Numbers that went through a double (a value written by another client) still count.
        if (d >= -9.2e18 && d <= 9.2e18 && d == std::trunc(d)) return static_cast<int64_t>(d);
        return Error{fmt::format("the stored number {} is not a whole number", Dump(value))};
    }
    return Mismatch(value, "number");
}

Result<double> CloudValue::AsDouble() const {
    Json value = Json::parse(_json);
    // Whole numbers pass too: a stored 3 reads as 3.0.
    if (!value.is_number()) return Mismatch(value, "number");
    return value.get<double>();
}

Result<std::string> CloudValue::AsString() const {
    Json value = Json::parse(_json);
    if (!value.is_string()) return Mismatch(value, "string");
    return value.get<std::string>();
}

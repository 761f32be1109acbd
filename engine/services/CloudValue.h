#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

// A JSON value as the cloud database stores it at one path: null, a flag, a number, a text, or a
// whole object or array. Conversions to a C++ type fail, with a reason, when the kinds differ.
class CloudValue {
public:
    CloudValue() : _json("null") {}
    static CloudValue Of(bool value);
    static CloudValue Of(int value) { return Of(static_cast<int64_t>(value)); }
    static CloudValue Of(int64_t value);
    static CloudValue Of(double value);
    static CloudValue Of(std::string_view text);
    static CloudValue Of(const char* text) { return Of(std::string_view(text)); }
    static CloudValue Of(const std::string& text) { return Of(std::string_view(text)); }
    // Any JSON text; fails on text that is not one JSON value.
    static Result<CloudValue> Parse(std::string_view json);

    const std::string& json() const { return _json; }
    bool IsNull() const { return _json == "null"; }
    // "null", "boolean", "number", "string", "object" or "array".
    std::string TypeName() const;

    Result<bool> AsBool() const;
    // Fails on a number with a fraction or out of range.
    Result<int64_t> AsInt64() const;
    Result<double> AsDouble() const;
    Result<std::string> AsString() const;

    friend bool operator==(const CloudValue& a, const CloudValue& b) { return a._json == b._json; }

private:
    explicit CloudValue(std::string json) : _json(std::move(json)) {}
    std::string _json;  // compact JSON text
};

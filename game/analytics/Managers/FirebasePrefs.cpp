/*
 * Converts stored cloud values into the C++ types FirebasePrefs reads, and gives the type names
 * its cast-error log prints. Read calls the converter once the snapshot is known to exist and hold
 * a value; an error returned here becomes that log line and the failed task.
 */
#include "game/analytics/Managers/FirebasePrefs.h"

#include <cmath>
#include <limits>

namespace Managers {

template <>
Result<bool> FromCloudValue<bool>(const CloudValue& value) {
    return value.AsBool();
}
template <>
Result<int64_t> FromCloudValue<int64_t>(const CloudValue& value) {
    return value.AsInt64();
}
template <>
Result<double> FromCloudValue<double>(const CloudValue& value) {
    return value.AsDouble();
}
template <>
Result<std::string> FromCloudValue<std::string>(const CloudValue& value) {
    return value.AsString();
}

template <>
Result<int> FromCloudValue<int>(const CloudValue& value) {
    auto wide = value.AsInt64();
    if (!wide) return Error{wide.ErrorMessage()};
    // Checked while still 64 bits wide, since the cast would lose the high bits: with a 32-bit
    // int, 3000000000 is refused because the maximum is 2147483647.
    if (wide.Value() < std::numeric_limits<int>::min() || wide.Value() > std::numeric_limits<int>::max())
        return Error{"the stored number is out of range for an int"};
    return static_cast<int>(wide.Value());
}

template <>
Result<float> FromCloudValue<float>(const CloudValue& value) {
    auto wide = value.AsDouble();
    if (!wide) return Error{wide.ErrorMessage()};
    // The magnitude covers both signs: 1e39 and -1e39 are refused, the largest float being about
    // 3.4e38. Precision lost within the range is accepted.
    if (std::fabs(wide.Value()) > std::numeric_limits<float>::max())
        return Error{"the stored number is out of range for a float"};
    return static_cast<float>(wide.Value());
}

template <>
const char* CloudTypeName<bool>() {
    return "bool";
}
template <>
const char* CloudTypeName<int>() {
    return "int";
}
template <>
const char* CloudTypeName<int64_t>() {
    return "long";
}
template <>
const char* CloudTypeName<float>() {
    return "float";
}
template <>
const char* CloudTypeName<double>() {
    return "double";
}
template <>
const char* CloudTypeName<std::string>() {
    return "string";
}

}  // namespace Managers

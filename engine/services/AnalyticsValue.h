#pragma once

#include <cstdint>
#include <string>
#include <variant>

// One parameter value of an analytics event, written with its true JSON type: no value (null),
// a whole number, a real number, a flag or a text.
using AnalyticsValue = std::variant<std::monostate, int64_t, double, bool, std::string>;

#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/data/FieldRange.h"
#include "engine/data/FieldType.h"

struct FieldValue;
class FieldContext;

// One field a type registered: its name in files, what it holds, and how to write it.
struct FieldInfo {
    std::string name;
    FieldType type;
    std::optional<FieldRange> range;
    // Writes a checked value into the member of the object (a component or a plain struct).
    std::function<void(void* object, const FieldValue& value, FieldContext& context)> write;

    // "speed: float, 0 to 10".
    std::string Describe() const;
};

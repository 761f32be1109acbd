#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/data/FieldInfo.h"
#include "engine/data/MethodInfo.h"

// The fields and operations one type registered, in registration order.
class FieldList {
public:
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    const FieldInfo* FindField(std::string_view name) const;
    const MethodInfo* FindMethod(std::string_view name) const;
    // One field a line, then the operations, each line starting with indent.
    std::string Describe(std::string_view indent = "  ") const;
    // "speed, target, onHit" for error messages.
    std::string FieldNames() const;
    std::string MethodNames() const;
};

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/data/MethodInfo.h"

class Component;
class FieldList;

enum class FieldKind : uint8_t {
    Bool,
    Int,
    Float,
    Double,
    String,
    Vec2,
    Vec3,
    Quaternion,
    Color,
    Enum,
    List,
    ObjectRef,
    ComponentRef,
    Template,
    Sprite,
    Material,
    Event,
    Struct,
};

// What a field holds, as the loader checks it. Built once per field when its type registers.
struct FieldType {
    FieldKind kind = FieldKind::Bool;
    // Int: the member's own limits, so a byte field refuses 300.
    int64_t intMin = 0;
    int64_t intMax = 0;
    // Enum: the names content uses and their values.
    std::vector<std::pair<std::string, int64_t>> enumNames;
    // List: the element's type.
    std::shared_ptr<const FieldType> element;
    // ComponentRef: whether a component is of the wanted C++ type, and that type.
    bool (*accepts)(const Component&) = nullptr;
    const std::type_info* component = nullptr;
    // Event: what the event passes to its listeners.
    ArgumentKind eventArgument = ArgumentKind::None;
    // Struct: the plain struct's own fields.
    std::shared_ptr<const FieldList> structFields;

    // "float", "list of Vec3", "path to an object with a Counter", ...
    std::string Describe() const;
};

#pragma once

#include <optional>

#include "engine/content/ContentJson.h"
#include "engine/content/ContentObject.h"
#include "engine/data/ComponentTypes.h"
#include "engine/data/FieldRange.h"
#include "engine/data/FieldType.h"
#include "engine/data/FieldValue.h"

namespace ContentReading {

// Reads a field's value, a component entry and an event's calls as the field's type says.
class ValueParser {
public:
    explicit ValueParser(const ComponentTypes& types) : _types(types) {}

    FieldValue Parse(const Json& j, const FieldType& type, const std::optional<FieldRange>& range,
                     const Where& where) const;
    // An object of a struct type's fields, each read as a field of its own.
    void ParseStruct(const Json& j, const FieldType& type, const Where& where, FieldValue& v) const;

    // A component entry: "component" (the type's name), optionally "enabled", and the fields it sets.
    ContentObject::ComponentData Component(const Json& j, const Where& at) const;

private:
    static void CheckRange(double value, const std::optional<FieldRange>& range, const Where& where);

    static int64_t Integer(const Json& j, const FieldType& type, const std::optional<FieldRange>& range,
                           const Where& where);

    static void Numbers(const Json& j, size_t count, const char* shape, FieldValue& v,
                        const std::optional<FieldRange>& range, const Where& where);

    static void ParseColor(const Json& j, FieldValue& v, const Where& where);

    FieldValue::Call Call(const Json& j, ArgumentKind eventArgument, const Where& where) const;

    static MethodArgument Argument(const Json& j, ArgumentKind kind, const MethodInfo& method, const Where& where);

    const ComponentTypes& _types;
};

}  // namespace ContentReading

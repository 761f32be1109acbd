/*
 * Converts JSON values into FieldValues, guided by the type, range and operations registered for a
 * component. Component finds the type and its fields, Parse converts each value and calls itself
 * for lists and structs, and Call handles the entries of an event. A fault is reported through
 * Fail with the place where it was found, and the code after such a call relies on it not
 * returning. Object paths and names of templates, sprites and materials are only stored as text;
 * ReferenceCheck looks them up later.
 */
#include "engine/content/ValueParser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <fmt/core.h>

#include "engine/core/Color.h"

namespace ContentReading {

// Which member of the result is filled depends on the kind: boolean, integer, number, text,
// vector, items or calls. Readers have to use the same FieldType to know which one to look at.
FieldValue ValueParser::Parse(const Json& j, const FieldType& type, const std::optional<FieldRange>& range,
                              const Where& where) const {
    FieldValue v;
    switch (type.kind) {
        case FieldKind::Bool:
            if (!j.is_boolean()) Fail(where, "expected true or false, got " + Shown(j));
            v.boolean = j.get<bool>();
            break;
        case FieldKind::Int: v.integer = Integer(j, type, range, where); break;
        case FieldKind::Float:
        case FieldKind::Double:
            if (!j.is_number()) Fail(where, "expected a number, got " + Shown(j));
            // Called for its checks alone; the result is dropped and the value is stored as a
            // double.
            if (type.kind == FieldKind::Float) Float(j, where);
            v.number = j.get<double>();
            CheckRange(v.number, range, where);
            break;
        case FieldKind::String:
            if (!j.is_string()) Fail(where, "expected a string, got " + Shown(j));
            v.text = j.get<std::string>();
            break;
        case FieldKind::Vec2: Numbers(j, 2, "[x, y]", v, range, where); break;
        case FieldKind::Vec3: Numbers(j, 3, "[x, y, z]", v, range, where); break;
        // Content gives three angles, and the vector holds those angles, not a quaternion's four
        // parts.
        case FieldKind::Quaternion: Numbers(j, 3, "Euler angles [x, y, z] in degrees", v, range, where); break;
        case FieldKind::Color: ParseColor(j, v, where); break;
        case FieldKind::Enum: {
            if (!j.is_string()) Fail(where, fmt::format("expected a name ({}), got {}", type.Describe(), Shown(j)));
            std::string name = j.get<std::string>();
            // The match is exact, including upper and lower case. What gets stored is the number
            // paired with the name.
            auto it = std::find_if(type.enumNames.begin(), type.enumNames.end(),
                                   [&](auto& entry) { return entry.first == name; });
            if (it == type.enumNames.end()) Fail(where, fmt::format("\"{}\" is not {}", name, type.Describe()));
            v.integer = it->second;
            break;
        }
        case FieldKind::List:
            if (!j.is_array()) Fail(where, fmt::format("expected a list ({}), got {}", type.Describe(), Shown(j)));
            // The field's range applies to each element, not to the list's length. An element's
            // location carries its index, such as "points[2]".
            for (size_t i = 0; i < j.size(); ++i)
                v.items.push_back(
                    Parse(j[i], *type.element, range, where.Field(fmt::format("{}[{}]", where.field, i))));
            break;
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
            // Only null means no reference here. An empty string is kept as a path, because inside
            // a template it names the root.
            if (j.is_null()) {
                v.isNull = true;
            } else {
                if (!j.is_string()) Fail(where, "expected an object path (a string) or null, got " + Shown(j));
                v.text = j.get<std::string>();
            }
            break;
        case FieldKind::Template:
        case FieldKind::Sprite:
        case FieldKind::Material:
            // For these kinds an empty string means the same as null, since they hold names rather
            // than paths. With isNull set, ReferenceCheck::CheckName skips the lookup.
            if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
                v.isNull = true;
            } else {
                if (!j.is_string())
                    Fail(where, fmt::format("expected a {} or null, got {}", type.Describe(), Shown(j)));
                v.text = j.get<std::string>();
            }
            break;
        case FieldKind::Event:
            if (!j.is_array())
                Fail(where, "expected a list of calls {\"target\", \"component\", \"method\"}, got " + Shown(j));
            for (size_t i = 0; i < j.size(); ++i)
                v.calls.push_back(Call(j[i], type.eventArgument, where.Field(fmt::format("{}[{}]", where.field, i))));
            break;
        case FieldKind::Struct: ParseStruct(j, type, where, v); break;
    }
    return v;
}

// Only the fields that are written get an item, so a reader can't go by position and has to use
// item.field.
void ValueParser::ParseStruct(const Json& j, const FieldType& type, const Where& where, FieldValue& v) const {
    if (!j.is_object()) Fail(where, "expected an object of fields, got " + Shown(j));
    const FieldList& fields = *type.structFields;
    for (auto& [key, value] : j.items()) {
        const FieldInfo* field = fields.FindField(key);
        if (!field)
            Fail(where, fmt::format("unknown field \"{}\"{}; the fields are: {}", key, Suggestion(key, NamesOf(fields)),
                                    fields.FieldNames()));
        FieldValue item = Parse(value, field->type, field->range, where.Field(where.field + "." + key));
        // Set here because Parse knows the type but not the field it belongs to. ReferenceCheck
        // reads the nested type and name through this pointer.
        item.field = field;
        v.items.push_back(std::move(item));
    }
}

// Finds the type before the other keys, as their meaning depends on it. The result holds pointers
// to the registered type and its fields, so the type table has to outlive the parsed content.
ContentObject::ComponentData ValueParser::Component(const Json& j, const Where& at) const {
    if (!j.is_object()) Fail(at, "a component entry must be an object {\"component\": type, fields}, got " + Shown(j));
    auto typeKey = j.find("component");
    if (typeKey == j.end() || !typeKey->is_string())
        Fail(at, "a component entry needs \"component\", the component type's name");
    std::string typeName = typeKey->get<std::string>();
    const ComponentType* type = _types.Find(typeName);
    if (!type) Fail(at, fmt::format("unknown component type \"{}\"{}", typeName, Suggestion(typeName, _types.Names())));
    Where where = at.Component(typeName);
    ContentObject::ComponentData data;
    data.type = type;
    for (auto& [key, value] : j.items()) {
        // "component" and "enabled" belong to the entry itself and are handled before the field
        // lookup, so a registered field with either name couldn't be set from content.
        if (key == "component") continue;
        if (key == "enabled") {
            if (!value.is_boolean()) Fail(where, "\"enabled\" must be true or false, got " + Shown(value));
            data.enabled = value.get<bool>();
            continue;
        }
        const FieldInfo* field = type->fields.FindField(key);
        if (!field)
            Fail(where, fmt::format("unknown field \"{}\"{}; {} has: {}", key, Suggestion(key, NamesOf(type->fields)),
                                    typeName, type->fields.FieldNames()));
        // Fields left out of the entry add nothing to the values, which keeps "not written" apart
        // from a written zero.
        data.values.emplace_back(field, Parse(value, field->type, field->range, where.Field(key)));
    }
    return data;
}

// Both ends are included: with a range of 0 to 1, 1 passes and 1.5 fails. A field without a range
// accepts any value.
void ValueParser::CheckRange(double value, const std::optional<FieldRange>& range, const Where& where) {
    if (range && (value < range->min || value > range->max))
        Fail(where,
             fmt::format("{} is outside the range {} to {}", Number(value), Number(range->min), Number(range->max)));
}

int64_t ValueParser::Integer(const Json& j, const FieldType& type, const std::optional<FieldRange>& range,
                             const Where& where) {
    int64_t value = 0;
    // Has to come before the is_number_integer branch, which is true for unsigned numbers as well.
    // Comparing as unsigned before the cast keeps 18446744073709551615 from turning into -1.
    if (j.is_number_unsigned()) {
        if (j.get<uint64_t>() > static_cast<uint64_t>(type.intMax))
            Fail(where, fmt::format("{} doesn't fit: the field holds {} to {}", j.dump(), type.intMin, type.intMax));
        value = static_cast<int64_t>(j.get<uint64_t>());
    } else if (j.is_number_integer()) {
        value = j.get<int64_t>();
    } else if (j.is_number_float() && std::trunc(j.get<double>()) == j.get<double>() &&
               std::fabs(j.get<double>()) < 9.0e18) {
        value = static_cast<int64_t>(j.get<double>());
    } else {
        Fail(where, "expected a whole number, got " + Shown(j));
    }
    // Catches what the branches above leave open: negative numbers below the field's minimum, and
    // converted floats at either end.
    if (value < type.intMin || value > type.intMax)
        Fail(where, fmt::format("{} doesn't fit: the field holds {} to {}", value, type.intMin, type.intMax));
    // The type's limits say what the field can store; the range is a narrower rule that the field
    // may add.
    CheckRange(static_cast<double>(value), range, where);
    return value;
}

// Fills the first count entries of v.vector, so count can't be larger than that array. The length
// must match exactly: [1, 2] is refused for a Vec3 rather than padded.
void ValueParser::Numbers(const Json& j, size_t count, const char* shape, FieldValue& v,
                          const std::optional<FieldRange>& range, const Where& where) {
    bool ok = j.is_array() && j.size() == count &&
              std::all_of(j.begin(), j.end(), [](const Json& n) { return n.is_number(); });
    if (!ok) Fail(where, fmt::format("expected {} ({} numbers), got {}", shape, count, Shown(j)));
    for (size_t i = 0; i < count; ++i) {
        // The range is tested on the double as written, before it is narrowed to float. It applies
        // to each number separately.
        CheckRange(j[i].get<double>(), range, where);
        v.vector[i] = Float(j[i], where);
    }
}

void ValueParser::ParseColor(const Json& j, FieldValue& v, const Where& where) {
    // Stays empty when the JSON has neither accepted form or the hex text gives no colour, so a
    // single error below covers both.
    std::optional<Color> color;
    if (j.is_string()) {
        color = Color::FromHex(j.get<std::string>());
    } else if (j.is_array() && (j.size() == 3 || j.size() == 4) &&
               std::all_of(j.begin(), j.end(), [](const Json& n) { return n.is_number(); })) {
        color = Color{Float(j[0], where), Float(j[1], where), Float(j[2], where),
                      j.size() == 4 ? Float(j[3], where) : 1.0f};
    }
    if (!color) Fail(where, "expected a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a], got " + Shown(j));
    v.vector[0] = color->r;
    v.vector[1] = color->g;
    v.vector[2] = color->b;
    v.vector[3] = color->a;
}

// Resolves the method and its argument now, as the type table is enough for that. Whether the
// target exists and has the component is checked later by ReferenceCheck, once the object tree is
// known.
FieldValue::Call ValueParser::Call(const Json& j, ArgumentKind eventArgument, const Where& where) const {
    if (!j.is_object())
        Fail(where, "a call must be an object {\"target\", \"component\", \"method\"}, got " + Shown(j));
    CheckKeys(j, {"target", "component", "method", "argument"}, where, "a call");
    FieldValue::Call call;
    auto target = j.find("target");
    if (target == j.end() || !target->is_string()) Fail(where, "a call needs \"target\", an object path");
    call.target = target->get<std::string>();
    auto method = j.find("method");
    if (method == j.end() || !method->is_string()) Fail(where, "a call needs \"method\", an operation's name");
    std::string methodName = method->get<std::string>();
    // Without a "component" key the method is looked up among the operations of GameObject. Naming
    // a component replaces both the list and the owner shown in errors.
    const FieldList* operations = &ComponentTypes::GameObjectOperations();
    std::string owner = "GameObject";
    if (auto component = j.find("component"); component != j.end()) {
        if (!component->is_string()) Fail(where, "\"component\" must be a component type's name");
        owner = component->get<std::string>();
        call.component = _types.Find(owner);
        if (!call.component)
            Fail(where, fmt::format("unknown component type \"{}\"{}", owner, Suggestion(owner, _types.Names())));
        operations = &call.component->fields;
    }
    call.method = operations->FindMethod(methodName);
    if (!call.method)
        Fail(where, fmt::format("{} has no operation \"{}\"; its operations: {}", owner, methodName,
                                operations->MethodNames()));
    ArgumentKind wanted = call.method->argument;
    auto argument = j.find("argument");
    // A written argument is refused here rather than ignored, so a call can't seem to pass
    // something the method never receives.
    if (wanted == ArgumentKind::None) {
        if (argument != j.end()) Fail(where, fmt::format("{} takes no argument", call.method->Signature()));
    } else if (argument != j.end()) {
        call.argument = Argument(*argument, wanted, *call.method, where);
    } else if (eventArgument == wanted) {
        call.passEventArgument = true;
    } else {
        // The hint about what the event passes is added only if it passes something, to show why
        // that value didn't fit.
        Fail(where, fmt::format("{} needs an argument: give \"argument\"{}", call.method->Signature(),
                                eventArgument == ArgumentKind::None
                                    ? std::string()
                                    : fmt::format(" (the event passes {})", WithArticle(eventArgument))));
    }
    return call;
}

// Each case returns the C++ type that belongs to its kind, so the MethodArgument is built from the
// type the method expects.
MethodArgument ValueParser::Argument(const Json& j, ArgumentKind kind, const MethodInfo& method, const Where& where) {
    // Shared by the cases below, which read the value straight after it and so depend on Fail not
    // returning.
    auto wrong = [&] {
        Fail(where, fmt::format("{} takes {}, got {}", method.Signature(), WithArticle(kind), Shown(j)));
    };
    switch (kind) {
        case ArgumentKind::Bool:
            if (!j.is_boolean()) wrong();
            return j.get<bool>();
        case ArgumentKind::Int:
            if (!j.is_number_integer() || j.get<int64_t>() < INT32_MIN || j.get<int64_t>() > INT32_MAX) wrong();
            return static_cast<int>(j.get<int64_t>());
        case ArgumentKind::Float:
            if (!j.is_number()) wrong();
            return Float(j, where);
        case ArgumentKind::Double:
            if (!j.is_number()) wrong();
            return j.get<double>();
        case ArgumentKind::String:
            if (!j.is_string()) wrong();
            return j.get<std::string>();
        case ArgumentKind::None: break;
    }
    return {};
}

}  // namespace ContentReading

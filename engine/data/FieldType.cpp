/*
 * Puts a field's type into words, for use on its own or inside a longer description. Describe
 * switches on the kind and reads just the members that kind uses. Lists recurse into their
 * element, so a list of lists of int reads "list of list of int".
 */
#include "engine/data/FieldType.h"

#include <cxxabi.h>

#include <cstdlib>

#include <fmt/core.h>

namespace {
// "Counter" for a type declared in an anonymous namespace or a namespace of ours alike.
std::string ReadableName(const std::type_info& type) {
    int status = 0;
    // The demangled text is malloc'ed and belongs to the caller, so it is copied into a string
    // before free. On failure the pointer is null, the raw type name is used instead, and freeing
    // null does nothing.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    const std::string anonymous = "(anonymous namespace)::";
    // Loops because the marker can occur more than once, for example in a template's arguments as
    // well as in front of its name.
    for (size_t at = name.find(anonymous); at != std::string::npos; at = name.find(anonymous))
        name.erase(at, anonymous.size());
    return name;
}
}  // namespace

std::string FieldType::Describe() const {
    switch (kind) {
        case FieldKind::Bool: return "bool";
        case FieldKind::Int: return "int";
        case FieldKind::Float: return "float";
        case FieldKind::Double: return "double";
        case FieldKind::String: return "string";
        case FieldKind::Vec2: return "Vec2 [x, y]";
        case FieldKind::Vec3: return "Vec3 [x, y, z]";
        case FieldKind::Quaternion: return "rotation [x, y, z] in degrees";
        case FieldKind::Color: return "colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]";
        case FieldKind::Enum: {
            std::string names;
            for (auto& [name, value] : enumNames) names += (names.empty() ? "" : ", ") + name;
            return "one of " + names;
        }
        case FieldKind::List: return "list of " + (element ? element->Describe() : std::string("?"));
        case FieldKind::ObjectRef: return "path to an object";
        case FieldKind::ComponentRef:
            return "path to an object with a " + (component ? ReadableName(*component) : std::string("component"));
        case FieldKind::Template: return "template name";
        case FieldKind::Sprite: return "picture name";
        case FieldKind::Material: return "material name";
        case FieldKind::Event:
            return eventArgument == ArgumentKind::None
                       ? std::string("event: list of calls")
                       : fmt::format("event passing a {}: list of calls", ArgumentKindName(eventArgument));
        case FieldKind::Struct: return "object";
    }
    // Reached only by a value outside the enum. With no default label, a compiler's switch warning
    // can point out a kind added without a case.
    return "?";
}

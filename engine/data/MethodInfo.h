#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>

class Component;

// The argument an operation bound in content takes; the kind's value is the variant's index.
using MethodArgument = std::variant<std::monostate, bool, int, float, double, std::string>;
enum class ArgumentKind : uint8_t { None, Bool, Int, Float, Double, String };

const char* ArgumentKindName(ArgumentKind kind);

// An operation a component type lists for content (a button binding, an animation event).
struct MethodInfo {
    std::string name;
    ArgumentKind argument = ArgumentKind::None;
    // Receives a component of the registered type (or one derived from it).
    std::function<void(Component&, const MethodArgument&)> invoke;

    // Calls the operation when the argument is of its kind; false otherwise.
    bool Call(Component& component, const MethodArgument& value) const {
        if (value.index() != static_cast<size_t>(argument)) return false;
        invoke(component, value);
        return true;
    }
    // "SetSpeed(float)".
    std::string Signature() const;
};

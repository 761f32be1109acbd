#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/data/FieldList.h"

class Component;

// A component type content files may name: how to make one, its fields and its operations.
class ComponentType {
public:
    std::string name;
    const std::type_info* cppType = nullptr;
    uint8_t passes = 0;
    FieldList fields;
    std::unique_ptr<Component> (*create)() = nullptr;
    // The component as this type (it may be of a type derived from it), or null.
    void* (*as)(Component&) = nullptr;

    // A new component of this type, named for messages and tools.
    std::unique_ptr<Component> Create() const;
    bool Matches(Component& component) const { return as(component) != nullptr; }
    // A default-made instance owned by no host, to ask which C++ types this type derives from.
    Component& Probe() const;

private:
    mutable std::unique_ptr<Component> _probe;
};

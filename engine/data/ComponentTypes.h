#pragma once

// PUBLIC API FIXED; the content-files engineer fills in the internals.
//
// The component types content files may name, with their fields and operations. Types are code,
// so one registry serves every host in the process; it is filled once at start-up.

#include <memory>
#include <string_view>

#include "engine/data/FieldSet.h"

class Component;

class ComponentTypes {
public:
    static ComponentTypes& Shared();

    // T has `static void Fields(FieldSet<T>&)`.
    template <typename T>
    void Register(std::string_view name);
    bool Has(std::string_view name) const;

    // Calls an operation registered with FieldSet::Method on the component (an animation event,
    // a button binding). False when the component's type has no such operation.
    bool SendMessage(Component& component, std::string_view method) const;
};

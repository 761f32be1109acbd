#pragma once

// The component types content files may name, with their fields and operations. Types are code,
// so one registry serves every host in the process; it is filled once at start-up. A registry
// must outlive the hosts that built objects from content checked against it.

#include <cassert>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/data/ComponentType.h"
#include "engine/data/FieldSet.h"

class Component;

class ComponentTypes {
public:
    static ComponentTypes& Shared();

    ComponentTypes();
    ~ComponentTypes();
    ComponentTypes(const ComponentTypes&) = delete;
    ComponentTypes& operator=(const ComponentTypes&) = delete;

    // T has `static void Fields(FieldSet<T>&)`. Registering a name again for the same type is harmless.
    template <typename T>
    void Register(std::string_view name);
    bool Has(std::string_view name) const;

    // Calls an operation registered with FieldSet::Method on the component (an animation event,
    // a button binding). False when the component's type has no such operation.
    bool SendMessage(Component& component, std::string_view method) const;

    const ComponentType* Find(std::string_view name) const;
    // The registered type of a component, by its C++ type; null when it is not registered.
    const ComponentType* FindFor(const Component& component) const;
    // The type's fields and operations, one a line, for tools and error messages.
    std::string Describe(std::string_view name) const;
    std::vector<std::string> Names() const;

    // Operations of the GameObject itself that content binds without naming a component
    // ("SetActive"). They are called with the object's Transform.
    static const FieldList& GameObjectOperations();

private:
    void Add(std::unique_ptr<ComponentType> type);

    std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> _byName;
    std::map<std::type_index, const ComponentType*> _byCppType;
};

template <typename T>
void ComponentTypes::Register(std::string_view name) {
    static_assert(std::is_base_of_v<Component, T>, "Register takes a component type");
    static_assert(std::is_default_constructible_v<T>, "content makes components with their default constructor");
    auto type = std::make_unique<ComponentType>();
    type->name = std::string(name);
    type->cppType = &typeid(T);
    type->passes = Component::PassesOf<T>();
    type->create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    type->as = [](Component& c) -> void* { return dynamic_cast<T*>(&c); };
    if constexpr (field_traits::HasFields<T>) {
        FieldSet<T> set;
        T::Fields(set);
        type->fields = std::move(set).Take();
    }
    Add(std::move(type));
}

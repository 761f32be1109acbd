/*
 * Keeps the registered types under two keys: the map by name owns them, the map by C++ type points
 * at the same objects. Add fills both, and the lookups answer null for what is not registered.
 * SendMessage uses both to find an operation, first on the component's own type and then on the
 * types it derives from. Nothing here locks, so registration has to be over before other threads
 * read.
 */
#include "engine/data/ComponentTypes.h"

#include <fmt/core.h>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Host.h"

ComponentTypes& ComponentTypes::Shared() {
    static ComponentTypes shared;
    return shared;
}

ComponentTypes::ComponentTypes() = default;
ComponentTypes::~ComponentTypes() = default;

void ComponentTypes::Add(std::unique_ptr<ComponentType> type) {
    // A component entry in a file uses these keys itself.
    assert(!type->fields.FindField("component") && !type->fields.FindField("enabled") &&
           "\"component\" and \"enabled\" are keys of a component entry, not field names");
    // A repeated name keeps the first entry and drops the new one, so pointers handed out by Find
    // stay valid.
    auto it = _byName.find(type->name);
    if (it != _byName.end()) {
        assert(*it->second->cppType == *type->cppType && "two component types registered under one name");
        return;
    }
    // The pointer stays good after the move below, which hands over ownership without moving the
    // object. One C++ type under two names is found here as the later one.
    _byCppType[std::type_index(*type->cppType)] = type.get();
    std::string name = type->name;
    _byName.emplace(std::move(name), std::move(type));
}

bool ComponentTypes::Has(std::string_view name) const { return _byName.find(name) != _byName.end(); }

const ComponentType* ComponentTypes::Find(std::string_view name) const {
    auto it = _byName.find(name);
    return it == _byName.end() ? nullptr : it->second.get();
}

const ComponentType* ComponentTypes::FindFor(const Component& component) const {
    // typeid gives the object's actual class and the match is exact, so an unregistered class
    // derived from a registered one gives null.
    auto it = _byCppType.find(std::type_index(typeid(component)));
    return it == _byCppType.end() ? nullptr : it->second;
}

bool ComponentTypes::SendMessage(Component& component, std::string_view method) const {
    auto call = [&](const ComponentType& type) {
        const MethodInfo* m = type.fields.FindMethod(method);
        // An operation that needs an argument counts as absent here, and the search goes on.
        if (!m || m->argument != ArgumentKind::None) return false;
        Host::Scope scope(component.host());
        return m->Call(component, MethodArgument{});
    };
    // The component's own type first, then the registered types it derives from.
    const ComponentType* own = FindFor(component);
    if (own && call(*own)) return true;
    // Tried in name order until one call returns true.
    for (auto& [name, type] : _byName)
        if (type.get() != own && type->Matches(component) && call(*type)) return true;
    return false;
}

std::string ComponentTypes::Describe(std::string_view name) const {
    const ComponentType* type = Find(name);
    if (!type) return fmt::format("{}: not a registered component type\n", name);
    return fmt::format("{}\n{}", type->name, type->fields.Describe());
}

std::vector<std::string> ComponentTypes::Names() const {
    std::vector<std::string> names;
    for (auto& [name, type] : _byName) names.push_back(name);
    return names;
}

const FieldList& ComponentTypes::GameObjectOperations() {
    static const FieldList operations = [] {
        FieldList list;
        MethodInfo setActive;
        setActive.name = "SetActive";
        setActive.argument = ArgumentKind::Bool;
        setActive.invoke = [](Component& transform, const MethodArgument& value) {
            // std::get throws if the argument holds anything but a bool.
            transform.gameObject().SetActive(std::get<bool>(value));
        };
        list.methods.push_back(std::move(setActive));
        return list;
    }();
    return operations;
}

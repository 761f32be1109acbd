/*
 * Makes components through the create pointer: Create names each new one, Probe keeps one unnamed
 * instance for reuse.
 */
#include "engine/data/ComponentType.h"

#include "engine/core/Component.h"

std::unique_ptr<Component> ComponentType::Create() const {
    std::unique_ptr<Component> component = create();
    component->SetTypeName(name.c_str());
    return component;
}

Component& ComponentType::Probe() const {
    if (!_probe) _probe = create();
    return *_probe;
}

#pragma once

#include "engine/core/ComponentCast.h"

template <typename T>
T* Host::FindObjectOfType(bool includeInactive) const {
    for (Component* c : _allComponents) {
        if (!c || (!includeInactive && !c->gameObject().activeInHierarchy())) continue;
        if (auto* t = ComponentCast<T>(c)) return t;
    }
    return nullptr;
}

template <typename T>
std::vector<T*> Host::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> found;
    for (Component* c : _allComponents) {
        if (!c || (!includeInactive && !c->gameObject().activeInHierarchy())) continue;
        if (auto* t = ComponentCast<T>(c)) found.push_back(t);
    }
    return found;
}

template <typename T>
T* Component::FindObjectOfType(bool includeInactive) {
    return Host::Current().FindObjectOfType<T>(includeInactive);
}

template <typename T>
std::vector<T*> Component::FindObjectsOfType(bool includeInactive) {
    return Host::Current().FindObjectsOfType<T>(includeInactive);
}

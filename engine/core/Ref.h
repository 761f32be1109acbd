#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/core/Object.h"
#include "engine/core/ObjectRegistry.h"

const ObjectRegistry& RegistryOf(const Host& host);

// A weak handle to a GameObject or a component. It reads as empty once its target is destroyed,
// so "if the player is gone" is `if (!target)`. The target's host must outlive the handle's use.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Set(target); }
    Ref(T& target) { Set(&target); }
    template <typename U, typename = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) {
        Set(other.Get());
    }

    Ref& operator=(T* target) {
        Set(target);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        _registry = nullptr;
        return *this;
    }

    T* Get() const {
        if (!_registry) return nullptr;
        Object* o = _registry->Find(_slot, _generation);
        return o ? static_cast<T*>(o) : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    void Set(T* target) {
        if (!target) {
            _registry = nullptr;
            return;
        }
        const Object& o = *target;
        _registry = &RegistryOf(o.host());
        _slot = o._slot;
        _generation = o._generation;
    }

    const ObjectRegistry* _registry = nullptr;
    uint32_t _slot = 0;
    uint32_t _generation = 0;
};

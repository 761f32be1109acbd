#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <typeinfo>

#include "engine/core/Component.h"

// dynamic_cast<T*>(component), remembered per component type. GetComponent and FindObjectsOfType
// ask this of every component they pass, many times a frame, and dynamic_cast walks the class
// chain comparing type names as strings. Its answer (not a T, or the T at a fixed offset) is the
// same for every object of one most-derived type, so each T keeps answers in a small table
// indexed by the address of the type's type_info; a type whose slot another took is asked again.
template <typename T>
T* ComponentCast(Component* component) {
    if (!component) return nullptr;
    struct Answer {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = 0;
        bool isT = false;
    };
    constexpr size_t kSlots = 64;
    static thread_local std::array<Answer, kSlots> answers{};
    const std::type_info* type = &typeid(*component);
    const auto address = reinterpret_cast<std::uintptr_t>(type);
    Answer& a = answers[((address >> 3) ^ (address >> 9)) % kSlots];
    if (a.type == type)
        return a.isT ? reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(component) + a.offset) : nullptr;
    T* t = dynamic_cast<T*>(component);
    a.type = type;
    a.isT = t != nullptr;
    a.offset = t ? static_cast<std::ptrdiff_t>(reinterpret_cast<std::uintptr_t>(t) -
                                               reinterpret_cast<std::uintptr_t>(component))
                 : 0;
    return t;
}

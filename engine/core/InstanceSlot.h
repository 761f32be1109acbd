#pragma once

#include <cstddef>

#include "engine/core/Object.h"

// The `Instance` of a long-lived manager: reads like a static, but each host keeps its own, so
// several client hosts can run in one process. Declare it as
//   static inline InstanceSlot<GameValuesManager> Instance;
// It reads empty once the instance is destroyed.
size_t NextInstanceSlotKey();
Object* ReadInstanceSlot(size_t key);
void WriteInstanceSlot(size_t key, Object* object);

template <typename T>
class InstanceSlot {
public:
    T* Get() const { return static_cast<T*>(ReadInstanceSlot(_key)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    InstanceSlot& operator=(T* instance) {
        WriteInstanceSlot(_key, instance);
        return *this;
    }
    InstanceSlot& operator=(std::nullptr_t) {
        WriteInstanceSlot(_key, nullptr);
        return *this;
    }
    friend bool operator==(const InstanceSlot& slot, const T* other) { return slot.Get() == other; }

private:
    size_t _key = NextInstanceSlotKey();
};

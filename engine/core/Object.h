#pragma once

#include <cstdint>

class Host;

// What GameObject and Component share: the host that owns it and the slot a Ref<T> finds it by.
class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    Host& host() const { return *_host; }
    // Unique for the host's lifetime; never reused, unlike the slot.
    uint64_t GetInstanceID() const { return _instanceId; }
    // Destroy was requested; the object still exists until the end of the frame.
    bool IsDestroying() const { return _destroying; }

protected:
    Object() = default;

private:
    friend class Host;
    friend class ObjectRegistry;
    template <typename T>
    friend class Ref;

    Host* _host = nullptr;
    uint32_t _slot = 0;
    uint32_t _generation = 0;
    uint64_t _instanceId = 0;
    bool _destroying = false;
};

#pragma once

#include <cstdint>
#include <vector>

class Object;

// Slots that Ref<T> looks objects up in: an index plus a generation, so a handle to a destroyed
// object reads empty even after its slot is reused.
class ObjectRegistry {
public:
    ObjectRegistry();

    void Add(Object& object);
    void Remove(Object& object);

    Object* Find(uint32_t slot, uint32_t generation) const {
        if (slot >= _slots.size()) return nullptr;
        const Slot& s = _slots[slot];
        return s.generation == generation ? s.object : nullptr;
    }

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 0;
    };
    std::vector<Slot> _slots;
    std::vector<uint32_t> _free;
    uint64_t _nextInstanceId = 1;
};

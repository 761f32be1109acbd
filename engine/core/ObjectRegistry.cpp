/*
 * Hands each object a slot and a generation, reusing freed slots before the table grows.
 */
#include "engine/core/ObjectRegistry.h"

#include "engine/core/Object.h"

ObjectRegistry::ObjectRegistry() {
    // Slot 0 is never handed out, so a default Ref (slot 0, generation 0) is always empty.
    _slots.push_back({nullptr, 1});
}

void ObjectRegistry::Add(Object& object) {
    uint32_t slot;
    if (!_free.empty()) {
        slot = _free.back();
        _free.pop_back();
    } else {
        slot = static_cast<uint32_t>(_slots.size());
        _slots.push_back({});
    }
    Slot& s = _slots[slot];
    s.object = &object;
    // Odd while occupied: the first tenant gets 1, removal makes it 2, the next tenant gets 3, so
    // old handles miss.
    s.generation += 1;
    object._slot = slot;
    object._generation = s.generation;
    object._instanceId = _nextInstanceId++;
}

void ObjectRegistry::Remove(Object& object) {
    Slot& s = _slots[object._slot];
    // A repeated Remove stops here, so a slot is never freed twice.
    if (s.object != &object) return;
    s.object = nullptr;
    s.generation += 1;
    _free.push_back(object._slot);
}

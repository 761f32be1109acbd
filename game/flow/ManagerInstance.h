#pragma once

#include "engine/Engine.h"

// The start-up every long-lived manager writes the same way: the copy that is kept becomes the
// `Instance`; a copy that comes with a scene entered again destroys its own object and does
// nothing else. True when `self` is kept.
class ManagerInstance {
public:
    // Kept only while exactly one `Counted` exists (some managers count the game values, not
    // themselves); a kept manager lives across scene loads.
    template <typename Counted, typename T>
    static bool KeepIfOnlyOne(T& self, InstanceSlot<T>& instance) {
        if (Component::FindObjectsOfType<Counted>().size() != 1) {
            Component::Destroy(self.gameObject());
            return false;
        }
        Component::DontDestroyOnLoad(self.gameObject());
        instance = &self;
        return true;
    }

    // Kept unless another copy already is the instance.
    template <typename T>
    static bool KeepFirst(T& self, InstanceSlot<T>& instance) {
        if (instance && instance.Get() != &self) {
            Component::Destroy(self.gameObject());
            return false;
        }
        instance = &self;
        return true;
    }
};

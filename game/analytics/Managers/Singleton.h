#pragma once

#include <mutex>
#include <string>

#include "engine/Engine.h"

namespace Managers {

// A component that comes into being on first use: Instance() makes an object named
// "<T::ObjectName> (singleton)" with a T on it, kept across scene loads, and hands out that same
// component afterwards. It never looks for a T already placed in a scene. The first use happens
// once even when several threads ask together (each with the host current). Like every Instance
// in the game, it is one per host.
template <typename T>
class Singleton : public Component {
public:
    static T* Instance() {
        std::lock_guard lock(_creation);
        if (T* existing = Lazy.Get()) return existing;
        Host& host = Host::Current();
        GameObject& object = host.CreateGameObject(std::string(T::ObjectName) + " (singleton)");
        T& component = object.AddComponent<T>();
        host.DontDestroyOnLoad(object);
        Lazy = &component;
        return &component;
    }

protected:
    static inline InstanceSlot<T> Lazy;

private:
    static inline std::mutex _creation;
};

}  // namespace Managers

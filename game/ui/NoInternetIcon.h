#pragma once

#include "engine/Engine.h"

// Shows its first child while the multiplayer service is not connected and ready.
class NoInternetIcon : public Component {
public:
    static void Fields(FieldSet<NoInternetIcon>&) {}

    void Awake() override;
    void Update() override;

    // The indicator object (the first child), or null when there is none.
    GameObject* Indicator() const;

private:
    static inline InstanceSlot<NoInternetIcon> _instance;
};

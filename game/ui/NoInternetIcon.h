#pragma once

#include "engine/Engine.h"

// Shows its first child while the multiplayer service is not connected and ready.
class NoInternetIcon : public Component {
public:
    static void Fields(FieldSet<NoInternetIcon>&) {}

    void Awake() override;
    void Update() override;

private:
    static inline InstanceSlot<NoInternetIcon> _instance;
};

#pragma once

#include <vector>

#include "engine/Engine.h"

class Collider;

// A pad (a trigger volume) that launches every character on it along its own up axis, a wind-up
// after the first one steps on; then it recharges. Entries during the wind-up join the launch,
// those who step off before it miss it, and entries while recharging start nothing.
class Bounce : public Component {
public:
    bool wasUsed = false;
    std::vector<Ref<GameObject>> dudes;
    float recoilTime = 0;
    float preparingTime = 0;
    float powerOfBounce = 0;                 // velocity change along the pad's up axis
    float TargetCameraAngleWhileBounce = 0;  // the launched player's camera height, 0..1

    static void Fields(FieldSet<Bounce>& f) {
        f.Field("recoilTime", &Bounce::recoilTime, {0, 50});
        f.Field("preparingTime", &Bounce::preparingTime, {0, 50});
        f.Field("powerOfBounce", &Bounce::powerOfBounce, {0, 50});
        f.Field("TargetCameraAngleWhileBounce", &Bounce::TargetCameraAngleWhileBounce, {0, 1});
    }

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    Routine LaunchAfterWindUp();
    void Launch();
};

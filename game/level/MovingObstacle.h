#pragma once

#include "engine/Engine.h"

// A block that shuttles between two ends along one world axis: up (isVertical), along z
// (isForward) or along x. The ends are leftShift below and rightShift above where it stands when
// enabled; it pauses switchDelayTime at each end, and with BackPowerBoost every stroke towards
// the upper end after the first reversal is powerSpeed faster.
class MovingObstacle : public Component {
public:
    bool allowMovement = false;
    Vec3 direction;
    Vec3 leftEdgePos;
    Vec3 rightEdgePos;
    Vec3 destinationPos;
    bool isVertical = false;
    bool isForward = false;
    bool BackPowerBoost = false;
    bool skipFirst = false;
    float startDelayTime = 0;
    float switchDelayTime = 0;
    float leftShift = 0;
    float rightShift = 0;
    float speed = 2;
    float powerSpeed = 50;
    bool dirRight = true;

    static void Fields(FieldSet<MovingObstacle>& f) {
        f.Field("isVertical", &MovingObstacle::isVertical);
        f.Field("isForward", &MovingObstacle::isForward);
        f.Field("BackPowerBoost", &MovingObstacle::BackPowerBoost);
        f.Field("startDelayTime", &MovingObstacle::startDelayTime, {0, 5});
        f.Field("switchDelayTime", &MovingObstacle::switchDelayTime, {0, 5});
        f.Field("leftShift", &MovingObstacle::leftShift, {0, 20});
        f.Field("rightShift", &MovingObstacle::rightShift, {0, 20});
        f.Field("speed", &MovingObstacle::speed, {0, 100});
        f.Field("powerSpeed", &MovingObstacle::powerSpeed, {0, 100});
    }

    void OnEnable() override;
    void Update() override;

private:
    int Axis() const { return isVertical ? 1 : (isForward ? 2 : 0); }
    void Reverse();
    Routine AllowMovementAfter(float seconds);
};

/*
 * Shuttles the block between two ends: OnEnable fixes the ends and starts the delay, Update moves
 * the block and Reverse turns it round. The flag allowMovement gates Update, and the delay routine
 * is what sets it.
 */
#include "game/level/MovingObstacle.h"

void MovingObstacle::OnEnable() {
    const Vec3 start = transform().position();
    leftEdgePos = start;
    rightEdgePos = start;
    const int axis = Axis();
    direction = axis == 1 ? Vec3::Up() : (axis == 2 ? Vec3::Forward() : Vec3::Right());
    // Standing at 10 with leftShift 2 and rightShift 3, the block runs between 8 and 13.
    rightEdgePos[axis] = start[axis] + rightShift;
    leftEdgePos[axis] = start[axis] - leftShift;
    StartRoutine(AllowMovementAfter(startDelayTime));
}

Routine MovingObstacle::AllowMovementAfter(float seconds) {
    co_await Wait(seconds);
    allowMovement = true;
}

void MovingObstacle::Update() {
    if (!allowMovement) return;
    const float sense = dirRight ? 1.0f : -1.0f;
    transform().Translate(direction * (speed * Time::deltaTime() * sense), Space::Self);
    const int axis = Axis();
    // A fast stroke can pass an end by a frame's travel: it turns from exactly the end.
    Vec3 at = transform().position();
    // The test is strict, so a block put back exactly on the end does not turn again on the next
    // frame.
    if (at[axis] > rightEdgePos[axis]) {
        at[axis] = rightEdgePos[axis];
        destinationPos = at;
        transform().SetPosition(at);
        Reverse();
    }
    at = transform().position();
    if (at[axis] < leftEdgePos[axis]) {
        at[axis] = leftEdgePos[axis];
        destinationPos = at;
        transform().SetPosition(at);
        Reverse();
    }
}

void MovingObstacle::Reverse() {
    dirRight = !dirRight;
    // The first reversal leaves the speed alone. With speed 2 and powerSpeed 50, the next one, at
    // the lower end, gives 52, and the one after that, at the upper end, gives 2 again.
    if (BackPowerBoost && skipFirst) speed = speed < powerSpeed ? speed + powerSpeed : speed - powerSpeed;
    skipFirst = true;
    // With no delay the block turns without stopping; otherwise Update stays idle until the
    // routine lets it move again.
    if (switchDelayTime != 0) {
        allowMovement = false;
        StartRoutine(AllowMovementAfter(switchDelayTime));
    }
}

#pragma once

#include "engine/Engine.h"
#include "game/characters/CharacterMovement.h"

class FinishLine;

// A computer-driven racer. It shares the whole movement core; on top of it it faces the finish
// every physics step, runs at the core's drive speed, jumps when something is right ahead and
// can be sent to the finish after a short random wait.
class BotMovement : public CharacterMovement {
public:
    bool isMinePlayer = false;  // true offline, else whether this client owns the bot's view
    bool isOffline = false;     // the game's offline flag, copied at start
    Ref<FinishLine> finish;     // the scene's finish, looked up at start

    // --- fixed in code
    static constexpr float kLookAheadHeight = 0.5f;  // above the root, clear of low bumps
    static constexpr float kLookAheadDistance = 1.0f;
    static constexpr int kLookAheadMask = ~(1 << 2);  // all but the ignore-raycast layer
    static constexpr int kFinishDelayMinMs = 1000;
    static constexpr int kFinishDelayMaxMs = 3000;  // exclusive

    BotMovement();

    bool IsMinePlayer() const { return isMinePlayer; }
    bool IsOffline() const { return isOffline; }
    // After 1000 to 2999 ms of real time, puts the bot on the finish wherever it is: on the
    // finish's point, or if another character stands there on the nearest free place on the
    // finish (along its line, then just before or past it); there it stands still until it is
    // switched off. Each call waits on its own.
    Task Finish();
    bool putOnFinish() const { return _putOnFinish; }

    static void Fields(FieldSet<BotMovement>& f) { MovementFields(f); }

    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    void LookForObstacle();
    void Move();
    // Where Finish puts the bot: bots put on one point push each other out of it at up to 25 units/s.
    Vec3 PlaceOnFinish() const;

    // Put there by Finish: it has arrived, and running on at the finish's point from beside it
    // would pile the bots up on that point.
    bool _putOnFinish = false;
};

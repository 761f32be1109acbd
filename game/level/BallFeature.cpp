/*
 * Waits in a routine, then creates the ball once, or logs a warning when no template is set.
 */
#include "game/level/BallFeature.h"

void BallFeature::Start() { StartRoutine(SpawnAfterDelay()); }

Routine BallFeature::SpawnAfterDelay() {
    co_await Wait(delayToSpawn);
    if (!Ball) {
        Debug::LogWarning(gameObject().name + ": BallFeature has no Ball template");
        co_return;
    }
    host().InstantiateInPlace(Ball);
}

#pragma once

#include "engine/Engine.h"

// Creates one ball, where its template places it, delayToSpawn seconds after the course starts.
class BallFeature : public Component {
public:
    Template Ball;
    float delayToSpawn = 0;

    static void Fields(FieldSet<BallFeature>& f) {
        f.Field("Ball", &BallFeature::Ball);
        f.Field("delayToSpawn", &BallFeature::delayToSpawn, {0, 1e6});
    }

    void Start() override;

private:
    Routine SpawnAfterDelay();
};

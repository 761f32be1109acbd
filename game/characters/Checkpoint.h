#pragma once

#include <vector>

#include "engine/Engine.h"

// A stretch of course a fallen character starts again from. Its direct children are the spawn
// points; it hands out the first one no character stands on.
class Checkpoint : public Component {
public:
    // The characters' layer (10) only.
    static constexpr int PLAYER_LAYERMASK = 1024;
    static constexpr float kOccupiedRadius = 1.0f;
    static constexpr float kAboveGroupHeight = 2.0f;

    // Filled from the children once, before the first frame.
    std::vector<Ref<Transform>> spawnPos;

    // The first free spawn point, or a point above the group when every one is taken.
    Vec3 GetEmptySpawnPos();

    // The spawn points are the object's children; nothing else to set.
    static void Fields(FieldSet<Checkpoint>&) {}

    void Start() override;
};

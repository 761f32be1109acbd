/*
 * Turns a checkpoint's child transforms into places to respawn: Start caches them, and
 * GetEmptySpawnPos relies on that list, probing in child order for one without a character nearby.
 */
#include "game/characters/Checkpoint.h"

#include <fmt/core.h>

#include "engine/physics/Physics.h"

void Checkpoint::Start() {
    spawnPos.clear();
    for (Transform* child : transform().children()) spawnPos.emplace_back(child);
}

Vec3 Checkpoint::GetEmptySpawnPos() {
    std::vector<Vec3> points;
    points.reserve(spawnPos.size());
    for (const Ref<Transform>& point : spawnPos)
        if (point) points.push_back(point->position());

    for (const Vec3& p : points)
        if (!Physics::CheckSphere(p, kOccupiedRadius, PLAYER_LAYERMASK)) return p;

    // Every point is taken: drop the character onto the group from above.
    if (points.size() >= 2) return {points[0].x, points[1].y + kAboveGroupHeight, points[1].z};
    Debug::LogWarning(fmt::format("Checkpoint {} has fewer than two spawn points", gameObject().name));
    // With a single, occupied point the character lands above it: (3, 0, 5) gives (3, 2, 5).
    const Vec3 base = points.empty() ? transform().position() : points[0];
    return base + Vec3::Up() * kAboveGroupHeight;
}

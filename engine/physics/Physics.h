#pragma once

#include <optional>
#include <vector>

#include "engine/core/Mathf.h"
#include "engine/core/Vec3.h"
#include "engine/physics/QueryTriggerInteraction.h"
#include "engine/physics/RaycastHit.h"

class Collider;

// The current host's physics world, read as the game reads it. Layer masks have bit n for layer n.
// Queries see whatever code has changed since the last step (moves, new and retuned colliders,
// layers) and change nothing: the next step is the same with or without them. A body's plain
// fields (isKinematic, mass, useGravity, constraints) act from the next step.
class Physics {
public:
    static constexpr int AllLayers = ~0;
    static constexpr int IgnoreRaycastLayer = 1 << 2;
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;

    static Vec3 gravity();
    static void SetGravity(Vec3 g);
    // Whether queries asked with QueryTriggerInteraction::UseGlobal see triggers; true at first.
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);

    // The colliders that overlap the sphere, in the order they were created.
    static std::vector<Collider*> OverlapSphere(Vec3 position, float radius, int layerMask = AllLayers,
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The same into a list the caller keeps, so a query every frame allocates nothing; the count found.
    static int OverlapSphereNonAlloc(Vec3 position, float radius, std::vector<Collider*>& results,
                                     int layerMask = AllLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Whether any collider overlaps the sphere: stops at the first one.
    static bool CheckSphere(Vec3 position, float radius, int layerMask = AllLayers,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The nearest collider along the ray; one the ray starts inside is not hit. Without a hit to
    // fill in, whether there is any: stops at the first one found.
    static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance = Mathf::Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::optional<RaycastHit> RaycastNearest(
        Vec3 origin, Vec3 direction, float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Takes in transforms and settings changed by code now; queries and steps do it themselves.
    static void SyncTransforms();
};

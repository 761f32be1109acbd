/*
 * Forwards static calls to the physics world of the current host and keeps no state of its own
 * between them. The queries differ mainly in how they hand back the answer: a new list, the
 * caller's list, a filled-in hit, an optional or a plain yes or no.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Host.h"
#include "engine/physics/PhysicsWorld.h"

namespace {
// Looked up on each call and not cached, so once the current host changes, the next call reaches
// the new host's world.
PhysicsWorld& World() { return Host::Current().System<PhysicsWorld>(); }
}  // namespace

Vec3 Physics::gravity() { return World().gravity(); }
void Physics::SetGravity(Vec3 g) { World().SetGravity(g); }
bool Physics::queriesHitTriggers() { return World().queriesHitTriggers(); }
void Physics::SetQueriesHitTriggers(bool hit) { World().SetQueriesHitTriggers(hit); }
void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    World().IgnoreLayerCollision(layerA, layerB, ignore);
}
bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
    return World().GetIgnoreLayerCollision(layerA, layerB);
}

std::vector<Collider*> Physics::OverlapSphere(Vec3 position, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
    std::vector<Collider*> found;
    World().OverlapSphere(position, radius, layerMask, triggers, found);
    return found;
}

// The count is the size of the caller's whole list after the query.
int Physics::OverlapSphereNonAlloc(Vec3 position, float radius, std::vector<Collider*>& results, int layerMask,
                                   QueryTriggerInteraction triggers) {
    World().OverlapSphere(position, radius, layerMask, triggers, results);
    return static_cast<int>(results.size());
}

bool Physics::CheckSphere(Vec3 position, float radius, int layerMask, QueryTriggerInteraction triggers) {
    return World().CheckSphere(position, radius, layerMask, triggers);
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    auto found = World().Raycast(origin, direction, maxDistance, layerMask, triggers);
    // On a miss, hit keeps what the caller had in it, so read it only when the result is true.
    if (found) hit = *found;
    return found.has_value();
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    return World().RaycastAny(origin, direction, maxDistance, layerMask, triggers);
}

// Runs the same query as the Raycast that fills a hit, but a miss comes back as an empty optional.
std::optional<RaycastHit> Physics::RaycastNearest(Vec3 origin, Vec3 direction, float maxDistance, int layerMask,
                                                  QueryTriggerInteraction triggers) {
    return World().Raycast(origin, direction, maxDistance, layerMask, triggers);
}

void Physics::SyncTransforms() { World().SyncTransforms(); }

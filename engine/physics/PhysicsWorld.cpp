/*
 * Forwards a host's physics calls to the one PhysicsScene it owns. Settings, counts and the fixed
 * step go to the scene itself, while overlap tests, raycasts and SyncTransforms go to its queries
 * object. The only decision made here is the layer check, which runs before a pair of layers
 * reaches the scene.
 */
#include "engine/physics/PhysicsWorld.h"

#include <fmt/core.h>

#include "engine/core/Host.h"
#include "engine/physics/PhysicsScene.h"

PhysicsWorld::PhysicsWorld(Host& host) : _host(host), _scene(std::make_unique<PhysicsScene>(host)) {}

// Defined here because the header only forward-declares PhysicsScene, and unique_ptr needs the
// complete type to delete it.
PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const { return _scene->gravity(); }
void PhysicsWorld::SetGravity(Vec3 g) { _scene->SetGravity(g); }
bool PhysicsWorld::queriesHitTriggers() const { return _scene->queries().queriesHitTriggers; }
void PhysicsWorld::SetQueriesHitTriggers(bool hit) { _scene->queries().queriesHitTriggers = hit; }

// Callers must stop on false, since this only logs. `operation` is the method name the message
// shows after "Physics.".
bool PhysicsWorld::CheckLayer(const char* operation, int layer) const {
    if (layer >= 0 && layer < 32) return true;
    _host.log().Write(LogLevel::Error, fmt::format("Physics.{}: layer {} is not a layer (0 to 31)", operation, layer),
                      _host.clock().realtimeSinceStartup);
    return false;
}

void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    // The || stops at the first bad layer, so a call with two bad layers logs one error.
    if (!CheckLayer("IgnoreLayerCollision", layerA) || !CheckLayer("IgnoreLayerCollision", layerB)) return;
    _scene->IgnoreLayerCollision(layerA, layerB, ignore);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
    // A bad layer also answers false, so false alone does not prove that the pair is valid.
    if (!CheckLayer("GetIgnoreLayerCollision", layerA) || !CheckLayer("GetIgnoreLayerCollision", layerB)) return false;
    return _scene->GetIgnoreLayerCollision(layerA, layerB);
}

void PhysicsWorld::OverlapSphere(Vec3 position, float radius, int layerMask, QueryTriggerInteraction triggers,
                                 std::vector<Collider*>& results) {
    _scene->queries().OverlapSphere(position, radius, layerMask, triggers, results);
}

bool PhysicsWorld::CheckSphere(Vec3 position, float radius, int layerMask, QueryTriggerInteraction triggers) {
    return _scene->queries().CheckSphere(position, radius, layerMask, triggers);
}

std::optional<RaycastHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask,
                                                QueryTriggerInteraction triggers) {
    return _scene->queries().Raycast(origin, direction, maxDistance, layerMask, triggers, false);
}

bool PhysicsWorld::RaycastAny(Vec3 origin, Vec3 direction, float maxDistance, int layerMask,
                              QueryTriggerInteraction triggers) {
    // Runs the same query as Raycast but with the last flag true, and keeps only whether there was
    // a hit.
    return _scene->queries().Raycast(origin, direction, maxDistance, layerMask, triggers, true).has_value();
}

void PhysicsWorld::SyncTransforms() { _scene->queries().TakeIn(); }

size_t PhysicsWorld::bodyCount() const { return _scene->bodyCount(); }
size_t PhysicsWorld::colliderCount() const { return _scene->colliderCount(); }
int PhysicsWorld::bulletObjectCount() const { return _scene->bulletObjectCount(); }

void PhysicsWorld::PhysicsStep(float dt) { _scene->Step(dt); }

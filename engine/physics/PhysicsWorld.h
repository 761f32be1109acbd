#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/HostSystem.h"
#include "engine/core/Vec3.h"
#include "engine/physics/QueryTriggerInteraction.h"
#include "engine/physics/RaycastHit.h"

class Collider;
class Host;
class PhysicsScene;

// A host's physics: one Bullet world, stepped once per fixed step of the host's loop. Rigidbody and
// Collider components join it when enabled and leave when disabled; Physics reads the current
// host's world. Nothing is shared between hosts.
class PhysicsWorld final : public HostSystem {
public:
    static constexpr SystemOrder kOrder = SystemOrder::Physics;
    explicit PhysicsWorld(Host& host);
    ~PhysicsWorld() override;

    Vec3 gravity() const;
    void SetGravity(Vec3 g);
    // What queries asked with QueryTriggerInteraction::UseGlobal do with triggers.
    bool queriesHitTriggers() const;
    void SetQueriesHitTriggers(bool hit);
    // Layers are 0 to 31; a bad layer is an error in the log and changes nothing.
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;

    // See Physics.
    void OverlapSphere(Vec3 position, float radius, int layerMask, QueryTriggerInteraction triggers,
                       std::vector<Collider*>& results);
    bool CheckSphere(Vec3 position, float radius, int layerMask, QueryTriggerInteraction triggers);
    std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask,
                                      QueryTriggerInteraction triggers);
    bool RaycastAny(Vec3 origin, Vec3 direction, float maxDistance, int layerMask, QueryTriggerInteraction triggers);
    // Takes in code's changes now; steps and queries do this themselves.
    void SyncTransforms();

    // What the world holds, for tests and tools: bodies, colliders, and Bullet's own objects.
    size_t bodyCount() const;
    size_t colliderCount() const;
    int bulletObjectCount() const;

    void PhysicsStep(float dt) override;

    // The physics layer's own side, for the components.
    PhysicsScene& scene() { return *_scene; }

private:
    bool CheckLayer(const char* operation, int layer) const;

    Host& _host;
    std::unique_ptr<PhysicsScene> _scene;
};

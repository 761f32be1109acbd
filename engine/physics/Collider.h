#pragma once

#include "engine/core/Component.h"
#include "engine/data/FieldSet.h"
#include "engine/physics/ColliderShape.h"

class Rigidbody;
struct ColliderState;

// A shape that takes part in physics. On an object with a Rigidbody, or below one, it is part of
// that body (all of a body's colliders make one compound); otherwise it is static world geometry,
// and one that code moves pushes and carries bodies as a kinematic body would. A trigger collider
// does not push: it reports what enters, stays in and leaves it.
class Collider : public Component {
public:
    bool isTrigger = false;
    float dynamicFriction = 0.6f;  // friction while sliding
    float staticFriction = 0.6f;   // friction at rest; Bullet has one coefficient, so this is kept for content only
    float bounciness = 0;          // 0 no bounce, 1 no energy lost

    // The body this collider belongs to, or null for static world geometry.
    Rigidbody* attachedRigidbody() const;
    // The shape to build, in this object's local space; the world rebuilds when it changes.
    virtual ColliderShape Shape() const = 0;

    void OnEnable() override;
    void OnDisable() override;

protected:
    // Subclasses list the shared fields in their own Fields.
    template <typename T>
    static void ColliderFields(FieldSet<T>& f) {
        f.Field("isTrigger", &Collider::isTrigger);
        f.Field("dynamicFriction", &Collider::dynamicFriction, {0, 1});
        f.Field("staticFriction", &Collider::staticFriction, {0, 1});
        f.Field("bounciness", &Collider::bounciness, {0, 1});
    }

private:
    friend class PhysicsScene;
    ColliderState* _state = nullptr;  // set while the world holds this collider
};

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
//
// Tuning values are set by content files by name and changed in code with the setters, which
// tell the physics world to rebuild; so an unchanged collider costs a step almost nothing.
class Collider : public Component {
    bool _isTrigger = false;        // "isTrigger"
    float _dynamicFriction = 0.6f;  // "dynamicFriction": friction while sliding
    float _staticFriction = 0.6f;   // "staticFriction": kept for content; Bullet has one coefficient
    float _bounciness = 0;          // "bounciness": 0 no bounce, 1 no energy lost

public:
    bool isTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool trigger) { Retune(_isTrigger, trigger); }
    float dynamicFriction() const { return _dynamicFriction; }
    void SetDynamicFriction(float friction) { Retune(_dynamicFriction, friction); }
    float staticFriction() const { return _staticFriction; }
    void SetStaticFriction(float friction) { Retune(_staticFriction, friction); }
    float bounciness() const { return _bounciness; }
    void SetBounciness(float bounciness) { Retune(_bounciness, bounciness); }

    // The body this collider belongs to, or null for static world geometry.
    Rigidbody* attachedRigidbody() const;
    // The shape to build, in this object's local space.
    virtual ColliderShape Shape() const = 0;

    void OnEnable() override;
    void OnDisable() override;

protected:
    // Subclasses list the shared fields in their own Fields.
    template <typename T>
    static void ColliderFields(FieldSet<T>& f) {
        f.Field("isTrigger", &Collider::_isTrigger);
        f.Field("dynamicFriction", &Collider::_dynamicFriction, {0, 1});
        f.Field("staticFriction", &Collider::_staticFriction, {0, 1});
        f.Field("bounciness", &Collider::_bounciness, {0, 1});
    }
    // A tuning value changed: the world rebuilds before the next step or query.
    void Changed();
    // Sets a tuning value; setting the value it has is no change (code may set one every frame).
    template <typename V>
    void Retune(V& field, const V& value) {
        if (field == value) return;
        field = value;
        Changed();
    }

private:
    friend class PhysicsScene;
    ColliderState* _state = nullptr;  // set while the world holds this collider
};

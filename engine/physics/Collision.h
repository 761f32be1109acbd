#pragma once

#include <vector>

#include "engine/core/Vec3.h"
#include "engine/physics/ContactPoint.h"

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// A contact as the receiving side sees it: everything here describes the other side. gameObject
// and transform are the other body's when the other collider belongs to one, else the collider's.
// Valid only during the handler call.
struct Collision {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    std::vector<ContactPoint> contacts;
    // This side's velocity minus the other's, as they met (before the step resolved the contact).
    Vec3 relativeVelocity;
    // The total impulse the step applied to resolve the contact.
    Vec3 impulse;

    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
};

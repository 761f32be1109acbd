#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Vec3.h"
#include "engine/physics/ContactPoint.h"

class Collider;
class Component;
class GameObject;
class Rigidbody;

// Remembers which collider pairs touched after the last step and turns the difference into
// enter, stay and exit notifications for the components on both sides: each collider's object
// and, when different, its body's object. Notifications run from a snapshot, and each call first
// checks that both colliders and the receiver still exist, so a handler may create, destroy,
// deactivate or re-parent anything.
class ContactTracker {
public:
    // One touching pair found by a step; a is the collider created first.
    struct Touch {
        Collider* a = nullptr;
        Collider* b = nullptr;
        Rigidbody* bodyA = nullptr;
        Rigidbody* bodyB = nullptr;
        bool trigger = false;
        bool asleep = false;  // every dynamic body in the pair sleeps: no stay
        std::vector<ContactPoint> points;  // as a sees them
        Vec3 relativeVelocity;             // a's minus b's
        Vec3 impulse;                      // on a
    };

    // Compares the pairs of this step with those of the previous one and notifies.
    void Update(std::vector<Touch> touches);
    // The collider leaves the world: each of its pairs ends now with an exit.
    void Forget(const Collider& collider);
    size_t pairCount() const { return _pairs.size(); }

private:
    struct Pair {
        uint64_t keyA = 0, keyB = 0;
        Ref<Collider> a, b;
        Ref<Rigidbody> bodyA, bodyB;
        bool trigger = false;
    };
    enum class Kind { Enter, Stay, Exit };
    struct Event {
        Kind kind;
        Pair pair;
        Touch touch;
    };

    static Pair MakePair(const Touch& t);
    static void Send(const Event& e);
    static void SendSide(const Event& e, bool sideA);
    static std::vector<Ref<Component>> Receivers(Collider& collider, Rigidbody* body);

    std::vector<Pair> _pairs;  // sorted by (keyA, keyB)
};

#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Vec3.h"
#include "engine/physics/Collision.h"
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
        uint64_t keyA = 0, keyB = 0;  // a's and b's instance ids
        bool trigger = false;
        bool asleep = false;      // every dynamic body in the pair sleeps: no stay
        uint32_t firstPoint = 0;  // this pair's contact points, as a sees them
        uint32_t pointCount = 0;
        Vec3 relativeVelocity;  // a's minus b's
        Vec3 impulse;           // on a
    };

    // Compares the pairs of this step (sorted by key, one entry per pair) with those of the
    // previous step and notifies. Unheard (no component in the host hears contacts, so no handler
    // can run and add one), the pairs are only remembered.
    void Update(const std::vector<Touch>& touches, const std::vector<ContactPoint>& points, bool heard);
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
    enum class Kind : uint8_t { Enter, Stay, Exit };
    struct Event {
        Kind kind;
        Pair pair;
        const Touch* touch;  // null for an exit
    };
    // Buffers one dispatch reuses; a nested dispatch (the exits of a collider that a handler
    // disables) has its own.
    struct Scratch {
        std::vector<Ref<Component>> receivers;
        Collision collision;
    };

    static Pair MakePair(const Touch& t);
    static void Send(const Event& e, const std::vector<ContactPoint>* points, Scratch& scratch);
    static void SendSide(const Event& e, bool sideA, const std::vector<ContactPoint>* points, Scratch& scratch);
    static void Receivers(Collider& collider, Rigidbody* body, std::vector<Ref<Component>>& out);

    std::vector<Pair> _pairs;  // sorted by (keyA, keyB)
    std::vector<Pair> _next;
    std::vector<Event> _events;
    Scratch _scratch;
};

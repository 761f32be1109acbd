/*
 * Merges two key-sorted lists, the remembered pairs and the touches of the new step, to sort pairs
 * into enter, stay or exit. Update queues the outcomes as events and swaps in the new pair list
 * before it calls a handler, so a handler that leads to Forget edits a finished list, not one
 * being walked. Forget sends one collider's exits at once, outside that queue. Both paths end in
 * SendSide, which runs for each side of the pair and checks what still exists.
 */
#include "engine/physics/ContactTracker.h"

#include <tuple>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace {

// Key b counts only when the a keys are equal: (3, 9) comes before (4, 1).
bool Before(uint64_t a1, uint64_t b1, uint64_t a2, uint64_t b2) { return std::tie(a1, b1) < std::tie(a2, b2); }

// A collider still in the world: enabled on an active object and not being torn down.
bool InWorld(const Collider* c) { return c && c->isActiveAndEnabled() && !c->IsDestroying(); }

}  // namespace

// The raw pointers become Refs, which SendSide can later find empty; the keys stay plain numbers,
// so matching works even for a collider that is gone.
ContactTracker::Pair ContactTracker::MakePair(const Touch& t) {
    Pair p;
    p.keyA = t.keyA;
    p.keyB = t.keyB;
    p.a = t.a;
    p.b = t.b;
    p.bodyA = t.bodyA;
    p.bodyB = t.bodyB;
    p.trigger = t.trigger;
    return p;
}

// With remembered pairs (1,2), (1,5) and touches (1,5), (2,3), the merge gives an exit for (1,2),
// a stay for (1,5) and an enter for (2,3).
void ContactTracker::Update(const std::vector<Touch>& touches, const std::vector<ContactPoint>& points, bool heard) {
    _events.clear();
    _next.clear();
    // Each event copies its pair, since _next may reallocate as it grows. The touch pointer leads
    // into the caller's vector, which must stay unchanged until the sending below is done.
    auto note = [&](Kind kind, const Pair& pair, const Touch* touch) {
        if (heard) _events.push_back({kind, pair, touch});
    };
    size_t i = 0, j = 0;
    while (i < _pairs.size() || j < touches.size()) {
        // The end tests come first so that neither list is read past its end. When neither flag is
        // set, the keys are equal.
        const bool oldOnly = j == touches.size() || (i < _pairs.size() && Before(_pairs[i].keyA, _pairs[i].keyB,
                                                                                 touches[j].keyA, touches[j].keyB));
        const bool newOnly = !oldOnly && (i == _pairs.size() ||
                                          Before(touches[j].keyA, touches[j].keyB, _pairs[i].keyA, _pairs[i].keyB));
        if (oldOnly) {
            note(Kind::Exit, _pairs[i], nullptr);
            ++i;
        } else if (newOnly) {
            _next.push_back(MakePair(touches[j]));
            note(Kind::Enter, _next.back(), &touches[j]);
            ++j;
        } else {
            _next.push_back(MakePair(touches[j]));
            // A pair that turned from contact into trigger (or back) is a new pair.
            if (_next.back().trigger != _pairs[i].trigger) {
                note(Kind::Exit, _pairs[i], nullptr);
                note(Kind::Enter, _next.back(), &touches[j]);
            } else if (!touches[j].asleep) {
                // A sleeping pair is still kept in _next, so it gets no exit now and no second
                // enter on waking.
                note(Kind::Stay, _next.back(), &touches[j]);
            }
            ++i;
            ++j;
        }
    }
    // Swapped before the unheard return too, so the next step compares against this one either
    // way.
    std::swap(_pairs, _next);
    if (!heard) return;

    // Triggers first, then contacts, each in pair order.
    for (const Event& e : _events)
        if (e.pair.trigger) Send(e, &points, _scratch);
    for (const Event& e : _events)
        if (!e.pair.trigger) Send(e, &points, _scratch);
}

// Pairs are removed before the first exit is sent, because a handler may come back here for
// another collider. Events and scratch are local since Update may be partway through its own.
void ContactTracker::Forget(const Collider& collider) {
    const uint64_t key = collider.GetInstanceID();
    std::vector<Event> events;
    std::erase_if(_pairs, [&](const Pair& p) {
        if (p.keyA != key && p.keyB != key) return false;
        events.push_back({Kind::Exit, p, nullptr});
        return true;
    });
    if (events.empty()) return;
    Scratch scratch;
    for (const Event& e : events) Send(e, nullptr, scratch);
}

void ContactTracker::Send(const Event& e, const std::vector<ContactPoint>* points, Scratch& scratch) {
    SendSide(e, true, points, scratch);
    SendSide(e, false, points, scratch);
}

void ContactTracker::Receivers(Collider& collider, Rigidbody* body, std::vector<Ref<Component>>& out) {
    out.clear();
    auto addObject = [&](GameObject& o) {
        if (!o.activeInHierarchy() || !o.hasContactHearers()) return;
        for (auto& c : o.components())
            if (c->hearsContacts()) out.emplace_back(c.get());
    };
    // The body's object is added only when it differs, so a component beside both collider and
    // body is told once.
    addObject(collider.gameObject());
    if (body && &body->gameObject() != &collider.gameObject()) addObject(body->gameObject());
}

void ContactTracker::SendSide(const Event& e, bool sideA, const std::vector<ContactPoint>* points, Scratch& scratch) {
    const Pair& p = e.pair;
    Collider* self = (sideA ? p.a : p.b).Get();
    Collider* other = (sideA ? p.b : p.a).Get();
    if (!self || !other) return;
    // Most sides have nobody listening: find that out first.
    Rigidbody* selfBody = (sideA ? p.bodyA : p.bodyB).Get();
    Receivers(*self, selfBody, scratch.receivers);
    if (scratch.receivers.empty()) return;
    // Exits skip this test, as the collider may be leaving the world at this moment.
    if (e.kind != Kind::Exit && (!InWorld(self) || !InWorld(other))) return;
    Rigidbody* otherBody = (sideA ? p.bodyB : p.bodyA).Get();

    Collision& collision = scratch.collision;
    if (!p.trigger) {
        collision.collider = other;
        collision.rigidbody = otherBody;
        collision.gameObject = otherBody ? &otherBody->gameObject() : &other->gameObject();
        collision.transform = &collision.gameObject->transform();
        collision.contacts.clear();
        collision.relativeVelocity = {};
        collision.impulse = {};
        if (e.touch && points) {
            // Touch data is stored as a sees it, so side b gets it negated: a normal of (0, 1, 0)
            // becomes (0, -1, 0).
            const float sign = sideA ? 1.0f : -1.0f;
            collision.relativeVelocity = e.touch->relativeVelocity * sign;
            collision.impulse = e.touch->impulse * sign;
            for (uint32_t k = 0; k < e.touch->pointCount; ++k) {
                ContactPoint cp = (*points)[e.touch->firstPoint + k];
                cp.normal = cp.normal * sign;
                cp.thisCollider = self;
                cp.otherCollider = other;
                collision.contacts.push_back(cp);
            }
        }
    }

    Ref<Collider> otherRef(other);
    for (auto& receiver : scratch.receivers) {
        Component* c = receiver.Get();
        // Checked again for each receiver, because the handler called just before may have
        // destroyed or deactivated this one or the other collider.
        if (!c || c->IsDestroying() || !c->gameObject().activeInHierarchy() || !otherRef) continue;
        if (p.trigger) {
            switch (e.kind) {
                case Kind::Enter: c->OnTriggerEnter(*other); break;
                case Kind::Stay: c->OnTriggerStay(*other); break;
                case Kind::Exit: c->OnTriggerExit(*other); break;
            }
        } else {
            switch (e.kind) {
                case Kind::Enter: c->OnCollisionEnter(collision); break;
                case Kind::Stay: c->OnCollisionStay(collision); break;
                case Kind::Exit: c->OnCollisionExit(collision); break;
            }
        }
    }
}

#include "engine/physics/ContactTracker.h"

#include <algorithm>
#include <tuple>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

namespace {

bool Before(uint64_t a1, uint64_t b1, uint64_t a2, uint64_t b2) { return std::tie(a1, b1) < std::tie(a2, b2); }

// A collider still in the world: enabled on an active object and not being torn down.
bool InWorld(const Collider* c) { return c && c->isActiveAndEnabled() && !c->IsDestroying(); }

}  // namespace

ContactTracker::Pair ContactTracker::MakePair(const Touch& t) {
    Pair p;
    p.keyA = t.a->GetInstanceID();
    p.keyB = t.b->GetInstanceID();
    p.a = t.a;
    p.b = t.b;
    p.bodyA = t.bodyA;
    p.bodyB = t.bodyB;
    p.trigger = t.trigger;
    return p;
}

void ContactTracker::Update(std::vector<Touch> touches) {
    std::sort(touches.begin(), touches.end(), [](const Touch& x, const Touch& y) {
        return Before(x.a->GetInstanceID(), x.b->GetInstanceID(), y.a->GetInstanceID(), y.b->GetInstanceID());
    });

    std::vector<Event> events;
    std::vector<Pair> next;
    next.reserve(touches.size());
    size_t i = 0, j = 0;
    while (i < _pairs.size() || j < touches.size()) {
        bool takeOld = j == touches.size() ||
                       (i < _pairs.size() && Before(_pairs[i].keyA, _pairs[i].keyB, touches[j].a->GetInstanceID(),
                                                    touches[j].b->GetInstanceID()));
        bool takeNew = i == _pairs.size() ||
                       (j < touches.size() && Before(touches[j].a->GetInstanceID(), touches[j].b->GetInstanceID(),
                                                     _pairs[i].keyA, _pairs[i].keyB));
        if (takeOld) {
            events.push_back({Kind::Exit, _pairs[i], {}});
            ++i;
        } else if (takeNew) {
            Pair p = MakePair(touches[j]);
            next.push_back(p);
            events.push_back({Kind::Enter, std::move(p), std::move(touches[j])});
            ++j;
        } else {
            Pair p = MakePair(touches[j]);
            // A pair that turned from contact into trigger (or back) is a new pair.
            if (p.trigger != _pairs[i].trigger) {
                events.push_back({Kind::Exit, _pairs[i], {}});
                events.push_back({Kind::Enter, p, touches[j]});
            } else if (!touches[j].asleep) {
                events.push_back({Kind::Stay, p, std::move(touches[j])});
            }
            next.push_back(std::move(p));
            ++i;
            ++j;
        }
    }
    _pairs = std::move(next);

    // Triggers first, then contacts, each in pair order.
    for (const Event& e : events)
        if (e.pair.trigger) Send(e);
    for (const Event& e : events)
        if (!e.pair.trigger) Send(e);
}

void ContactTracker::Forget(const Collider& collider) {
    uint64_t key = collider.GetInstanceID();
    std::vector<Event> events;
    std::erase_if(_pairs, [&](const Pair& p) {
        if (p.keyA != key && p.keyB != key) return false;
        events.push_back({Kind::Exit, p, {}});
        return true;
    });
    for (const Event& e : events) Send(e);
}

void ContactTracker::Send(const Event& e) {
    SendSide(e, true);
    SendSide(e, false);
}

std::vector<Ref<Component>> ContactTracker::Receivers(Collider& collider, Rigidbody* body) {
    std::vector<Ref<Component>> out;
    auto addObject = [&](GameObject& o) {
        if (!o.activeInHierarchy()) return;
        for (auto& c : o.components())
            if (!dynamic_cast<Transform*>(c.get())) out.emplace_back(c.get());
    };
    addObject(collider.gameObject());
    if (body && &body->gameObject() != &collider.gameObject()) addObject(body->gameObject());
    return out;
}

void ContactTracker::SendSide(const Event& e, bool sideA) {
    const Pair& p = e.pair;
    Collider* self = (sideA ? p.a : p.b).Get();
    Collider* other = (sideA ? p.b : p.a).Get();
    if (!self || !other) return;
    if (e.kind != Kind::Exit && (!InWorld(self) || !InWorld(other))) return;
    Rigidbody* selfBody = (sideA ? p.bodyA : p.bodyB).Get();
    Rigidbody* otherBody = (sideA ? p.bodyB : p.bodyA).Get();

    Collision collision;
    if (!p.trigger) {
        collision.collider = other;
        collision.rigidbody = otherBody;
        collision.gameObject = otherBody ? &otherBody->gameObject() : &other->gameObject();
        collision.transform = &collision.gameObject->transform();
        float sign = sideA ? 1.0f : -1.0f;
        collision.relativeVelocity = e.touch.relativeVelocity * sign;
        collision.impulse = e.touch.impulse * sign;
        collision.contacts = e.touch.points;
        for (ContactPoint& cp : collision.contacts) {
            cp.normal = cp.normal * sign;
            cp.thisCollider = self;
            cp.otherCollider = other;
        }
    }

    Ref<Collider> otherRef(other);
    for (auto& receiver : Receivers(*self, selfBody)) {
        Component* c = receiver.Get();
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

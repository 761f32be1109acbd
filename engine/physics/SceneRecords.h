#pragma once

#include <memory>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/physics/BodyState.h"
#include "engine/physics/ColliderState.h"
#include "engine/physics/StatePool.h"
#include "engine/physics/TransformWatch.h"

// The physics world's records of the bodies and colliders it holds, in the order they joined,
// and where each one sits in the transform tree. Shared by the parts of a PhysicsScene.
struct SceneRecords {
    std::vector<std::unique_ptr<BodyState>> bodies;
    StatePool<ColliderState> colliderPool;
    std::vector<ColliderState*> colliders;
    StatePool<TransformWatch> watchPool;

    // The body a collider on `t` belongs to: the nearest at or above it.
    static BodyState* FindBody(const Transform& t) {
        for (const Transform* at = &t; at; at = at->parent())
            if (at->watch() && at->watch()->body) return at->watch()->body;
        return nullptr;
    }
    static BodyState* BodyAt(const Transform& t) { return t.watch() ? t.watch()->body : nullptr; }
    static ColliderState* CollidersAt(const Transform& t) { return t.watch() ? t.watch()->colliders : nullptr; }

    TransformWatch& WatchOf(Transform& t) {
        if (!t.watch()) t.SetWatch(watchPool.Take());
        return *t.watch();
    }
    // Gives the record back once nothing is on the transform.
    void Unwatched(Transform& t) {
        TransformWatch* w = t.watch();
        if (!w || w->body || w->colliders) return;
        t.SetWatch(nullptr);
        watchPool.Give(w);
    }
};

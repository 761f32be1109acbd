#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/physics/BodyState.h"
#include "engine/physics/ColliderState.h"
#include "engine/physics/StatePool.h"

// The physics world's records of the bodies and colliders it holds, in the order they joined,
// and where each one sits in the transform tree. Shared by the parts of a PhysicsScene.
struct SceneRecords {
    std::vector<std::unique_ptr<BodyState>> bodies;
    StatePool<ColliderState> colliderPool;
    std::vector<ColliderState*> colliders;
    std::unordered_map<const Transform*, BodyState*> bodyAt;  // an object has one body; a second is left out
    std::unordered_map<const Transform*, ColliderState*> collidersAt;  // the first; the rest follow nextHere

    // The body a collider on `t` belongs to: the nearest at or above it.
    BodyState* FindBody(const Transform& t) const {
        if (bodyAt.empty()) return nullptr;
        for (const Transform* at = &t; at; at = at->parent())
            if (auto it = bodyAt.find(at); it != bodyAt.end()) return it->second;
        return nullptr;
    }
    BodyState* BodyAt(const Transform& t) const {
        auto it = bodyAt.find(&t);
        return it == bodyAt.end() ? nullptr : it->second;
    }
    ColliderState* CollidersAt(const Transform& t) const {
        auto it = collidersAt.find(&t);
        return it == collidersAt.end() ? nullptr : it->second;
    }
};

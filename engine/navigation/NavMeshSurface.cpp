/*
 * Gathers the scene's fixed colliders as world-space triangles and turns them into a navigation
 * surface. CollectGeometry picks the colliders and passes each to AddBox or AddMesh, which append
 * to the same two arrays. BuildNavMesh then asks the shared cache for a surface matching those
 * arrays and the settings, so unchanged geometry is not built again while its entry is kept.
 */
#include "engine/navigation/NavMeshSurface.h"

#include <fmt/core.h>

#include "engine/navigation/NavMeshCache.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/TriangleMesh.h"

namespace {

// Appends 24 vertices and 12 triangles, four corners and two triangles per face, with each
// triangle wound to face out of the box.
void AddBox(const BoxCollider& box, std::vector<Vec3>& vertices, std::vector<int>& triangles) {
    const Transform& t = box.transform();
    const Vec3 half = box.size() / 2;
    const Vec3 middle = t.TransformPoint(box.center());
    // Each face: its outward axis and the two axes across it.
    for (int axis = 0; axis < 3; ++axis) {
        for (float sense : {-1.0f, 1.0f}) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            Vec3 corners[4];
            const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
            for (int k = 0; k < 4; ++k) {
                Vec3 local;
                local[axis] = sense * half[axis];
                local[u] = su[k] * half[u];
                local[v] = sv[k] * half[v];
                corners[k] = t.TransformPoint(box.center() + local);
            }
            // The midpoint of a diagonal is the face's centre, so this points from the box's
            // middle out through the face.
            const Vec3 outward = (corners[0] + corners[2]) / 2 - middle;
            const int base = static_cast<int>(vertices.size());
            for (const Vec3& c : corners) vertices.push_back(c);
            // Both faces of an axis list their corners in the same turn, so one of them faces
            // inwards. On the x axis, corners 0, 1, 2 turn towards +x: right for sense 1, flipped
            // to 0, 2, 1 for sense -1. Testing in world space also covers a mirroring scale.
            const bool flip = Vec3::Dot(Vec3::Cross(corners[1] - corners[0], corners[2] - corners[0]), outward) < 0;
            const int order[6] = {0, 1, 2, 0, 2, 3};
            for (int k = 0; k < 6; k += 3) {
                triangles.push_back(base + order[k]);
                triangles.push_back(base + (flip ? order[k + 2] : order[k + 1]));
                triangles.push_back(base + (flip ? order[k + 1] : order[k + 2]));
            }
        }
    }
}

void AddMesh(const MeshCollider& collider, std::vector<Vec3>& vertices, std::vector<int>& triangles) {
    const ColliderShape shape = collider.Shape();
    if (!shape.mesh) return;
    // Taken before the vertices are appended, as the mesh's own indices count from zero.
    const int base = static_cast<int>(vertices.size());
    for (const Vec3& v : shape.mesh->vertices) vertices.push_back(collider.transform().TransformPoint(v));
    for (int index : shape.mesh->triangles) triangles.push_back(base + index);
}

}  // namespace

void NavMeshSurface::Awake() { BuildNavMesh(); }

void NavMeshSurface::CollectGeometry(std::vector<Vec3>& vertices, std::vector<int>& triangles) const {
    const Transform* root = geometryRoot.Get();
    for (Collider* collider : FindObjectsOfType<Collider>()) {
        // Only solid colliders without a rigidbody count, since the surface does not follow things
        // that move later.
        if (!collider->enabled() || collider->isTrigger() || collider->attachedRigidbody()) continue;
        if (!(layerMask & (1 << collider->gameObject().layer()))) continue;
        // An empty geometryRoot takes in the whole scene; otherwise the root's own colliders count
        // as well as those below it.
        if (root && &collider->transform() != root && !collider->transform().IsChildOf(*root)) continue;
        if (auto* box = dynamic_cast<BoxCollider*>(collider)) AddBox(*box, vertices, triangles);
        else if (auto* mesh = dynamic_cast<MeshCollider*>(collider)) AddMesh(*mesh, vertices, triangles);
    }
}

bool NavMeshSurface::BuildNavMesh() {
    std::vector<Vec3> vertices;
    std::vector<int> triangles;
    CollectGeometry(vertices, triangles);
    auto built = NavMeshCache::Shared().Get(vertices, triangles, settings);
    if (!built) {
        // A failed rebuild also drops the earlier surface, so paths are not planned over outdated
        // geometry.
        _mesh.reset();
        Debug::LogError(fmt::format("{}: {}", gameObject().name, built.ErrorMessage()));
        return false;
    }
    _mesh = std::move(built).Value();
    return true;
}

/*
 * Supplies triangle meshes as collision shapes: three fixed ones, built on first use, and one
 * given as vertex and index lists. SetMesh checks the lists before storing them, and Shape prefers
 * the stored mesh over the named one. Meshes are shared through pointers to const, so SetMesh
 * swaps the pointer and leaves a mesh already handed out as it was.
 */
#include "engine/physics/MeshCollider.h"

#include <cmath>

#include <fmt/core.h>

namespace {

// Bits 0, 1 and 2 of the index choose the signs of x, y and z: vertex 5 (binary 101) is (0.5,
// -0.5, 0.5).
std::shared_ptr<const TriangleMesh> MakeCube() {
    auto m = std::make_shared<TriangleMesh>();
    for (int i = 0; i < 8; ++i)
        m->vertices.push_back({(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
    // Two triangles per face, wound outwards.
    m->triangles = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                    2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    return m;
}

std::shared_ptr<const TriangleMesh> MakePlane() {
    auto m = std::make_shared<TriangleMesh>();
    m->vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    // The order 0, 2, 1 makes (v2 - v0) x (v1 - v0) point to +y; keep it when editing.
    m->triangles = {0, 2, 1, 0, 3, 2};
    return m;
}

std::shared_ptr<const TriangleMesh> MakeQuad() {
    auto m = std::make_shared<TriangleMesh>();
    m->vertices = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    m->triangles = {0, 2, 1, 0, 3, 2};
    return m;
}

}  // namespace

std::shared_ptr<const TriangleMesh> MeshCollider::BuiltIn(std::string_view name) {
    // Immutable and shared by every host.
    static const auto cube = MakeCube();
    static const auto plane = MakePlane();
    static const auto quad = MakeQuad();
    if (name == "Cube") return cube;
    if (name == "Plane") return plane;
    if (name == "Quad") return quad;
    return nullptr;
}

Result<void> MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<int> triangles) {
    // Empty lists pass all the checks and give an empty mesh.
    if (triangles.size() % 3 != 0)
        return Error{fmt::format("MeshCollider.SetMesh: {} triangle indices is not a multiple of 3", triangles.size())};
    for (size_t i = 0; i < vertices.size(); ++i) {
        Vec3 v = vertices[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return Error{fmt::format("MeshCollider.SetMesh: vertex {} is not a finite point", i)};
    }
    for (size_t i = 0; i < triangles.size(); ++i) {
        int index = triangles[i];
        if (index < 0 || static_cast<size_t>(index) >= vertices.size())
            return Error{
                fmt::format("MeshCollider.SetMesh: triangle index {} (at position {}) is outside the {} vertices",
                            index, i, vertices.size())};
    }
    auto m = std::make_shared<TriangleMesh>();
    m->vertices = std::move(vertices);
    m->triangles = std::move(triangles);
    _custom = std::move(m);
    Changed();
    return {};
}

ColliderShape MeshCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Mesh;
    // With no custom mesh and an unknown name, s.mesh is null.
    s.mesh = _custom ? _custom : BuiltIn(_mesh);
    return s;
}

/*
 * Turns a collider's description and its object's scale into a Bullet shape. Boxes, spheres and
 * capsules use the scale's absolute values, while meshes keep its sign, so a negative scale
 * mirrors them. The described center is not applied here. A description without usable geometry
 * leaves the shape unset, so callers must check for that; a message is written only for a bad
 * capsule direction or a missing mesh.
 */
#include "engine/physics/BuiltShape.h"

#include <algorithm>
#include <cmath>

#include <fmt/core.h>

#include "engine/core/GameObject.h"
#include "engine/physics/MeshCollider.h"

namespace {

// Floor for half extents and radii, so a zero size or scale still gives a shape with some
// thickness.
constexpr float kMinimumExtent = 1e-4f;

Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

}  // namespace

BuiltShape BuiltShape::Build(const ColliderShape& described, Vec3 scale, const Collider& collider, std::string* error) {
    BuiltShape built;
    const Vec3 s = Abs(scale);
    auto fail = [&](std::string text) {
        if (error) *error = std::move(text);
    };
    const std::string& name = collider.gameObject().name;
    switch (described.kind) {
        case ColliderShape::Kind::None: break;
        case ColliderShape::Kind::Box: {
            // Bullet takes half extents: size (2, 1, 0) at scale (1, -2, 1) gives (1, 1, 0.0001).
            Vec3 half = Vec3::Max(Vec3::Scale(Abs(described.size), s) * 0.5f,
                                  Vec3(kMinimumExtent, kMinimumExtent, kMinimumExtent));
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            // Bullet rounds a box's edges by its margin; keep that small next to the box.
            box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
            built.shape = std::move(box);
            break;
        }
        case ColliderShape::Kind::Sphere: {
            // A sphere cannot stretch unevenly, so the largest axis decides: radius 0.5 at scale
            // (1, 3, 2) gives 1.5.
            float r = std::fabs(described.radius) * std::max({s.x, s.y, s.z});
            built.shape = std::make_unique<btSphereShape>(std::max(r, kMinimumExtent));
            break;
        }
        case ColliderShape::Kind::Capsule: {
            int axis = described.direction;
            if (axis < 0 || axis > 2) {
                fail(fmt::format("CapsuleCollider on \"{}\": direction {} is not 0 (x), 1 (y) or 2 (z); using y", name,
                                 axis));
                axis = 1;
            }
            // The radius follows the larger scale of the two axes perpendicular to the capsule's
            // direction.
            float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
            float r = std::max(std::fabs(described.radius) * across, kMinimumExtent);
            // Bullet's capsule height leaves out the round caps. Height 2 with radius 0.5 at scale
            // 1 gives a cylinder of 1; a height below the diameter gives 0, which is a sphere.
            float cylinder = std::max(0.0f, std::fabs(described.height) * s[axis] - 2 * r);
            if (axis == 0) built.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
            else if (axis == 1) built.shape = std::make_unique<btCapsuleShape>(r, cylinder);
            else built.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
            break;
        }
        case ColliderShape::Kind::Mesh: {
            if (!described.mesh) {
                auto* mesh = dynamic_cast<const MeshCollider*>(&collider);
                if (mesh && !mesh->mesh().empty())
                    fail(
                        fmt::format("MeshCollider on \"{}\": there is no built-in mesh named \"{}\" (there are Cube, "
                                    "Plane and Quad)",
                                    name, mesh->mesh()));
                else
                    fail(
                        fmt::format("MeshCollider on \"{}\" has no mesh: name a built-in one (Cube, Plane, Quad) or "
                                    "call SetMesh",
                                    name));
                break;
            }
            if (described.mesh->triangles.empty()) break;
            auto data = std::make_unique<btTriangleMesh>(true, false);
            const auto& v = described.mesh->vertices;
            const auto& tri = described.mesh->triangles;
            // The scale is baked into the vertices; a new scale rebuilds the mesh.
            auto at = [&](size_t i) { return ToBt(Vec3::Scale(scale, v[static_cast<size_t>(tri[i])])); };
            // Indices left over after the last full triple are ignored: seven make two triangles.
            for (size_t i = 0; i + 2 < tri.size(); i += 3) data->addTriangle(at(i), at(i + 1), at(i + 2), false);
            // The shape refers to the triangle data without owning it, so the data must outlive
            // the shape. Moving the pointer into the result leaves the data's address unchanged.
            built.shape = std::make_unique<btBvhTriangleMeshShape>(data.get(), true);
            built.meshData = std::move(data);
            break;
        }
    }
    return built;
}

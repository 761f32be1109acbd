#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "engine/physics/Collider.h"

// A triangle mesh as static (or kinematic) world geometry. A dynamic body cannot carry one.
// Triangles collide from both sides. The mesh is a built-in one named by `mesh`, or one given in
// code with SetMesh, which then takes precedence.
class MeshCollider final : public Collider {
    // "mesh": "Cube" (1 x 1 x 1 around the origin), "Plane" (10 x 10 in x and z, facing up) or
    // "Quad" (1 x 1 in x and y, facing -z).
    std::string _mesh;

public:
    static void Fields(FieldSet<MeshCollider>& f) {
        ColliderFields(f);
        f.Field("mesh", &MeshCollider::_mesh);
    }

    // The built-in mesh's name.
    const std::string& mesh() const { return _mesh; }
    void SetMesh(std::string builtInName) {
        _mesh = std::move(builtInName);
        Changed();
    }
    // Three vertex indices per triangle. On an error nothing changes and the text names the fault.
    Result<void> SetMesh(std::vector<Vec3> vertices, std::vector<int> triangles);
    // Back to the built-in mesh named by mesh().
    void ClearMesh() {
        _custom.reset();
        Changed();
    }
    // The built-in mesh of that name, or null.
    static std::shared_ptr<const TriangleMesh> BuiltIn(std::string_view name);

    ColliderShape Shape() const override;

private:
    std::shared_ptr<const TriangleMesh> _custom;
};

#pragma once

#include <cstddef>

#include "engine/window/MeshData.h"

// A mesh in GPU buffers, with the per-instance attributes (placement, colour, pattern) the world
// shaders read. Drawn once per instance list, so one call draws every copy of the mesh.
struct InstanceData {
    glm::mat4 model{1};
    glm::vec4 color{1};
    glm::vec3 textureScale{1};  // the object's scale: patterns keep their size on stretched blocks
    glm::vec4 pattern{0};       // kind, repeats per unit, offset u, offset v
};

class GpuMesh {
public:
    GpuMesh() = default;
    ~GpuMesh();
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    // Replaces what the buffers hold (static batches are rebuilt when their members change).
    void Upload(const MeshData& data);
    size_t indexCount() const { return _indexCount; }
    bool empty() const { return _indexCount == 0; }

    // The copies to draw; kept until replaced, so the shadow and colour passes share one upload.
    void UploadInstances(const InstanceData* instances, size_t count);
    // Every uploaded copy in one call; returns the number of draw calls made (0 or 1).
    int DrawInstances();
    // The mesh once, with one instance's attributes held constant (baked batches).
    int Draw(const InstanceData& instance);

private:
    void EnsureArrays();

    unsigned _vao = 0, _vbo = 0, _ibo = 0, _instances = 0;
    size_t _indexCount = 0;
    size_t _instanceCapacity = 0;
    size_t _instanceCount = 0;
};

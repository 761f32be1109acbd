#pragma once

#include <array>
#include <memory>

#include "engine/render/MeshRenderer.h"
#include "engine/window/BuiltinMeshes.h"
#include "engine/window/GpuMesh.h"

// The built-in meshes in GPU buffers, each generated and uploaded once when the view starts.
class MeshLibrary {
public:
    MeshLibrary();
    GpuMesh& Gpu(MeshRenderer::Mesh mesh) { return *_meshes[Index(mesh)].gpu; }
    const MeshData& Data(MeshRenderer::Mesh mesh) const { return _meshes[Index(mesh)].data; }

private:
    static size_t Index(MeshRenderer::Mesh mesh) { return static_cast<size_t>(mesh); }

    struct Entry {
        MeshData data;
        std::unique_ptr<GpuMesh> gpu;
    };
    std::array<Entry, BuiltinMeshes::kCount> _meshes;
};

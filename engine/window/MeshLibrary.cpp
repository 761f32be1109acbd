/*
 * Generates each built-in mesh into the slot numbered by its enum value, then uploads it from that
 * stored copy.
 */
#include "engine/window/MeshLibrary.h"

MeshLibrary::MeshLibrary() {
    for (int i = 0; i < BuiltinMeshes::kCount; ++i) {
        const auto mesh = static_cast<MeshRenderer::Mesh>(i);
        _meshes[static_cast<size_t>(i)] = {BuiltinMeshes::Generate(mesh), std::make_unique<GpuMesh>()};
        _meshes[static_cast<size_t>(i)].gpu->Upload(_meshes[static_cast<size_t>(i)].data);
    }
}

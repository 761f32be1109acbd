#include "engine/window/MeshLibrary.h"

#include "engine/window/BuiltinMeshes.h"

MeshLibrary::MeshLibrary() {
    for (std::string_view name : BuiltinMeshes::Names()) {
        Entry entry{*BuiltinMeshes::Generate(name), std::make_unique<GpuMesh>()};
        entry.gpu->Upload(entry.data);
        _meshes.emplace(std::string(name), std::move(entry));
    }
}

GpuMesh* MeshLibrary::Find(std::string_view name) {
    auto it = _meshes.find(name);
    return it == _meshes.end() ? nullptr : it->second.gpu.get();
}

const MeshData* MeshLibrary::Data(std::string_view name) const {
    auto it = _meshes.find(name);
    return it == _meshes.end() ? nullptr : &it->second.data;
}

#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/window/GpuMesh.h"

// The built-in meshes in GPU buffers, each generated and uploaded once when the view starts.
class MeshLibrary {
public:
    MeshLibrary();
    // Null for a name that is not built in.
    GpuMesh* Find(std::string_view name);
    const MeshData* Data(std::string_view name) const;

private:
    struct Entry {
        MeshData data;
        std::unique_ptr<GpuMesh> gpu;
    };
    std::map<std::string, Entry, std::less<>> _meshes;
};

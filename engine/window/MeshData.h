#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

// Triangles ready for the GPU. texPosition and texNormal are the point and normal in the frame the
// procedural textures are laid out in (the object's own, scaled to its size), so a pattern keeps
// its size on a stretched block and stays put when static geometry is baked into one batch.
struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec3 texPosition;
    glm::vec3 texNormal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;

    // Appends a copy moved by `model` (normals by its inverse transpose); the texture frame is the
    // source's own point times `scale`.
    void Append(const MeshData& source, const glm::mat4& model, const glm::vec3& scale);
};

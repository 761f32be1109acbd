/*
 * Merges meshes by copying transformed vertices to the end of the list and shifting their indices
 * to match.
 */
#include "engine/window/MeshData.h"

void MeshData::Append(const MeshData& source, const glm::mat4& model, const glm::vec3& scale) {
    // Taken before any vertex is added: with 24 already present, source index 3 becomes 27.
    const auto base = static_cast<uint32_t>(vertices.size());
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
    for (const MeshVertex& v : source.vertices) {
        MeshVertex out;
        out.position = glm::vec3(model * glm::vec4(v.position, 1));
        out.normal = glm::normalize(normalMatrix * v.normal);
        out.texPosition = v.texPosition * scale;
        out.texNormal = v.texNormal;
        vertices.push_back(out);
    }
    for (uint32_t i : source.indices) indices.push_back(base + i);
}

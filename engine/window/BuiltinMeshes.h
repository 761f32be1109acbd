#pragma once

#include "engine/render/MeshRenderer.h"
#include "engine/window/MeshData.h"

// The meshes a MeshRenderer names, generated on demand (see MeshRenderer for their sizes); the view
// builds each once. Characters are drawn from their skins' parts (CharacterFigure), not from one mesh.
namespace BuiltinMeshes {

constexpr int kCount = static_cast<int>(MeshRenderer::Mesh::Ramp) + 1;
MeshData Generate(MeshRenderer::Mesh mesh);

}  // namespace BuiltinMeshes

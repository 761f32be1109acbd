/*
 * Drops renderers by address; the rest keep their order, and an absent one changes nothing.
 */
#include "engine/render/RendererRegistry.h"

#include <algorithm>

void RendererRegistry::Remove(MeshRenderer& renderer) { std::erase(_meshes, &renderer); }

void RendererRegistry::Remove(SkinnedMeshRenderer& renderer) { std::erase(_skinned, &renderer); }

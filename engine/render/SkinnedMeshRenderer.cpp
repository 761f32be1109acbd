/*
 * Keeps the renderer's address in the host's registry between enabling and disabling.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/core/Host.h"
#include "engine/render/RendererRegistry.h"

void SkinnedMeshRenderer::OnEnable() { host().System<RendererRegistry>().Add(*this); }

void SkinnedMeshRenderer::OnDisable() { host().System<RendererRegistry>().Remove(*this); }

/*
 * Lists the renderer in its host's RendererRegistry when enabled and removes it when disabled.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Host.h"
#include "engine/render/RendererRegistry.h"

void MeshRenderer::OnEnable() { host().System<RendererRegistry>().Add(*this); }

void MeshRenderer::OnDisable() { host().System<RendererRegistry>().Remove(*this); }

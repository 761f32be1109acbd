/*
 * Advances the offset by rate times frame time, so the speed does not depend on the frame rate:
 * 0.5 s at rate 1 adds 0.5.
 */
#include "game/level/ScrollingUVs_Layers.h"

#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

void ScrollingUVs_Layers::LateUpdate() {
    uvOffset.x += uvAnimationRate.x * Time::deltaTime();
    uvOffset.y += uvAnimationRate.y * Time::deltaTime();
    Renderer* renderer = GetComponent<Renderer>();
    if (!renderer || !renderer->enabled()) return;
    if (auto material = renderer->sharedMaterial()) material->SetTextureOffset(textureName, uvOffset);
}

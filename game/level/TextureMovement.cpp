/*
 * Scrolls a raw image by moving its UV rectangle at scroll units per second, with WandH as the
 * rectangle's size.
 */
#include "game/level/TextureMovement.h"

#include "engine/ui/RawImage.h"

void TextureMovement::Start() { rawImage = GetComponent<RawImage>(); }

void TextureMovement::Update() {
    offset.x += scroll.x * Time::deltaTime();
    offset.y += scroll.y * Time::deltaTime();
    if (RawImage* image = rawImage.Get()) image->uvRect = Rect(offset, WandH);
}

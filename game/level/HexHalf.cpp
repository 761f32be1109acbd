/*
 * Moves one half of a tile with short tweens that run once, first apart and then down, as its clip
 * events ask.
 */
#include "game/level/HexHalf.h"

#include "engine/tween/Tweener.h"

void HexHalf::Part() {
    Tweener& tweener = Tweener::Current();
    tweener.Path(transform(), {transform().TransformPoint(partOffset)}, partTime, PathType::Linear, false)
        ->SetEase(Ease::OutQuad);
    // Multiplying on the right tips the half about its own axes, whatever way the tile faces.
    tweener.Rotate(transform(), (transform().rotation() * Quaternion::Euler(tipAngles)).EulerAngles(), partTime)
        ->SetEase(Ease::OutQuad);
}

void HexHalf::Drop() {
    // The fall is measured from where the half is at the call, straight down in world space.
    Tweener::Current()
        .Path(transform(), {transform().position() + Vec3::Down() * dropDistance}, dropTime, PathType::Linear, false)
        ->SetEase(Ease::InQuad);
}

/*
 * Picks one material at random when the object starts and puts it on the skinned mesh; an empty
 * list or missing renderer only logs a warning.
 */
#include "game/characters/RandomSkins.h"

#include <fmt/core.h>

#include "engine/render/SkinnedMeshRenderer.h"

void RandomSkins::Start() {
    if (Skins.empty()) {
        Debug::LogWarning(fmt::format("RandomSkins on \"{}\" has no materials to choose from", gameObject().name));
        return;
    }
    auto* renderer = GetComponent<SkinnedMeshRenderer>();
    if (!renderer) {
        Debug::LogWarning(
            fmt::format("RandomSkins on \"{}\": there is no SkinnedMeshRenderer on the object", gameObject().name));
        return;
    }
    // The empty check above guarantees at least one index to draw.
    const int index = Random::Range(0, static_cast<int>(Skins.size()));
    renderer->SetMaterial(Skins[static_cast<size_t>(index)]);
}

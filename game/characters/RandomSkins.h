#pragma once

#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/render/Material.h"

// Dresses the skinned mesh on this object in one of several materials, drawn at random.
class RandomSkins : public Component {
public:
    std::vector<std::shared_ptr<Material>> Skins;

    static void Fields(FieldSet<RandomSkins>& f) { f.Field("Skins", &RandomSkins::Skins); }

    void Start() override;
};

#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Color.h"
#include "engine/core/HostSystem.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"

class Host;

// A host's pictures and materials by name, from the content's catalogues. Each material name
// gives one Material object per host, shared by every user, so a texture offset set at run time
// shows everywhere it is used; pictures are plain values and are copied.
class ContentAssets : public HostSystem {
public:
    static constexpr SystemOrder kOrder = SystemOrder::Content;
    explicit ContentAssets(Host&) {}

    void SetCatalogues(std::map<std::string, Sprite, std::less<>> sprites,
                       std::map<std::string, Material, std::less<>> materials);

    std::optional<Sprite> FindSprite(std::string_view name) const;
    // Null when the catalogue has no such material.
    std::shared_ptr<Material> FindMaterial(std::string_view name);

private:
    std::map<std::string, Sprite, std::less<>> _sprites;
    std::map<std::string, Material, std::less<>> _materialSpecs;
    std::map<std::string, std::shared_ptr<Material>, std::less<>> _materials;
};

/*
 * Serves name lookups from two catalogues: pictures are copied out of theirs, while a material is
 * built from its entry on the first request and cached, so later requests get that same object.
 */
#include "engine/content/ContentAssets.h"

void ContentAssets::SetCatalogues(std::map<std::string, Sprite, std::less<>> sprites,
                                  std::map<std::string, Material, std::less<>> materials) {
    _sprites = std::move(sprites);
    _materialSpecs = std::move(materials);
    // Objects already handed out stay shared; only names new to the catalogue are made fresh.
    for (auto& [name, material] : _materials)
        if (auto it = _materialSpecs.find(name); it != _materialSpecs.end()) {
            // The cached object is changed in place because callers may hold pointers to it; a
            // cached material whose name has left the catalogue keeps its old values.
            material->color = it->second.color;
            material->texture = it->second.texture;
        }
}

std::optional<Sprite> ContentAssets::FindSprite(std::string_view name) const {
    auto it = _sprites.find(name);
    if (it == _sprites.end()) return std::nullopt;
    return it->second;
}

std::shared_ptr<Material> ContentAssets::FindMaterial(std::string_view name) {
    if (auto it = _materials.find(name); it != _materials.end()) return it->second;
    auto spec = _materialSpecs.find(name);
    if (spec == _materialSpecs.end()) return nullptr;
    auto material = std::make_shared<Material>(spec->second);
    _materials.emplace(std::string(name), material);
    return material;
}

/*
 * Shares materials by pointer until material() swaps a copy into slot 0, which _instanced then
 * remembers.
 */
#include "engine/render/Renderer.h"

std::shared_ptr<Material> Renderer::sharedMaterial() const { return _materials.empty() ? nullptr : _materials.front(); }

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (_materials.empty()) _materials.push_back(std::move(material));
    else _materials.front() = std::move(material);
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    _materials = std::move(materials);
}

std::shared_ptr<Material> Renderer::material() {
    if (_materials.empty() || !_materials.front()) return nullptr;
    // The pointer match returns the same copy on later calls; once slot 0 holds another material,
    // the next call copies again.
    if (_instanced && _materials.front() == _instanced) return _instanced;
    auto copy = std::make_shared<Material>(*_materials.front());
    copy->name += " (Instance)";
    _materials.front() = copy;
    _instanced = copy;
    return copy;
}

void Renderer::SetMaterial(std::shared_ptr<Material> material) {
    SetSharedMaterial(material);
    // Marking it as the instance stops material() from copying it.
    _instanced = std::move(material);
}

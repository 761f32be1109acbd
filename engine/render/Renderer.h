#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/FieldSet.h"
#include "engine/render/Material.h"

// What draws an object's mesh, with its materials; the component's enabled switch shows or hides
// it. Shared materials are the catalogue's objects, seen by every renderer that uses them;
// material() makes this renderer its own copy first, so changes through it show here only.
class Renderer : public Component {
public:
    std::shared_ptr<Material> sharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> material);
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return _materials; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);

    // This renderer's own copy of its first material ("Name (Instance)"), made on first use;
    // null when it has no material.
    std::shared_ptr<Material> material();
    // Uses the material as this renderer's own from now on.
    void SetMaterial(std::shared_ptr<Material> material);

protected:
    Renderer() = default;

    template <typename T>
    static void RendererFields(FieldSet<T>& f) {
        f.Field("materials", &Renderer::_materials);
    }

private:
    std::vector<std::shared_ptr<Material>> _materials;
    std::shared_ptr<Material> _instanced;  // the copy material() made, while it is slot 0
};

#pragma once

#include <memory>
#include <string>

#include "engine/render/Sprite.h"

class GameObject;
class Material;

// What writing a field needs from the object tree being built and from the host's catalogues.
class FieldContext {
public:
    virtual ~FieldContext() = default;
    // The object at a path in the file being built (the scene, or the template from its root).
    virtual GameObject* FindObject(const std::string& path) = 0;
    virtual Sprite FindSprite(const std::string& name) = 0;
    // One shared material object per name per host.
    virtual std::shared_ptr<Material> FindMaterial(const std::string& name) = 0;
};

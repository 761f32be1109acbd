#pragma once

#include <memory>
#include <string>

class GameObject;
class Material;
struct Sprite;

// What writing a field needs from the object tree being built and from the host's catalogues.
class FieldContext {
public:
    virtual ~FieldContext() = default;
    // The object at a path in the file being built (the scene, or the template from its root).
    virtual GameObject* FindObject(const std::string& path) = 0;
    // An unknown name gives the empty picture.
    virtual void FindSprite(const std::string& name, Sprite& into) = 0;
    // One shared material object per name per host.
    virtual std::shared_ptr<Material> FindMaterial(const std::string& name) = 0;
};

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class Transform;

// A thing in a scene: a name, a tag, a physics layer, an active switch, a Transform and the
// components on it. The host owns every GameObject; create them through the host or Instantiate.
class GameObject : public Object {
public:
    std::string name;
    std::string tag = "Untagged";

    ~GameObject() override;

    Transform& transform() const { return *_transform; }

    int layer() const { return _layer; }
    void SetLayer(int layer);

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }

    // Adds a component: Awake and OnEnable run at once when the object is active.
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component), Component::PassesOf<T>());
        return ref;
    }
    // For the content loader, which knows a component's type only by name.
    Component& AddComponent(std::unique_ptr<Component> component, uint8_t passes);

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    std::vector<T*> GetComponents() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }
    // Whether any of its components has a collision or trigger handler (Component::hearsContacts).
    bool hasContactHearers() const { return _contactHearers > 0; }

    // The active scene's first active object of that name, or with that tag (creation order).
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

private:
    friend class Host;
    friend class Transform;
    GameObject() = default;

    void Attach(std::unique_ptr<Component> component, uint8_t passes);
    // Recomputes activeInHierarchy below here and runs the enable/disable handlers it implies.
    void RefreshActive();

    Transform* _transform = nullptr;
    std::vector<std::unique_ptr<Component>> _components;
    int _layer = 0;
    uint32_t _contactHearers = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _keepAcrossLoads = false;
    size_t _orderIndex = 0;  // in the host's creation-order list
};

#include "engine/core/GameObject.inl"

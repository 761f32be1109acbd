#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Routine.h"
#include "engine/core/Template.h"
#include "engine/core/Vec3.h"

class GameObject;
class Transform;
class Collider;
struct Collision;

// The handlers a component type overrides, found at compile time so that the host calls a
// component only in the passes it takes part in, and physics tells contacts only to those that hear them.
enum ComponentPass : uint8_t {
    PassUpdate = 1 << 0,
    PassFixedUpdate = 1 << 1,
    PassLateUpdate = 1 << 2,
    PassContacts = 1 << 3,  // any of the collision and trigger handlers
};

// A piece of behaviour on a GameObject. The host calls its handlers at the moments and in the
// order written down in Host.h; a component never calls its own handlers.
class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *_gameObject; }
    Transform& transform() const;

    // The component's own switch; it runs only when this is on and its object is active.
    bool enabled() const { return _enabled; }
    // Its Start has run (what it sets up there is in place).
    bool started() const { return _started; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    // Whether its type overrides a collision or trigger handler.
    bool hearsContacts() const { return _passes & PassContacts; }

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent() const;
    bool CompareTag(std::string_view tag) const;

    // Routines run on the main loop and stop when this component is destroyed or its object
    // deactivated. The routine runs at once up to its first wait.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // The type's name as the content files spell it; set by the content loader.
    const char* TypeName() const { return _typeName; }
    void SetTypeName(const char* name) { _typeName = name; }

    // Object creation and lookup on the current host (see Host).
    static GameObject* Instantiate(const Template& t, Vec3 position = {}, Quaternion rotation = Quaternion::Identity(),
                                   Transform* parent = nullptr);
    static void Destroy(Object& object);
    static void DestroyImmediate(Object& object);
    static void DontDestroyOnLoad(GameObject& object);
    template <typename T>
    static T* FindObjectOfType(bool includeInactive = false);
    template <typename T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false);

protected:
    Component() = default;

public:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionStay(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}

    template <typename T>
    static constexpr uint8_t PassesOf() {
        uint8_t passes = 0;
        if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) passes |= PassUpdate;
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) passes |= PassFixedUpdate;
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) passes |= PassLateUpdate;
        using CollisionHandler = void (Component::*)(const Collision&);
        using TriggerHandler = void (Component::*)(Collider&);
        if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter), CollisionHandler> ||
                      !std::is_same_v<decltype(&T::OnCollisionStay), CollisionHandler> ||
                      !std::is_same_v<decltype(&T::OnCollisionExit), CollisionHandler> ||
                      !std::is_same_v<decltype(&T::OnTriggerEnter), TriggerHandler> ||
                      !std::is_same_v<decltype(&T::OnTriggerStay), TriggerHandler> ||
                      !std::is_same_v<decltype(&T::OnTriggerExit), TriggerHandler>)
            passes |= PassContacts;
        return passes;
    }

private:
    friend class Host;
    friend class GameObject;

    GameObject* _gameObject = nullptr;
    const char* _typeName = "Component";
    uint8_t _passes = 0;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _onEnableCalled = false;  // between OnEnable and OnDisable
    bool _startQueued = false;
    uint32_t _listIndex[4] = {0, 0, 0, 0};  // in the host's all, update, fixed and late lists
};

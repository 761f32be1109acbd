#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vec3.h"

enum class Space { World, Self };

// The watcher's own record for a transform it watches (defined by the watcher: physics).
struct TransformWatch;

// Placement of a GameObject: local position, rotation and scale relative to its parent. World
// values are derived from the chain of parents. Every object has exactly one, its first component.
class Transform final : public Component {
public:
    Vec3 localPosition() const { return _localPosition; }
    Quaternion localRotation() const { return _localRotation; }
    Vec3 localScale() const { return _localScale; }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quaternion q);
    void SetLocalScale(Vec3 s);
    Vec3 localEulerAngles() const { return _localRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }

    Vec3 position() const;
    Quaternion rotation() const;
    Vec3 lossyScale() const;
    void SetPosition(Vec3 p);
    void SetRotation(Quaternion q);
    void SetPositionAndRotation(Vec3 p, Quaternion q);
    Vec3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quaternion::Euler(degrees)); }

    Vec3 forward() const { return rotation() * Vec3::Forward(); }
    Vec3 right() const { return rotation() * Vec3::Right(); }
    Vec3 up() const { return rotation() * Vec3::Up(); }

    void LookAt(Vec3 worldPosition, Vec3 worldUp = Vec3::Up());
    void LookAt(const Transform& target, Vec3 worldUp = Vec3::Up()) { LookAt(target.position(), worldUp); }
    void Translate(Vec3 translation, Space relativeTo = Space::Self);
    void Rotate(Vec3 eulerDegrees, Space relativeTo = Space::Self);

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return Quaternion::Inverse(rotation()) * world; }

    Transform* parent() const { return _parent; }
    // Keeps the world placement when worldPositionStays, else keeps the local values.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform& root();
    int childCount() const { return static_cast<int>(_children.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return _children; }
    int GetSiblingIndex() const;
    bool IsChildOf(const Transform& ancestor) const;
    // A child by name, or a path of names separated by '/' ("Canvas/TimerText").
    Transform* Find(std::string_view path) const;

    // What follows placements (the physics world's bodies and colliders) watches the transforms
    // it follows. A change to a watched transform, or to one above a watched one, lands once in
    // the host's list of changed transforms (Host::changedTransforms) until the watcher takes it;
    // a transform with nothing watched at or below it (a camera, a name label) costs nothing.
    void Watch();
    void Unwatch();
    bool watched() const { return _watchers != 0; }
    // Watchers here and below: 0 when nothing below needs to hear of a change.
    uint32_t watchersAtOrBelow() const { return _watchedBelow; }
    // Called by the watcher as it takes this transform from the host's list.
    void ClearChanged() { _listed = false; }
    bool changeListed() const { return _listed; }
    // Where the watcher keeps what it has on this transform, so it needs no search to find it.
    TransformWatch* watch() const { return _watch; }
    void SetWatch(TransformWatch* watch) { _watch = watch; }

    ~Transform() override;

private:
    friend class Host;
    friend class GameObject;
    void Touch();
    void AddWatchersAbove(int64_t count);

    Vec3 _localPosition;
    Quaternion _localRotation;
    Vec3 _localScale = Vec3::One();
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    uint32_t _watchers = 0;      // watchers of this transform itself
    uint32_t _watchedBelow = 0;  // watchers of this one and of those below it
    bool _listed = false;        // in the host's list of changed transforms
    TransformWatch* _watch = nullptr;
};

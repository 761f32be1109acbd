#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vec3.h"

enum class Space { World, Self };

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

    // Rises whenever this transform or one above it is moved by code; the physics layer compares
    // it to know which bodies to push before a step.
    uint64_t WorldChangeStamp() const;
    uint64_t LocalChangeStamp() const { return _changeStamp; }

private:
    friend class Host;
    friend class GameObject;
    void Touch();

    Vec3 _localPosition;
    Quaternion _localRotation;
    Vec3 _localScale = Vec3::One();
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    uint64_t _changeStamp = 0;
};

/*
 * Keeps a tree of local positions, rotations and scales and works world values out on demand by
 * walking up the parents. World setters convert into the parent's space and store local values.
 * Changes end in Touch, which queues the transform on its host only if it or a descendant is
 * watched, so the watcher counts must follow each relinking in SetParent.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/core/Host.h"

namespace {
// A zero scale has no inverse; the flattened axis reads as 0, not infinity or NaN.
float SafeDivide(float a, float b) { return b == 0 ? 0 : a / b; }
}  // namespace

void Transform::Touch() {
    // _watchedBelow includes this transform's own watchers, and _listed keeps it in the queue once
    // however often it moves.
    if (_watchedBelow == 0 || _listed) return;
    _listed = true;
    host()._changedTransforms.push_back(this);
}

Transform::~Transform() {
    // The host's list holds raw pointers, so a queued transform must leave it before dying.
    if (_listed) std::erase(host()._changedTransforms, this);
}

void Transform::AddWatchersAbove(int64_t count) {
    for (Transform* t = _parent; t; t = t->_parent) t->_watchedBelow = static_cast<uint32_t>(t->_watchedBelow + count);
}

void Transform::Watch() {
    ++_watchers;
    ++_watchedBelow;
    AddWatchersAbove(1);
}

void Transform::Unwatch() {
    // An unmatched call is ignored, so it can't take away counts that belong to watched
    // descendants.
    if (_watchers == 0) return;
    --_watchers;
    --_watchedBelow;
    AddWatchersAbove(-1);
}

void Transform::SetLocalPosition(Vec3 p) {
    _localPosition = p;
    Touch();
}
void Transform::SetLocalRotation(Quaternion q) {
    _localRotation = q.Normalized();
    Touch();
}
void Transform::SetLocalScale(Vec3 s) {
    _localScale = s;
    Touch();
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    // Scale, then rotation, then offset: with scale 2, no rotation and position x 10, local x 3
    // becomes 16 for the parent.
    Vec3 p = _localRotation * Vec3::Scale(_localScale, local) + _localPosition;
    return _parent ? _parent->TransformPoint(p) : p;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 inParent = _parent ? _parent->InverseTransformPoint(world) : world;
    Vec3 p = Quaternion::Inverse(_localRotation) * (inParent - _localPosition);
    return {SafeDivide(p.x, _localScale.x), SafeDivide(p.y, _localScale.y), SafeDivide(p.z, _localScale.z)};
}

Vec3 Transform::position() const { return _parent ? _parent->TransformPoint(_localPosition) : _localPosition; }
Quaternion Transform::rotation() const { return _parent ? _parent->rotation() * _localRotation : _localRotation; }
// Multiplies axis by axis and ignores rotations between levels, so it is inexact for a rotated
// child of an unevenly scaled parent.
Vec3 Transform::lossyScale() const { return _parent ? Vec3::Scale(_parent->lossyScale(), _localScale) : _localScale; }

void Transform::SetPosition(Vec3 p) {
    _localPosition = _parent ? _parent->InverseTransformPoint(p) : p;
    Touch();
}

void Transform::SetRotation(Quaternion q) {
    _localRotation = (_parent ? Quaternion::Inverse(_parent->rotation()) * q : q).Normalized();
    Touch();
}

void Transform::SetPositionAndRotation(Vec3 p, Quaternion q) {
    SetPosition(p);
    SetRotation(q);
}

void Transform::LookAt(Vec3 worldPosition, Vec3 worldUp) {
    Vec3 direction = worldPosition - position();
    if (direction.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(direction, worldUp));
}

void Transform::Translate(Vec3 translation, Space relativeTo) {
    // rotation() carries no scale, so a Self translation is measured in world units.
    SetPosition(position() + (relativeTo == Space::Self ? rotation() * translation : translation));
}

void Transform::Rotate(Vec3 eulerDegrees, Space relativeTo) {
    Quaternion turn = Quaternion::Euler(eulerDegrees);
    // The right-hand factor applies first, so turn acts about the object's own axes here and about
    // the world's otherwise.
    if (relativeTo == Space::Self) SetLocalRotation(_localRotation * turn);
    else SetRotation(turn * rotation());
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == _parent) return;
    if (newParent && (newParent == this || newParent->IsChildOf(*this))) {
        Host::Scope scope(host());
        Debug::LogError("SetParent: an object can't become a child of itself or of its own child");
        return;
    }
    // Read before relinking, since these walk the old parent chain.
    Vec3 worldPosition = position();
    Quaternion worldRotation = rotation();
    Vec3 worldScale = lossyScale();
    // Taken from the old root, so a child that becomes a root carries the flag on.
    bool wasKept = root().gameObject()._keepAcrossLoads;

    if (_parent) std::erase(_parent->_children, this);
    // Must run while _parent is still the old one: with 3 watchers in this subtree, old ancestors
    // lose 3 and new ones gain 3.
    AddWatchersAbove(-static_cast<int64_t>(_watchedBelow));
    _parent = newParent;
    AddWatchersAbove(_watchedBelow);
    if (_parent) _parent->_children.push_back(this);
    else gameObject()._keepAcrossLoads = wasKept;

    if (worldPositionStays) {
        _localPosition = _parent ? _parent->InverseTransformPoint(worldPosition) : worldPosition;
        _localRotation =
            (_parent ? Quaternion::Inverse(_parent->rotation()) * worldRotation : worldRotation).Normalized();
        Vec3 ps = _parent ? _parent->lossyScale() : Vec3::One();
        _localScale = {SafeDivide(worldScale.x, ps.x), SafeDivide(worldScale.y, ps.y), SafeDivide(worldScale.z, ps.z)};
    }
    // Needed even when the local values stay, as the new parent can move the object.
    Touch();
    Host::Scope scope(host());
    gameObject().RefreshActive();
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->_parent) t = t->_parent;
    return *t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return _children[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (!_parent) return 0;
    auto it = std::find(_parent->_children.begin(), _parent->_children.end(), this);
    return static_cast<int>(it - _parent->_children.begin());
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == &ancestor) return true;
    return false;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        // The first child with the name wins, without backtracking: if two are called Arm,
        // Arm/Hand searches only the first.
        for (Transform* child : at->_children)
            if (child->gameObject().name == name) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(at);
}

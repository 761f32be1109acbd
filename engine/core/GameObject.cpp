/*
 * Turns an object's own active switch into the state of its whole subtree, hands new components to
 * the host, and looks objects up by name or tag. SetActive and Attach make the object's own host
 * current first, since both can run component handlers; the static lookups instead read whichever
 * host is current.
 */
#include "engine/core/GameObject.h"

#include <cassert>

#include "engine/core/Host.h"

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
    assert(layer >= 0 && layer < 32 && "layers are 0 to 31");
    if (layer == _layer) return;
    _layer = layer;
    _transform->Touch();  // what watches placements (physics) looks again
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    Host::Scope scope(host());
    RefreshActive();
}

void GameObject::RefreshActive() {
    Transform* parent = _transform->parent();
    // An object switched on under an inactive parent stays inactive; it turns active when the
    // parent's own refresh reaches it.
    bool now = _activeSelf && (!parent || parent->gameObject()._activeInHierarchy);
    // With no change here the children's result cannot change either, so the walk ends.
    if (now == _activeInHierarchy) return;
    // Stored before the handlers run, so that they and the children below read the new state.
    _activeInHierarchy = now;
    Host& h = host();
    // Index loops: an OnEnable may add components, which get their own Awake/OnEnable.
    for (size_t i = 0, n = _components.size(); i < n && i < _components.size(); ++i) {
        Component& c = *_components[i];
        if (now) h.OnComponentActivated(c);
        else h.OnComponentDeactivated(c);
        if (_activeInHierarchy != now) return;  // a handler switched us back; that call did the rest
    }
    auto children = _transform->children();
    for (Transform* child : children) child->gameObject().RefreshActive();
}

Component& GameObject::AddComponent(std::unique_ptr<Component> component, uint8_t passes) {
    // Taken before the pointer is moved away; component must not be null.
    Component& ref = *component;
    Attach(std::move(component), passes);
    return ref;
}

void GameObject::Attach(std::unique_ptr<Component> component, uint8_t passes) {
    Host::Scope scope(host());
    host().AttachComponent(*this, std::move(component), passes);
}

GameObject* GameObject::Find(std::string_view name) { return Host::Current().FindByName(name); }

GameObject* GameObject::FindWithTag(std::string_view tag) {
    for (auto& o : Host::Current().objects())
        if (o && o->activeInHierarchy() && o->tag == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> found;
    for (auto& o : Host::Current().objects())
        if (o && o->activeInHierarchy() && o->tag == tag) found.push_back(o.get());
    return found;
}

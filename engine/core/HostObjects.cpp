// The host's objects and components: creation, templates, activation and destruction. Host.cpp
// runs the frame, the scenes, the routines and the tasks.
#include "engine/core/Host.h"

#include <algorithm>
#include <cassert>

#include <fmt/core.h>

// --- objects

GameObject& Host::CreateGameObject(std::string name) {
    // The host is current for the whole call, because attaching the transform can already run
    // handlers.
    Scope scope(*this);
    std::unique_ptr<GameObject> owned(new GameObject());
    GameObject& object = *owned;
    object._host = this;
    object.name = std::move(name);
    _registry.Add(object);
    object._orderIndex = _objects.size();
    _objects.push_back(std::move(owned));
    auto transform = std::make_unique<Transform>();
    object._transform = transform.get();
    AttachComponent(object, std::move(transform), 0);
    return object;
}

// Ownership goes to the object, while the host's lists hold bare pointers. Each list position is
// kept in _listIndex (0 all, 1 update, 2 fixed, 3 late), so destruction can null that entry
// without a search: the sixth component in a list gets index 5.
void Host::AttachComponent(GameObject& object, std::unique_ptr<Component> component, uint8_t passes) {
    Component& c = *component;
    c._host = this;
    c._gameObject = &object;
    c._passes = passes;
    _registry.Add(c);
    object._components.push_back(std::move(component));
    if (passes & PassContacts) {
        ++object._contactHearers;
        ++_contactHearers;
    }
    c._listIndex[0] = static_cast<uint32_t>(_allComponents.size());
    _allComponents.push_back(&c);
    if (passes & PassUpdate) {
        c._listIndex[1] = static_cast<uint32_t>(_updateList.size());
        _updateList.push_back(&c);
    }
    if (passes & PassFixedUpdate) {
        c._listIndex[2] = static_cast<uint32_t>(_fixedList.size());
        _fixedList.push_back(&c);
    }
    if (passes & PassLateUpdate) {
        c._listIndex[3] = static_cast<uint32_t>(_lateList.size());
        _lateList.push_back(&c);
    }
    // Awake may add or destroy components, so everything above must be complete by now. Inside a
    // build the wake-up waits for EndBuild.
    if (_buildDepth > 0) _buildPending.emplace_back(&c);
    else if (object._activeInHierarchy) AwakeAndEnable(c);
}

// Nested builds share one counter and one pending list: an inner call takes the depth from 2 to 1
// and returns, and the call that reaches 0 wakes them all. The entries are refs because one
// component's Awake may destroy another still waiting its turn.
void Host::EndBuild() {
    assert(_buildDepth > 0);
    if (--_buildDepth > 0) return;
    Scope scope(*this);
    // Handlers may build more trees; those are awoken by their own EndBuild.
    auto pending = std::move(_buildPending);
    _buildPending.clear();
    for (auto& ref : pending)
        if (Component* c = ref.Get(); c && c->_gameObject->_activeInHierarchy) AwakeAndEnable(*c);
}

// Each flag is set before its handler, so a handler that leads back here does not run itself
// again. The ref is checked after both handlers since either may destroy the component, and the
// enable conditions are read after Awake because it may change them.
void Host::AwakeAndEnable(Component& c) {
    Ref<Component> alive(&c);
    if (!c._awoken) {
        c._awoken = true;
        c.Awake();
        if (!alive) return;
    }
    if (c._enabled && !c._onEnableCalled && c._gameObject->_activeInHierarchy && !c._destroying) {
        c._onEnableCalled = true;
        c.OnEnable();
        if (!alive) return;
        RequestStart(c);
    }
}

void Host::OnComponentActivated(Component& c) {
    if (!c._awoken && _buildDepth > 0) return;  // the build's end awakes it
    AwakeAndEnable(c);
}

// Routines stop whether or not OnEnable ever ran, but OnDisable only answers an earlier OnEnable.
// Clearing the flag lets the next activation call OnEnable again.
void Host::OnComponentDeactivated(Component& c) {
    StopAllRoutines(c);
    if (c._onEnableCalled) {
        c._onEnableCalled = false;
        c.OnDisable();
    }
}

void Host::RequestStart(Component& c) {
    // A component switched off and on again before its Start must not be queued twice.
    if (c._started || c._startQueued) return;
    c._startQueued = true;
    _startQueue.emplace_back(&c);
}

// Builds the template and lets `place` put its root before the new objects wake.
template <class Place>
GameObject* Host::Build(const Template& t, Place&& place) {
    Scope scope(*this);
    const TemplateRegistry::Builder* builder = _templates.Find(t.name);
    if (!builder) {
        _log.Write(LogLevel::Error, fmt::format("Instantiate: there is no template named \"{}\"", t.name),
                   _clock.realtimeSinceStartup);
        return nullptr;
    }
    BeginBuild();
    GameObject& root = (*builder)(*this);
    place(root);
    EndBuild();
    return &root;
}

GameObject* Host::Instantiate(const Template& t, Vec3 position, Quaternion rotation, Transform* parent) {
    return Build(t, [&](GameObject& root) {
        // The parent goes first, so position and rotation are applied to a root already in its
        // final hierarchy.
        if (parent) root.transform().SetParent(parent, false);
        root.transform().SetPositionAndRotation(position, rotation);
    });
}

GameObject* Host::InstantiateInPlace(const Template& t) {
    return Build(t, [](GameObject&) {});
}

void Host::Destroy(Object& object) {
    if (object._destroying) return;
    if (dynamic_cast<Transform*>(&object)) {
        _log.Write(LogLevel::Error, "Destroying a Transform is not allowed: destroy its GameObject instead",
                   _clock.realtimeSinceStartup);
        return;
    }
    // The flag turns repeated requests into no-ops and, on a component, holds back a later
    // OnEnable; handlers and freeing wait for FlushDestroyed.
    object._destroying = true;
    _destroyQueue.emplace_back(&object);
}

void Host::DestroyImmediate(Object& object) {
    Scope scope(*this);
    if (auto* go = dynamic_cast<GameObject*>(&object)) {
        DestroyNow(*go);
    } else if (dynamic_cast<Transform*>(&object)) {
        _log.Write(LogLevel::Error, "Destroying a Transform is not allowed: destroy its GameObject instead",
                   _clock.realtimeSinceStartup);
    } else if (auto* c = dynamic_cast<Component*>(&object)) {
        DestroyComponentNow(*c);
    }
}

void Host::DontDestroyOnLoad(GameObject& object) { object.transform().root().gameObject()._keepAcrossLoads = true; }

GameObject* Host::FindByName(std::string_view name) const {
    for (auto& object : _objects)
        if (object && object->_activeInHierarchy && object->name == name) return object.get();
    return nullptr;
}

// Handlers may call Destroy again, so each round takes the queue away and the loop repeats until a
// round adds nothing. When a parent and its child are both queued in that order, destroying the
// parent frees the child, whose ref then reads null.
void Host::FlushDestroyed() {
    while (!_destroyQueue.empty()) {
        auto queue = std::move(_destroyQueue);
        _destroyQueue.clear();
        for (auto& ref : queue) {
            Object* o = ref.Get();
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o)) DestroyNow(*go);
            else DestroyComponentNow(static_cast<Component&>(*o));
        }
    }
}

void Host::DestroyNow(GameObject& root) {
    // Handlers first, for the whole tree, then the memory: a handler may still look at a sibling.
    std::vector<Ref<GameObject>> tree;
    // Pushing children in reverse makes the stack yield them in order: a root with children A and
    // B is listed as root, A, A's descendants, B. Parents thus come before children here, and the
    // freeing loop walks the list backwards.
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->_destroying = true;
        tree.emplace_back(o);
        for (auto it = o->transform()._children.rbegin(); it != o->transform()._children.rend(); ++it)
            stack.push_back(&(*it)->gameObject());
    }
    for (auto& ref : tree) {
        GameObject* o = ref.Get();
        if (!o) continue;
        // An index with a freshly read size survives a handler adding components, which could
        // break an iterator.
        for (size_t i = 0; i < o->_components.size(); ++i) {
            Component& c = *o->_components[i];
            c._destroying = true;
            OnComponentDeactivated(c);
        }
    }
    for (auto& ref : tree) {
        GameObject* o = ref.Get();
        if (!o) continue;
        for (size_t i = 0; i < o->_components.size(); ++i) {
            Component& c = *o->_components[i];
            // Only components that ran Awake get OnDestroy, and clearing the flag first keeps it
            // to one call.
            if (c._awoken) {
                c._awoken = false;
                c.OnDestroy();
            }
        }
    }
    if (GameObject* r = tree.front().Get()) {
        // A surviving parent must drop its pointer before the child's memory goes.
        if (Transform* parent = r->transform()._parent) std::erase(parent->_children, &r->transform());
        r->transform()._parent = nullptr;
    }
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        GameObject* o = it->Get();
        if (!o) continue;
        for (auto& c : o->_components) {
            Component& comp = *c;
            // Entries are nulled, not erased, so the indices held by other components stay valid
            // until Compact.
            _allComponents[comp._listIndex[0]] = nullptr;
            if (comp._passes & PassUpdate) _updateList[comp._listIndex[1]] = nullptr;
            if (comp._passes & PassFixedUpdate) _fixedList[comp._listIndex[2]] = nullptr;
            if (comp._passes & PassLateUpdate) _lateList[comp._listIndex[3]] = nullptr;
            _registry.Remove(comp);
        }
        _registry.Remove(*o);
        size_t index = o->_orderIndex;
        // Frees the object with the components it owns, so the lists and the registry had to let
        // go of them first.
        _objects[index].reset();
    }
    _needsCompaction = true;
}

void Host::DestroyComponentNow(Component& c) {
    c._destroying = true;
    OnComponentDeactivated(c);
    if (c._awoken) {
        c._awoken = false;
        c.OnDestroy();
    }
    _allComponents[c._listIndex[0]] = nullptr;
    if (c._passes & PassUpdate) _updateList[c._listIndex[1]] = nullptr;
    if (c._passes & PassFixedUpdate) _fixedList[c._listIndex[2]] = nullptr;
    if (c._passes & PassLateUpdate) _lateList[c._listIndex[3]] = nullptr;
    _registry.Remove(c);
    auto& list = c._gameObject->_components;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
    if (it != list.end()) {
        // The counts are lowered before the erase, which frees the component and leaves c
        // dangling.
        if (c._passes & PassContacts) {
            --c._gameObject->_contactHearers;
            --_contactHearers;
        }
        list.erase(it);
    }
    _needsCompaction = true;
}

// Closes the gaps in place and keeps the order: [A, null, B] becomes [A, B], and B's stored index
// goes from 2 to 1. The write position never passes the read position, so no unread entry is
// overwritten.
void Host::Compact() {
    _needsCompaction = false;
    auto compact = [](std::vector<Component*>& list, int which) {
        size_t out = 0;
        for (Component* c : list) {
            if (!c) continue;
            c->_listIndex[which] = static_cast<uint32_t>(out);
            list[out++] = c;
        }
        list.resize(out);
    };
    compact(_allComponents, 0);
    compact(_updateList, 1);
    compact(_fixedList, 2);
    compact(_lateList, 3);
    size_t out = 0;
    for (auto& object : _objects) {
        if (!object) continue;
        object->_orderIndex = out;
        _objects[out++] = std::move(object);
    }
    _objects.resize(out);
}

/*
 * Passes a component's requests on to its host, and turns changes of its enabled switch into
 * OnEnable and OnDisable calls.
 */
#include "engine/core/Component.h"

#include "engine/core/Host.h"

Component::~Component() = default;

Transform& Component::transform() const { return _gameObject->transform(); }

bool Component::isActiveAndEnabled() const { return _enabled && _gameObject->activeInHierarchy(); }

bool Component::CompareTag(std::string_view tag) const { return _gameObject->tag == tag; }

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    // Stored before any handler runs, so a handler that calls SetEnabled again compares with the
    // new value.
    _enabled = enabled;
    // Only the flag changes here; Host::AwakeAndEnable reads it when the component is awoken or
    // its object activated.
    if (!_gameObject->activeInHierarchy() || !_awoken) return;
    Host::Scope scope(host());
    if (enabled) {
        host().AwakeAndEnable(*this);
    } else if (_onEnableCalled) {
        // Cleared first, so a nested change inside OnDisable can't call it a second time.
        _onEnableCalled = false;
        OnDisable();
    }
}

RoutineHandle Component::StartRoutine(Routine routine) { return host().StartRoutine(*this, std::move(routine)); }
void Component::StopRoutine(RoutineHandle handle) { host().StopRoutine(*this, handle); }
void Component::StopAllRoutines() { host().StopAllRoutines(*this); }

GameObject* Component::Instantiate(const Template& t, Vec3 position, Quaternion rotation, Transform* parent) {
    return Host::Current().Instantiate(t, position, rotation, parent);
}
void Component::Destroy(Object& object) { object.host().Destroy(object); }
void Component::DestroyImmediate(Object& object) { object.host().DestroyImmediate(object); }
void Component::DontDestroyOnLoad(GameObject& object) { object.host().DontDestroyOnLoad(object); }

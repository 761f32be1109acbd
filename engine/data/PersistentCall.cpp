/*
 * Carries out a call bound in content when its event fires, passing either the stored argument or
 * the event's own.
 */
#include "engine/data/PersistentCall.h"

#include "engine/core/Host.h"
#include "engine/data/ComponentType.h"

PersistentCall::PersistentCall(GameObject* target, const FieldValue::Call& call)
    : _target(target),
      _component(call.component),
      _method(call.method),
      _argument(call.argument),
      _passEventArgument(call.passEventArgument) {}

void PersistentCall::Invoke(const MethodArgument& eventArgument) const {
    GameObject* target = _target.Get();
    if (!target || !_method) return;
    Host::Scope scope(target->host());
    const MethodArgument& argument = _passEventArgument ? eventArgument : _argument;
    if (!_component) {
        // Call needs a Component, so the transform stands in for the object itself.
        _method->Call(target->transform(), argument);
        return;
    }
    for (auto& component : target->components())
        if (_component->Matches(*component)) {
            // Only the first matching component is called. An argument of another kind makes Call
            // return false, and nothing runs.
            _method->Call(*component, argument);
            return;
        }
}

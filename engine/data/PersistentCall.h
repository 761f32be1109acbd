#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/FieldValue.h"
#include "engine/data/MethodInfo.h"

class ComponentType;

// A call that content binds to an Event: an operation of a component on a target object. The
// component is looked up when the event fires; nothing happens once the target is gone.
class PersistentCall {
public:
    PersistentCall(GameObject* target, const FieldValue::Call& call);

    void Invoke(const MethodArgument& eventArgument) const;

private:
    Ref<GameObject> _target;
    const ComponentType* _component;
    const MethodInfo* _method;
    MethodArgument _argument;
    bool _passEventArgument;
};

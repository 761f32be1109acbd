#pragma once

#include "engine/Engine.h"
#include "engine/core/Event.h"

// Calls its event once in the app's run, the first time its scene is entered (the lobby's
// "login" report): the object is kept across scene loads, and the copy a later load of the
// scene brings destroys itself, as the long-lived managers' copies do. Listeners belong on the
// same object, which outlives the scene.
class FirstArrival : public Component {
public:
    static inline InstanceSlot<FirstArrival> Instance;

    Event<> onFirstArrival;

    static void Fields(FieldSet<FirstArrival>& f) { f.Field("onFirstArrival", &FirstArrival::onFirstArrival); }

    void Awake() override;
    void Start() override;

private:
    bool _called = false;
};

/*
 * Awake settles which copy stays; Start then fires the event once, from that copy alone.
 */
#include "game/flow/FirstArrival.h"

#include "game/flow/ManagerInstance.h"

void FirstArrival::Awake() {
    if (ManagerInstance::KeepFirst(*this, Instance)) DontDestroyOnLoad(gameObject());
}

void FirstArrival::Start() {
    if (_called || Instance.Get() != this) return;
    _called = true;
    onFirstArrival.Invoke();
}

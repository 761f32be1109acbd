/*
 * Turns the object to one end of its swing, waits, then leaves an endless back-and-forth tween
 * running.
 */
#include "game/level/DOT_Rotate.h"

#include "engine/tween/Tweener.h"

void DOT_Rotate::Fields(FieldSet<DOT_Rotate>& f) {
    f.Field("startDelay", &DOT_Rotate::startDelay, {0, 1e6});
    f.Field("duration", &DOT_Rotate::duration, {0, 1e6});
    f.Field("angle", &DOT_Rotate::angle);
    f.Enum("ease", &DOT_Rotate::ease, EaseNames());
}

void DOT_Rotate::Start() { StartRoutine(Run()); }

Routine DOT_Rotate::Run() {
    // Set before the wait, so the object rests at the -angle end during the delay and the swing
    // starts from there.
    transform().SetRotation(Quaternion::Euler(-angle));
    co_await Wait(startDelay);
    auto swing = std::make_shared<RotationTween>(transform(), angle, duration);
    swing->SetEase(ease);
    Tweener::Current().NewSequence()->Insert(0, swing).SetLoops(-1, LoopType::Yoyo);
}

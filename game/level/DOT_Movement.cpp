/*
 * One routine sits out the delay and hands the tweener an endless path and, if allowed, an endless
 * turn; no per-frame code is needed here.
 */
#include "game/level/DOT_Movement.h"

#include "engine/tween/Tweener.h"

void DOT_Movement::Fields(FieldSet<DOT_Movement>& f) {
    f.Field("startDelay", &DOT_Movement::startDelay, {0, 1e6});
    f.Field("timeForOneMovingCycle", &DOT_Movement::timeForOneMovingCycle, {0, 1e6});
    f.Field("timeForOneRotation", &DOT_Movement::timeForOneRotation, {0, 1e6});
    f.Enum("movementEase", &DOT_Movement::movementEase, EaseNames());
    f.Enum("rotationEase", &DOT_Movement::rotationEase, EaseNames());
    f.Field("reverseRotation", &DOT_Movement::reverseRotation);
    f.Field("allowRotation", &DOT_Movement::allowRotation);
    f.Enum("pathType", &DOT_Movement::pathType,
           {{"Linear", PathType::Linear},
            {"CatmullRom", PathType::CatmullRom},
            {"CubicBezier", PathType::CubicBezier}});
    f.Field("waypoints", &DOT_Movement::waypoints);
    f.Field("rotation", &DOT_Movement::rotation);
}

void DOT_Movement::Start() { StartRoutine(Run()); }

Routine DOT_Movement::Run() {
    co_await Wait(startDelay);
    // This overwrites the field itself, so running the routine twice on one component would flip
    // the sense back.
    if (reverseRotation) rotation = -rotation;
    Tweener& tweener = Tweener::Current();
    // The path is closed, so a trip ends where it began and Restart shows no jump.
    tweener.Path(transform(), waypoints, timeForOneMovingCycle, pathType, true)
        ->SetEase(movementEase)
        .SetLoops(-1, LoopType::Restart);
    // Incremental builds each step on the last: from 0, the default 180 about y gives 180, 360,
    // 540.
    if (allowRotation)
        tweener.Rotate(transform(), rotation, timeForOneRotation)
            ->SetEase(rotationEase)
            .SetLoops(-1, LoopType::Incremental);
}

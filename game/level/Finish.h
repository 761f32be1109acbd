#pragma once

#include "engine/Engine.h"
#include "game/characters/FinishLine.h"

class Collider;
class Race;

// The trigger volume at the end of a course; a course scene holds exactly one. A character that
// enters it has qualified, and the round controller is told so. Every entry is reported, repeats
// too: the round controller decides what counts.
class Finish : public FinishLine {
public:
    // The scene's round controller, looked up once before the first frame.
    Ref<Race> race;

    // The volume is the object's trigger collider; nothing to set.
    static void Fields(FieldSet<Finish>&) {}

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
};

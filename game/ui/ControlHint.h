#pragma once

#include <string>

#include "engine/Engine.h"

// A label that says how to play with what the player last played with: its `keyText` for the
// keyboard ("Jump: Space"), its `touchText` once a finger has touched the screen ("Jump: tap the
// button"), and back when a key is pressed. It writes the Text beside it.
class ControlHint : public Component {
public:
    std::string keyText;
    std::string touchText;

    static void Fields(FieldSet<ControlHint>& f) {
        f.Field("keyText", &ControlHint::keyText);
        f.Field("touchText", &ControlHint::touchText);
    }

    void Start() override { Show(); }
    void Update() override { Show(); }

private:
    void Show();
};

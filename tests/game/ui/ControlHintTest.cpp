#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/ui/Text.h"
#include "game/ui/ControlHint.h"

namespace {

// The training's labels follow what the player plays with: a finger makes them speak of thumbs
// and taps, a key brings the keyboard's words back, and the mouse (or the finger's own Mouse0)
// changes nothing.
TEST(ControlHint, FollowsTheLastWayThePlayerPlayed) {
    Host host;
    ScriptedInputSource& input = host.System<InputSystem>().UseScriptedSource();
    GameObject& label = host.CreateGameObject("Label");
    Text& text = label.AddComponent<Text>();
    ControlHint& hint = label.AddComponent<ControlHint>();
    hint.keyText = "Jump: Space";
    hint.touchText = "Jump: tap here";

    struct Step {
        const char* what;
        void (*act)(ScriptedInputSource&);
        const char* shown;
    };
    const Step steps[] = {
        {"before any input", [](ScriptedInputSource&) {}, "Jump: Space"},
        {"a finger on the screen", [](ScriptedInputSource& s) { s.Touch(); }, "Jump: tap here"},
        {"a mouse click", [](ScriptedInputSource& s) { s.Tap(KeyCode::Mouse0); }, "Jump: tap here"},
        {"a key", [](ScriptedInputSource& s) { s.Tap(KeyCode::W); }, "Jump: Space"},
        {"a finger again", [](ScriptedInputSource& s) { s.Touch(); }, "Jump: tap here"},
    };
    for (const Step& step : steps) {
        step.act(input);
        host.Frames(2);
        EXPECT_EQ(text.text, step.shown) << step.what;
    }
}

// On a phone the labels speak of thumbs from the first frame, before any finger lands (the
// training's pause shows them until the first tap); a key still brings the keyboard's words.
TEST(ControlHint, ATouchScreenSpeaksOfThumbsFromTheStart) {
    Host host;
    ScriptedInputSource& input = host.System<InputSystem>().UseScriptedSource();
    input.SetTouchScreen(true);
    GameObject& label = host.CreateGameObject("Label");
    Text& text = label.AddComponent<Text>();
    ControlHint& hint = label.AddComponent<ControlHint>();
    hint.keyText = "Run: W A S D";
    hint.touchText = "Run: drag your thumb here";
    host.Frames(1);
    EXPECT_EQ(text.text, "Run: drag your thumb here");
    input.Tap(KeyCode::D);
    host.Frames(2);
    EXPECT_EQ(text.text, "Run: W A S D") << "a keyboard on a tablet";
}

}  // namespace

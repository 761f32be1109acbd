#pragma once

#include <array>
#include <bitset>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/HostSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Vec2.h"
#include "engine/input/InputFrame.h"
#include "engine/input/KeyCode.h"

class Host;
class InputSource;
class ScriptedInputSource;

// A host's input: samples its source once per frame (frame step 1) and answers the frame's key
// states and named axes. Key down and key up are true in exactly one frame each.
//
// Named axes: "Horizontal" (LeftArrow/A negative, RightArrow/D positive), "Vertical"
// (DownArrow/S negative, UpArrow/W positive), "Mouse X" and "Mouse Y" (pointer movement this
// frame × pointerAxisScale). GetAxisRaw gives a key axis as -1, 0 or 1; GetAxis eases towards it
// at `sensitivity` units per second, falls back to 0 at `gravity`, and with `snap` jumps to 0
// first when the direction reverses. A source may hold any axis at a value instead.
class InputSystem final : public HostSystem {
public:
    static constexpr SystemOrder kOrder = SystemOrder::Input;
    float sensitivity = 3;  // units per second towards a pressed key's value
    float gravity = 3;      // units per second back to 0 once released
    bool snap = true;
    float pointerAxisScale = 0.1f;  // axis units per screen pixel of pointer movement

    explicit InputSystem(Host& host);
    ~InputSystem() override;

    // No source: nothing is ever pressed.
    void SetSource(std::shared_ptr<InputSource> source);
    // Installs a new scripted source and returns it.
    ScriptedInputSource& UseScriptedSource();
    InputSource* source() const { return _source.get(); }

    bool GetKey(KeyCode key) const;
    bool GetKeyDown(KeyCode key) const;
    bool GetKeyUp(KeyCode key) const;
    bool anyKey() const { return _frame.keys.any(); }
    bool anyKeyDown() const { return _down.any(); }

    // An axis that is not set up reads 0 and is reported in the log once.
    float GetAxis(std::string_view name);
    float GetAxisRaw(std::string_view name);

    Vec2 pointerPosition() const { return _frame.pointerPosition; }
    Vec2 pointerDelta() const { return _frame.pointerDelta; }
    // The value the on-screen joysticks are held at this frame, if a source holds them.
    std::optional<Vec2> heldJoystick() const { return _frame.joystick; }
    // The player last played by touch: a finger touched the screen after the last key pressed, or
    // the screen takes touches and no key has been pressed yet. What the interface says to do
    // follows it ("drag the stick", not "W A S D").
    bool playsByTouch() const { return _playsByTouch; }

    void SampleInput() override;

private:
    struct KeyAxis {
        const char* name;
        KeyCode negative, altNegative, positive, altPositive;
        float value = 0;
    };

    float Raw(const KeyAxis& axis) const;
    const KeyAxis* FindKeyAxis(std::string_view name) const;
    std::optional<float> PointerAxis(std::string_view name) const;
    void ReportUnknownAxis(std::string_view name);
    void ClickButtons();
    void Report(LogLevel level, const std::string& text);

    Host& _host;
    std::shared_ptr<InputSource> _source;
    InputFrame _frame;
    std::bitset<KeyCodeCount> _down;
    std::bitset<KeyCodeCount> _up;
    bool _playsByTouch = false;
    bool _keyboardSeen = false;
    std::array<KeyAxis, 2> _keyAxes;
    std::set<std::string, std::less<>> _reportedAxes;
};

#pragma once

#include <string_view>

#include "engine/core/Ref.h"
#include "engine/core/Vec2.h"
#include "engine/input/Joystick.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/window/UiLayout.h"

// The mouse on the interface, as a finger on the phone's screen: it highlights the control under
// it, presses and releases buttons (a release over the pressed button clicks it), drags the
// on-screen joystick and sliders, and focuses an input field for typing. Positions are window
// pixels. Calls run game code, so they come from the host's input step.
class UiPointer {
public:
    enum class State { Normal, Highlighted, Pressed, Disabled };

    explicit UiPointer(const UiLayout& layout) : _layout(layout) {}

    void Move(Vec2 pixel);
    void Press(Vec2 pixel);
    void Release(Vec2 pixel);

    // Typing goes to the focused field; Enter ends the edit.
    void Type(std::string_view text);
    void Backspace();
    void Submit();

    State StateOf(const Selectable& selectable) const;
    InputField* focusedField() const { return _focused.Get(); }
    bool draggingJoystick() const { return static_cast<bool>(_joystick); }
    Vec2 position() const { return _position; }

private:
    void DragSlider(Vec2 pixel);

    const UiLayout& _layout;
    Vec2 _position;
    Ref<Selectable> _hovered;
    Ref<Selectable> _pressed;
    Ref<Joystick> _joystick;
    CanvasMap _joystickMap;
    Ref<Slider> _slider;
    Rect _sliderPixels;
    Ref<InputField> _focused;
};

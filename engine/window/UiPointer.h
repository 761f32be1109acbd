#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Vec2.h"
#include "engine/input/Joystick.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/window/UiLayout.h"

// The mouse and the fingers on the interface. Each pointer (the mouse, or one finger on a touch
// screen) presses on its own, so one thumb can hold the joystick while the other taps jump: a
// press and release over the same button clicks it (a button with clickOnPress clicks at once,
// as a tap should), a press on the joystick or its area drags it, a press on a slider drags it,
// and a press on an input field focuses it for typing. Only the mouse hovers. Positions are
// window pixels. Calls run game code, so they come from the host's input step.
class UiPointer {
public:
    enum class State { Normal, Highlighted, Pressed, Disabled };
    using Id = int64_t;
    static constexpr Id kMouse = -1;

    explicit UiPointer(const UiLayout& layout) : _layout(layout) {}

    void Move(Vec2 pixel, Id id = kMouse);
    void Press(Vec2 pixel, Id id = kMouse);
    void Release(Vec2 pixel, Id id = kMouse);

    // Typing goes to the focused field; Enter ends the edit.
    void Type(std::string_view text);
    void Backspace();
    void Submit();

    State StateOf(const Selectable& selectable) const;
    InputField* focusedField() const { return _focused.Get(); }
    bool draggingJoystick() const;
    Vec2 position() const { return _position; }

private:
    struct Pointer {
        Id id = kMouse;
        Ref<Selectable> pressed;
        Ref<Joystick> joystick;
        CanvasMap joystickMap;
        Ref<Slider> slider;
        Rect sliderPixels;
    };

    Pointer* Find(Id id);
    void Drop(Id id);
    void LetGo(Id id);
    void Drag(Pointer& p, Vec2 pixel);
    static void DragSlider(const Pointer& p, Vec2 pixel);
    bool PressControl(Pointer& p, const UiLayout::Target& target, Vec2 pixel);

    const UiLayout& _layout;
    Vec2 _position;
    Ref<Selectable> _hovered;
    std::vector<Pointer> _pointers;
    Ref<InputField> _focused;
};

/*
 * Turns pointer and typing events into calls on the controls found in the UiLayout. Press picks
 * what a gesture belongs to and keeps it with its coordinate mapping; Move then feeds that
 * joystick or slider wherever the pointer goes, and Release ends it. Typing goes to the field the
 * last press focused.
 */
#include "engine/window/UiPointer.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"

namespace {

// Looks up through the parents, so a hit on a button's label resolves to the button.
Selectable* SelectableAt(const UiLayout::Target* target) {
    GameObject* object = target ? target->object.Get() : nullptr;
    return object ? object->GetComponentInParent<Selectable>() : nullptr;
}

}  // namespace

void UiPointer::Move(Vec2 pixel) {
    _position = pixel;
    if (Joystick* joystick = _joystick.Get()) joystick->OnDrag(_joystickMap.ToCanvas(pixel));
    DragSlider(pixel);
    Selectable* under = SelectableAt(_layout.Hit(pixel));
    _hovered = under && under->IsInteractable() ? under : nullptr;
}

void UiPointer::Press(Vec2 pixel) {
    Move(pixel);
    const UiLayout::Target* target = _layout.Hit(pixel);
    GameObject* object = target ? target->object.Get() : nullptr;
    InputField* field = object ? object->GetComponentInParent<InputField>() : nullptr;
    // Pressing anywhere else, empty space included, ends the current edit.
    if (InputField* focused = _focused.Get(); focused && focused != field) focused->DeactivateInputField();
    _focused = nullptr;
    if (!object) return;

    // A joystick takes the press before other controls are considered. Its map is kept so later
    // drags convert with the same one.
    if (Joystick* joystick = object->GetComponentInParent<Joystick>()) {
        _joystick = joystick;
        _joystickMap = target->map;
        joystick->OnPointerDown(target->map.ToCanvas(pixel));
        return;
    }
    Selectable* selectable = SelectableAt(target);
    if (!selectable || !selectable->IsInteractable()) return;
    _pressed = selectable;
    if (auto* slider = dynamic_cast<Slider*>(selectable)) {
        _slider = slider;
        _sliderPixels = target->map.ToPixels(slider->rectTransform().CanvasRect());
        DragSlider(pixel);
    }
    if (field) {
        field->ActivateInputField();
        if (field->isFocused()) _focused = field;
    }
}

void UiPointer::Release(Vec2 pixel) {
    Move(pixel);
    if (Joystick* joystick = _joystick.Get()) joystick->OnPointerUp();
    _joystick = nullptr;
    _slider = nullptr;
    Selectable* pressed = _pressed.Get();
    // Cleared before Click, so the game code it runs no longer finds the control pressed.
    _pressed = nullptr;
    auto* button = dynamic_cast<Button*>(pressed);
    if (button && SelectableAt(_layout.Hit(pixel)) == button) button->Click();
}

// Measures along the slider's rectangle as it was at the press: left 100, width 200 and pixel 150
// give 0.25. Pixel y runs down, so BottomToTop inverts it. A rectangle without extent gives a
// fraction of 0, and positions past the ends clamp to 0 or 1.
void UiPointer::DragSlider(Vec2 pixel) {
    Slider* slider = _slider.Get();
    if (!slider || !slider->IsInteractable()) return;
    const Rect& r = _sliderPixels;
    float t = 0;
    switch (slider->direction) {
        case Slider::Direction::LeftToRight: t = r.width > 0 ? (pixel.x - r.x) / r.width : 0; break;
        case Slider::Direction::RightToLeft: t = r.width > 0 ? 1 - (pixel.x - r.x) / r.width : 0; break;
        case Slider::Direction::BottomToTop: t = r.height > 0 ? 1 - (pixel.y - r.y) / r.height : 0; break;
        case Slider::Direction::TopToBottom: t = r.height > 0 ? (pixel.y - r.y) / r.height : 0; break;
    }
    slider->SetNormalizedValue(t < 0 ? 0 : t > 1 ? 1 : t);
}

void UiPointer::Type(std::string_view text) {
    if (InputField* field = _focused.Get()) field->Append(text);
}

void UiPointer::Backspace() {
    if (InputField* field = _focused.Get()) field->Backspace();
}

void UiPointer::Submit() {
    if (InputField* field = _focused.Get()) field->DeactivateInputField();
    _focused = nullptr;
}

// Disabled wins over pressed, and pressed over highlighted, so a held control keeps its pressed
// look when the pointer slides off.
UiPointer::State UiPointer::StateOf(const Selectable& selectable) const {
    if (!selectable.IsInteractable()) return State::Disabled;
    if (_pressed.Get() == &selectable) return State::Pressed;
    if (_hovered.Get() == &selectable) return State::Highlighted;
    return State::Normal;
}

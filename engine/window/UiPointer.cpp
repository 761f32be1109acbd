/*
 * Turns the presses, moves and releases of several pointers into clicks, drags, hover and text
 * focus. Move, Press and Release look up what lies under the point in the last drawn UiLayout, and
 * a press that takes hold of a control leaves an entry in _pointers until it is let go. A release
 * and a repeated press both end in LetGo, so a held joystick gets its OnPointerUp. Held controls
 * are kept as Ref and read anew at each use, and StateOf reads the same entries to say how a
 * control should look.
 */
#include "engine/window/UiPointer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"

namespace {

// Searches the parents too, so a press on a button's label counts for the button.
Selectable* SelectableAt(const UiLayout::Target* target) {
    GameObject* object = target ? target->object.Get() : nullptr;
    return object ? object->GetComponentInParent<Selectable>() : nullptr;
}

// The joystick a press on this object takes: its own (the pad, the knob), or the one whose
// touch-down area the object is.
Joystick* JoystickAt(GameObject& object) {
    if (Joystick* own = object.GetComponentInParent<Joystick>()) return own;
    auto* rect = object.GetComponent<RectTransform>();
    if (!rect) return nullptr;
    for (Joystick* joystick : object.GetComponentsInChildren<Joystick>())
        if (joystick->area.Get() == rect) return joystick;
    return nullptr;
}

}  // namespace

UiPointer::Pointer* UiPointer::Find(Id id) {
    for (Pointer& p : _pointers)
        if (p.id == id) return &p;
    return nullptr;
}

void UiPointer::Drop(Id id) {
    std::erase_if(_pointers, [id](const Pointer& p) { return p.id == id; });
}

void UiPointer::LetGo(Id id) {
    if (Pointer* p = Find(id); p && p->joystick) p->joystick->OnPointerUp();
    Drop(id);
}

bool UiPointer::draggingJoystick() const {
    return std::any_of(_pointers.begin(), _pointers.end(), [](const Pointer& p) { return p.joystick.Get(); });
}

void UiPointer::Drag(Pointer& p, Vec2 pixel) {
    if (Joystick* joystick = p.joystick.Get()) joystick->OnDrag(p.joystickMap.ToCanvas(pixel));
    DragSlider(p, pixel);
}

void UiPointer::Move(Vec2 pixel, Id id) {
    if (Pointer* p = Find(id)) Drag(*p, pixel);
    if (id != kMouse) return;
    _position = pixel;
    Selectable* under = SelectableAt(_layout.Hit(pixel));
    _hovered = under && under->IsInteractable() ? under : nullptr;
}

void UiPointer::Press(Vec2 pixel, Id id) {
    Move(pixel, id);
    const UiLayout::Target* target = _layout.Hit(pixel);
    GameObject* object = target ? target->object.Get() : nullptr;
    InputField* field = object ? object->GetComponentInParent<InputField>() : nullptr;
    // A press anywhere else, even on nothing, ends the edit in progress.
    if (InputField* focused = _focused.Get(); focused && focused != field) focused->DeactivateInputField();
    _focused = nullptr;
    // A press from a pointer still down (its release was lost) lets go of what it held first.
    LetGo(id);
    if (!object) return;
    Pointer pointer;
    pointer.id = id;
    if (PressControl(pointer, *target, pixel)) _pointers.push_back(pointer);
    if (field && field->IsInteractable()) {
        field->ActivateInputField();
        if (field->isFocused()) _focused = field;
    }
}

bool UiPointer::PressControl(Pointer& p, const UiLayout::Target& target, Vec2 pixel) {
    GameObject& object = *target.object;
    if (Joystick* joystick = JoystickAt(object)) {
        p.joystick = joystick;
        // Kept from the press, so a drag still converts to the joystick's canvas after the finger
        // has left its target.
        p.joystickMap = target.map;
        joystick->OnPointerDown(target.map.ToCanvas(pixel));
        return true;
    }
    Selectable* selectable = SelectableAt(&target);
    if (!selectable || !selectable->IsInteractable()) return false;
    if (auto* button = dynamic_cast<Button*>(selectable); button && button->clickOnPress) {
        // Nothing is held after a click on press: returning false keeps no entry, so the release
        // cannot click a second time.
        button->Click();
        return false;
    }
    p.pressed = selectable;
    if (auto* slider = dynamic_cast<Slider*>(selectable)) {
        p.slider = slider;
        p.sliderPixels = target.map.ToPixels(slider->rectTransform().CanvasRect());
        DragSlider(p, pixel);
    }
    return true;
}

void UiPointer::Release(Vec2 pixel, Id id) {
    Move(pixel, id);
    Pointer* p = Find(id);
    if (!p) return;
    // Read before LetGo, which erases the entry that p points to.
    auto* button = dynamic_cast<Button*>(p->pressed.Get());
    LetGo(id);
    if (button && SelectableAt(_layout.Hit(pixel)) == button) button->Click();
}

void UiPointer::DragSlider(const Pointer& p, Vec2 pixel) {
    Slider* slider = p.slider.Get();
    if (!slider || !slider->IsInteractable()) return;
    const Rect& r = p.sliderPixels;
    float t = 0;
    // For LeftToRight with r.x 100 and width 200, pixel 150 gives 0.25, and pixel 350 gives 1.25,
    // which is cut to 1 below. Pixels grow downward, so BottomToTop is the vertical case that
    // subtracts from 1. A rectangle without extent gives 0 instead of a division by zero.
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

UiPointer::State UiPointer::StateOf(const Selectable& selectable) const {
    // The order decides: disabled wins over pressed, and pressed by any pointer wins over the
    // mouse's hover.
    if (!selectable.IsInteractable()) return State::Disabled;
    for (const Pointer& p : _pointers)
        if (p.pressed.Get() == &selectable) return State::Pressed;
    if (_hovered.Get() == &selectable) return State::Highlighted;
    return State::Normal;
}

#pragma once

#include <string>
#include <vector>

#include "engine/window/UiLayout.h"

class UiPointer;

// The system's text entry for the focused input field. On the desktop it is SDL's text input,
// on while a field has focus. In the browser SDL's does not open a phone's keyboard, so a hidden
// HTML input (web/touch.js) stands in: a tap on a field focuses it at once, as the browser wants
// a tap to, and what the keyboard types there (letters, corrections, deletions) is the field's
// text; Enter or the keyboard closing ends the edit. Keys SDL sees still type on a desktop browser.
class TextEntry {
public:
    // Before the frame's events: what the system typed since goes into the focused field first, so
    // that an Enter among the events ends the edit with it.
    void TakeTyped(UiPointer& pointer);
    // After the frame's events: follows the pointer's focused field, or none.
    void Follow(UiPointer& pointer);
    // Where the interactable fields lie, in drawable pixels, so that a tap can open the keyboard.
    void ShowFields(const UiLayout& layout);

private:
    bool _open = false;
    std::string _shown;  // the text the hidden input holds, as last seen or set
    std::vector<float> _fields;
};

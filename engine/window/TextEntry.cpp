#include "engine/window/TextEntry.h"

#include <SDL_keyboard.h>

#include "engine/window/UiPointer.h"

void TextEntry::Follow(UiPointer& pointer) {
    // Typing needs the system's text input (and its input method) only while a field has focus.
    const bool wantText = pointer.focusedField() != nullptr;
    if (wantText != (SDL_IsTextInputActive() == SDL_TRUE)) {
        if (wantText) SDL_StartTextInput();
        else SDL_StopTextInput();
    }
    _open = wantText;
}

void TextEntry::TakeTyped(UiPointer&) {}

void TextEntry::ShowFields(const UiLayout&) {}

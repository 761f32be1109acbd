/*
 * Keeps the text within its limit and its display in step with it. Typing, deleting and setting
 * all go through Set, which cuts, stores, shows and then notifies. Start cuts the initial text
 * without raising an event.
 */
#include "engine/ui/InputField.h"

namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The first `limit` code points of a UTF-8 string.
std::string_view FirstCharacters(std::string_view text, int limit) {
    if (limit <= 0) return text;
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsContinuationByte(text[i])) continue;
        // Cuts before the first byte of the next character, so none is split: "aéb" with limit 2
        // keeps 3 bytes.
        if (count++ == limit) return text.substr(0, i);
    }
    return text;
}

}  // namespace

void InputField::SetText(std::string_view text) { Set(text, true); }

void InputField::SetTextWithoutNotify(std::string_view text) { Set(text, false); }

void InputField::Set(std::string_view text, bool notify) {
    std::string kept(FirstCharacters(text, characterLimit));  // text may be a view of _text
    // Compared after the cut, so typing into a full field raises no event.
    if (kept == _text) return;
    _text = std::move(kept);
    Show();
    if (notify) onValueChanged.Invoke(_text);
}

void InputField::Append(std::string_view typed) {
    if (!_focused || !IsInteractable()) return;
    SetText(_text + std::string(typed));
}

void InputField::Backspace() {
    if (!_focused || !IsInteractable() || _text.empty()) return;
    size_t cut = _text.size() - 1;
    while (cut > 0 && IsContinuationByte(_text[cut])) --cut;
    SetText(_text.substr(0, cut));
}

void InputField::ActivateInputField() {
    if (IsInteractable()) _focused = true;
}

void InputField::DeactivateInputField() {
    if (!_focused) return;
    // Cleared before the event, so a listener that calls this again does not raise a second one.
    _focused = false;
    onEndEdit.Invoke(_text);
}

void InputField::Start() {
    _text.resize(FirstCharacters(_text, characterLimit).size());
    Show();
}

void InputField::OnDisable() { DeactivateInputField(); }

void InputField::Show() {
    if (Text* shown = textComponent.Get()) shown->text = _text;
    if (Graphic* hint = placeholder.Get()) hint->SetEnabled(_text.empty());
}

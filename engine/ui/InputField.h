#pragma once

#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/data/FieldSet.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

// A one-line text entry (the player's name). The text shows on textComponent; the placeholder
// shows while the text is empty. characterLimit counts characters (UTF-8 code points), 0 for none.
class InputField : public Selectable {
public:
    int characterLimit = 0;
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    const std::string& text() const { return _text; }
    // Cuts the text to characterLimit; calls onValueChanged when the text changes.
    void SetText(std::string_view text);
    void SetTextWithoutNotify(std::string_view text);
    // Typing: appends at the end, within the limit, while interactable and being edited.
    void Append(std::string_view typed);
    void Backspace();

    // Editing starts (the field is pressed) and ends (focus leaves it, or Enter): onEndEdit.
    void ActivateInputField();
    void DeactivateInputField();
    bool isFocused() const { return _focused; }

    static void Fields(FieldSet<InputField>& f) {
        SelectableFields(f);
        f.Field("characterLimit", &InputField::characterLimit, {0, 100000});
        f.Field("textComponent", &InputField::textComponent);
        f.Field("placeholder", &InputField::placeholder);
        f.Field("onValueChanged", &InputField::onValueChanged);
        f.Field("onEndEdit", &InputField::onEndEdit);
        f.Field("text", &InputField::_text);
    }

    void Start() override;
    void OnDisable() override;

private:
    void Set(std::string_view text, bool notify);
    void Show();

    std::string _text;
    bool _focused = false;
};

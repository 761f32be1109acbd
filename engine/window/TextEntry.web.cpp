/*
 * Keeps the focused input field and the page's hidden text input in step, in both directions.
 * TakeTyped brings the page's text into the field, Follow opens, refills or closes the page's
 * input as the focus changes, and ShowFields tells the page where fields can be tapped. _open says
 * whether the page's input is in use, and _shown is the text it last held, so Follow writes back
 * only when the field differs.
 */
#include "engine/window/TextEntry.h"

#include <emscripten.h>

#include "engine/core/GameObject.h"
#include "engine/ui/InputField.h"
#include "engine/window/UiPointer.h"

// The page's side is TumblerunTouch.entry (web/touch.js); without it these do nothing. The bodies
// are JavaScript, which the C++ formatter would mangle.
// clang-format off
EM_JS(void, tumblerun_entry_open, (const char* text), {
    var t = window['TumblerunTouch'];
    if (t) t['entry']['open'](UTF8ToString(text));
});
EM_JS(void, tumblerun_entry_close, (), {
    var t = window['TumblerunTouch'];
    if (t) t['entry']['close']();
});
EM_JS(void, tumblerun_entry_put, (const char* text), {
    var t = window['TumblerunTouch'];
    if (t) t['entry']['put'](UTF8ToString(text));
});
// The input's text's length in UTF-8 bytes when it changed since it was last taken, or -1.
EM_JS(int, tumblerun_entry_changed, (), {
    var t = window['TumblerunTouch'];
    var text = t ? t['entry']['peek']() : null;
    return text === null ? -1 : lengthBytesUTF8(text);
});
EM_JS(void, tumblerun_entry_take, (char* buffer, int size), {
    var t = window['TumblerunTouch'];
    if (t) stringToUTF8(t['entry']['take']() || "", buffer, size);
});
EM_JS(int, tumblerun_entry_ended, (), {
    var t = window['TumblerunTouch'];
    return t && t['entry']['ended']() ? 1 : 0;
});
EM_JS(void, tumblerun_entry_fields, (const float* rects, int count), {
    var t = window['TumblerunTouch'];
    if (!t) return;
    var fields = [];
    for (var i = 0; i < count; i++) {
        var r = [];
        // HEAPF32 is indexed in floats, so the byte address is divided by 4: rectangle i starts 4
        // × i floats further on.
        for (var k = 0; k < 4; k++) r.push(HEAPF32[(rects >> 2) + i * 4 + k]);
        fields.push(r);
    }
    t['entry']['fields'](fields);
});
// clang-format on

void TextEntry::TakeTyped(UiPointer& pointer) {
    InputField* field = pointer.focusedField();
    if (!_open || !field) return;
    const int length = tumblerun_entry_changed();
    if (length < 0) return;
    // One byte more than the text, for the zero that stringToUTF8 writes, and the resize drops it
    // again. "héy" is 4 bytes in UTF-8, so the buffer is 5.
    std::string typed(static_cast<size_t>(length) + 1, '\0');
    tumblerun_entry_take(typed.data(), length + 1);
    typed.resize(static_cast<size_t>(length));
    // Holds what the page has, not what the field accepts, so that Follow notices when SetText
    // kept something else.
    _shown = typed;
    field->SetText(typed);
}

void TextEntry::Follow(UiPointer& pointer) {
    InputField* field = pointer.focusedField();
    if (!field) {
        if (_open) tumblerun_entry_close();
        _open = false;
        return;
    }
    if (!_open) {
        tumblerun_entry_open(field->text().c_str());
        _open = true;
        _shown = field->text();
    }
    // The field may keep less (its limit), or keys typed through SDL added to it.
    if (field->text() != _shown) {
        _shown = field->text();
        tumblerun_entry_put(_shown.c_str());
    }
    if (tumblerun_entry_ended()) {
        // Submit clears the pointer's focus. With _open cleared as well, the next Follow finds no
        // field and does not close the page's input again.
        pointer.Submit();
        tumblerun_entry_close();
        _open = false;
    }
}

void TextEntry::ShowFields(const UiLayout& layout) {
    std::vector<float> fields;
    for (const UiLayout::Target& target : layout.targets) {
        GameObject* object = target.object.Get();
        InputField* field = object ? object->GetComponent<InputField>() : nullptr;
        if (!field || !field->IsInteractable()) continue;
        fields.insert(fields.end(), {target.pixels.x, target.pixels.y, target.pixels.width, target.pixels.height});
    }
    // The page is called only when a rectangle has changed, not on each frame.
    if (fields == _fields) return;
    _fields = fields;
    tumblerun_entry_fields(_fields.data(), static_cast<int>(_fields.size() / 4));
}

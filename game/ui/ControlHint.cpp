/*
 * Picks the touch or keyboard text each frame, writing the label only when it differs.
 */
#include "game/ui/ControlHint.h"

#include "engine/input/Input.h"
#include "engine/ui/Text.h"

void ControlHint::Show() {
    Text* text = GetComponent<Text>();
    if (!text) return;
    const std::string& wanted = Input::playsByTouch() ? touchText : keyText;
    if (text->text != wanted) text->text = wanted;
}

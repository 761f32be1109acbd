/*
 * Pop restarts the clock _age and draws the first step at once; Update then advances it and
 * redraws until Duration has passed. Size and alpha are worked out from the values Awake recorded,
 * not from the last frame's, so repeated pops do not drift.
 */
#include "engine/ui/TextPop.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"

void TextPop::Awake() {
    _text = GetComponent<Text>();
    if (!_text) return;
    _authoredSize = _text->fontSize;
    _authoredAlpha = _text->color.a;
}

void TextPop::Pop(const std::string& text) {
    // Covers a Pop that comes before Awake has found the Text.
    if (!_text) Awake();
    if (!_text) return;
    _text->text = text;
    _age = 0;
    if (!gameObject().activeSelf()) gameObject().SetActive(true);
    Apply();
}

void TextPop::Update() {
    if (_age < 0 || !_text) return;
    _age += Time::deltaTime();
    Apply();
    if (_age < Duration()) return;
    _age = -1;
    if (hideWhenDone) gameObject().SetActive(false);
}

void TextPop::Apply() {
    const float grown = growSeconds > 0 ? Mathf::Clamp01(_age / growSeconds) : 1.0f;
    // Eased out: quick at first, settling on the authored size.
    const float ease = 1 - (1 - grown) * (1 - grown);
    const float scale = Mathf::Lerp(startScale, 1.0f, ease);
    // With an authored size of 20, startScale 0.5 and half of growSeconds gone, ease is 0.75,
    // scale 0.875, and 17.5 rounds to 18.
    _text->fontSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(_authoredSize) * scale)));
    const float fadeFrom = growSeconds + holdSeconds;
    float alpha = 1;
    if (hideWhenDone && _age > fadeFrom)
        alpha = fadeSeconds > 0 ? 1 - Mathf::Clamp01((_age - fadeFrom) / fadeSeconds) : 0;
    _text->color.a = _authoredAlpha * alpha;
}

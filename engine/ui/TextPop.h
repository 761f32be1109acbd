#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/data/FieldSet.h"

class Text;

// Makes a Text on the same object pop: each Pop shows a new string that grows from a smaller
// size to its authored one, holds, then fades out and hides its object. Runs in game time, so
// a paused game holds it where it is.
class TextPop : public Component {
public:
    float growSeconds = 0.25f;  // from startScale × the authored size to the authored size
    float holdSeconds = 0.4f;
    float fadeSeconds = 0.35f;
    float startScale = 0.5f;
    bool hideWhenDone = true;  // false: the text stays once faded in, for a banner

    void Pop(const std::string& text);
    bool Popping() const { return _age >= 0; }
    float Duration() const { return growSeconds + holdSeconds + fadeSeconds; }

    static void Fields(FieldSet<TextPop>& f) {
        f.Field("growSeconds", &TextPop::growSeconds, {0, 10});
        f.Field("holdSeconds", &TextPop::holdSeconds, {0, 60});
        f.Field("fadeSeconds", &TextPop::fadeSeconds, {0, 10});
        f.Field("startScale", &TextPop::startScale, {0.05f, 4});
        f.Field("hideWhenDone", &TextPop::hideWhenDone);
    }

    void Awake() override;
    void Update() override;

private:
    void Apply();
    Text* _text = nullptr;
    int _authoredSize = 0;
    float _authoredAlpha = 1;
    float _age = -1;  // seconds since the last Pop; -1 when not popping
};

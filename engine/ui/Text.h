#pragma once

#include <string>

#include "engine/data/FieldSet.h"
#include "engine/ui/Graphic.h"

// A line or block of text. The string is kept exactly as written, rich-text tags included
// ("<color=red>Name</color>"); the window view styles by the tags when richText is on.
class Text : public Graphic {
public:
    enum class Alignment {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight
    };

    std::string text;
    int fontSize = 14;
    Alignment alignment = Alignment::UpperLeft;
    bool richText = true;

    // The text as shown, without the rich-text tags (b, i, size, color, material) when richText is on.
    std::string PlainText() const;

    static void Fields(FieldSet<Text>& f) {
        GraphicFields(f);
        f.Field("text", &Text::text);
        f.Field("fontSize", &Text::fontSize, {1, 1000});
        f.Enum("alignment", &Text::alignment,
               {{"UpperLeft", Alignment::UpperLeft},
                {"UpperCenter", Alignment::UpperCenter},
                {"UpperRight", Alignment::UpperRight},
                {"MiddleLeft", Alignment::MiddleLeft},
                {"MiddleCenter", Alignment::MiddleCenter},
                {"MiddleRight", Alignment::MiddleRight},
                {"LowerLeft", Alignment::LowerLeft},
                {"LowerCenter", Alignment::LowerCenter},
                {"LowerRight", Alignment::LowerRight}});
        f.Field("richText", &Text::richText);
    }
};

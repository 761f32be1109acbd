#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"

// A text split into styled characters by its rich-text tags: <b>, <i>, <size=N>, <color=#RRGGBB>
// or <color=name>, <material=...>, each closed by </name>. Tags nest; a closing tag ends the
// latest open one of its kind. Anything else in angle brackets shows as written, as in Text.
struct StyledChar {
    uint32_t codepoint;
    Color color;
    float size;
    bool bold;
};

namespace RichText {

std::vector<StyledChar> Parse(std::string_view text, bool richText, Color color, float size);
// UTF-8 to code points; a broken sequence reads as U+FFFD.
std::vector<uint32_t> Decode(std::string_view text);

}  // namespace RichText

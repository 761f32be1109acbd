#include "engine/ui/Text.h"

#include <array>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 5> TagNames = {"b", "i", "size", "color", "material"};

// The length of a known tag starting at text[at] ('<'), or 0 when it is not one: unknown tags
// show as written, as the view draws them.
size_t TagLength(std::string_view text, size_t at) {
    size_t close = text.find('>', at);
    if (close == std::string_view::npos) return 0;
    std::string_view inside = text.substr(at + 1, close - at - 1);
    if (!inside.empty() && inside.front() == '/') inside.remove_prefix(1);
    std::string_view name = inside.substr(0, inside.find('='));
    for (std::string_view known : TagNames)
        if (name == known) return close - at + 1;
    return 0;
}

}  // namespace

std::string Text::PlainText() const {
    if (!richText) return text;
    std::string plain;
    plain.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            if (size_t length = TagLength(text, i)) {
                i += length;
                continue;
            }
        }
        plain += text[i++];
    }
    return plain;
}

/*
 * Turns UTF-8 text with rich text tags into a flat list of code points, each carrying its own
 * colour, size and boldness. Parse scans for tags and hands each stretch of plain text between
 * them to Decode, stamping the result with the style in force at that point. Nested colours and
 * sizes are kept on stacks whose bottom entry is the caller's own style, and bold is a depth
 * count. Malformed bytes and unreadable tag values get a fallback instead of stopping the parse.
 */
#include "engine/window/RichText.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

namespace {

struct NamedColor {
    std::string_view name;
    Color color;
};

// The colour names rich text accepts.
constexpr NamedColor kNamedColors[] = {
    {"black", {0, 0, 0, 1}},
    {"white", {1, 1, 1, 1}},
    {"red", {1, 0, 0, 1}},
    {"green", {0, 0.5f, 0, 1}},
    {"lime", {0, 1, 0, 1}},
    {"blue", {0, 0, 1, 1}},
    {"yellow", {1, 1, 0, 1}},
    {"cyan", {0, 1, 1, 1}},
    {"aqua", {0, 1, 1, 1}},
    {"magenta", {1, 0, 1, 1}},
    {"orange", {1, 0.647f, 0, 1}},
    {"purple", {0.5f, 0, 0.5f, 1}},
    {"grey", {0.5f, 0.5f, 0.5f, 1}},
    {"gray", {0.5f, 0.5f, 0.5f, 1}},
    {"brown", {0.647f, 0.165f, 0.165f, 1}},
    {"navy", {0, 0, 0.5f, 1}},
    {"teal", {0, 0.5f, 0.5f, 1}},
    {"olive", {0.5f, 0.5f, 0, 1}},
    {"maroon", {0.5f, 0, 0, 1}},
    {"silver", {0.75f, 0.75f, 0.75f, 1}},
};

// Strips at most one quote from each end, then tries hex before the names. Names must match
// exactly, in lower case; nullopt leaves the fallback to the caller.
std::optional<Color> ParseColor(std::string_view value) {
    if (!value.empty() && (value.front() == '"' || value.front() == '\'')) value.remove_prefix(1);
    if (!value.empty() && (value.back() == '"' || value.back() == '\'')) value.remove_suffix(1);
    if (auto hex = Color::FromHex(value)) return hex;
    for (const NamedColor& named : kNamedColors)
        if (named.name == value) return named.color;
    return std::nullopt;
}

}  // namespace

namespace RichText {

std::vector<uint32_t> Decode(std::string_view text) {
    std::vector<uint32_t> out;
    // Each pass consumes at least one byte and adds one code point, so the byte count is an upper
    // bound.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits give the sequence length; 0 marks a stray continuation byte or
        // an invalid lead.
        int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + static_cast<size_t>(length) > text.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload bits, and each continuation byte adds six more.
        // For the bytes C3 A9 the length is 2, C3 & 1F gives 3, and 3 << 6 | 29 gives E9, the
        // letter é.
        uint32_t cp = length == 1 ? c : c & (0x7F >> length);
        bool ok = true;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (next & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        // After a bad sequence only one byte is skipped, so a valid character starting inside it
        // is still found.
        i += ok ? static_cast<size_t>(length) : 1;
    }
    return out;
}

std::vector<StyledChar> Parse(std::string_view text, bool richText, Color color, float size) {
    std::vector<StyledChar> out;
    std::vector<Color> colors{color};
    std::vector<float> sizes{size};
    int bold = 0;
    size_t plainStart = 0;
    // Emits the text from plainStart up to `end` in the current style, so it has to run before a
    // tag changes that style.
    auto flush = [&](size_t end) {
        for (uint32_t cp : Decode(text.substr(plainStart, end - plainStart)))
            out.push_back({cp, colors.back(), sizes.back(), bold > 0});
    };
    for (size_t i = 0; richText && i < text.size(); ++i) {
        if (text[i] != '<') continue;
        const size_t close = text.find('>', i);
        // With no '>' left, no later tag can close either, so the rest is plain text.
        if (close == std::string_view::npos) break;
        std::string_view inside = text.substr(i + 1, close - i - 1);
        const bool closing = !inside.empty() && inside.front() == '/';
        if (closing) inside.remove_prefix(1);
        const size_t eq = inside.find('=');
        const std::string_view name = inside.substr(0, eq);
        const std::string_view value = eq == std::string_view::npos ? std::string_view{} : inside.substr(eq + 1);
        // An unknown tag stays in the text, and the scan resumes just after its '<'. In "<3 <b>"
        // the first '<' yields the name "3 <b", which is passed over, and the real tag is then
        // found. The "i" and "material" tags are removed without changing the style.
        if (name != "b" && name != "i" && name != "color" && name != "size" && name != "material") continue;
        // The text before the tag keeps the style it was written in.
        flush(i);
        plainStart = close + 1;
        i = close;
        if (name == "b") {
            // Stops at 0, so a stray closing tag cannot cancel a later opening one.
            bold = closing ? std::max(bold - 1, 0) : bold + 1;
        } else if (name == "color") {
            if (!closing) colors.push_back(ParseColor(value).value_or(colors.back()));  // unreadable: the one before
            else if (colors.size() > 1) colors.pop_back();
        } else if (name == "size") {
            float parsed = 0;
            const bool read = std::from_chars(value.data(), value.data() + value.size(), parsed).ec == std::errc{};
            // A size that is unreadable or not positive repeats the current one, so the closing
            // tag still has its own entry to pop. The bottom entry is never popped, which keeps
            // back() valid.
            if (!closing) sizes.push_back(read && parsed > 0 ? parsed : sizes.back());
            else if (sizes.size() > 1) sizes.pop_back();
        }
    }
    // Emits what follows the last tag, or the whole text when richText is false and the loop never
    // ran.
    flush(text.size());
    return out;
}

}  // namespace RichText

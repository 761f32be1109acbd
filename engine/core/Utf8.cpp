/*
 * Steps through text by the length CharacterLength returns, where 0 marks an ill-formed byte.
 * FirstInvalid stops there, while Repaired replaces that single byte and tries again at the next
 * one, so both agree on what is well formed.
 */
#include "engine/core/Utf8.h"

namespace {

// The length of the well-formed character at `at`, or 0 when the byte there starts none.
size_t CharacterLength(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    if (first < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    // 0xC0 and 0xC1 could only start overlong ASCII, so they end in the 0 case along with stray
    // continuation bytes.
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        if (first == 0xE0) low = 0xA0;   // overlong
        if (first == 0xED) high = 0x9F;  // surrogates
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        if (first == 0xF0) low = 0x90;   // overlong
        if (first == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
        return 0;
    }
    // A character cut off by the end of the text is ill formed; this also keeps the reads below in
    // bounds.
    if (at + length > text.size()) return 0;
    // ED A0 80 fails here as A0 is above 9F, and Repaired turns it into three U+FFFD.
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if ((byte(at + k) & 0xC0) != 0x80) return 0;
    return length;
}

}  // namespace

std::optional<size_t> Utf8::FirstInvalid(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const size_t length = CharacterLength(text, i);
        if (length == 0) return i;
        i += length;
    }
    return std::nullopt;
}

std::string Utf8::Repaired(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t length = CharacterLength(text, i);
        if (length == 0) {
            result += "\xEF\xBF\xBD";
            ++i;
        } else {
            result.append(text.substr(i, length));
            i += length;
        }
    }
    return result;
}

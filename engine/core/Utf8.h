#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// UTF-8 as the readers of outside text need it: where a text stops being valid, and a copy that
// is safe to put in a message (a parser's message may quote the bytes it stopped at).
struct Utf8 {
    // The offset of the first byte that does not start or continue a well-formed character
    // (overlong forms, surrogates and values above U+10FFFF are not well formed); empty when the
    // whole text is valid.
    static std::optional<size_t> FirstInvalid(std::string_view text);
    // The text with each ill-formed byte replaced by U+FFFD.
    static std::string Repaired(std::string_view text);
};

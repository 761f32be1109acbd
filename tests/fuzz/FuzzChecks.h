#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

// What every reader's refusal must be: a message that names the file it refused and is text a
// log or a screen can show (valid UTF-8). Names the file wrote with escapes (\u0007) are quoted
// as they are.
inline void CheckRefusal(std::string_view message, std::string_view file) {
    auto fail = [&](const char* why) {
        std::fprintf(stderr, "bad refusal (%s): %.*s\n", why, static_cast<int>(message.size()), message.data());
        std::abort();
    };
    if (message.rfind(file, 0) != 0) fail("does not start with the file's name");
    for (size_t i = 0; i < message.size();) {
        const auto c = static_cast<unsigned char>(message[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        if (length == 0 || c > 0xF4 || i + length > message.size()) fail("not UTF-8");
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(message[i + k]) & 0xC0) != 0x80) fail("not UTF-8");
        i += length;
    }
}

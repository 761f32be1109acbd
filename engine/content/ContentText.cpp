/*
 * Loads a content file whole and scans its raw text for faults without building any values. Read
 * refuses an oversized file, loads the bytes, then passes them to Check and puts the file's path
 * in front of whatever fault comes back. Check tests the encoding first, then walks the text once,
 * stepping over strings and comments so that brackets and digits inside them don't count. It stops
 * at the first fault, and an empty string means none was found.
 */
#include "engine/content/ContentText.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/content/ContentLimits.h"
#include "engine/core/Utf8.h"

namespace fs = std::filesystem;

Result<std::string> ContentText::Read(const fs::path& file) {
    const std::string name = file.generic_string();
    std::error_code error;
    // The size is asked for before opening, so an oversized file is refused without being loaded.
    const uintmax_t size = fs::file_size(file, error);
    if (error) return Error{fmt::format("{}: can't be read: {}", name, error.message())};
    if (size > ContentLimits::fileBytes)
        return Error{fmt::format("{}: the file is {} bytes; a content file holds at most {}", name, size,
                                 ContentLimits::fileBytes)};
    // Binary mode keeps the bytes as stored, so the columns reported match the file.
    std::ifstream in(file, std::ios::binary);
    if (!in) return Error{fmt::format("{}: can't be read", name)};
    std::ostringstream text;
    text << in.rdbuf();
    std::string result = std::move(text).str();
    if (std::string fault = Check(result); !fault.empty()) return Error{fmt::format("{}: {}", name, fault)};
    return result;
}

std::string ContentText::Check(std::string_view text) {
    if (auto bad = Utf8::FirstInvalid(text)) {
        const size_t lineStart = text.rfind('\n', *bad) == std::string_view::npos ? 0 : text.rfind('\n', *bad) + 1;
        const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(*bad), '\n');
        return fmt::format("line {}, column {}: the text is not UTF-8 (byte 0x{:02X})", line, *bad - lineStart + 1,
                           static_cast<unsigned char>(text[*bad]));
    }
    int line = 1;
    size_t lineStart = 0;
    int depth = 0;
    auto at = [&](size_t i) { return fmt::format("line {}, column {}", line, i - lineStart + 1); };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            lineStart = i + 1;
        } else if (c == '"') {
            // Strings hold no structure; a newline inside one is the parser's error to report.
            for (++i; i < text.size() && text[i] != '"' && text[i] != '\n'; ++i)
                if (text[i] == '\\') ++i;
            // Steps back so the main loop meets the newline itself and counts the line.
            if (i < text.size() && text[i] == '\n') --i;
        } else if (c == '/' && i + 1 < text.size() && (text[i + 1] == '/' || text[i + 1] == '*')) {
            const bool block = text[i + 1] == '*';
            for (i += 2; i < text.size(); ++i) {
                if (!block && text[i] == '\n') {
                    --i;
                    break;
                }
                // Only a block comment gets here with a newline, so its lines are counted here.
                if (text[i] == '\n') {
                    ++line;
                    lineStart = i + 1;
                }
                if (block && text[i] == '*' && i + 1 < text.size() && text[i + 1] == '/') {
                    ++i;
                    break;
                }
            }
        } else if (c == '[' || c == '{') {
            if (++depth > ContentLimits::nesting)
                return fmt::format("{}: lists and objects nest deeper than {} levels", at(i), ContentLimits::nesting);
        } else if (c == ']' || c == '}') {
            --depth;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            size_t end = i;
            // Takes the run greedily, even a malformed one such as 1-2; strtod then reads just the
            // leading 1.
            while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '-' ||
                                         text[end] == '+' || text[end] == '.' || text[end] == 'e' || text[end] == 'E'))
                ++end;
            // strtod needs a terminated string, which a view doesn't promise.
            const std::string number(text.substr(i, end - i));
            if (std::isinf(std::strtod(number.c_str(), nullptr)))
                return fmt::format("{}: the number {} is too large", at(i),
                                   number.size() > 40 ? number.substr(0, 37) + "..." : number);
            i = end - 1;
        }
    }
    return {};
}

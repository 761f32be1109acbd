#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

// A content file's text, held to ContentLimits before any parser sees it: its size, UTF-8 (the
// only encoding content is read in), how deep its lists and objects nest, and numbers too large
// for a double (1e999). Comments are skipped as
// the content parser skips them.
class ContentText {
public:
    // The file's text; the error starts with the file's path and says where the fault is.
    static Result<std::string> Read(const std::filesystem::path& file);
    // "line L, column C: what is wrong", or empty when the text is within the limits.
    static std::string Check(std::string_view text);
};

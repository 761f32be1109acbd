#include <gtest/gtest.h>

#include <string>

#include "engine/content/ContentLimits.h"
#include "engine/content/ContentText.h"

namespace {

std::string Nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// What the limits look at (text that is not UTF-8 anywhere, comments too), and what they leave alone: brackets and
// numbers inside strings and comments are text, not structure.
TEST(ContentText, ChecksNestingAndNumbersOutsideStringsAndComments) {
    const std::pair<std::string, std::string> cases[] = {
        {Nested(ContentLimits::nesting), ""},
        {Nested(ContentLimits::nesting + 1), "line 1, column 65: lists and objects nest deeper than 64 levels"},
        {"{\"a\": \"" + std::string(500, '[') + "\"}", ""},
        {"// [[[[ 1e999\n/* {{{{ 1e999\n */ [1.5e308, -2e-999, 12]", ""},
        {R"({"say \"[1e999\"": 1})", ""},
        {"[1,\n 2,\n   1e309]", "line 3, column 4: the number 1e309 is too large"},
        {"[-1E+400]", "line 1, column 2: the number -1E+400 is too large"},
        {"{\"name\": \"Caf\xC3\xA9 \xF0\x9F\x8F\x83\"} // \xE2\x9C\x93", ""},
        {"{\"name\":\n \"Caf\xE9\"}", "line 2, column 6: the text is not UTF-8 (byte 0xE9)"},
        {"[\"\xC0\xAF\"]", "line 1, column 3: the text is not UTF-8 (byte 0xC0)"},       // overlong '/'
        {"// \xED\xA0\x80\n[]", "line 1, column 4: the text is not UTF-8 (byte 0xED)"},  // a surrogate, in a comment
        {"[\"\xE2\x82", "line 1, column 3: the text is not UTF-8 (byte 0xE2)"},          // cut short
    };
    for (const auto& [text, fault] : cases) EXPECT_EQ(ContentText::Check(text), fault) << text;
}

}  // namespace

/*
 * Feeds the app one faulty content overlay after another and checks that it refuses to start. Each
 * row of the table writes its files and names the file and the message expected; a single
 * parameterised test runs them all the same way. The rows cover numbers out of range, nesting and
 * size limits, text encoding, and missing or unknown fields. A new case needs only a new row.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "AppRun.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // app starts. Binary mode writes the bytes as given, which the encoding rows and the column
    // numbers rely on.
    std::ofstream(file, std::ios::binary) << text;
}

std::string Repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// An object with `levels` levels of children below it.
std::string DeepChildren(int levels) {
    // With one level this gives {"objects": [{"name": "N", "children": [{"name": "Leaf"}]}]}, so
    // each level adds both an object and a list to the nesting.
    return "{\"objects\": [" + Repeat("{\"name\": \"N\", \"children\": [", levels) + "{\"name\": \"Leaf\"}" +
           Repeat("]}", levels) + "]}";
}

struct Hostile {
    const char* name;
    // Writes the overlay's files.
    std::function<void(const fs::path& overlay)> write;
    // The file the message must name, relative to the overlay, and what it must say.
    const char* file;
    // Matched as a part of the output, so a row can give just the piece of the message that
    // matters.
    const char* fault;
};

const Hostile kHostile[] = {
    {"NumberTooLargeInAScene",
     [](const fs::path& o) {
         // Column 55 is where the number begins, counting from 1.
         Write(o / "scenes/Huge.json", R"({"objects": [{"name": "A", "transform": {"position": [1e999, 0, 0]}}]})");
     },
     "scenes/Huge.json", "line 1, column 55: the number 1e999 is too large"},
    {"NumberTooLargeInATemplate",
     [](const fs::path& o) {
         Write(o / "templates/Huge.json",
               "{\"name\": \"Huge\",\n \"components\": [{\"component\": \"Rigidbody\", \"mass\": -1e999}]}");
     },
     "templates/Huge.json", "line 2, column 52: the number -1e999 is too large"},
    {"NumberTooLargeInAController",
     [](const fs::path& o) {
         Write(o / "controllers/Character.json", R"({"states": [{"name": "Idle", "length": 1e999}]})");
     },
     "controllers/Character.json", "the number 1e999 is too large"},
    {"NumberTooLargeInACatalogue",
     [](const fs::path& o) { Write(o / "sprites.json", R"({"sprites": [{"name": "Coin", "size": [64, 1e400]}]})"); },
     "sprites.json", "the number 1e400 is too large"},
    {"DigitsTooManyForADouble",
     [](const fs::path& o) {
         // A 1 with 400 zeros is past a double's limit, about 1.8e308, without having an exponent.
         Write(o / "quality.json", "{\"levels\": [\"Low\"], \"default\": 1" + Repeat("0", 400) + "}");
     },
     "quality.json", "is too large"},
    {"NumberTooLargeForAFloatField",
     [](const fs::path& o) {
         // 1e39 fits a double but not a float, whose limit is about 3.4e38. The number therefore
         // parses, and the refusal comes from the field, naming the object and not a line.
         Write(o / "scenes/Huge.json", R"({"objects": [{"name": "A", "transform": {"position": [1e39, 0, 0]}}]})");
     },
     "scenes/Huge.json", "object \"A\": 1e+39 doesn't fit: the field holds a float"},
    {"ThousandsOfNestedListsInAField",
     [](const fs::path& o) {
         Write(o / "templates/Deep.json",
               "{\"name\": \"Deep\", \"components\": [{\"component\": \"Rigidbody\", \"mass\": " + Repeat("[", 5000) +
                   Repeat("]", 5000) + "}]}");
     },
     "templates/Deep.json", "lists and objects nest deeper than 64 levels"},
    {"ThousandsOfLevelsOfChildren", [](const fs::path& o) { Write(o / "scenes/Deep.json", DeepChildren(20000)); },
     "scenes/Deep.json", "lists and objects nest deeper than 64 levels"},
    {"TemplatesInsideTemplatesTooDeep",
     [](const fs::path& o) {
         // Chain0 holds Chain1 and so on to Chain79, a chain of 80 against the limit of 64. Each
         // file is shallow by itself, so the nesting limit for lists and objects doesn't come into
         // play. The expected path stops at "Chain", which lets any file of the chain be the one
         // named.
         for (int i = 0; i < 80; ++i)
             Write(o / ("templates/Chain" + std::to_string(i) + ".json"),
                   i == 79
                       ? std::string("{\"name\": \"End\"}")
                       : "{\"name\": \"C\", \"children\": [{\"template\": \"Chain" + std::to_string(i + 1) + "\"}]}");
     },
     "templates/Chain", "templates are built inside one another more than 64 deep"},
    {"TemplatesThatMultiplyPastTheObjectLimit",
     [](const fs::path& o) {
         // Ten0 to Ten5 hold ten of the next template each, so Ten0 would build 1 + 10 + ... +
         // 1000000 = 1111111 objects. Ten1 passes the limit too, with 111111, so the expected path
         // leaves the number out. The chain is seven templates long, well under the depth limit.
         for (int i = 0; i < 6; ++i) {
             std::string children;
             for (int k = 0; k < 10; ++k)
                 children += std::string(k ? ", " : "") + "{\"template\": \"Ten" + std::to_string(i + 1) + "\"}";
             Write(o / ("templates/Ten" + std::to_string(i) + ".json"), "{\"children\": [" + children + "]}");
         }
         // Ends the chain, so the references in Ten5 lead to a template that exists.
         Write(o / "templates/Ten6.json", "{}");
     },
     "templates/Ten", "builds more than 100000 objects"},
    {"FileTooLarge",
     [](const fs::path& o) {
         // The text is valid JSON padded with 5242880 spaces, so size is the one thing to refuse
         // it for.
         Write(o / "scenes/Padded.json", "{\"objects\": []}" + std::string(5 * 1024 * 1024, ' '));
     },
     "scenes/Padded.json", "a content file holds at most 4194304"},
    {"TextNotUtf8InAScene",
     [](const fs::path& o) { Write(o / "scenes/Latin1.json", "{\"objects\": [\n  {\"name\": \"Caf\xE9\"}]}"); },
     "scenes/Latin1.json", "line 2, column 16: the text is not UTF-8 (byte 0xE9)"},
    {"SurrogateInAController",
     [](const fs::path& o) { Write(o / "controllers/Character.json", "{\"states\": [{\"name\": \"\xED\xA0\x80\"}]}"); },
     "controllers/Character.json", "line 1, column 23: the text is not UTF-8 (byte 0xED)"},
    {"ControllerStateWithoutALength",
     [](const fs::path& o) { Write(o / "controllers/Character.json", R"({"states": [{"name": "Idle"}]})"); },
     "controllers/Character.json", "state \"Idle\": \"length\" is missing"},
    {"SyntaxErrorInAController",
     [](const fs::path& o) {
         // The list and the outer object are left open.
         Write(o / "controllers/Vehicle.json", "{\"states\": [{\"name\": \"Idle\", \"length\": 1}");
     },
     "controllers/Vehicle.json", "not valid JSON"},
    // Read through the catalogue like the others: the overlay's copy is the one refused.
    {"UnknownFieldInTheNetworkSettings",
     [](const fs::path& o) { Write(o / "network.json", R"({"port": 5055, "relay": true})"); }, "network.json",
     "unknown field \"relay\""},
};

// GoogleTest finds this overload by its name and argument type and prints the row's name in
// messages instead of the struct's raw bytes.
void PrintTo(const Hostile& hostile, std::ostream* out) { *out << hostile.name; }

class AppHostileContent : public testing::TestWithParam<Hostile> {};

// Each overlay is refused before any scene runs: exit 2, the file and the place named, no crash.
TEST_P(AppHostileContent, IsRefusedAtStartWithExitTwo) {
    const Hostile& hostile = GetParam();
    TempFolder data(std::string("tumblerun-hostile-") + hostile.name);
    const fs::path overlay = data.path() / "overlay";
    // The overlay must be written before the app starts. It lies inside the temporary folder and
    // is removed with it.
    hostile.write(overlay);
    AppRun run = AppRun::Start({"--headless", "--autoplay", "--data-dir", data.path().string(), "--content",
                                overlay.string()},
                               data.path() / "report.jsonl");
    EXPECT_EQ(run.exitCode, 2) << run.output;
    // generic_string uses forward slashes, so the message is expected to show the path in that
    // form.
    EXPECT_NE(run.output.find((overlay / hostile.file).generic_string()), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(hostile.fault), std::string::npos) << run.output;
    EXPECT_TRUE(run.report.empty()) << "no scene may have loaded";
}

// The row names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Content, AppHostileContent, testing::ValuesIn(kHostile),
                         [](const testing::TestParamInfo<Hostile>& param) { return std::string(param.param.name); });

}  // namespace

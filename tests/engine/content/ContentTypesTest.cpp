/*
 * Checks the component type registry and the content example in the README. The registry tests
 * call operations by name and read the text that describes a type. The README test cuts the
 * example files out of the page, loads them, checks that the quoted refusal is the real one, and
 * then runs the scene. Wording or layout changes in the README can therefore fail this test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "engine/content/Content.h"
#include "engine/content/ContentLoader.h"
#include "tests/engine/content/TestComponents.h"

using namespace content_test;
namespace fs = std::filesystem;

namespace {

TEST(ContentTypes, SendMessageCallsOperationsWithoutArgumentByName) {
    Host host;
    Host::Scope scope(host);
    GameObject& o = host.CreateGameObject("o");
    Gadget& gadget = o.AddComponent<Gadget>();
    LoudCounter& loud = o.AddComponent<LoudCounter>();
    int hits = 0;
    // Hit() does nothing but invoke onHit, so this listener is how the test sees that the call
    // arrived.
    gadget.onHit.Add([&] { ++hits; });

    EXPECT_TRUE(Types().SendMessage(gadget, "Hit"));
    EXPECT_EQ(hits, 1);
    // LoudCounter lists no operations of its own; Counter's reach it.
    EXPECT_TRUE(Types().SendMessage(loud, "Add"));
    EXPECT_EQ(loud.count, 1);
    // Unknown, or needing an argument: nothing is called.
    EXPECT_FALSE(Types().SendMessage(gadget, "Add"));
    EXPECT_FALSE(Types().SendMessage(loud, "AddAmount"));
    EXPECT_EQ(loud.total, 0);
}

TEST(ContentTypes, DescribeListsFieldsRangesAndOperations) {
    std::string text = Types().Describe("Gadget");
    // The leading spaces are part of the match: wait is indented by four because it belongs to the
    // objects in route, not to Gadget itself.
    for (const char* line : {"Gadget\n", "  speed: float, 0 to 10\n", "  mode: one of Slow, Fast\n",
                             "  modes: list of one of Slow, Fast\n", "  route: list of object\n",
                             "    wait: float, 0 to 10\n", "  onValue: event passing a float: list of calls\n",
                             "  counter: path to an object with a content_test::Counter\n", "  operation Hit()\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    // An unknown name gives a readable line instead of an error.
    EXPECT_EQ(Types().Describe("Nope"), "Nope: not a registered component type\n");
    EXPECT_TRUE(Types().Has("Counter"));
    EXPECT_FALSE(Types().Has("Transform"));
}

// The example in README.md, loaded as written there.
TEST(ContentDocs, ExampleLoadsAndRunsAsDescribed) {
    std::ifstream in(fs::path(TUMBLERUN_SOURCE_DIR) / "README.md");
    ASSERT_TRUE(in);
    std::stringstream doc;
    doc << in.rdbuf();
    std::string text = doc.str();

    fs::path root = fs::temp_directory_path() / ("tumblerun-content-docs-" + std::to_string(::getpid()));
    fs::remove_all(root);
    // Group 1 is the path below content/ and group 2 the JSON. [\s\S] is used because a dot
    // doesn't match line breaks, and the lazy *? stops at the first closing fence instead of
    // running on to the last.
    std::regex block("`content/([^`]+\\.json)`:\\s*```json\\n([\\s\\S]*?)```");
    int files = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), block), end; it != end; ++it, ++files) {
        fs::path file = root / (*it)[1].str();
        fs::create_directories(file.parent_path());
        std::ofstream(file) << (*it)[2].str();
    }
    // Without this count, a README whose layout no longer matches the pattern would give no files
    // and a confusing failure later.
    ASSERT_EQ(files, 2);

    auto loaded = ContentLoader::Load({root}, Types());
    ASSERT_TRUE(loaded.Ok()) << loaded.ErrorMessage();

    // The refusal the page quotes is the one a brightness of 1.5 gets.
    std::smatch quoted;
    ASSERT_TRUE(std::regex_search(text, quoted, std::regex("refused with\\n`content/scenes/Garden.json: ([^`]+)`")));
    {
        fs::path garden = root / "scenes/Garden.json";
        std::ifstream scene(garden);
        std::stringstream original;
        original << scene.rdbuf();
        // The pattern includes the closing brace, so brightness has to be the last key of its
        // object in the README. The check below catches a replacement that matched nothing.
        std::string bad = std::regex_replace(original.str(), std::regex("\"brightness\": 1\\}"),
                                             "\"brightness\": 1.5}");
        ASSERT_NE(bad, original.str());
        scene.close();
        std::ofstream(garden) << bad;
        auto refused = ContentLoader::Load({root}, Types());
        ASSERT_FALSE(refused.Ok());
        EXPECT_EQ(refused.ErrorMessage(), garden.generic_string() + ": " + quoted[1].str());
    }
    // The valid content was loaded before Garden.json was overwritten, and it is installed after
    // the folder is gone, so it has to work without its files.
    fs::remove_all(root);
    Host host;
    loaded.Value()->InstallInto(host);
    ASSERT_TRUE(host.LoadSceneNow("Garden").Ok());

    GameObject* lamp = host.FindByName("Gate Lamp");
    ASSERT_TRUE(lamp);
    Glow* glow = lamp->GetComponent<Glow>();
    EXPECT_FLOAT_EQ(glow->brightness, 1);
    EXPECT_FLOAT_EQ(glow->tint.g, 0xD0 / 255.0f);
    EXPECT_EQ(glow->bulb.Get(), &lamp->transform().Find("Bulb")->gameObject());
    EXPECT_EQ(host.FindByName("Ground")->layer(), 3);

    // Pressing the switch runs the calls listed in the scene file, which take the lamp from 1 to
    // 0.
    host.FindByName("Switch")->GetComponent<Toggle>()->onPress.Invoke();
    EXPECT_FLOAT_EQ(glow->brightness, 0);
}

}  // namespace

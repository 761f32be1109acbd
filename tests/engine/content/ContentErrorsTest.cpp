/*
 * Feeds the content loader one bad file at a time and checks the exact refusal. Each row of a
 * table becomes a test of its own: its text is written to a temporary folder, that folder is
 * loaded on top of the good test content, and the load must fail with the file's path followed by
 * the row's message. The messages depend on the fields, ranges and operations of the test
 * components, so a change there can need a change here. A last test shows that a file in a later
 * folder replaces its namesake in an earlier one before either is parsed.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "engine/content/Content.h"
#include "engine/content/ContentLoader.h"
#include "tests/engine/content/TestComponents.h"

using namespace content_test;
namespace fs = std::filesystem;

namespace {

// A folder of its own per case, laid over the good test content so one bad file is enough.
class Overlay {
public:
    // The process id keeps test programs running side by side out of each other's folders, and the
    // name separates overlays within one process. Clearing the folder first drops whatever an
    // interrupted run with the same id may have left.
    explicit Overlay(const std::string& name)
        : _root(fs::temp_directory_path() / ("tumblerun-content-" + std::to_string(::getpid()) + "-" + name)) {
        fs::remove_all(_root);
        fs::create_directories(_root);
    }
    // The files go away with the object, so it has to live until the load that reads them is done.
    ~Overlay() { fs::remove_all(_root); }

    // Parent folders are made first because an ofstream doesn't create them. The stream is a
    // temporary that closes at the end of its statement, so the text is on disk before the path is
    // returned. Callers compare that path with the one in the error message.
    fs::path Write(const std::string& relative, const std::string& text) const {
        fs::path file = _root / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
        return file;
    }
    const fs::path& root() const { return _root; }

private:
    fs::path _root;
};

// One refused file. The pointers refer to string literals, so copies of a row stay valid for the
// whole run.
struct BadContent {
    // Used as the test's name and in the folder's name, so it has to be unique and made of
    // letters, digits or underscores, as GoogleTest requires.
    const char* name;
    // Relative to the content root. A name the good content also uses, such as sounds.json, would
    // replace that file as a whole.
    const char* file;
    const char* text;
    // The whole message after the file's path.
    const char* message;
};

// A scene with one object "A" carrying one component entry.
#define ONE(component) "{\"objects\": [{\"name\": \"A\", \"components\": [" component "]}]}"

const BadContent kBadContent[] = {
    {"UnknownClip", "scenes/Bad.json", ONE(R"({"component": "AudioSource", "clip": "jmup"})"),
     R"(object "A", component "AudioSource", field "clip": no sound named "jmup" in sounds.json)"},
    {"BadSoundEntry", "sounds.json", R"({"sounds": {"jump": {"file": "jump.ogg", "volume": 3}}})",
     R"(sound "jump": "volume" is a number from 0 to 1)"},
    {"UnknownType", "scenes/Bad.json", ONE(R"({"component": "Gadgte"})"),
     R"(object "A": unknown component type "Gadgte" (did you mean "Gadget"?))"},
    {"UnknownField", "scenes/Bad.json", ONE(R"({"component": "Counter", "cuont": 1})"),
     R"(object "A", component "Counter": unknown field "cuont" (did you mean "count"?); Counter has: count)"},
    {"WrongKind", "scenes/Bad.json", ONE(R"({"component": "Gadget", "speed": "fast"})"),
     R"(object "A", component "Gadget", field "speed": expected a number, got the string "fast")"},
    {"OutOfRange", "scenes/Bad.json", ONE(R"({"component": "Gadget", "speed": 12.5})"),
     R"(object "A", component "Gadget", field "speed": 12.5 is outside the range 0 to 10)"},
    {"NotWhole", "scenes/Bad.json", ONE(R"({"component": "Gadget", "laps": 1.5})"),
     R"(object "A", component "Gadget", field "laps": expected a whole number, got 1.5)"},
    {"TooBigForTheMember", "scenes/Bad.json", ONE(R"({"component": "Gadget", "small": 300})"),
     R"(object "A", component "Gadget", field "small": 300 doesn't fit: the field holds 0 to 255)"},
    {"UnknownEnumName", "scenes/Bad.json", ONE(R"({"component": "Gadget", "mode": "Medium"})"),
     R"(object "A", component "Gadget", field "mode": "Medium" is not one of Slow, Fast)"},
    {"BadListElement", "scenes/Bad.json", ONE(R"({"component": "Gadget", "steps": [1, "two"]})"),
     R"(object "A", component "Gadget", field "steps[1]": expected a whole number, got the string "two")"},
    {"VectorOfTwo", "scenes/Bad.json", ONE(R"({"component": "Gadget", "axis": [0, 1]})"),
     R"(object "A", component "Gadget", field "axis": expected [x, y, z] (3 numbers), got a list)"},
    {"BadColour", "scenes/Bad.json", ONE(R"({"component": "Gadget", "tint": "red"})"),
     R"(object "A", component "Gadget", field "tint": expected a colour "#RRGGBB", "#RRGGBBAA" or [r, g, b, a], got the string "red")"},
    {"StructMemberOutOfRange", "scenes/Bad.json", ONE(R"({"component": "Gadget", "route": [{"wait": 11}]})"),
     R"(object "A", component "Gadget", field "route[0].wait": 11 is outside the range 0 to 10)"},
    {"UnknownStructMember", "scenes/Bad.json", ONE(R"({"component": "Gadget", "route": [{"pos": [0, 0, 0]}]})"),
     R"(object "A", component "Gadget", field "route[0]": unknown field "pos"; the fields are: position, wait, marker)"},
    {"DanglingReference", "scenes/Bad.json", ONE(R"({"component": "Gadget", "target": "A/Nowhere"})"),
     R"(object "A", component "Gadget", field "target": no object at path "A/Nowhere" in this scene)"},
    {"DanglingReferenceInAList", "scenes/Bad.json", ONE(R"({"component": "Gadget", "others": ["A", "B"]})"),
     R"(object "A", component "Gadget", field "others[1]": no object at path "B" in this scene)"},
    {"ReferenceWithoutTheComponent", "scenes/Bad.json", ONE(R"({"component": "Gadget", "counter": "A"})"),
     R"(object "A", component "Gadget", field "counter": the object at "A" has no component of the kind this field holds (path to an object with a content_test::Counter))"},
    {"TemplatePathIsNotTheScene", "templates/Bad.json",
     R"({"name": "Bad", "components": [{"component": "Gadget", "target": "Manager"}]})",
     R"(object "Bad", component "Gadget", field "target": no object at path "Manager" in this template)"},
    {"MissingTemplateInstance", "scenes/Bad.json", R"({"objects": [{"template": "Turet", "name": "T"}]})",
     R"(object "T": no template named "Turet")"},
    {"MissingTemplateField", "scenes/Bad.json", ONE(R"({"component": "Gadget", "spawn": "Turet"})"),
     R"(object "A", component "Gadget", field "spawn": no template named "Turet")"},
    {"MissingPicture", "scenes/Bad.json", ONE(R"({"component": "Gadget", "icon": "Moon"})"),
     R"(object "A", component "Gadget", field "icon": no picture named "Moon" in sprites.json)"},
    {"MissingMaterial", "scenes/Bad.json", ONE(R"({"component": "Gadget", "material": "Ice"})"),
     R"(object "A", component "Gadget", field "material": no material named "Ice" in materials.json)"},
    {"OverrideOfMissingObject", "scenes/Bad.json",
     R"({"objects": [{"template": "Turret", "overrides": {"Barrel/Nozzle": [{"component": "Counter"}]}}]})",
     R"(object "Turret/Barrel/Nozzle": template "Turret" has no object at "Barrel/Nozzle" to override)"},
    {"OverrideOfMissingComponent", "scenes/Bad.json",
     R"({"objects": [{"template": "Turret", "overrides": {"Barrel": [{"component": "Counter", "count": 1}]}}]})",
     R"(object "Turret/Barrel", component "Counter": that object in template "Turret" has no Counter to override)"},
    {"OverrideOnAPlainObject", "scenes/Bad.json", R"({"objects": [{"name": "A", "overrides": {}}]})",
     R"(object "A": unknown key "overrides"; an object has: name, tag, layer, active, transform, components, children)"},
    {"TemplateContainsItself", "templates/Loop.json", R"({"children": [{"template": "Loop", "name": "Inner"}]})",
     R"(object "Loop/Inner": template "Loop" contains itself (Loop → Loop))"},
    {"UnknownOperation", "scenes/Bad.json",
     ONE(R"({"component": "Gadget", "onHit": [{"target": "A", "component": "Gadget", "method": "Hti"}]})"),
     R"(object "A", component "Gadget", field "onHit[0]": Gadget has no operation "Hti"; its operations: Hit())"},
    {"CallOnAMissingComponent", "scenes/Bad.json",
     ONE(R"({"component": "Gadget", "onHit": [{"target": "A", "component": "Counter", "method": "Add"}]})"),
     R"(object "A", component "Gadget", field "onHit[0]": the object at "A" has no Counter to call Add() on)"},
    {"CallToMissingTarget", "scenes/Bad.json",
     ONE(R"({"component": "Gadget", "onHit": [{"target": "Nobody", "method": "SetActive", "argument": false}]})"),
     R"(object "A", component "Gadget", field "onHit[0]": no object at path "Nobody" in this scene)"},
    {"CallArgumentOfWrongKind", "scenes/Bad.json",
     ONE(R"({"component": "Gadget", "onHit": [{"target": "A", "component": "Counter", "method": "AddAmount", "argument": "ten"}]})"),
     R"(object "A", component "Gadget", field "onHit[0]": AddAmount(int) takes an int, got the string "ten")"},
    {"CallWithoutItsArgument", "scenes/Bad.json",
     ONE(R"({"component": "Gadget", "onValue": [{"target": "A", "component": "Counter", "method": "AddAmount"}]})"),
     R"(object "A", component "Gadget", field "onValue[0]": AddAmount(int) needs an argument: give "argument" (the event passes a float))"},
    {"LayerOutOfRange", "scenes/Bad.json", R"({"objects": [{"name": "A", "layer": 32}]})",
     R"(object "A": "layer" must be a whole number from 0 to 31, got 32)"},
    {"MisspeltObjectKey", "scenes/Bad.json", R"({"objects": [{"nmae": "A"}]})",
     R"(object "GameObject": unknown key "nmae" (did you mean "name"?); an object has: name, tag, layer, active, transform, components, children)"},
    {"BadJson", "scenes/Bad.json", "{\"objects\": [\n  {\"name\": \"A\",, }\n]}",
     "bad JSON: parse error at line 2, column 16: syntax error while parsing object key - unexpected ','; "
     "expected string literal"},
    {"FolderNamesMissingTemplate", "resources/Hats/index.json", R"({"templates": ["SkinA", "Fez"]})",
     R"(entry 1: no template named "Fez")"},
    {"PictureWithoutSize", "sprites.json", R"({"sprites": [{"name": "Coin"}]})",
     R"("Coin": "size" must be [width, height] in pixels)"},
    {"UnknownTexturePattern", "materials.json", R"({"materials": [{"name": "Ice", "texture": "Glitter"}]})",
     R"("Ice": "texture" must be one of None, Stripes, Checks, Dots, Grid, got the string "Glitter")"},
    {"TextureScaleNotAbove0", "sprites.json", R"({"sprites": [{"name": "Coin", "size": [8, 8], "textureScale": 0}]})",
     R"("Coin": "textureScale" must be a number above 0 and at most 100, got 0)"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadContent. Without it, a failing case would print the struct as raw bytes.
void PrintTo(const BadContent& bad, std::ostream* out) { *out << bad.name; }

class ContentErrors : public testing::TestWithParam<BadContent> {};

TEST_P(ContentErrors, AreRefusedAtLoadWithAMessageNamingFileObjectAndField) {
    const BadContent& bad = GetParam();
    Overlay overlay(bad.name);
    fs::path file = overlay.Write(bad.file, bad.text);
    // The overlay comes second because later folders win. In the other order, a bad file with the
    // same name as a good one would be hidden by it.
    auto loaded = ContentLoader::Load({TestContent(), overlay.root()}, Types());
    // Stops here if the load succeeded, since there is then no error message to compare.
    ASSERT_FALSE(loaded.Ok());
    // Full equality means the loader may add nothing before the path or after the message. The
    // path is compared in its generic form, with forward slashes.
    EXPECT_EQ(loaded.ErrorMessage(), file.generic_string() + ": " + bad.message);
}

// The lambda names each case after its row, as in Content/ContentErrors.<test>/UnknownClip.
// Without it the cases would be numbered, and adding a row in the middle would rename those after
// it.
INSTANTIATE_TEST_SUITE_P(Content, ContentErrors, testing::ValuesIn(kBadContent),
                         [](const testing::TestParamInfo<BadContent>& param) { return std::string(param.param.name); });

// Text that isn't JSON makes any load that parses it fail, so success here means the base file was
// passed over. Both folders exist at once, which is why their names differ.
TEST(ContentErrorsElsewhere, ABadFileReplacedByAnOverlayIsNeverRead) {
    Overlay base("base");
    Overlay fix("fix");
    base.Write("scenes/Level.json", "{ not json");
    fix.Write("scenes/Level.json", R"({"objects": [{"name": "Fixed"}]})");
    auto loaded = ContentLoader::Load({base.root(), fix.root()}, Types());
    ASSERT_TRUE(loaded.Ok()) << loaded.ErrorMessage();
    Host host;
    loaded.Value()->InstallInto(host);
    ASSERT_TRUE(host.LoadSceneNow("Level").Ok());
    // Finding the object shows that the scene came from the second folder, and not merely that the
    // broken one was skipped.
    EXPECT_TRUE(host.FindByName("Fixed"));
}

}  // namespace

/*
 * Checks quality levels, audio sources and renderer materials, mostly through a host made for each
 * test. Quality levels are parsed from a file, installed into a host and then changed either
 * through the static QualitySettings, which acts on the host in scope, or through that host's own
 * QualityLevels. The loader test writes small files to a temporary folder to see each fault
 * reported. The renderer test follows one material as it is shared, copied and replaced.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Content.h"
#include "engine/content/ContentCatalogue.h"
#include "engine/content/ContentLoader.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualityLevels.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace fs = std::filesystem;

namespace {

// The levels as the built-in content gives them to every host.
void InstallBuiltInLevels(Host& host) {
    std::ifstream in(ContentCatalogue::BuiltInFolder() / "quality.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto levels = QualityLevels::Parse(text.str(), "quality.json");
    // A failed ASSERT_TRUE returns before the value is read, which it can do because this helper
    // returns void.
    ASSERT_TRUE(levels.Ok()) << levels.ErrorMessage();
    host.System<QualityLevels>().SetLevels(levels.Value());
}

TEST(RenderQuality, BuiltInLevelsLoadAndEachHostKeepsItsOwnLevel) {
    Host a, b;
    InstallBuiltInLevels(a);
    InstallBuiltInLevels(b);
    {
        Host::Scope scope(a);
        EXPECT_EQ(QualitySettings::names(), (std::vector<std::string>{"Low", "Medium", "High"}));
        EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
        QualitySettings::SetQualityLevel(2, true);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
        // Three levels have the indices 0 to 2, so 3 is one past the end: the level stays at 2 and
        // the host's log says why.
        QualitySettings::SetQualityLevel(3);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
        EXPECT_TRUE(a.log().Contains("Quality level 3 does not exist (there are 3)"));
    }
    Host::Scope scope(b);
    // Host a was moved to 2, yet b is still on the level its file gave it.
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
}

TEST(RenderQuality, LevelSurvivesASceneLoadAndChangesAreAnnounced) {
    Host host;
    InstallBuiltInLevels(host);
    host.scenes().Register("Menu", [](Host&) -> Result<void> { return {}; });
    auto& levels = host.System<QualityLevels>();
    std::vector<int> announced;
    levels.levelChanged.Add([&](int level) { announced.push_back(level); });
    // The installed level is 1, so the first call is a change and is announced. The repeat and the
    // scene load change nothing, which leaves one entry in the list.
    levels.SetLevel(0);
    levels.SetLevel(0);
    ASSERT_TRUE(host.LoadSceneNow("Menu").Ok());
    EXPECT_EQ(levels.level(), 0);
    EXPECT_EQ(announced, (std::vector<int>{0}));
}

TEST(RenderQuality, BadLevelsFileIsRefusedWithTheFileAndTheFault) {
    // The process id keeps test runs at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("tumblerun-quality-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "quality.json";
    const std::pair<const char*, const char*> cases[] = {
        {"{", "not valid JSON"},
        {R"({"levels": []})", "\"levels\" must be a non-empty list"},
        {R"({"levels": ["Low", ""]})", "level 2 must be a non-empty name"},
        {R"({"levels": ["Low", "Low"]})", "level \"Low\" is listed twice"},
        {R"({"levels": ["Low"], "default": 1})", "\"default\" must be a level index from 0 to 0"},
        {R"({"levels": ["Low"], "shadows": true})", "unknown key \"shadows\""},
    };
    ComponentTypes none;
    for (const auto& [text, fault] : cases) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the loader reads it. Opening it again empties the file of the last case.
        std::ofstream(file, std::ios::binary) << text;
        auto loaded = ContentLoader::Load({dir}, none);
        ASSERT_FALSE(loaded.Ok()) << text;
        // Searching backwards from position 0 can match only at the start: the message must begin
        // with the file's path.
        EXPECT_EQ(loaded.ErrorMessage().rfind(file.generic_string() + ": ", 0), 0u) << loaded.ErrorMessage();
        EXPECT_NE(loaded.ErrorMessage().find(fault), std::string::npos) << loaded.ErrorMessage();
    }
    // Once the faults are gone the same folder loads, and the default index 1 selects "Fancy", the
    // second name.
    std::ofstream(file, std::ios::binary) << R"({"levels": ["Fast", "Fancy"], "default": 1})";
    auto loaded = ContentLoader::Load({dir}, none);
    ASSERT_TRUE(loaded.Ok()) << loaded.ErrorMessage();
    Host host;
    loaded.Value()->InstallInto(host);
    auto& levels = host.System<QualityLevels>();
    EXPECT_EQ(levels.names(), (std::vector<std::string>{"Fast", "Fancy"}));
    EXPECT_EQ(levels.level(), 1);
    fs::remove_all(dir);
}

TEST(RenderAudioSource, VolumeIsClampedAndPlayingFollowsTheClipAndTheSwitch) {
    Host host;
    GameObject& o = host.CreateGameObject("Music");
    // Switched off before the source is added, so that playOnAwake has no effect until the clip is
    // set and the object is switched on below.
    o.SetActive(false);
    auto& music = o.AddComponent<AudioSource>();
    music.clip = "Theme";
    music.loop = true;
    music.SetVolume(1.4f);
    EXPECT_EQ(music.volume(), 1);
    music.SetVolume(-1);
    EXPECT_EQ(music.volume(), 0);
    music.SetVolume(0.35f);
    EXPECT_FLOAT_EQ(music.volume(), 0.35f);

    o.SetActive(true);  // playOnAwake
    EXPECT_TRUE(music.isPlaying());
    music.Stop();
    EXPECT_FALSE(music.isPlaying());
    // Played again first, so that it is the switch and not the earlier Stop that ends it.
    music.Play();
    o.SetActive(false);
    EXPECT_FALSE(music.isPlaying());

    auto& silent = host.CreateGameObject("Silent").AddComponent<AudioSource>();
    silent.Play();
    EXPECT_FALSE(silent.isPlaying()) << "no clip, nothing to play";
}

TEST(RenderRenderer, SharedMaterialIsSeenByAllAndAnOwnCopyOnlyHere) {
    Host host;
    auto water = std::make_shared<Material>();
    water->name = "Water";
    auto& river = host.CreateGameObject("River").AddComponent<MeshRenderer>();
    auto& lake = host.CreateGameObject("Lake").AddComponent<SkinnedMeshRenderer>();
    river.SetSharedMaterial(water);
    lake.SetSharedMaterials({water});

    // Both renderers hold the same Material object, so an offset set through one is read through
    // the other.
    river.sharedMaterial()->SetTextureOffset("_MainTex", {0.5f, 0});
    EXPECT_EQ(lake.sharedMaterial()->GetTextureOffset("_MainTex"), Vec2(0.5f, 0));

    // The first call to material() copies the shared material and puts the copy in its place,
    // which is why sharedMaterial() returns it too. The later offset of 0.9 goes to the copy, and
    // water keeps 0.5.
    std::shared_ptr<Material> own = river.material();
    EXPECT_EQ(own->name, "Water (Instance)");
    EXPECT_EQ(river.material(), own) << "the copy is made once";
    EXPECT_EQ(river.sharedMaterial(), own);
    own->SetTextureOffset("_MainTex", {0.9f, 0});
    EXPECT_EQ(water->GetTextureOffset("_MainTex"), Vec2(0.5f, 0));

    auto lava = std::make_shared<Material>();
    lava->name = "Lava";
    // A material given through SetMaterial already counts as the renderer's own, so material()
    // returns lava itself and makes no copy.
    river.SetMaterial(lava);
    EXPECT_EQ(river.material(), lava);
    river.SetSharedMaterial(water);
    EXPECT_NE(river.material(), water) << "a shared material set again is copied again on use";

    // With no material set there is nothing to copy, and the result is null.
    auto& bare = host.CreateGameObject("Bare").AddComponent<MeshRenderer>();
    EXPECT_EQ(bare.material(), nullptr);
}

}  // namespace

#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/content/Content.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/PrefsSystem.h"
#include "tests/support/GameContent.h"

// A host running the game's real content from the boot scene, with a fake clock. The store is a
// file in a temporary folder so a test can restart the app on the same saved data.
class FlowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        _folder = std::filesystem::temp_directory_path() /
                  ("tumblerun-flow-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(_folder);
        Start();
    }
    void TearDown() override {
        scope.reset();
        host.reset();
        std::filesystem::remove_all(_folder);
    }

    // Starts the app: a new host on the same data folder, in the boot scene.
    void Start(uint64_t seed = 5) {
        scope.reset();
        host.reset();
        host = std::make_unique<Host>(Host::Settings{.seed = seed});
        scope = std::make_unique<Host::Scope>(*host);
        ASSERT_TRUE(host->System<PrefsSystem>().UseFile(_folder / "prefs.sqlite"));
        GameContent()->InstallInto(*host);
        input = &host->System<InputSystem>().UseScriptedSource();
        if (beforeBoot) beforeBoot(*host);
        ASSERT_TRUE(host->LoadSceneNow("LoadingScreen"));
    }
    // A restart: what was saved stays, everything else starts again.
    void Restart(uint64_t seed = 5) { Start(seed); }

    // Runs frames until the scene is active; false when it is not within the time given.
    bool RunUntilScene(const std::string& scene, float seconds = 30) {
        for (int i = 0; i < seconds * 60; ++i) {
            if (host->scenes().activeSceneName() == scene) return true;
            host->Frame(1.0f / 60);
        }
        return host->scenes().activeSceneName() == scene;
    }
    std::string Active() const { return host->scenes().activeSceneName(); }

    // Runs on each start, after the content is installed and before the boot scene loads.
    std::function<void(Host&)> beforeBoot;
    std::filesystem::path _folder;
    std::unique_ptr<Host> host;
    std::unique_ptr<Host::Scope> scope;
    ScriptedInputSource* input = nullptr;
};

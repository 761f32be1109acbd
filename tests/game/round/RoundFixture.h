#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/animation/Animator.h"
#include "engine/content/Content.h"
#include "engine/data/ComponentTypes.h"
#include "engine/physics/Rigidbody.h"
#include "game/camera/CameraController.h"
#include "game/characters/BoosterBarController.h"
#include "game/characters/BotMovement.h"
#include "game/characters/CharacterModel.h"
#include "game/characters/Checkpoint.h"
#include "game/characters/ItemManager.h"
#include "game/characters/Player.h"
#include "game/characters/PlayerCanvas.h"
#include "game/characters/PlayerUI.h"
#include "game/characters/PowerBooster.h"
#include "game/characters/RandomSkins.h"
#include "game/characters/boosterIconChanger.h"
#include "game/economy/CurrencyBank.h"
#include "game/flow/GameSceneLoadingManager.h"
#include "game/flow/GameSceneManager.h"
#include "game/flow/GameValuesManager.h"
#include "game/flow/TutorialManager.h"
#include "game/level/Finish.h"
#include "game/online/GameManagerPUN.h"
#include "game/round/GameManager.h"
#include "game/ui/TutorialRewardPopup.h"
#include "tests/support/GameContent.h"

namespace round_test {

// The game's content with the test course laid over it, read once per test program.
inline std::shared_ptr<const Content> RoundContent() {
    static const std::shared_ptr<const Content> content = LoadGameContent(
        {std::filesystem::path(TUMBLERUN_SOURCE_DIR) / "tests/game/round/content"});
    return content;
}

// A host in the test course "RoundCourse" (20 spawn points at z 0 to -6, the finish at z -60),
// with the long-lived managers the boot scene would have made.
class RoundFixture : public testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60;
    static constexpr float kFinishZ = -60;

    struct Setup {
        int round = 0;
        bool offline = true;
        bool allowBots = true;
        bool qualifiedBefore = false;  // the local player went through the previous round
        bool tutorial = false;         // a TutorialManager in the course
        std::function<void(GameManager&)> beforeStart = nullptr;
        uint64_t seed = 7;
        std::string scene = "RoundCourse";
    };

    std::unique_ptr<Host> host;
    std::unique_ptr<Host::Scope> scope;
    GameValuesManager* values = nullptr;
    Ref<GameManager> round;  // null once the course is left
    UI::Popups::TutorialRewardPopup* tutorialReward = nullptr;

    void TearDown() override { End(); }

    void End() {
        scope.reset();
        host.reset();
        values = nullptr;
        round = nullptr;
    }

    // A fresh host in the course; the first frame has run (the round controller has started).
    void Begin(const Setup& setup) {
        End();
        std::shared_ptr<const Content> content = RoundContent();
        ASSERT_TRUE(content);
        host = std::make_unique<Host>(Host::Settings{.seed = setup.seed});
        scope = std::make_unique<Host::Scope>(*host);
        content->InstallInto(*host);

        GameObject& managers = host->CreateGameObject("Managers");
        host->DontDestroyOnLoad(managers);
        values = &managers.AddComponent<GameValuesManager>();
        values->placementScreenTemplate = Template{"PlacementScreen"};
        managers.AddComponent<GameSceneManager>();
        managers.AddComponent<GameSceneLoadingManager>().loadingScreenTemplate = Template{"LoadingScreenCanvas"};
        managers.AddComponent<CurrencyBank>();
        GameObject& popup = host->CreateGameObject("TutorialRewardPopup");
        host->DontDestroyOnLoad(popup);
        tutorialReward = &popup.AddComponent<UI::Popups::TutorialRewardPopup>();
        tutorialReward->Init();

        values->SetGameMode(setup.offline ? GameValuesManager::OfflineGameMode : GameValuesManager::OnlineGameMode);
        values->round = setup.round;
        if (setup.qualifiedBefore) values->Qualified(2);

        auto loaded = host->LoadSceneNow(setup.scene);
        ASSERT_TRUE(loaded.Ok()) << loaded.ErrorMessage();
        round = host->FindObjectOfType<GameManager>();
        ASSERT_TRUE(round);
        round->allowBots = setup.allowBots;
        if (setup.tutorial) host->CreateGameObject("TutorialManager").AddComponent<TutorialManager>();
        if (setup.beforeStart) setup.beforeStart(*round);
        host->Frame(kFrame);
    }

    std::vector<BotMovement*> Bots() const { return host->FindObjectsOfType<BotMovement>(true); }
    std::vector<Player*> Players() const { return host->FindObjectsOfType<Player>(true); }
    double Now() const { return host->clock().realtimeSinceStartup; }
    std::string Scene() const { return host->scenes().activeSceneName(); }
    static std::string TextOf(const Ref<Text>& text) { return text ? text->text : "<no text>"; }

    // Runs frames until the condition holds; false if it never did within the time given.
    template <typename Fn>
    bool RunUntil(Fn condition, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame) + 1; ++i) {
            if (condition()) return true;
            host->Frame(kFrame);
        }
        return condition();
    }
    bool RaceStarted() {
        return RunUntil([&] { return round->gameState == round->GameInProgress; }, 5);
    }

    // Puts a character straight into the finish volume, across the course at x.
    void Teleport(CharacterMovement& character, float x, float z = kFinishZ) {
        character.transform().SetPosition({x, 0.05f, z});
        if (Rigidbody* body = character.body()) body->SetVelocity(Vec3::Zero());
    }
    // Into the finish, and long enough for a physics step to see it.
    void Touch(CharacterMovement& character, float x) {
        Teleport(character, x);
        host->Frames(3, kFrame);
    }
};

}  // namespace round_test

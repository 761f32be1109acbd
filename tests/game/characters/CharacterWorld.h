/*
 * Gives the character tests a small running game: a host with the ground scene loaded, a race in
 * progress and scripted input. The content is read once and installed into a new host for each
 * test. SetUp has to finish before the helpers are used. They then spawn characters or boxes and
 * advance the world in fixed steps, and all objects in a test share that one world and its clock.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/animation/Animator.h"
#include "engine/content/Content.h"
#include "engine/content/ContentLoader.h"
#include "engine/data/ComponentTypes.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/GameComponents.h"
#include "game/camera/CameraController.h"
#include "game/characters/BoosterBarController.h"
#include "game/characters/BotMovement.h"
#include "game/characters/CameraAngleChange.h"
#include "game/characters/CharacterModel.h"
#include "game/characters/Checkpoint.h"
#include "game/characters/ItemManager.h"
#include "game/characters/Player.h"
#include "game/characters/PlayerCanvas.h"
#include "game/characters/PlayerUI.h"
#include "game/characters/PowerBooster.h"
#include "game/characters/RandomSkins.h"
#include "game/characters/boosterIconChanger.h"
#include "game/level/CommonObstacleActions.h"
#include "game/level/Finish.h"
#include "game/round/GameManager.h"

namespace character_test {

inline void RegisterCharacterTypes() { RegisterGameComponents(); }

// The game's content with the small test scenes laid over it, read once per test program.
inline std::shared_ptr<const Content> CharacterContent() {
    // Initialised on the first call only. A failed load is remembered as a null pointer, so the
    // reading is not tried again and SetUp stops on it in each test.
    static const std::shared_ptr<const Content> content = [] {
        // The component types are registered before the content that is built from them is loaded.
        RegisterCharacterTypes();
        auto loaded = ContentLoader::Load(
            {TUMBLERUN_SOURCE_DIR "/content", TUMBLERUN_SOURCE_DIR "/tests/game/characters/content"});
        if (!loaded.Ok()) ADD_FAILURE() << loaded.ErrorMessage();
        return loaded.Ok() ? loaded.Value() : std::shared_ptr<const Content>();
    }();
    return content;
}

// A flat ground from z = +40 to z = -160, a camera and a round controller with the race running.
class CharacterWorld : public testing::Test {
protected:
    static constexpr float kStep = 0.02f;

    Host host;
    // Declared after the host, so it is destroyed before it.
    Host::Scope scope{host};
    GameManager* round = nullptr;
    ScriptedInputSource* input = nullptr;

    // A derived fixture that overrides this must call it first, since the host has no scene and
    // the pointers are null until then.
    void SetUp() override {
        std::shared_ptr<const Content> content = CharacterContent();
        ASSERT_TRUE(content);
        content->InstallInto(host);
        auto loaded = host.LoadSceneNow("CharacterGround");
        ASSERT_TRUE(loaded.Ok()) << loaded.ErrorMessage();
        round = host.FindObjectOfType<GameManager>();
        ASSERT_TRUE(round);
        // Without a running round a requested jump stays pending, so tests of the countdown set
        // the state back themselves.
        round->gameState = round->GameInProgress;
        input = &host.System<InputSystem>().UseScriptedSource();
    }

    // A player character built from the game's template, facing down the course, started.
    Player& Spawn(Vec3 position = {0, 0, 0}) {
        GameObject* made = host.Instantiate(Template{"PlayerCharacter"}, position, Quaternion::Euler(0, 180, 0));
        EXPECT_TRUE(made);
        Player* player = made ? made->GetComponent<Player>() : nullptr;
        EXPECT_TRUE(player);
        // This moves the whole world, so characters spawned earlier advance one step too, and one
        // spawned in the air has already begun to fall.
        host.Frame(kStep);  // Start
        return *player;
    }

    // One frame of one physics step each.
    void Steps(int count) { host.Frames(count, kStep); }
    // Steps until the condition holds; false if it never did within the limit.
    template <typename Fn>
    bool StepUntil(Fn condition, int limit = 500) {
        // The condition is tested before each frame and once more after the last one. If it holds
        // at the start no time passes. The default limit of 500 frames is 10 s of game time.
        for (int i = 0; i < limit; ++i) {
            if (condition()) return true;
            host.Frame(kStep);
        }
        return condition();
    }

    BoxCollider& Box(const std::string& name, Vec3 position, Vec3 size, int layer = 0, bool trigger = false,
                     const std::string& tag = "Untagged") {
        GameObject& o = host.CreateGameObject(name);
        o.transform().SetPosition(position);
        o.SetLayer(layer);
        o.tag = tag;
        // No Rigidbody is added, so the box moves only when a test moves its transform.
        BoxCollider& box = o.AddComponent<BoxCollider>();
        box.SetSize(size);
        box.SetIsTrigger(trigger);
        return box;
    }
    GameObject& Ground() { return *host.FindByName("Ground"); }
};

}  // namespace character_test

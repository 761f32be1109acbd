// Twenty player characters from the game's template running about on flat ground.
//   BM_CharacterFrame       one whole frame: one physics step with everything around it
//   BM_CharacterPhysicsStep the physics step alone (Bullet, write-back, contact notifications)
//   BM_CharacterCode        the characters' own handlers alone: FixedUpdate and Update of the 20
// The characters' share of a frame is BM_CharacterCode / BM_CharacterFrame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "GameContent.h"
#include "engine/Engine.h"
#include "engine/animation/Animator.h"
#include "engine/camerarig/Camera.h"
#include "engine/content/Content.h"
#include "engine/content/ContentLoader.h"
#include "engine/data/ComponentTypes.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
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

namespace {

// Passed as the frame's length and, in the two benchmarks that step the physics themselves, as the
// step's length, so all three advance the same game time per iteration.
constexpr float kStep = 0.02f;
constexpr int kCharacters = 20;
constexpr int kFramesPerLeg = 100;  // the runners turn round every two seconds to stay on the ground

// Build() must succeed before Frame() is called. Google Benchmark may call a benchmark function
// several times while it settles the iteration count, and each call makes a world of its own, so
// every run begins after the same warm-up.
class RunningWorld {
public:
    Host host;
    // Declared after host, so it is made after it and ends before it. It stays open for the
    // world's whole life, which covers handlers the benchmarks call directly.
    Host::Scope scope{host};
    std::vector<Player*> players;

    // False when the content did not load or the template made no object; the callers then skip
    // the benchmark.
    bool Build() {
        auto content = GameContent();
        if (!content) return false;
        content->InstallInto(host);
        GameObject& camera = host.CreateGameObject("Main Camera");
        camera.AddComponent<Camera>();
        camera.transform().SetPosition({0, 6, 12});
        GameObject& ground = host.CreateGameObject("Ground");
        // The box is 1 high, so a centre at -0.5 puts its top at y = 0, just under the characters'
        // starting height of 0.1.
        ground.transform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>().SetSize({200, 1, 200});
        auto& round = host.CreateGameObject("GameManager").AddComponent<GameManager>();
        round.gameState = round.GameInProgress;

        for (int i = 0; i < kCharacters; ++i) {
            // Five columns and four rows, 4 units apart and centred on the origin: i = 7 is column
            // 2, row 1, so x = 0 and z = -2.
            const Vec3 at{-8.0f + 4.0f * static_cast<float>(i % 5), 0.1f, -6.0f + 4.0f * static_cast<float>(i / 5)};
            GameObject* made = host.Instantiate(Template{"PlayerCharacter"}, at, Quaternion::Euler(0, 180, 0));
            if (!made) return false;
            players.push_back(made->GetComponent<Player>());
        }
        _input = &host.System<InputSystem>().UseScriptedSource();
        // 200 frames are one leg out and one leg back, so the first measured frame starts a new
        // forward leg.
        for (int i = 0; i < 2 * kFramesPerLeg; ++i) Frame();  // everyone started and running
        return true;
    }

    void Frame() {
        // The stick is set only on the first frame of a leg and before the host's frame runs.
        // Frame 0 flips _forward to true and pushes {0.3, 1}; frame 100 pushes the exact opposite.
        if (_frame++ % kFramesPerLeg == 0) {
            _forward = !_forward;
            _input->HoldJoystick(_forward ? Vec2{0.3f, 1} : Vec2{-0.3f, -1});
        }
        host.Frame(kStep);
    }

private:
    // Null until Build() sets it.
    ScriptedInputSource* _input = nullptr;
    int _frame = 0;
    bool _forward = false;
};

void BM_CharacterFrame(benchmark::State& state) {
    RunningWorld world;
    if (!world.Build()) {
        state.SkipWithError("the character template did not load");
        return;
    }
    for (auto _ : state) world.Frame();
}
BENCHMARK(BM_CharacterFrame)->Unit(benchmark::kMicrosecond);

void BM_CharacterPhysicsStep(benchmark::State& state) {
    RunningWorld world;
    if (!world.Build()) {
        state.SkipWithError("the character template did not load");
        return;
    }
    PhysicsWorld& physics = world.host.System<PhysicsWorld>();
    for (auto _ : state) {
        // The same drive as a frame gives, so the bodies keep running into the step.
        state.PauseTiming();
        for (Player* p : world.players) p->FixedUpdate();
        state.ResumeTiming();
        // Called directly rather than through host.Frame, which keeps the rest of a frame out of
        // the time.
        physics.PhysicsStep(kStep);
    }
}
BENCHMARK(BM_CharacterPhysicsStep)->Unit(benchmark::kMicrosecond);

void BM_CharacterCode(benchmark::State& state) {
    RunningWorld world;
    if (!world.Build()) {
        state.SkipWithError("the character template did not load");
        return;
    }
    PhysicsWorld& physics = world.host.System<PhysicsWorld>();
    for (auto _ : state) {
        // One iteration covers all twenty characters for one step, as in BM_CharacterFrame, so the
        // two times can be divided as they are.
        for (Player* p : world.players) p->FixedUpdate();
        for (Player* p : world.players) p->Update();
        state.PauseTiming();
        // Untimed, but needed: it moves the bodies on, so the next handlers meet running
        // characters and not the same frozen moment.
        physics.PhysicsStep(kStep);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CharacterCode)->Unit(benchmark::kMicrosecond);

}  // namespace

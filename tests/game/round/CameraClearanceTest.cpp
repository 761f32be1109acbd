#include <gtest/gtest.h>

#include <string>

#include "RoundFixture.h"
#include "engine/camerarig/Camera.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/Physics.h"

namespace round_test {
namespace {

// The view a person gets on a race course, played with the keys (forward held, a jump now and
// then; on the hex course tiles fall away under the runners, elsewhere paddles and walls turn
// through them): the camera is counted in geometry on a frame when a sphere of its near plane's
// size overlaps anything solid, characters and triggers aside. Blends between the course's fixed
// cameras and the follow camera are counted too.
class CameraClearance : public RoundFixture {
protected:
    struct Count {
        int frames = 0;
        int inside = 0;
        std::string where;  // the first few, for the failure message
    };

    Count Race(uint64_t seed, const char* scene) {
        Begin({.seed = seed, .scene = scene});
        Count count;
        if (HasFatalFailure()) return count;
        ScriptedInputSource& input = host->System<InputSystem>().UseScriptedSource();
        constexpr int kSolid = ~((1 << 2) | (1 << 10) | (1 << 11) | (1 << 12));
        // From the countdown over the crowd to the round's end, spectating after the finish included.
        for (int frame = 0; frame < 60 * 80 && round && round->gameState != round->GameEnd; ++frame) {
            if (round->gameState == round->GameInProgress) input.Press(KeyCode::W);
            if (frame % 100 == 50) input.Tap(KeyCode::Space);
            host->Frame(kFrame);
            Camera* camera = host->FindObjectOfType<Camera>();
            if (!camera) continue;
            const Vec3 at = camera->transform().position();
            ++count.frames;
            if (Physics::CheckSphere(at, camera->lens.nearClipPlane, kSolid, QueryTriggerInteraction::Ignore)) {
                ++count.inside;
                if (count.inside <= 5)
                    count.where += " frame " + std::to_string(frame) + " at (" + std::to_string(at.x) + ", " +
                                   std::to_string(at.y) + ", " + std::to_string(at.z) + ")";
            }
        }
        input.Release(KeyCode::W);
        return count;
    }
};

TEST_F(CameraClearance, TheViewNeverEntersGeometryOnARaceCourse) {
    for (const char* scene : {"Level_5_hex", "Level_4_candy_new", "zarnu_MAP"})
        for (uint64_t seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(std::string(scene) + " seed " + std::to_string(seed));
            const Count count = Race(seed, scene);
            ASSERT_GT(count.frames, 60 * 10) << "a race of some length was watched";
            EXPECT_EQ(count.inside, 0) << "of " << count.frames << " frames:" << count.where;
            std::printf("%s seed %llu: camera in geometry in %d of %d frames\n", scene,
                        static_cast<unsigned long long>(seed), count.inside, count.frames);
        }
}

}  // namespace
}  // namespace round_test

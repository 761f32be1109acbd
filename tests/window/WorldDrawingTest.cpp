/*
 * Checks what the renderer draws by reading the window's pixels back and by its draw counters. The
 * tests first run the host to a race or to the lobby, then take a picture and compare sampled
 * pixels with what the scene's objects should show there. Two of them project world positions
 * through the view's matrix to find the pixels to sample. Still geometry counts as batched only
 * after enough drawn frames, so those frames come before the counters are read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/characters/CharacterMovement.h"
#include "tests/window/WindowFixture.h"

class WorldDrawing : public WindowFixture {};

TEST_F(WorldDrawing, CourseWithTwentyRunnersDrawsInAFewHundredCalls) {
    EnterCourse("zarnu_MAP");
    ASSERT_TRUE(RaceStarted());
    // Still geometry joins a batch once it has kept its place for a few drawn frames.
    for (int i = 0; i < StaticBatcher::kSettleFrames + 2; ++i) Frame();
    const auto picture = Picture();
    const DrawStats& stats = view->stats();
    EXPECT_LT(stats.totalDrawCalls(), 300);
    // The course's floors and walls are baked; the runners' parts are drawn instanced.
    EXPECT_GT(stats.staticRenderers, 20);
    // At least six instances a runner on average, 120 for the field of twenty.
    EXPECT_GE(stats.dynamicInstances, 20 * 6);
    std::set<std::array<int, 3>> colours;
    // One pixel in 16 each way gives 80 x 45 = 3600 samples; a blank or flat picture would fall
    // far short of 50 colours.
    for (int y = 0; y < kHeight; y += 16)
        for (int x = 0; x < kWidth; x += 16) colours.insert(Pixel(picture, x, y));
    EXPECT_GT(colours.size(), 50u);
}

// A pixel shows a colour when its hue and saturation match, whatever the light on it.
static bool SameHue(std::array<int, 3> pixel, Color colour) {
    // Dividing by the brightest channel takes the light out: pixel (100, 50, 25) and colour (1,
    // 0.5, 0.25) both become (1, 0.5, 0.25), a distance of 0. Near-black pixels are turned down
    // first, as their ratios mean little and zero can't divide.
    const float top = static_cast<float>(std::max({pixel[0], pixel[1], pixel[2]}));
    const float skinTop = std::max({colour.r, colour.g, colour.b});
    if (top < 30 || skinTop <= 0) return false;
    const float d = std::abs(pixel[0] / top - colour.r / skinTop) + std::abs(pixel[1] / top - colour.g / skinTop) +
                    std::abs(pixel[2] / top - colour.b / skinTop);
    return d < 0.25f;
}

TEST_F(WorldDrawing, TheRacePictureShowsTheRunnersInTheirSkinColours) {
    EnterCourse("zarnu_MAP");
    ASSERT_TRUE(RaceStarted());
    for (int i = 0; i < 90; ++i) Frame(false);  // the field spreads out a little
    const auto picture = Picture();
    // No frame runs between the picture and this matrix, so the projected points match the pixels.
    const glm::mat4 viewProjection = view->world().viewProjection();
    int runners = 0, shown = 0;
    for (CharacterMovement* runner : host->FindObjectsOfType<CharacterMovement>()) {
        auto* skin = runner->gameObject().GetComponentInChildren<SkinnedMeshRenderer>();
        ASSERT_TRUE(skin && skin->sharedMaterial());
        ++runners;
        bool found = false;
        // Round the body and the head, wherever they show past the runners in front.
        for (const char* part : {"Chest", "Chest/Head"}) {
            Transform* at = skin->transform().Find(part);
            ASSERT_TRUE(at);
            const Vec3 p = at->position();
            const glm::vec4 clip = viewProjection * glm::vec4(p.x, p.y, p.z, 1);
            // A point behind the camera would divide into a false place on the screen.
            if (clip.w <= 0) continue;
            // Clip range -1..1 becomes pixels, with y flipped because the picture's top row comes
            // first: y/w = 0.5 lands on row 180 of 720.
            const int x = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * kWidth);
            const int y = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * kHeight);
            for (int dy = -6; dy <= 6 && !found; ++dy)
                for (int dx = -6; dx <= 6 && !found; ++dx) {
                    const int px = x + dx, py = y + dy;
                    // Pixel() does not check its range, and a runner near the edge can project
                    // outside the window.
                    if (px >= 0 && py >= 0 && px < kWidth && py < kHeight)
                        found = SameHue(Pixel(picture, px, py), skin->sharedMaterial()->color);
                }
        }
        if (found) ++shown;
    }
    EXPECT_EQ(runners, 20);
    // Half is enough, since runners hide one another.
    EXPECT_GE(shown, 10);
}

TEST_F(WorldDrawing, AMaterialsTextureOffsetScrollsItsPatternEvenInABatch) {
    ASSERT_TRUE(RunUntilScene("Lobby"));
    for (int i = 0; i < StaticBatcher::kSettleFrames + 2; ++i) Frame();
    ASSERT_GT(view->stats().staticRenderers, 0);
    GameObject* podium = GameObject::Find("Podium");
    ASSERT_TRUE(podium);
    auto* renderer = podium->GetComponent<MeshRenderer>();
    ASSERT_TRUE(renderer && renderer->sharedMaterial());
    std::shared_ptr<Material> stripes = renderer->sharedMaterial();
    ASSERT_EQ(stripes->texture.pattern, ProceduralTexture::Pattern::Stripes);
    // The podium's front rim, below the figure.
    const Vec3 rim = podium->transform().position() + Vec3(0, 0, 1.25f);
    const glm::vec4 clip = view->world().viewProjection() * glm::vec4(rim.x, rim.y, rim.z, 1);
    const int cx = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * kWidth);
    const int cy = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * kHeight);
    // Each call draws anew, so it picks up a changed offset; it samples 41 pixels across the rim.
    auto row = [&] {
        const auto picture = Picture();
        std::vector<int> values;
        for (int x = cx - 60; x <= cx + 60; x += 3)
            values.push_back(Pixel(picture, x, cy)[0] + Pixel(picture, x, cy)[1]);
        return values;
    };
    const auto before = row();
    // Half a period moves the stripes furthest from where they were; a whole one would lay the
    // pattern back on itself. At scale 4 the period is 0.25 and the shift 0.125.
    const float period = 1 / stripes->texture.scale;
    stripes->SetTextureOffset("_MainTex", {period / 2, 0});
    const auto moved = row();
    int changed = 0;
    for (size_t i = 0; i < before.size(); ++i) changed += std::abs(before[i] - moved[i]) > 40;
    // 41 / 3 rounds down to 13, so at least 14 samples must change.
    EXPECT_GT(changed, static_cast<int>(before.size()) / 3);
}

#include <gtest/gtest.h>

#include <set>

#include "game/flow/GameValuesManager.h"
#include "tests/window/WindowFixture.h"

class WorldDrawing : public WindowFixture {
protected:
    // Boots to the lobby, then races offline on a course.
    void EnterCourse(const char* course) {
        ASSERT_TRUE(RunUntilScene("Lobby"));
        GameValuesManager::Instance->SetGameMode(GameValuesManager::OfflineGameMode);
        host->LoadScene(course);
        ASSERT_TRUE(RunUntilScene(course));
    }
};

TEST_F(WorldDrawing, CourseWithTwentyRunnersDrawsInAFewHundredCalls) {
    EnterCourse("zarnu_MAP");
    for (int i = 0; i < 300; ++i) Frame();
    const auto picture = Picture();
    const DrawStats& stats = view->stats();
    EXPECT_LT(stats.totalDrawCalls(), 300);
    // The course's floors and walls are baked; the runners' parts are drawn instanced.
    EXPECT_GT(stats.staticRenderers, 20);
    EXPECT_GE(stats.dynamicInstances, 20 * 6);
    std::set<std::array<int, 3>> colours;
    for (int y = 0; y < kHeight; y += 16)
        for (int x = 0; x < kWidth; x += 16) colours.insert(Pixel(picture, x, y));
    EXPECT_GT(colours.size(), 50u);
}

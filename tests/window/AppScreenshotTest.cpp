#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <stb_image.h>

#include "engine/Engine.h"
#include "engine/content/Content.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/PrefsSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/window/UiRenderer.h"
#include "tests/support/GameContent.h"

namespace fs = std::filesystem;

namespace {

// Runs the real app (under the test's display), bounded in time; its output and exit code.
std::pair<int, std::string> RunApp(const std::string& arguments) {
    const std::string command = "timeout 90 " + std::string(TUMBLERUN_APP) + " " + arguments + " 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {-1, "can't start " + command};
    std::array<char, 512> buffer;
    while (fgets(buffer.data(), buffer.size(), pipe)) output += buffer.data();
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// The lobby's CoinsText as the window shows it, from the lobby's own layout.
Rect CoinsTextPixels(int width, int height) {
    const std::shared_ptr<const Content> content = GameContent();
    if (!content) return {};
    Host host;
    Host::Scope scope(host);
    content->InstallInto(host);
    EXPECT_TRUE(host.LoadSceneNow("Lobby"));
    GameObject* root = host.FindByName("Canvas");
    Transform* coins = root ? root->transform().Find("CoinsText") : nullptr;
    EXPECT_TRUE(coins);
    if (!coins) return {};
    return UiRenderer::ScreenMap(*root->GetComponent<Canvas>(), width, height)
        .ToPixels(coins->gameObject().GetComponent<RectTransform>()->CanvasRect());
}

}  // namespace

TEST(AppWindow, AnAutoplayedLobbyScreenshotShowsTheCoinsText) {
    // One folder per process: several checkouts may run this test on one machine at once.
    const fs::path folder = fs::temp_directory_path() / ("tumblerun-window-app-lobby-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    {
        // A returning player who has answered the rate-us popup: the boot goes straight to the lobby.
        Host host;
        Host::Scope scope(host);
        ASSERT_TRUE(host.System<PrefsSystem>().UseFile(folder / "prefs.sqlite"));
        PlayerPrefs::SetString("game", "played");
        PlayerPrefs::SetString("ratedApp", "true");
    }
    const fs::path picture = folder / "lobby.png";
    // The boot takes about 5 s of the wall clock. Online play with no server named never leaves the
    // lobby, so the picture is of the lobby however slowly the machine draws.
    auto [code, output] = RunApp("--autoplay --mode online --window 1280x720 --seed 2 --data-dir " + folder.string() +
                                 " --screenshot " + picture.string() + " --screenshot-at 10 --max-game-seconds 11");
    EXPECT_EQ(code, 3) << output;  // ended by --max-game-seconds, as asked
    ASSERT_NE(output.find("screenshot " + picture.string() + " (scene Lobby)"), std::string::npos) << output;

    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(picture.string().c_str(), &w, &h, &channels, 3);
    ASSERT_TRUE(pixels);
    ASSERT_EQ(w, 1280);
    ASSERT_EQ(h, 720);
    auto at = [&](int x, int y) {
        return std::array<int, 3>{pixels[(y * w + x) * 3], pixels[(y * w + x) * 3 + 1], pixels[(y * w + x) * 3 + 2]};
    };
    const std::array<int, 3> first = at(0, 0);
    bool oneColour = true;
    for (int y = 0; y < h && oneColour; y += 7)
        for (int x = 0; x < w && oneColour; x += 7) oneColour = at(x, y) == first;
    EXPECT_FALSE(oneColour);

    // The coins are written in gold on a dark plate: glyph pixels inside the rectangle, none in a
    // band round it.
    const Rect coins = CoinsTextPixels(w, h);
    const Rect band{coins.x - 24, coins.y - 12, coins.width + 48, coins.height + 24};
    auto gold = [](std::array<int, 3> c) { return c[0] > 190 && c[1] > 150 && c[2] < 120; };
    int inside = 0, outside = 0;
    for (int y = std::max(0, static_cast<int>(band.y)); y < std::min(h, static_cast<int>(band.y + band.height)); ++y)
        for (int x = std::max(0, static_cast<int>(band.x)); x < std::min(w, static_cast<int>(band.x + band.width));
             ++x) {
            if (!gold(at(x, y))) continue;
            const bool in = x >= coins.x && x < coins.x + coins.width && y >= coins.y && y < coins.y + coins.height;
            (in ? inside : outside) += 1;
        }
    stbi_image_free(pixels);
    EXPECT_GT(inside, 40) << "no glyphs in the CoinsText rectangle " << coins.x << "," << coins.y << " " << coins.width
                          << "x" << coins.height;
    EXPECT_EQ(outside, 0);
    fs::remove_all(folder);
}

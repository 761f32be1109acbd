/*
 * Records the same seeded run twice, compares the two files byte for byte, then checks the first
 * against its own report. The header checks come before the samples are read, because the frame
 * count and offsets rely on a 44-byte header and 16-bit stereo.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "AppRun.h"

namespace {

std::vector<char> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads four bytes, lowest first, by starting from the highest: 80 BB 00 00 gives 0xBB80, which is
// 48000. The caller must make sure that at + 3 lies inside the data.
uint32_t Le32(const std::vector<char>& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + size_t(i)]);
    return v;
}

// The same seed gives the same recording, byte for byte, as long as the run's game time, and a
// race is never silent for a whole second.
TEST(AppAudioOut, ASeedRecordsTheSameMixTwiceAndNoSecondOfARaceIsSilent) {
    TempFolder folder("tumblerun-audio-out");
    std::vector<std::vector<char>> wavs;
    AppRun first;
    for (int i = 0; i < 2; ++i) {
        // Separate data folders keep what the first run saved from affecting the second.
        const auto data = folder.path() / ("data" + std::to_string(i));
        const auto wav = folder.path() / ("run" + std::to_string(i) + ".wav");
        AppRun run = AppRun::Start({"--headless", "--autoplay", "--runs", "1", "--seed", "3", "--quiet", "--data-dir",
                                    data.string(), "--audio-out", wav.string()},
                                   folder.path() / ("report" + std::to_string(i) + ".jsonl"));
        ASSERT_EQ(run.exitCode, 0) << run.output;
        wavs.push_back(ReadBytes(wav));
        if (i == 0) first = run;
    }
    const std::vector<char>& wav = wavs[0];
    // Stops the test before the header offsets below are read from too short a file.
    ASSERT_GT(wav.size(), 44u);
    EXPECT_TRUE(wavs[0] == wavs[1]) << "the two recordings differ";
    ASSERT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
    ASSERT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
    // In this header layout byte 24 holds the sample rate and byte 40 the size of the sample data.
    EXPECT_EQ(Le32(wav, 24), 48000u);
    EXPECT_EQ(Le32(wav, 40), wav.size() - 44);
    const size_t frames = (wav.size() - 44) / 4;
    ASSERT_FALSE(first.report.empty());
    const double gameSeconds = first.report.back().at("t").get<double>();
    EXPECT_NEAR(double(frames) / 48000, gameSeconds, 0.05);

    auto sample = [&](size_t frame, int channel) {
        int16_t s;
        // Frame 10, channel 1 starts at byte 44 + 40 + 2 = 86.
        std::memcpy(&s, wav.data() + 44 + frame * 4 + size_t(channel) * 2, 2);
        return s;
    };
    int racesHeard = 0;
    double start = -1;
    for (const auto& e : first.report) {
        if (e.at("event") == "round_started") start = e.at("t").get<double>();
        if (e.at("event") != "round_ended" || start < 0) continue;
        const double end = e.at("t").get<double>();
        // Checks whole seconds only: a race from 12.0 to 14.5 is checked from 12 and from 13, and
        // the last half second is left out.
        for (double second = start; second + 1 <= end; second += 1) {
            int peak = 0;
            for (size_t f = size_t(second * 48000); f < size_t((second + 1) * 48000) && f < frames; ++f)
                peak = std::max({peak, std::abs(int(sample(f, 0))), std::abs(int(sample(f, 1)))});
            EXPECT_GT(peak, 300) << "silent from " << second << " s, in the race from " << start << " s";
        }
        ++racesHeard;
        start = -1;
    }
    // Without this, a report with no finished races would pass unheard.
    EXPECT_GE(racesHeard, 2);
}

}  // namespace

/*
 * Checks the game's sounds by recording what the audio system produces and searching the samples.
 * The fixture opens the recorder after the world is set up, and the capture then grows as the host
 * steps. Positions are counted in sample frames, so a sound can be matched to the game frame that
 * caused it.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/AudioSystem.h"
#include "game/flow/SoundNames.h"
#include "tests/game/characters/CharacterWorld.h"

using namespace character_test;

namespace {

constexpr int kRate = 48000;

// The character world with its sound recorded, frame by frame, as --audio-out records a run.
class CharacterSoundsTest : public CharacterWorld {
protected:
    AudioSystem* audio = nullptr;

    void SetUp() override {
        CharacterWorld::SetUp();
        audio = &host.System<AudioSystem>();
        auto opened = audio->OpenRecorder(kRate);
        ASSERT_TRUE(opened) << opened.ErrorMessage();
        audio->KeepCapture(true);
    }
    size_t Captured() const { return audio->capture().size() / 2; }
    // Takes and returns a frame position, while the capture holds two samples per frame. Samples
    // of 64 or less count as silence, and npos means nothing louder was found.
    size_t FirstSound(size_t from) const {
        const auto& c = audio->capture();
        for (size_t i = from * 2; i < c.size(); ++i)
            if (std::abs(c[i]) > 64) return i / 2;
        return std::string::npos;
    }
};

}  // namespace

TEST_F(CharacterSoundsTest, EveryClipTheGameNamesIsInTheCatalogueAndItsFileLoads) {
    for (const char* name : SoundNames::All) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(audio->catalogue().Find(name));
    }
    auto loaded = audio->LoadAll();
    EXPECT_TRUE(loaded) << loaded.ErrorMessage();
}

TEST_F(CharacterSoundsTest, AJumpIsHeardWithinTheBufferOfTheFrameThatJumped) {
    Player& player = Spawn({0, 0.2f, 0});
    ASSERT_TRUE(StepUntil([&] { return player.grounded(); }));
    Steps(30);  // the landing's sound dies away
    player.Jump();
    const size_t before = Captured();
    size_t frameStart = before;
    // The condition runs before each step, so frameStart holds the capture length at the start of
    // the latest one. On seeing the jump it returns without moving it.
    ASSERT_TRUE(StepUntil([&] {
        if (player.body()->velocity().y > 2) return true;
        frameStart = Captured();
        return false;
    }));
    // 48000 times 0.02 gives 960 frames per step.
    const size_t buffer = size_t(kRate * kStep);
    const size_t first = FirstSound(before);
    ASSERT_NE(first, std::string::npos);
    EXPECT_GE(first, frameStart) << "nothing before the jump";
    EXPECT_LT(first, frameStart + buffer) << "the jump sound begins in the jump frame's own buffer";
}

/*
 * Plays sounds into a recorder instead of a device and judges them by the captured samples.
 * AudioRig opens the recorder and keeps its capture, host frames append mixed buffers to it, and a
 * test notes a position before it acts and measures what came after. Positions count stereo frames
 * of two samples each. The catalogue is the game's own, so its rendered files must exist under
 * TUMBLERUN_GENERATED_CONTENT_DIR. The last tests cover a host with no output and the parsing of
 * the catalogue.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

// libstb carries the decoder.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Host.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 48000;
constexpr int kFrame = kRate / 60;  // the frames a recorder mixes for one 1/60 s frame: one buffer

// A host whose sound is recorded frame by frame, with the game's own catalogue and rendered files.
struct AudioRig {
    Host host;
    AudioSystem& audio = host.System<AudioSystem>();

    AudioRig() {
        std::ifstream in(fs::path(TUMBLERUN_SOURCE_DIR) / "content" / "sounds.json");
        std::stringstream text;
        text << in.rdbuf();
        auto catalogue = SoundCatalogue::Parse(text.str(), "sounds.json");
        EXPECT_TRUE(catalogue) << catalogue.ErrorMessage();
        audio.SetCatalogue(std::move(catalogue).Value(), [](const std::string& file) -> std::optional<fs::path> {
            fs::path path = fs::path(TUMBLERUN_GENERATED_CONTENT_DIR) / "sounds" / file;
            if (!fs::exists(path)) return std::nullopt;
            return path;
        });
        auto opened = audio.OpenRecorder(kRate);
        EXPECT_TRUE(opened) << opened.ErrorMessage();
        audio.KeepCapture(true);
    }

    // Loudness of frames [from, to) of the capture, both channels.
    double Rms(size_t from, size_t to) const {
        const auto& c = audio.capture();
        double sum = 0;
        // Left and right samples alternate, so frame n starts at sample 2n. Frames past the end of
        // the capture add nothing but still count in the divisor, which lowers the result.
        for (size_t i = from * 2; i < to * 2 && i < c.size(); ++i) sum += double(c[i]) * c[i];
        // The 1 keeps an empty range from dividing by zero; it gives 0.
        return std::sqrt(sum / double(std::max<size_t>(1, (to - from) * 2)));
    }
    size_t framesCaptured() const { return audio.capture().size() / 2; }
    // The first frame at or after `from` with a sample above `level`, or npos.
    size_t FirstSound(size_t from, int level = 64) const {
        const auto& c = audio.capture();
        // Halving turns a sample into its frame, 101 into 50. The comparison is strict, so a level
        // of 0 finds the first sample that is not zero.
        for (size_t i = from * 2; i < c.size(); ++i)
            if (std::abs(c[i]) > level) return i / 2;
        return std::string::npos;
    }
};

// Makes the sound fully positional. The tests place it on the x axis, so x is its distance from
// the origin.
AudioSystem::Play At(Vec3 position) {
    AudioSystem::Play play;
    play.spatialBlend = 1;
    play.position = position;
    return play;
}

}  // namespace

TEST(AudioSystem, ASoundBeginsWithinOneBufferOfTheFrameThatStartedIt) {
    AudioRig rig;
    rig.host.Frames(30);
    EXPECT_EQ(rig.FirstSound(0), std::string::npos) << "nothing plays before the trigger";
    const size_t triggerFrame = rig.framesCaptured();
    ASSERT_NE(rig.audio.Start("jump", AudioSystem::Play{}), 0u);
    rig.host.Frames(1);
    const size_t first = rig.FirstSound(triggerFrame);
    ASSERT_NE(first, std::string::npos) << "the frame's buffer holds the start of the sound";
    EXPECT_LT(first - triggerFrame, size_t(kFrame));
}

// Each voice is stopped before the next starts, so only one distance is measured at a time. The
// tolerance accepts ratios from 0.42 to 0.58.
TEST(AudioSystem, A3DSourceIsQuieterAtTwiceTheDistance) {
    AudioRig rig;
    double loudness[2] = {};
    const float distances[2] = {4, 8};
    for (int i = 0; i < 2; ++i) {
        const auto voice = rig.audio.Start("fan_loop", At({distances[i], 0, 0}));
        const size_t from = rig.framesCaptured();
        rig.host.Frames(60);
        loudness[i] = rig.Rms(from, rig.framesCaptured());
        rig.audio.Stop(voice);
    }
    EXPECT_GT(loudness[1], 0);
    // Inverse distance: half as loud at twice the distance.
    EXPECT_NEAR(loudness[1] / loudness[0], 0.5, 0.08);
}

// Music and effect both have to stop. Level 0 in the silent stretch allows no sample other than
// zero, and the sound heard after resuming comes without a new Start.
TEST(AudioSystem, APausedHostIsSilentUntilItResumesAndThenCarriesOn) {
    AudioRig rig;
    rig.audio.Start("music_lobby", AudioSystem::Play{});
    rig.audio.Start("fan_loop", AudioSystem::Play{});
    rig.host.Frames(30);
    EXPECT_GT(rig.Rms(0, rig.framesCaptured()), 100);
    rig.host.SetApplicationPaused(true);  // an advert on screen
    const size_t pausedAt = rig.framesCaptured();
    rig.host.Frames(120);
    // The frame that paused may finish the mix already queued; every later one is silent.
    EXPECT_EQ(rig.FirstSound(pausedAt + kFrame, 0), std::string::npos);
    rig.host.SetApplicationPaused(false);
    const size_t resumedAt = rig.framesCaptured();
    rig.host.Frames(30);
    EXPECT_GT(rig.Rms(resumedAt, rig.framesCaptured()), 100);
}

TEST(AudioSystem, EffectsAtZeroLeaveTheMusicAndSilenceTheEffects) {
    AudioRig rig;
    rig.audio.SetEffectsVolume(0);
    rig.audio.Start("fan_loop", AudioSystem::Play{});
    rig.host.Frames(30);
    EXPECT_EQ(rig.FirstSound(0, 0), std::string::npos) << "an effect at 0 is silent";
    // fan_loop is still playing at volume 0, so the loudness measured from here is the music's
    // alone.
    rig.audio.Start("music_lobby", AudioSystem::Play{});
    const size_t musicFrom = rig.framesCaptured();
    rig.host.Frames(60);
    EXPECT_GT(rig.Rms(musicFrom, rig.framesCaptured()), 300);
    rig.audio.SetMusicVolume(0);
    // Two frames let what is already mixed run out before exact silence is expected.
    rig.host.Frames(2);
    const size_t mutedFrom = rig.framesCaptured();
    rig.host.Frames(30);
    EXPECT_EQ(rig.FirstSound(mutedFrom, 0), std::string::npos);
}

TEST(AudioSystem, MusicLoopsWithoutAGapOrAClickAtTheSeam) {
    AudioRig rig;
    int channels = 0, rate = 0;
    short* decoded = nullptr;
    // Only the length is needed, so the samples are freed at once. It counts samples per channel,
    // which equals captured frames as long as the file's rate is kRate. A failed decode gives a
    // negative length, which the ASSERT stops.
    const int length = stb_vorbis_decode_filename(
        (fs::path(TUMBLERUN_GENERATED_CONTENT_DIR) / "sounds" / "music_lobby.ogg").c_str(), &channels, &rate, &decoded);
    std::free(decoded);
    ASSERT_GT(length, kRate);
    const size_t start = rig.framesCaptured();
    rig.audio.Start("music_lobby", AudioSystem::Play{});
    rig.host.Run(float(length) / kRate + 1.0f);
    const auto& c = rig.audio.capture();
    auto delta = [&](size_t frame) {
        return std::max(std::abs(c[frame * 2] - c[frame * 2 - 2]), std::abs(c[frame * 2 + 1] - c[frame * 2 - 1]));
    };
    // A click is a jump larger than the music itself makes. The largest step within the first pass
    // sets the limit for the step across the seam.
    int ownLargest = 0;
    for (size_t f = start + 1; f < start + size_t(length); ++f) ownLargest = std::max(ownLargest, delta(f));
    const size_t seam = start + size_t(length);
    ASSERT_LT(seam + kRate / 10, rig.framesCaptured());
    EXPECT_LE(delta(seam), ownLargest) << "the step from the last sample to the first";
    EXPECT_GT(rig.Rms(seam - kRate / 20, seam + kRate / 20), 100) << "no gap at the seam";
}

// Two voices fit. The third, at 5, pushes out the one at 30 and leaves 3 and 5 playing. A newcomer
// has to beat one of those: 50 is farther than both, and volume 0.1 at 5 is quieter than both, so
// Start returns 0.
TEST(AudioSystem, AtTheVoiceLimitTheQuietestAndFarthestGiveWay) {
    AudioRig rig;
    rig.audio.maxVoices = 2;
    const auto nearVoice = rig.audio.Start("fan_loop", At({3, 0, 0}));
    const auto farVoice = rig.audio.Start("fan_loop", At({30, 0, 0}));
    const auto closer = rig.audio.Start("fan_loop", At({5, 0, 0}));
    EXPECT_NE(closer, 0u);
    EXPECT_TRUE(rig.audio.IsPlaying(nearVoice));
    EXPECT_FALSE(rig.audio.IsPlaying(farVoice)) << "the farthest gave way";
    EXPECT_EQ(rig.audio.Start("fan_loop", At({50, 0, 0})), 0u) << "a quieter newcomer is the one dropped";
    AudioSystem::Play quiet = At({5, 0, 0});
    quiet.volume = 0.1f;
    EXPECT_EQ(rig.audio.Start("fan_loop", quiet), 0u) << "as close, but quieter";
    EXPECT_EQ(rig.audio.voicesPlaying(), 2);
    rig.host.Frames(2);
    EXPECT_EQ(rig.audio.voicesPlaying(), 2);
}

// 0.5 s is longer than the click, so without loop it ends and frees its voice. The same wait with
// loop set must leave it playing until Stop, which takes effect without a frame.
TEST(AudioSystem, AnEffectThatEndsFreesItsVoiceAndItsSourceStopsPlaying) {
    AudioRig rig;
    Host::Scope scope(rig.host);
    auto& source = rig.host.CreateGameObject("Click").AddComponent<AudioSource>();
    source.playOnAwake = false;
    source.clip = "ui_click";
    source.Play();
    EXPECT_TRUE(source.isPlaying());
    rig.host.Run(0.5f);
    EXPECT_FALSE(source.isPlaying()) << "a clip that does not loop ends";
    EXPECT_EQ(rig.audio.voicesPlaying(), 0);
    source.loop = true;
    source.Play();
    rig.host.Run(0.5f);
    EXPECT_TRUE(source.isPlaying());
    source.Stop();
    EXPECT_FALSE(source.isPlaying());
}

// No recorder is opened on this host, so the system is inactive: Start gives 0, yet LoadAll
// succeeds. The unknown name is tried on a rig instead, and the message goes to the log of the
// rig's own host.
TEST(AudioSystem, WithoutADeviceNothingPlaysAndANameTheCatalogueLacksIsLogged) {
    Host host;
    Host::Scope scope(host);
    AudioSystem& audio = host.System<AudioSystem>();
    EXPECT_FALSE(audio.active());
    EXPECT_EQ(audio.Start("jump", AudioSystem::Play{}), 0u);
    EXPECT_TRUE(audio.LoadAll());
    auto& music = host.CreateGameObject("Music").AddComponent<AudioSource>();
    music.clip = "music_lobby";
    music.Play();
    EXPECT_TRUE(music.isPlaying()) << "headless, a source plays until stopped";
    AudioRig rig;
    rig.audio.Start("no_such_sound", AudioSystem::Play{});
    EXPECT_TRUE(rig.host.log().Contains("No sound named \"no_such_sound\" in sounds.json"));
}

// Each text is paired with a fragment of the message it must produce. An unknown key such as "lop"
// is refused, not ignored.
TEST(SoundCatalogue, RefusesEntriesItCannotPlay) {
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {
        {R"({"sounds": {"a": {"volume": 1}}})", "\"file\" names an .ogg file"},
        {R"({"sounds": {"a": {"file": "../secret.ogg"}}})", "without folders"},
        {R"({"sounds": {"a": {"file": "a.wav"}}})", "an .ogg file"},
        {R"({"sounds": {"a": {"file": "a.ogg", "volume": 2}}})", "\"volume\" is a number from 0 to 1"},
        {R"({"sounds": {"a": {"file": "a.ogg", "pitch": [1.2, 0.8]}}})", "lowest first"},
        {R"({"sounds": {"a": {"file": "a.ogg", "space": "4D"}}})", "\"space\" is \"2D\" or \"3D\""},
        {R"({"sounds": {"a": {"file": "a.ogg", "lop": true}}})", "unknown key \"lop\""},
        {R"({"sound": {}})", "the file is {\"sounds\""},
        {R"({"sounds": )", "not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = SoundCatalogue::Parse(c.text, "sounds.json");
        ASSERT_FALSE(parsed);
        EXPECT_NE(parsed.ErrorMessage().find(c.says), std::string::npos) << parsed.ErrorMessage();
    }
    auto good = SoundCatalogue::Parse(R"({"sounds": {"hit": {"file": "hit.ogg", "pitch": [0.9, 1.1], "space": "3D"}}})",
                                      "s");
    ASSERT_TRUE(good);
    EXPECT_TRUE(good.Value().Find("hit")->spatial);
    EXPECT_FLOAT_EQ(good.Value().Find("hit")->pitchMax, 1.1f);
}

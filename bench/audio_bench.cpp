// The sound system's cost and delay.
//   BM_BusyRaceMix: the mixer's processor time per second of a busy race (twenty runners jumping,
//     landing and boosting, every obstacle loop of a course playing, the race's music), as a share
//     of one core (counter core_share; goal 0.02). Mixed on the calling thread through the
//     recorder, which runs the same mixer a window's device runs on its own thread.
//   BM_TriggerToOutput: on the machine's output device, the time from starting a sound to its
//     first sample leaving the device: until the mixer has taken the sound up, plus the device's
//     own latency (counter latency_ms; goal 50). Needs a device: ALSOFT_DRIVERS=null gives one
//     that plays to nothing on a machine without a sound card. Runs first: the game's OpenAL
//     settings (content/openal.conf) count only before the process's first OpenAL call.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

#include <AL/al.h>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Host.h"

namespace fs = std::filesystem;

namespace {

void UseGameSounds(AudioSystem& audio) {
    std::ifstream in(fs::path(TUMBLERUN_SOURCE_DIR) / "content" / "sounds.json");
    std::stringstream text;
    text << in.rdbuf();
    audio.SetCatalogue(SoundCatalogue::Parse(text.str(), "sounds.json").Value(),
                       [](const std::string& file) -> std::optional<fs::path> {
                           return fs::path(TUMBLERUN_GENERATED_CONTENT_DIR) / "sounds" / file;
                       });
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}


void BM_TriggerToOutput(benchmark::State& state) {
    std::string why;
    auto device = AudioDevice::OpenOutput(why, TUMBLERUN_SOURCE_DIR "/content/openal.conf");
    if (!device) {
        state.SkipWithError(("no output device: " + why + " (try ALSOFT_DRIVERS=null)").c_str());
        return;
    }
    ALuint buffer = 0, source = 0;
    alGenBuffers(1, &buffer);
    alGenSources(1, &source);
    std::vector<short> tone(4800);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = short(8000 * std::sin(double(i) * 0.06));
    alBufferData(buffer, AL_FORMAT_MONO16, tone.data(), int(tone.size() * sizeof(short)), 48000);
    alSourcei(source, AL_BUFFER, ALint(buffer));
    double total = 0;
    int count = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        alSourcePlay(source);
        ALint offset = 0, playing = AL_PLAYING;
        while (offset == 0 && playing == AL_PLAYING) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
            alGetSourcei(source, AL_SOURCE_STATE, &playing);
        }
        const double taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        total += taken + device->OutputLatencySeconds();
        ++count;
        alSourceStop(source);
        alSourceRewind(source);
    }
    state.counters["latency_ms"] = 1000 * total / std::max(1, count);
    state.counters["device_latency_ms"] = 1000 * device->OutputLatencySeconds();
    alDeleteSources(1, &source);
    alDeleteBuffers(1, &buffer);
}
BENCHMARK(BM_TriggerToOutput)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();


void BM_BusyRaceMix(benchmark::State& state) {
    Host host;
    Host::Scope scope(host);
    AudioSystem& audio = host.System<AudioSystem>();
    UseGameSounds(audio);
    if (!audio.OpenRecorder(48000)) {
        state.SkipWithError("no loopback device");
        return;
    }
    (void)audio.LoadAll();
    audio.Start("music_race", AudioSystem::Play{});
    auto at = [](float x, float z) {
        AudioSystem::Play play;
        play.spatialBlend = 1;
        play.position = {x, 0, z};
        return play;
    };
    for (int fan = 0; fan < 8; ++fan) audio.Start("fan_loop", at(float(fan % 2 ? 6 : -6), float(-20 * fan)));
    for (int runner = 0; runner < 4; ++runner) audio.Start("booster_loop", at(float(runner), float(-5 * runner)));
    const char* moments[] = {"jump", "land", "knockdown", "obstacle_hit", "hex_break", "bounce_pad"};
    uint64_t frame = 0;
    double cpu = 0, seconds = 0;
    for (auto _ : state) {
        const double before = ThreadCpuSeconds();
        for (int i = 0; i < 60; ++i, ++frame) {
            // Twenty runners, each making a sound about every second and a half.
            for (int runner = 0; runner < 20; ++runner)
                if ((frame + uint64_t(runner) * 5) % 90 == 0)
                    audio.Start(moments[(frame / 90 + uint64_t(runner)) % 6],
                                at(float(runner % 5) * 2, -float(runner) * 3));
            host.Frame(1.0f / 60);
        }
        cpu += ThreadCpuSeconds() - before;
        seconds += 1;
    }
    state.counters["core_share"] = cpu / seconds;
    state.counters["voices"] = audio.voicesPlaying();
}
BENCHMARK(BM_BusyRaceMix)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

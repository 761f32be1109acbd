// Renders the game's sounds and music from their parameter files into Ogg Vorbis files:
//   tumblerun-soundgen EFFECTS.json MUSIC.json OUT_DIR
// Every sound is made here from oscillators, noise, envelopes, sweeps and filters; nothing is recorded.
//   tumblerun-soundgen --voice IN.wav OUT.ogg
// encodes an announcer's line that espeak-ng spoke at build time (16-bit mono WAV).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "OggWriter.h"
#include "Synth.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

void Normalise(std::vector<std::vector<float>>& channels, double peak) {
    float largest = 0;
    for (const auto& c : channels)
        for (float s : c) largest = std::max(largest, std::abs(s));
    if (largest <= 0) return;
    const float scale = static_cast<float>(peak) / largest;
    for (auto& c : channels)
        for (float& s : c) s *= scale;
}

// An effect: its layers added into one channel. A looping effect is exactly `loopLength` long
// with its tails wrapped to the start; a one-shot is as long as its longest layer.
std::vector<std::vector<float>> RenderEffect(const Synth& synth, const Json& sound, int rate) {
    const bool loop = sound.value("loop", false);
    double seconds = sound.value("loopLength", 0.0);
    if (!loop)
        for (const Json& layer : sound["layers"])
            seconds = std::max(seconds,
                               layer.value("delay", 0.0) + layer.value("duration", 0.2) + layer.value("release", 0.05));
    std::vector<float> mono(static_cast<size_t>(seconds * rate) + 1, 0.0f);
    uint32_t noise = 12345;
    for (const Json& layer : sound["layers"]) synth.AddLayer(layer, mono, 0, 0, 0, loop, noise);
    std::vector<std::vector<float>> channels{std::move(mono)};
    Normalise(channels, sound.value("peak", 0.8));
    return channels;
}

// A piece: tracks of note patterns ("C4 - E4 . G4": a note, held, a rest, a note), each repeated
// to the piece's length. A looping piece wraps its tails to the start, so it loops without a seam.
std::vector<std::vector<float>> RenderPiece(const Synth& synth, const Json& piece, int rate) {
    const double beat = 60.0 / piece.at("bpm").get<double>();
    const double seconds = beat * piece.at("beats").get<double>() + piece.value("tail", 0.0);
    const bool loop = piece.value("loop", true);
    const size_t frames = static_cast<size_t>(std::llround(seconds * rate));
    std::vector<std::vector<float>> stereo(2, std::vector<float>(frames, 0.0f));
    uint32_t noise = 777;
    for (const Json& track : piece.at("tracks")) {
        std::vector<std::string> steps;
        std::istringstream words(track.at("pattern").get<std::string>());
        for (std::string w; words >> w;) steps.push_back(w);
        if (steps.empty()) continue;
        const double step = beat / track.value("stepsPerBeat", 2.0);
        const size_t count = static_cast<size_t>(std::llround(beat * piece.at("beats").get<double>() / step));
        const double pan = track.value("pan", 0.0);
        std::vector<float> mono(frames, 0.0f);
        for (size_t i = 0; i < count; ++i) {
            const std::string& note = steps[i % steps.size()];
            if (note == "-" || note == ".") continue;
            size_t held = 1;
            while (i + held < count && steps[(i + held) % steps.size()] == "-") ++held;
            const double f = note == "x" ? 1 : Synth::NoteFrequency(note);
            if (f <= 0) throw std::runtime_error("not a note: " + note);
            const size_t at = static_cast<size_t>(std::llround(static_cast<double>(i) * step * rate));
            synth.AddLayer(track.at("instrument"), mono, at, f, step * static_cast<double>(held) * 0.9, loop, noise);
        }
        for (size_t n = 0; n < frames; ++n) {
            stereo[0][n] += mono[n] * static_cast<float>(std::sqrt((1 - pan) / 2));
            stereo[1][n] += mono[n] * static_cast<float>(std::sqrt((1 + pan) / 2));
        }
    }
    Normalise(stereo, piece.value("peak", 0.7));
    return stereo;
}

// The samples of a 16-bit PCM mono WAV file, as espeak-ng writes it.
std::vector<float> ReadMonoWav(const fs::path& file, int& rate) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto le = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes.at(at + size_t(i)));
        return v;
    };
    if (bytes.size() < 44 || std::string(bytes.data(), 4) != "RIFF" || std::string(bytes.data() + 8, 4) != "WAVE")
        throw std::runtime_error(file.string() + ": not a WAV file");
    std::vector<float> samples;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id(bytes.data() + at, 4);
        const size_t size = le(at + 4, 4);
        if (id == "fmt ") {
            if (le(at + 8, 2) != 1 || le(at + 10, 2) != 1 || le(at + 22, 2) != 16)
                throw std::runtime_error(file.string() + ": not 16-bit PCM mono");
            rate = static_cast<int>(le(at + 12, 4));
        } else if (id == "data") {
            for (size_t i = at + 8; i + 1 < std::min(bytes.size(), at + 8 + size); i += 2)
                samples.push_back(static_cast<float>(static_cast<int16_t>(le(i, 2))) / 32768.0f);
        }
        at += 8 + size + (size & 1);
    }
    if (samples.empty() || rate <= 0) throw std::runtime_error(file.string() + ": no samples");
    return samples;
}

Json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("can't read " + file.string());
    return Json::parse(in);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--voice") {
        try {
            int rate = 0;
            std::vector<std::vector<float>> channels{ReadMonoWav(argv[2], rate)};
            Normalise(channels, 0.8);
            if (std::string error = WriteOgg(argv[3], channels, rate, 0.4f); !error.empty())
                throw std::runtime_error(error);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tumblerun-soundgen: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: tumblerun-soundgen EFFECTS.json MUSIC.json OUT_DIR\n");
        return 2;
    }
    try {
        const Json effects = ReadJson(argv[1]);
        const Json music = ReadJson(argv[2]);
        const fs::path out = argv[3];
        fs::create_directories(out);
        const int rate = effects.value("rate", 48000);
        const Synth synth(rate);
        auto write = [&](const std::string& name, const std::vector<std::vector<float>>& channels) {
            if (std::string error = WriteOgg(out / (name + ".ogg"), channels, rate, 0.4f); !error.empty())
                throw std::runtime_error(error);
        };
        for (const auto& [name, sound] : effects.at("sounds").items()) write(name, RenderEffect(synth, sound, rate));
        for (const auto& [name, piece] : music.at("pieces").items()) write(name, RenderPiece(synth, piece, rate));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tumblerun-soundgen: %s\n", e.what());
        return 1;
    }
    return 0;
}

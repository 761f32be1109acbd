/*
 * Computes one voice a frame at a time: a running phase feeds Wave, the raw sample passes the low-
 * and then the high-pass filter, and Envelope and the volume scale it before it is added to the
 * buffer. Phase and filter memory start afresh with each AddLayer call, but the noise state
 * belongs to the caller and runs on, so the order of calls shapes the noise.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include <nlohmann/json.hpp>

namespace {

// Times are in seconds, and release begins at `length`. With attack 0.005, decay 0.05 and sustain
// 0.7, t = 0.03 gives 1 - 0.3 * 0.025 / 0.05 = 0.85.
double Envelope(double t, double length, double attack, double decay, double sustain, double release) {
    if (t < attack) return attack > 0 ? t / attack : 1;
    // With a decay of 0 this test can't pass after the one above, so nothing is divided by zero.
    if (t < attack + decay) return 1 - (1 - sustain) * (t - attack) / decay;
    if (t < length) return sustain;
    if (release <= 0 || t >= length + release) return 0;
    return sustain * (1 - (t - length) / release);
}

double Wave(const std::string& wave, double phase, double duty, uint32_t& noiseState) {
    const double p = phase - std::floor(phase);
    if (wave == "sine") return std::sin(2 * std::numbers::pi * p);
    if (wave == "square") return p < duty ? 1 : -1;
    if (wave == "saw") return 2 * p - 1;
    if (wave == "triangle") return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
    // noise: a fixed generator, so the same parameters give the same file
    noiseState = noiseState * 1664525u + 1013904223u;
    // The top 24 bits over 2^23 give 0 to just under 2, hence -1 to just under 1.
    return static_cast<double>(noiseState >> 8) / static_cast<double>(1 << 23) - 1;
}

}  // namespace

// "Eb3": E is 4, the flat makes it 3, octave 3 gives 4 * 12 + 3 = 51, and 18 semitones below A4
// (69) is about 155.6 Hz.
double Synth::NoteFrequency(const std::string& note) {
    static const int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (note.size() < 2 || note[0] < 'A' || note[0] > 'G') return 0;
    int semitone = kSemitone[note[0] - 'A'];
    size_t i = 1;
    if (note[i] == '#') semitone++, i++;
    else if (note[i] == 'b') semitone--, i++;
    if (i >= note.size() || note[i] < '0' || note[i] > '9') return 0;
    const int octave = note[i] - '0';
    const int midi = (octave + 1) * 12 + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

void Synth::AddLayer(const nlohmann::json& layer, std::vector<float>& out, size_t at, double frequency, double length,
                     bool wrap, uint32_t& noiseState) const {
    const std::string wave = layer.value("wave", "sine");
    const double duration = length > 0 ? length : layer.value("duration", 0.2);
    const double attack = layer.value("attack", 0.005), decay = layer.value("decay", 0.05);
    const double sustain = layer.value("sustain", 0.7), release = layer.value("release", 0.05);
    const double volume = layer.value("volume", 0.5), duty = layer.value("duty", 0.5);
    const double delay = layer.value("delay", 0.0);
    // A caller's pitch sets aside the layer's own freq and freqEnd; `bend` is then a ratio, where
    // freqEnd is in hertz.
    const double base = frequency > 0 ? frequency * layer.value("ratio", 1.0) : layer.value("freq", 440.0);
    const double sweepTo = frequency > 0 ? base * layer.value("bend", 1.0) : layer.value("freqEnd", base);
    const double vibratoRate = layer.value("vibratoRate", 0.0), vibratoDepth = layer.value("vibratoDepth", 0.0);
    std::vector<double> notes;
    if (layer.contains("notes"))
        for (const auto& n : layer["notes"])
            notes.push_back(n.is_string() ? NoteFrequency(n.get<std::string>()) : n.get<double>());
    const double step = layer.value("step", 0.08);
    // One-pole filters: cheap, and enough to take the edge off a square or shape noise.
    const double lowpass = layer.value("lowpass", 0.0), highpass = layer.value("highpass", 0.0);
    // A factor of 1 lets the sample through unchanged; 1000 Hz at a rate of 48000 gives about
    // 0.12.
    const double lowA = lowpass > 0 ? 1 - std::exp(-2 * std::numbers::pi * lowpass / _rate) : 1;
    const double highA = highpass > 0 ? std::exp(-2 * std::numbers::pi * highpass / _rate) : 0;
    double low = 0, highIn = 0, highOut = 0, phase = 0;

    const size_t frames = static_cast<size_t>((duration + release) * _rate);
    const size_t start = at + static_cast<size_t>(delay * _rate);
    for (size_t n = 0; n < frames; ++n) {
        const double t = static_cast<double>(n) / _rate;
        // Notes win over a sweep, and the last one holds. The sweep moves by equal ratios: 400 to
        // 100 Hz passes 200 halfway.
        double f = base;
        if (!notes.empty()) f = notes[std::min(notes.size() - 1, static_cast<size_t>(t / step))];
        else if (sweepTo != base) f = base * std::pow(sweepTo / base, std::min(1.0, t / duration));
        if (vibratoDepth > 0) f *= 1 + vibratoDepth * std::sin(2 * std::numbers::pi * vibratoRate * t);
        // Adding up the phase keeps the waveform continuous while the pitch changes.
        phase += f / _rate;
        double s = Wave(wave, phase, duty, noiseState);
        low += lowA * (s - low);
        s = low;
        if (highpass > 0) {
            highOut = highA * (highOut + s - highIn);
            highIn = s;
            s = highOut;
        }
        size_t index = start + n;
        if (index >= out.size()) {
            // The test for an empty buffer also protects the modulo below from a zero divisor.
            if (!wrap || out.empty()) break;
            index %= out.size();
        }
        out[index] += static_cast<float>(s * volume * Envelope(t, duration, attack, decay, sustain, release));
    }
}

#pragma once

#include <cstdint>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// Renders one voice of a sound: an oscillator or noise, a pitch sweep or a run of notes, an
// attack-decay-sustain-release envelope and a low- and high-pass filter, added into a buffer.
// A sound is a list of such voices; a piece of music is the same voices played from note patterns.
class Synth {
public:
    explicit Synth(int rate) : _rate(rate) {}

    // Adds the voice described by `layer` into `out` (one channel), starting `at` frames in and
    // playing `frequency` (0: the layer's own). `length` overrides the layer's duration when > 0.
    // With `wrap`, what runs past the end continues at the start (a loop's seam).
    void AddLayer(const nlohmann::json& layer, std::vector<float>& out, size_t at, double frequency, double length,
                  bool wrap, uint32_t& noiseState) const;

    // The frequency of a note name ("A4", "C#5", "Eb3"); 0 for a rest or an unknown name.
    static double NoteFrequency(const std::string& note);

private:
    int _rate;
};

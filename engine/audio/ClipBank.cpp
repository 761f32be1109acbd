/*
 * Decodes an Ogg Vorbis effect whole, copies it into an OpenAL buffer and keeps that under the
 * clip's name for later calls. The bank owns the buffers until Clear, which needs the context
 * current and no source still using them.
 */
#include "engine/audio/ClipBank.h"

#include <cstdlib>

#include <AL/al.h>
// libstb carries the decoder; the header alone declares it.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "engine/audio/AudioClip.h"

ClipBank::~ClipBank() { Clear(); }

void ClipBank::Clear() {
    for (auto& [name, buffer] : _buffers) alDeleteBuffers(1, &buffer);
    _buffers.clear();
}

Result<unsigned> ClipBank::Buffer(const AudioClip& clip, const std::filesystem::path& file) {
    // The name alone is the key: a known clip returns its buffer without looking at `file`.
    if (auto it = _buffers.find(clip.name); it != _buffers.end()) return it->second;
    int channels = 0, rate = 0;
    short* samples = nullptr;
    const int frames = stb_vorbis_decode_filename(file.string().c_str(), &channels, &rate, &samples);
    if (frames <= 0 || !samples) {
        std::free(samples);
        return Error{file.generic_string() + ": not an Ogg Vorbis file the game can read"};
    }
    // OpenAL does not position stereo buffers, so a stereo 3D clip would ignore its place.
    if (clip.spatial && channels != 1) {
        std::free(samples);
        return Error{file.generic_string() + ": a 3D sound must be mono, so it can be placed in the world"};
    }
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples,
                 frames * channels * static_cast<int>(sizeof(short)), rate);
    // alBufferData has copied the samples, so they can go before the error check.
    std::free(samples);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return Error{file.generic_string() + ": OpenAL refused its samples"};
    }
    _buffers.emplace(clip.name, buffer);
    return static_cast<unsigned>(buffer);
}

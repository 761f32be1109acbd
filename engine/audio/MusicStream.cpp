/*
 * Streams a music file through four small buffers that circulate on one OpenAL source. Open fills
 * and queues them, the caller starts the source, and Update must then run often enough to refill
 * the played ones before the queue empties. Fill does the decoding for both and remembers when the
 * file has ended.
 */
#include "engine/audio/MusicStream.h"

#include <memory>

#include <AL/al.h>
// libstb carries the decoder; the header alone declares it.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

MusicStream::~MusicStream() {
    if (_source) {
        // OpenAL won't delete a buffer still attached to a source, so the source is emptied and
        // deleted before the buffers.
        alSourceStop(_source);
        alSourcei(_source, AL_BUFFER, 0);
        alDeleteSources(1, &_source);
    }
    if (_buffers[0]) alDeleteBuffers(static_cast<int>(_buffers.size()), _buffers.data());
    if (_vorbis) stb_vorbis_close(static_cast<stb_vorbis*>(_vorbis));
}

Result<std::unique_ptr<MusicStream>> MusicStream::Open(const std::filesystem::path& file, bool loop) {
    int error = 0;
    stb_vorbis* vorbis = stb_vorbis_open_filename(file.string().c_str(), &error, nullptr);
    if (!vorbis) return Error{file.generic_string() + ": not an Ogg Vorbis file the game can read"};
    std::unique_ptr<MusicStream> stream(new MusicStream());
    stream->_vorbis = vorbis;
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    stream->_channels = info.channels >= 2 ? 2 : 1;
    stream->_rate = static_cast<int>(info.sample_rate);
    stream->_loop = loop;
    stream->_scratch.resize(static_cast<size_t>(kFrames * stream->_channels));
    alGenSources(1, &stream->_source);
    alGenBuffers(static_cast<int>(stream->_buffers.size()), stream->_buffers.data());
    // Returning here destroys the stream, which closes the decoder and deletes what was made.
    if (alGetError() != AL_NO_ERROR) return Error{"OpenAL has no source left for " + file.generic_string()};
    // Music sits in the listener's ears.
    alSourcei(stream->_source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(stream->_source, AL_ROLLOFF_FACTOR, 0);
    for (unsigned buffer : stream->_buffers)
        if (stream->Fill(buffer)) alSourceQueueBuffers(stream->_source, 1, &buffer);
    return stream;
}

bool MusicStream::Fill(unsigned buffer) {
    if (_ended) return false;
    auto* vorbis = static_cast<stb_vorbis*>(_vorbis);
    int filled = 0;
    // Keeps decoding until the buffer is full, going over the seam of a loop. With 1000 frames
    // left in the file, it takes those, seeks to the start and adds the first 3096.
    while (filled < kFrames) {
        const int got = stb_vorbis_get_samples_short_interleaved(vorbis, _channels,
                                                                 _scratch.data() + filled * _channels,
                                                                 (kFrames - filled) * _channels);
        if (got > 0) {
            // The decoder takes its room in samples but returns frames per channel, so `got` is
            // added as it is.
            filled += got;
            continue;
        }
        if (!_loop || !stb_vorbis_seek_start(vorbis)) {
            _ended = true;
            break;
        }
    }
    // A shorter last buffer is still queued; the call after it finds _ended set and returns false.
    if (filled == 0) return false;
    alBufferData(buffer, _channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, _scratch.data(),
                 filled * _channels * static_cast<int>(sizeof(short)), _rate);
    return true;
}

bool MusicStream::Update() {
    ALint processed = 0;
    alGetSourcei(_source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(_source, 1, &buffer);
        if (Fill(buffer)) alSourceQueueBuffers(_source, 1, &buffer);
    }
    ALint queued = 0, state = 0;
    alGetSourcei(_source, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(_source, AL_SOURCE_STATE, &state);
    // Checked after the refills, so an empty queue means that the last decoded buffer has been
    // played.
    if (queued == 0) return false;
    if (state == AL_STOPPED) alSourcePlay(_source);  // ran dry (a long frame): carry on
    return true;
}

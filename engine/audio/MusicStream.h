#pragma once

#include <array>
#include <filesystem>
#include <vector>

#include "engine/core/Result.h"

// A long clip decoded a little at a time into a queue of OpenAL buffers on one source. Looping,
// the decoder goes back to the start within the buffer being filled, so the seam has no gap.
class MusicStream {
public:
    ~MusicStream();
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    static Result<std::unique_ptr<MusicStream>> Open(const std::filesystem::path& file, bool loop);

    unsigned source() const { return _source; }
    // Refills the played buffers; restarts the source if it ran dry while meant to play.
    // Returns false once a clip that does not loop has played to its end.
    bool Update();

private:
    MusicStream() = default;
    // Decodes into one buffer; false at the end of a clip that does not loop.
    bool Fill(unsigned buffer);

    static constexpr int kFrames = 4096;
    void* _vorbis = nullptr;  // stb_vorbis
    int _channels = 2;
    int _rate = 48000;
    bool _loop = true;
    bool _ended = false;
    unsigned _source = 0;
    std::array<unsigned, 4> _buffers{};
    std::vector<short> _scratch;
};

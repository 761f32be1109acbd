/*
 * Writes a stereo recording to disk piece by piece. Open puts down a header with zero sizes to
 * hold its place, Append adds frames behind it and counts their bytes, and Close goes back to the
 * start and writes the header again with the real count. A failed write only sets _failed, which
 * Close reports.
 */
#include "engine/audio/WavWriter.h"

#include <array>
#include <cstring>

namespace {

void Put32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(uint8_t* at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

bool WavWriter::Open(const std::filesystem::path& file, int rate, std::string& why) {
    Close();
    _file = std::fopen(file.string().c_str(), "wb");
    if (!_file) {
        why = "can't write " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    _rate = rate;
    _dataBytes = 0;
    _failed = false;
    Header(0);
    return true;
}

void WavWriter::Header(uint32_t dataBytes) {
    std::array<uint8_t, 44> h{};
    std::memcpy(h.data(), "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: the other 36 of the 44 header bytes plus the
    // samples.
    Put32(&h[4], 36 + dataBytes);
    std::memcpy(&h[8], "WAVEfmt ", 8);
    Put32(&h[16], 16);
    Put16(&h[20], 1);  // PCM
    Put16(&h[22], 2);
    Put32(&h[24], static_cast<uint32_t>(_rate));
    // Bytes per second: a frame is two 16-bit samples, 4 bytes, so a rate of 48000 gives 192000.
    Put32(&h[28], static_cast<uint32_t>(_rate) * 4);
    Put16(&h[32], 4);
    Put16(&h[34], 16);
    std::memcpy(&h[36], "data", 4);
    Put32(&h[40], dataBytes);
    if (std::fwrite(h.data(), 1, h.size(), _file) != h.size()) _failed = true;
}

void WavWriter::Append(const int16_t* stereo, size_t frames) {
    if (!_file || frames == 0) return;
    // WAV is little-endian, as are the machines the game runs on.
    if (std::fwrite(stereo, sizeof(int16_t) * 2, frames, _file) != frames) _failed = true;
    _dataBytes += frames * 4;
}

bool WavWriter::Close() {
    // With nothing open, a repeated Close gives the last result again, so the destructor may
    // follow an explicit Close.
    if (!_file) return !_failed;
    // A WAV's sizes are 32-bit: a longer recording keeps its samples but caps its header.
    const uint32_t bytes = _dataBytes > 0xFFFFFFDBull ? 0xFFFFFFDBu : static_cast<uint32_t>(_dataBytes);
    if (std::fseek(_file, 0, SEEK_SET) == 0) Header(bytes);
    else _failed = true;
    if (std::fclose(_file) != 0) _failed = true;
    _file = nullptr;
    return !_failed;
}

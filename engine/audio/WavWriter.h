#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

// A 16-bit PCM stereo WAV file written as it grows; its sizes are put in the header on Close.
class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter() { Close(); }
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // False (with the reason) when the file can't be made.
    bool Open(const std::filesystem::path& file, int rate, std::string& why);
    void Append(const int16_t* stereo, size_t frames);
    // False when a write failed since Open.
    bool Close();
    bool open() const { return _file != nullptr; }

private:
    void Header(uint32_t dataBytes);

    std::FILE* _file = nullptr;
    int _rate = 48000;
    uint64_t _dataBytes = 0;
    bool _failed = false;
};

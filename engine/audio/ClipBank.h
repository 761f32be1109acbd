#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

struct AudioClip;

// Effects decoded whole into OpenAL buffers, once per clip, on the device's context.
class ClipBank {
public:
    ClipBank() = default;
    ~ClipBank();
    ClipBank(const ClipBank&) = delete;
    ClipBank& operator=(const ClipBank&) = delete;

    // The buffer of a clip's file, decoded on first use; an error names the file.
    Result<unsigned> Buffer(const AudioClip& clip, const std::filesystem::path& file);
    void Clear();

private:
    std::map<std::string, unsigned, std::less<>> _buffers;
};

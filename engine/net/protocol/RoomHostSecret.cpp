/*
 * Loads the room host's secret from the first line of a file and compares it with the one a peer
 * presents. LoadFile turns an unusable file into an error that names the file and, for a long
 * secret, its size, but not the text.
 */
#include "engine/net/protocol/RoomHostSecret.h"

#include <algorithm>
#include <fstream>

#include <fmt/core.h>

#include "engine/net/protocol/NetLimits.h"

Result<RoomHostSecret> RoomHostSecret::LoadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Error{fmt::format("can't read the room host secret file {}", file.string())};
    std::string line;
    std::getline(in, line);
    // getline drops only the \n, so a file with Windows line ends would otherwise keep a \r in the
    // secret.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) return Error{fmt::format("the room host secret file {} has an empty first line", file.string())};
    // WireWriter::Str cuts strings at this length, so a longer secret would arrive shortened and
    // not match.
    if (line.size() > NetLimits::kMaxStringBytes)
        return Error{fmt::format("the room host secret in {} is {} bytes, over the limit of {}", file.string(),
                                 line.size(), NetLimits::kMaxStringBytes)};
    return RoomHostSecret(std::move(line));
}

bool RoomHostSecret::Matches(std::string_view presented) const {
    // Every byte of the longer one is looked at whatever the others hold.
    const size_t n = std::max(_text.size(), presented.size());
    // The shorter text is padded with zeros below, so without this "ab" would equal "ab" followed
    // by a zero byte.
    unsigned diff = _text.size() == presented.size() ? 0u : 1u;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char a = i < _text.size() ? static_cast<unsigned char>(_text[i]) : 0;
        const unsigned char b = i < presented.size() ? static_cast<unsigned char>(presented[i]) : 0;
        diff |= static_cast<unsigned>(a ^ b);
    }
    // FromText does not refuse an empty text, and an empty secret must match nothing.
    return diff == 0 && !_text.empty();
}

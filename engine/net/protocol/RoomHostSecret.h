#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

// The secret a trusted room host presents to the room server. It lives in a file (never on a
// command line, where every user of the machine can read it) and is never written to a log.
class RoomHostSecret {
public:
    // The file's first line, without its line end. An unreadable file, an empty secret or one
    // longer than a message may carry is an error naming the file.
    static Result<RoomHostSecret> LoadFile(const std::filesystem::path& file);
    // For tests and the in-process host.
    static RoomHostSecret FromText(std::string text) { return RoomHostSecret(std::move(text)); }

    // Compared in time that depends only on the lengths, so a wrong guess teaches nothing of
    // how much of it was right.
    bool Matches(std::string_view presented) const;
    const std::string& text() const { return _text; }

private:
    explicit RoomHostSecret(std::string text) : _text(std::move(text)) {}
    std::string _text;
};

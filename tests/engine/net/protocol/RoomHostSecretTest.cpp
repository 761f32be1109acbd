/*
 * Checks that a room host secret matches only an identical, non-empty text, and that loading one
 * from a file takes the first line or fails with a message naming the cause.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/net/protocol/RoomHostSecret.h"

namespace {

TEST(RoomHostSecret, MatchesOnlyTheWholeSecret) {
    const RoomHostSecret secret = RoomHostSecret::FromText("abc123");
    struct Case {
        const char* presented;
        bool matches;
    };
    // The near misses are one character short, one too long, one changed at the end, and one
    // differing only in case.
    for (const Case& c : {Case{"abc123", true}, Case{"abc12", false}, Case{"abc1234", false}, Case{"", false},
                          Case{"abc124", false}, Case{"ABC123", false}})
        EXPECT_EQ(secret.Matches(c.presented), c.matches) << "\"" << c.presented << "\"";
    EXPECT_FALSE(RoomHostSecret::FromText("").Matches("")) << "an empty secret lets nobody in";
}

TEST(RoomHostSecret, ReadsTheFilesFirstLineAndRefusesWhatCannotBeOne) {
    const auto dir = std::filesystem::path(testing::TempDir()) / "room-host-secret";
    std::filesystem::create_directories(dir);
    // Binary mode keeps "\r\n" as written on every platform; the temporary stream closes at the
    // end of its statement, so the text is on disk before the path is returned.
    auto write = [&](const char* name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    };
    // The "\r" must go along with the "\n", or the whole-text match with "s3cret" below would
    // fail.
    auto read = RoomHostSecret::LoadFile(write("ok", "s3cret\r\nsecond line\n"));
    ASSERT_TRUE(read.Ok()) << read.ErrorMessage();
    EXPECT_TRUE(read.Value().Matches("s3cret"));

    EXPECT_NE(RoomHostSecret::LoadFile(dir / "missing").ErrorMessage().find("can't read"), std::string::npos);
    EXPECT_NE(RoomHostSecret::LoadFile(write("empty", "\nlater")).ErrorMessage().find("empty first line"),
              std::string::npos);
    EXPECT_NE(RoomHostSecret::LoadFile(write("long", std::string(300, 'x'))).ErrorMessage().find("over the limit"),
              std::string::npos);
}

}  // namespace

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/net/server/RejoinLog.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::optional<std::vector<std::string>> Texts(const std::optional<std::vector<std::vector<uint8_t>>>& messages) {
    if (!messages) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& m : *messages) out.emplace_back(m.begin(), m.end());
    return out;
}

// One copy for the room: Ann (actor 1) and Bob (2) from the start, Cy (3) from the middle; what
// left a member out, or went to another alone, is not in its count, and what came before it
// joined is not either.
class RejoinLogRoom : public ::testing::Test {
protected:
    RejoinLog log;
    RejoinLog::Position ann = log.Start(1), bob = log.Start(2), cy;
    std::vector<std::string> annHears = {"ann-only", "to-all", "not-bob", "not-cy"};
    std::vector<std::string> bobHears = {"not-ann", "to-all", "not-cy"};
    std::vector<std::string> cyHears = {"not-bob", "cy-only"};

    void SetUp() override {
        log.ToRoom(Bytes("not-ann"), &ann, 1);
        log.ToOne(Bytes("ann-only"), ann, 2);
        log.ToRoom(Bytes("to-all"), nullptr, 3);
        cy = log.Start(3);
        log.ToRoom(Bytes("not-bob"), &bob, 4);
        log.ToOne(Bytes("cy-only"), cy, 5);
        log.ToRoom(Bytes("not-cy"), &cy, 6);
    }

    // What follows each count a member may present, and nothing past what it was sent.
    void ExpectEveryCount(const RejoinLog::Position& member, const std::vector<std::string>& hears, size_t kept) {
        ASSERT_EQ(log.SentTo(member), hears.size());
        for (size_t received = 0; received <= hears.size(); ++received) {
            SCOPED_TRACE("actor " + std::to_string(member.actor) + " received " + std::to_string(received));
            if (received + kept < hears.size()) {
                EXPECT_FALSE(log.After(member, static_cast<uint32_t>(received)));
                continue;
            }
            const std::vector<std::string> rest(hears.begin() + static_cast<std::ptrdiff_t>(received), hears.end());
            EXPECT_EQ(Texts(log.After(member, static_cast<uint32_t>(received))), rest);
        }
        EXPECT_FALSE(log.After(member, static_cast<uint32_t>(hears.size() + 1)));
    }
};

TEST_F(RejoinLogRoom, EachMemberIsSentAgainExactlyWhatFollowsItsCount) {
    ExpectEveryCount(ann, annHears, 4);
    ExpectEveryCount(bob, bobHears, 3);
    ExpectEveryCount(cy, cyHears, 2);
}

// What is let go cannot be sent again: a count from before it is refused, a later one served.
TEST_F(RejoinLogRoom, ACountFromBeforeWhatIsKeptIsRefused) {
    log.Forget(3);  // "not-ann" and "ann-only" go
    EXPECT_EQ(log.keptMessages(), 4u);
    ExpectEveryCount(ann, annHears, 3);
    ExpectEveryCount(bob, bobHears, 2);
    ExpectEveryCount(cy, cyHears, 2);
}

// Past its size the oldest go whatever their age, and the counts they held are refused.
TEST(RejoinLogs, KeepsNoMoreThanItsSize) {
    RejoinLog log;
    RejoinLog::Position ann = log.Start(1);
    const std::vector<uint8_t> big(1000, 7);
    for (int i = 0; i < 1000; ++i) log.ToRoom(big, nullptr, 0);
    EXPECT_LE(log.keptBytes(), RejoinLog::kMaxBytes);
    EXPECT_GT(log.keptMessages(), 100u);
    EXPECT_EQ(log.SentTo(ann), 1000u);
    EXPECT_FALSE(log.After(ann, 0));
    const auto rest = log.After(ann, static_cast<uint32_t>(1000 - log.keptMessages()));
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->size(), log.keptMessages());
    EXPECT_EQ(rest->back(), big);
}

}  // namespace

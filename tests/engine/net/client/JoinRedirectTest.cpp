#include <gtest/gtest.h>

#include "engine/net/client/JoinRedirect.h"

namespace {

// What a join asks on the server a redirect sends it to; the load generator has no game host to
// test it through, so the follower is tested alone.
TEST(JoinRedirect, AsksTheNamedRoomOrCreatesItPlacedOnTheServerItIsSentTo) {
    const Msg::CreateRoom create{20, true, false, false};
    struct Case {
        const char* name;
        JoinRedirect::Join asked;
        Msg::Redirect redirect;
        JoinRedirect::Join expected;
    };
    const Case cases[] = {
        {"a join random to a room there",
         Msg::JoinRandom{},
         {"10.0.0.2:5056", "room-7", 42},
         Msg::JoinNamed{"room-7", 42}},
        {"a create to be made there", create, {"10.0.0.2:5056", "", 0}, Msg::CreateRoom{20, true, false, true}},
        {"a join random with no room named", Msg::JoinRandom{}, {"10.0.0.2:5056", "", 0}, Msg::JoinRandom{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JoinRedirect join;
        join.Asked(c.asked);
        EXPECT_FALSE(join.Arrived()) << "nothing waits before a redirect";
        NetworkSettings from;
        from.sendRate = 7;
        Result<NetworkSettings> there = join.Follow(c.redirect, from);
        ASSERT_TRUE(there) << there.ErrorMessage();
        EXPECT_EQ(there->serverAddress, "10.0.0.2");
        EXPECT_EQ(there->port, 5056);
        EXPECT_EQ(there->sendRate, 7);
        std::optional<JoinRedirect::Join> next = join.Arrived();
        ASSERT_TRUE(next);
        EXPECT_EQ(*next, c.expected);
        EXPECT_EQ(join.asked(), c.expected);
        EXPECT_FALSE(join.Arrived()) << "asked once";
    }
}

TEST(JoinRedirect, ASecondRedirectOrOneToNoAddressIsRefusedAndNothingWaits) {
    JoinRedirect join;
    join.Asked(Msg::JoinRandom{});
    EXPECT_FALSE(join.Follow({"nowhere", "room-1", 1}, NetworkSettings{}));
    EXPECT_FALSE(join.Arrived());

    ASSERT_TRUE(join.Follow({"10.0.0.2:5056", "room-1", 1}, NetworkSettings{}));
    ASSERT_TRUE(join.Arrived());
    Result<NetworkSettings> again = join.Follow({"10.0.0.3:5057", "room-1", 2}, NetworkSettings{});
    ASSERT_FALSE(again);
    EXPECT_NE(again.ErrorMessage().find("second redirect"), std::string::npos) << again.ErrorMessage();
    EXPECT_FALSE(join.Arrived());

    // A connection that ends before the server sent to answers leaves nothing to ask on the next.
    join.Asked(Msg::JoinRandom{});
    ASSERT_TRUE(join.Follow({"10.0.0.2:5056", "room-1", 3}, NetworkSettings{}));
    join.Reset();
    EXPECT_FALSE(join.Arrived());
}

}  // namespace

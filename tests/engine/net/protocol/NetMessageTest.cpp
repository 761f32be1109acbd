#include <gtest/gtest.h>

#include "engine/net/protocol/NetLimits.h"
#include "engine/net/protocol/NetMessage.h"

namespace {

Msg::State SampleState() { return {3, 77, 1.5f, {{3001, {Vec3{1, 2, 3}, true}}, {3002, {}}}}; }

// One of each type, in type order.
std::vector<NetMessage> Samples() {
    const std::vector<NetValue> values{
        true, int32_t{-5}, 2.5f, Vec3{4, 5, 6}, Quaternion{0, 0, 0, 1}, std::string("héllo")};
    return {
        Msg::Hello{NetLimits::kProtocolVersion, "1", "Ann"},
        Msg::JoinRandom{},
        Msg::CreateRoom{20, false, true, true, true},
        Msg::LeaveRoom{},
        Msg::Welcome{},
        Msg::JoinFailed{"no open room"},
        Msg::Joined{"room-1", 20, false, true, 3, 1, "Course", {{1, "Ann"}, {3, "Cy"}}},
        Msg::LeftRoom{},
        Msg::PersonEntered{3, "Cy"},
        Msg::PersonLeft{3},
        Msg::MasterSwitched{1},
        Msg::Goodbye{DropReason::NotMaster, "changing the room's flags"},
        Msg::RoomFlags{3, 20, false, true},
        Msg::LoadLevel{3, "Ann"},
        Msg::Instantiate{3, 3001, "Runner", {1, 2, 3}, {0, 0.7071f, 0, 0.7071f}},
        Msg::Destroy{3, 3001},
        Msg::Rpc{3, 3001, RpcTarget::Others, "Ann", values},
        SampleState(),
        Msg::Redirect{"127.0.0.1:5056", "room-1", 42},
        Msg::JoinNamed{"room-1", 42},
        Msg::States{{SampleState(), SampleState()}},
        Msg::Rename{"Robert"},
        Msg::Ticket{{0xDEADBEEF, 1, 2, 0x80000000}, 20},
        Msg::Rejoin{"room-1", 3, {0xDEADBEEF, 1, 2, 0x80000000}, 17},
        Msg::Rejoined{4},
        Msg::HostHello{NetLimits::kProtocolVersion, "1", "a secret"},
        Msg::RemovePlayer{3, "speed", "You moved faster than anyone can"},
        Msg::RoomEnded{"The room's host is gone"},
    };
}

NetMessage Sample(MessageType type) { return Samples().at(static_cast<size_t>(type) - kFirstMessageType); }

// Every type survives the trip: its type byte first, and every field back as sent.
TEST(NetMessages, EveryTypeRoundTrips) {
    const std::vector<NetMessage> samples = Samples();
    ASSERT_EQ(samples.size(), static_cast<size_t>(kLastMessageType - kFirstMessageType + 1));
    for (const NetMessage& sent : samples) {
        SCOPED_TRACE(static_cast<int>(TypeOf(sent)));
        std::vector<uint8_t> bytes = Encode(sent);
        EXPECT_EQ(bytes[0], static_cast<uint8_t>(TypeOf(sent)));
        DecodeResult got = DecodeMessage(bytes, NetLimits::kMaxServerMessageBytes);
        ASSERT_TRUE(got.message) << got.error;
        EXPECT_EQ(*got.message, sent);
    }

    // What the server builds an update at a time is what a States message encodes to.
    std::vector<uint8_t> built;
    for (int i = 0; i < 2; ++i) Msg::States::Append(built, Encode(SampleState()));
    EXPECT_EQ(built, Encode(Sample(MessageType::States)));
}

// The bytes of one message, as the protocol has always written them: a change here is a new
// protocol version.
TEST(NetMessages, TheWireFormatIsTheProtocolsOwn) {
    EXPECT_EQ(Encode(Msg::Hello{3, "1", "Ann"}), (std::vector<uint8_t>{1, 3, 0, 1, '1', 3, 'A', 'n', 'n'}));
    EXPECT_EQ(Encode(Msg::CreateRoom{20, true, false, true}), (std::vector<uint8_t>{3, 20, 5}));
    EXPECT_EQ(Encode(Msg::Redirect{"h:1", "", 7}), (std::vector<uint8_t>{19, 3, 'h', ':', '1', 0, 7, 0, 0, 0}));
    EXPECT_EQ(Encode(Msg::Rpc{2, 5, RpcTarget::AllViaServer, "S", {int32_t{9}}}),
              (std::vector<uint8_t>{17, 2, 0, 0, 0, 5, 0, 0, 0, 2, 1, 'S', 1, 1, 9, 0, 0, 0}));
    EXPECT_EQ(Encode(Msg::Joined{"r", 4, true, true, 2, 1, "", {{2, "B"}}}),
              (std::vector<uint8_t>{7, 1, 'r', 4, 3, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 2, 0, 0, 0, 1, 'B'}));
}

TEST(NetMessages, BadBytesAreRefusedWithTheirReason) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        DropReason reason;
        const char* error;
    };
    std::vector<uint8_t> trailing = Encode(Sample(MessageType::Destroy));
    trailing.push_back(0);
    std::vector<uint8_t> longString = Encode(Sample(MessageType::LoadLevel));
    longString[5] = 200;  // the scene's length, far past the end
    std::vector<uint8_t> onePast = Encode(Sample(MessageType::LoadLevel));
    ++onePast[5];  // one byte longer than what is left
    std::vector<uint8_t> badUtf8 = Encode(Sample(MessageType::LoadLevel));
    badUtf8[6] = 0xFF;
    std::vector<uint8_t> manyValues = Encode(Sample(MessageType::Rpc));
    manyValues[14] = 60;  // more values than bytes left
    // A States message holds only states, each inside its own length.
    auto states = [](std::vector<uint8_t> inner, uint16_t length) {
        std::vector<uint8_t> bytes{static_cast<uint8_t>(MessageType::States), 1, static_cast<uint8_t>(length & 0xFF),
                                   static_cast<uint8_t>(length >> 8)};
        bytes.insert(bytes.end(), inner.begin(), inner.end());
        return bytes;
    };
    std::vector<uint8_t> state = Encode(SampleState());
    std::vector<uint8_t> nested;
    Msg::States::Append(nested, state);
    const Case cases[] = {
        {"a procedure among states", states(Encode(Sample(MessageType::Rpc)), 14), DropReason::Malformed,
         "update 1 is not a state"},
        {"states among states", states(nested, static_cast<uint16_t>(nested.size())), DropReason::Malformed,
         "not a state"},
        {"an update past the end", states(state, static_cast<uint16_t>(state.size() + 1)), DropReason::Malformed,
         "only"},
        {"a bad update", states({static_cast<uint8_t>(MessageType::State), 1}, 2), DropReason::Malformed, "update 1: "},
        {"empty", {}, DropReason::Malformed, "an empty message"},
        {"unknown type", {0}, DropReason::UnknownType, "message type 0 is unknown"},
        {"truncated", {static_cast<uint8_t>(MessageType::Destroy), 1, 0}, DropReason::Malformed, "ends inside sender"},
        {"trailing bytes", trailing, DropReason::Malformed, "1 bytes left over"},
        {"string past the end", longString, DropReason::Malformed, "only"},
        {"string one byte past the end", onePast, DropReason::Malformed, "says 4 bytes but only 3 are left"},
        {"not UTF-8", badUtf8, DropReason::Malformed, "not UTF-8"},
        {"value count", manyValues, DropReason::Malformed, "cannot fit"},
        {"oversize", std::vector<uint8_t>(1201, 2), DropReason::Oversize, "over the limit of 1200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodeResult r = DecodeMessage(c.bytes, NetLimits::kMaxClientMessageBytes);
        EXPECT_FALSE(r.message);
        EXPECT_EQ(r.reason, c.reason);
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
}

}  // namespace

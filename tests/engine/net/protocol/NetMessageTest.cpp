#include <gtest/gtest.h>

#include "engine/net/protocol/NetLimits.h"
#include "engine/net/protocol/NetMessage.h"

namespace {

NetMessage Sample(MessageType type) {
    NetMessage m;
    m.type = type;
    m.actor = 3;
    m.viewId = 3001;
    m.sequence = 77;
    m.time = 1.5f;
    m.protocol = NetLimits::kProtocolVersion;
    m.maxPlayers = 20;
    m.open = false;
    m.visible = true;
    m.target = RpcTarget::Others;
    m.reason = DropReason::NotMaster;
    m.text = "Ann";
    m.text2 = "1";
    m.position = {1, 2, 3};
    m.rotation = {0, 0.7071f, 0, 0.7071f};
    m.values = {true, int32_t{-5}, 2.5f, Vec3{4, 5, 6}, Quaternion{0, 0, 0, 1}, std::string("héllo")};
    m.views = {{3001, {Vec3{1, 2, 3}, true}}, {3002, {}}};
    m.master = 1;
    m.people = {{1, "Ann"}, {3, "Cy"}};
    if (type == MessageType::States) m.states = {Sample(MessageType::State), Sample(MessageType::State)};
    return m;
}

// Every type survives the trip, and the fields it carries come back as sent.
TEST(NetMessages, EveryTypeRoundTrips) {
    for (uint8_t t = kFirstMessageType; t <= kLastMessageType; ++t) {
        SCOPED_TRACE(static_cast<int>(t));
        NetMessage sent = Sample(static_cast<MessageType>(t));
        std::vector<uint8_t> bytes = sent.Encode();
        DecodeResult got = DecodeMessage(bytes, NetLimits::kMaxServerMessageBytes);
        ASSERT_TRUE(got.message) << got.error;
        EXPECT_EQ(got.message->Encode(), bytes);
        EXPECT_EQ(got.message->type, sent.type);
    }
    DecodeResult rpc = DecodeMessage(Sample(MessageType::Rpc).Encode(), NetLimits::kMaxClientMessageBytes);
    ASSERT_TRUE(rpc.message);
    EXPECT_EQ(rpc.message->values, Sample(MessageType::Rpc).values);
    EXPECT_EQ(rpc.message->actor, 3);
    EXPECT_EQ(rpc.message->text, "Ann");

    // What the server builds an update at a time is what a States message encodes to.
    std::vector<uint8_t> built;
    for (int i = 0; i < 2; ++i) NetMessage::AppendToStates(built, Sample(MessageType::State).Encode());
    EXPECT_EQ(built, Sample(MessageType::States).Encode());
    DecodeResult states = DecodeMessage(built, NetLimits::kMaxServerMessageBytes);
    ASSERT_TRUE(states.message) << states.error;
    ASSERT_EQ(states.message->states.size(), 2u);
    EXPECT_EQ(states.message->states[1].views, Sample(MessageType::State).views);
}

TEST(NetMessages, BadBytesAreRefusedWithTheirReason) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        DropReason reason;
        const char* error;
    };
    std::vector<uint8_t> trailing = Sample(MessageType::Destroy).Encode();
    trailing.push_back(0);
    std::vector<uint8_t> longString = Sample(MessageType::LoadLevel).Encode();
    longString[5] = 200;  // the scene's length, far past the end
    std::vector<uint8_t> onePast = Sample(MessageType::LoadLevel).Encode();
    ++onePast[5];  // one byte longer than what is left
    std::vector<uint8_t> badUtf8 = Sample(MessageType::LoadLevel).Encode();
    badUtf8[6] = 0xFF;
    std::vector<uint8_t> manyValues = Sample(MessageType::Rpc).Encode();
    manyValues[14] = 60;  // more values than bytes left
    // A States message holds only states, each inside its own length.
    auto states = [](std::vector<uint8_t> inner, uint16_t length) {
        std::vector<uint8_t> bytes{static_cast<uint8_t>(MessageType::States), 1, static_cast<uint8_t>(length & 0xFF),
                                   static_cast<uint8_t>(length >> 8)};
        bytes.insert(bytes.end(), inner.begin(), inner.end());
        return bytes;
    };
    std::vector<uint8_t> state = Sample(MessageType::State).Encode();
    std::vector<uint8_t> nested;
    NetMessage::AppendToStates(nested, state);
    const Case cases[] = {
        {"a procedure among states", states(Sample(MessageType::Rpc).Encode(), 14), DropReason::Malformed, "update 1 is not a state"},
        {"states among states", states(nested, static_cast<uint16_t>(nested.size())), DropReason::Malformed, "not a state"},
        {"an update past the end", states(state, static_cast<uint16_t>(state.size() + 1)), DropReason::Malformed, "only"},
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

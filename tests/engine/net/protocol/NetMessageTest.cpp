/*
 * Pins down the wire format from three sides: every message type survives encoding and decoding,
 * the bytes are exactly those of the current protocol, and damaged bytes are refused with a reason
 * and a telling error. Samples feeds all of this, and its order matters, because Sample and the
 * table of expected bytes find a message by its position. A new message type therefore needs a
 * sample and a row in the table, both at the place of its type number.
 */
#include <gtest/gtest.h>

#include "engine/net/protocol/NetLimits.h"
#include "engine/net/protocol/NetMessage.h"

namespace {

// Two views, one with two values and one with none, which comes to 39 bytes. That length, 27 00 in
// hex, stands before each update in a States message.
Msg::State SampleState() { return {3, 77, 1.5f, {{3001, {Vec3{1, 2, 3}, true}}, {3002, {}}}}; }

// One of each type, in type order.
std::vector<NetMessage> Samples() {
    // Six kinds of value, tagged 0 to 5 on the wire. The accent makes "héllo" six bytes for five
    // letters, which shows that string lengths count bytes.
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

// Hello has type 1 and sits at index 0, so States, type 21, is found at index 20.
NetMessage Sample(MessageType type) { return Samples().at(static_cast<size_t>(type) - kFirstMessageType); }

std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t b : bytes) hex += {digits[b >> 4], digits[b & 15]};
    return hex;
}

// Every type survives the trip: its type byte first, and every field back as sent.
TEST(NetMessages, EveryTypeRoundTrips) {
    const std::vector<NetMessage> samples = Samples();
    // Catches a type added without its sample; the types run without gaps from first to last.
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
    // Append starts the header when the buffer is empty and raises the count after that, giving 15
    // 02 in hex and then each state behind its length.
    for (int i = 0; i < 2; ++i) Msg::States::Append(built, Encode(SampleState()));
    EXPECT_EQ(built, Encode(Sample(MessageType::States)));
}

// The bytes of one message, as the protocol has always written them: a change here is a new
// protocol version.
TEST(NetMessages, TheWireFormatIsTheProtocolsOwn) {
    // Numbers go low byte first, so version 3 is 3, 0, and a string follows one byte of length.
    EXPECT_EQ(Encode(Msg::Hello{3, "1", "Ann"}), (std::vector<uint8_t>{1, 3, 0, 1, '1', 3, 'A', 'n', 'n'}));
    // The flags share a byte, the first in the lowest bit: true, false, true is 1 + 4 = 5.
    EXPECT_EQ(Encode(Msg::CreateRoom{20, true, false, true}), (std::vector<uint8_t>{3, 20, 5}));
    EXPECT_EQ(Encode(Msg::Redirect{"h:1", "", 7}), (std::vector<uint8_t>{19, 3, 'h', ':', '1', 0, 7, 0, 0, 0}));
    // After the two four-byte numbers come the target, 2, the name with its length, the count of
    // values, and then tag 1 for an int32 before the 9.
    EXPECT_EQ(Encode(Msg::Rpc{2, 5, RpcTarget::AllViaServer, "S", {int32_t{9}}}),
              (std::vector<uint8_t>{17, 2, 0, 0, 0, 5, 0, 0, 0, 2, 1, 'S', 1, 1, 9, 0, 0, 0}));
    EXPECT_EQ(Encode(Msg::Joined{"r", 4, true, true, 2, 1, "", {{2, "B"}}}),
              (std::vector<uint8_t>{7, 1, 'r', 4, 3, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 2, 0, 0, 0, 1, 'B'}));
}

// Every sample's bytes as protocol 6 has them, byte for byte: the table is the wire, so a
// change to how a message is written or read that moves a byte fails here first.
TEST(NetMessages, EveryTypeKeepsItsBytes) {
    // Rows stand in type order. Where a row is split, the pieces have no comma between them and
    // join into one string; a comma there would add a row and fail the size check below.
    const char* const expected[] = {
        /* Hello */ "010600013103416e6e",
        /* JoinRandom */ "02",
        /* CreateRoom */ "03140e",
        /* LeaveRoom */ "04",
        /* Welcome */ "05",
        /* JoinFailed */ "060c6e6f206f70656e20726f6f6d",
        /* Joined */
        "0706726f6f6d2d311402030000000100000006436f75727365020100000003416e6e030000000243"
        "79",
        /* LeftRoom */ "08",
        /* PersonEntered */ "0903000000024379",
        /* PersonLeft */ "0a03000000",
        /* MasterSwitched */ "0b01000000",
        /* Goodbye */ "0c0c196368616e67696e672074686520726f6f6d277320666c616773",
        /* RoomFlags */ "0d030000001402",
        /* LoadLevel */ "0e0300000003416e6e",
        /* Instantiate */
        "0f03000000b90b00000652756e6e65720000803f0000004000004040000000008104353f00000000"
        "8104353f",
        /* Destroy */ "1003000000b90b0000",
        /* Rpc */
        "1103000000b90b00000103416e6e06000101fbffffff020000204003000080400000a0400000c040"
        "040000000000000000000000000000803f050668c3a96c6c6f",
        /* State */ "12030000004d0000000000c03f02b90b000002030000803f00000040000040400001ba0b000000",
        /* Redirect */ "130e3132372e302e302e313a3530353606726f6f6d2d312a000000",
        /* JoinNamed */ "1406726f6f6d2d312a000000",
        /* States */
        "1502270012030000004d0000000000c03f02b90b000002030000803f00000040000040400001ba0b"
        "000000270012030000004d0000000000c03f02b90b000002030000803f00000040000040400001ba"
        "0b000000",
        /* Rename */ "1606526f62657274",
        /* Ticket */ "17efbeadde0100000002000000000000801400",
        /* Rejoin */ "1806726f6f6d2d3103000000efbeadde01000000020000000000008011000000",
        /* Rejoined */ "1904000000",
        /* HostHello */ "1a06000131086120736563726574",
        /* RemovePlayer */
        "1b0300000005737065656420596f75206d6f76656420666173746572207468616e20616e796f6e65"
        "2063616e",
        /* RoomEnded */ "1c1754686520726f6f6d277320686f737420697320676f6e65",
    };
    // Hello and HostHello carry the version in their bytes, so their rows change with it even if
    // nothing else does.
    ASSERT_EQ(NetLimits::kProtocolVersion, 6) << "a new protocol version has bytes of its own: write them here";
    const std::vector<NetMessage> samples = Samples();
    // Must hold before the loop, which indexes both lists with one i.
    ASSERT_EQ(std::size(expected), samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        SCOPED_TRACE(static_cast<int>(TypeOf(samples[i])));
        EXPECT_EQ(Hex(Encode(samples[i])), expected[i]);
    }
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
    // This LoadLevel is 9 bytes: the type, four of sender, the length 3 at index 5, and the three
    // letters from index 6.
    std::vector<uint8_t> longString = Encode(Sample(MessageType::LoadLevel));
    longString[5] = 200;  // the scene's length, far past the end
    std::vector<uint8_t> onePast = Encode(Sample(MessageType::LoadLevel));
    ++onePast[5];  // one byte longer than what is left
    std::vector<uint8_t> badUtf8 = Encode(Sample(MessageType::LoadLevel));
    // 0xFF occurs nowhere in valid UTF-8.
    badUtf8[6] = 0xFF;
    std::vector<uint8_t> manyValues = Encode(Sample(MessageType::Rpc));
    // Index 14 is the count, behind the type, two numbers, the target and the name "Ann"; the six
    // values after it take 50 bytes, fewer than 60.
    manyValues[14] = 60;  // more values than bytes left
    // A States message holds only states, each inside its own length.
    auto states = [](std::vector<uint8_t> inner, uint16_t length) {
        // Puts a header for one update in front: type, count 1, and the length in two bytes, low
        // first. The length is the caller's, so it can be made to disagree with the bytes.
        inner.insert(inner.begin(), {static_cast<uint8_t>(MessageType::States), 1, static_cast<uint8_t>(length & 0xFF),
                                     static_cast<uint8_t>(length >> 8)});
        return inner;
    };
    std::vector<uint8_t> state = Encode(SampleState());
    std::vector<uint8_t> nested;
    Msg::States::Append(nested, state);
    // The last case is 1201 bytes, one over the limit, and starts with the valid type of
    // JoinRandom, so its size is what it is refused for, not its type.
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

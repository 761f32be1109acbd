/*
 * Runs a real room server over an in-memory network and checks how it treats peers that break its
 * rules. A raw peer, which builds its own messages, sends one offence from a table; the test then
 * looks for the same drop reason at the peer, in the server's counters and in its log, and makes
 * two ordinary clients talk again. The remaining tests cover the message burst, the greeting
 * deadline with a full server, and the longest nickname. Time is simulated, so peers make progress
 * only while a test steps the network.
 */
#include "engine/net/protocol/NetLimits.h"
#include "tests/engine/net/RawPeer.h"
#include "tests/engine/net/RoomFixture.h"

namespace {

// The actor is passed in rather than taken from the peer, so a case can claim to be someone else.
// The argument list starts empty; the oversize case fills it.
Msg::Rpc Procedure(int actor, int viewId, std::string name) {
    return {actor, viewId, RpcTarget::All, std::move(name), {}};
}
Msg::Instantiate Creation(int actor, int viewId) { return {actor, viewId, "Runner", {}, {}}; }
Msg::State StateFor(int actor, int viewId) { return {actor, 0, 0, {{viewId, {int32_t{1}}}}}; }

// One offence and the reason expected for it. The name becomes part of the test's name, so it must
// be unique and hold only letters, digits or underscores.
struct BadMessage {
    const char* name;
    DropReason reason;
    std::string nick = "Mallory";  // the greeting's nickname
    // What the peer sends once it is actor 3 in the room (nothing for a bad greeting).
    std::function<void(RawPeer&)> send = nullptr;
};

// View ids carry their owner here: 1000 is actor 1's, 2000 actor 2's, 3000 actor 3's, while 1 and
// 150 belong to the room. The entries without a send function offend by nickname alone: 33
// characters is one too many, and the C1 control is two bytes in UTF-8, both above the ASCII
// control range.
std::vector<BadMessage> BadMessages() {
    return {
        {"Truncated", DropReason::Malformed, "Mallory",
         [](RawPeer& p) {
             // A valid encoding short of its last byte, sent straight through the transport
             // because it is no longer a message that could be encoded.
             auto bytes = Encode(Procedure(p.actor, 1, "Say"));
             bytes.pop_back();
             p.transport->Send(NetLimits::kReliableChannel, bytes);
         }},
        {"NotANumber", DropReason::Malformed, "Mallory",
         [](RawPeer& p) {
             // The id lies in actor 3's own range, which leaves the position as the only thing
             // wrong.
             Msg::Instantiate m = Creation(p.actor, 3000);
             m.position = {0, std::numeric_limits<float>::quiet_NaN(), 0};
             p.Send(m);
         }},
        {"Oversize", DropReason::Oversize, "Mallory",
         [](RawPeer& p) {
             Msg::Rpc m = Procedure(p.actor, 1, "Say");
             // Six strings of 250 characters make 1500 bytes of text before any framing.
             m.values.assign(6, NetValue{std::string(250, 'x')});
             p.Send(m);
         }},
        {"UnknownType", DropReason::UnknownType, "Mallory",
         [](RawPeer& p) {
             p.transport->Send(NetLimits::kReliableChannel, std::vector<uint8_t>{0xEE, 1, 2, 3});
         }},
        {"ForgedSender", DropReason::ForgedSender, "Mallory", [](RawPeer& p) { p.Send(Procedure(1, 1, "Say")); }},
        {"StateOfAnotherOwnersView", DropReason::NotOwner, "Mallory",
         [](RawPeer& p) { p.Send(StateFor(p.actor, 1000), NetLimits::kStateChannel); }},
        {"StateOfARoomView", DropReason::NotOwner, "Mallory",
         [](RawPeer& p) { p.Send(StateFor(p.actor, 1), NetLimits::kStateChannel); }},
        {"OwnStateWithAnotherOwnersViewInside", DropReason::NotOwner, "Mallory",
         [](RawPeer& p) {
             Msg::State m = StateFor(p.actor, 3001);
             // The first view is in the sender's range and the second in actor 2's, so a check
             // that stopped at the first would let this through.
             m.views.push_back({2001, {true}});
             p.Send(m, NetLimits::kStateChannel);
         }},
        {"DestroyOfAnotherOwnersView", DropReason::NotOwner, "Mallory",
         [](RawPeer& p) {
             p.Send(Msg::Destroy{p.actor, 2000});
         }},
        {"RoomMaximum", DropReason::NotMaster, "Mallory",
         [](RawPeer& p) {
             p.Send(Msg::RoomFlags{p.actor, 20, true, true});
         }},
        {"LevelLoad", DropReason::NotMaster, "Mallory",
         [](RawPeer& p) {
             p.Send(Msg::LoadLevel{p.actor, "Course"});
         }},
        {"RoomObject", DropReason::NotMaster, "Mallory", [](RawPeer& p) { p.Send(Creation(p.actor, 150)); }},
        {"RoomObjectDestroy", DropReason::NotMaster, "Mallory",
         [](RawPeer& p) {
             // No room object 150 was created beforehand: the refusal has to come from the sender
             // not being master.
             p.Send(Msg::Destroy{p.actor, 150});
         }},
        {"ViewIdOfAnotherActor", DropReason::ViewIdOutOfRange, "Mallory",
         [](RawPeer& p) { p.Send(Creation(p.actor, 1000)); }},
        {"JoinWhileInARoom", DropReason::Unexpected, "Mallory", [](RawPeer& p) { p.Send(Msg::JoinRandom{}); }},
        {"ServersStateUpdates", DropReason::Unexpected, "Mallory",
         [](RawPeer& p) { p.Send(Msg::States{{StateFor(p.actor, 3001)}}); }},
        {"ProcedureOnTheStateChannel", DropReason::Unexpected, "Mallory",
         [](RawPeer& p) { p.Send(Procedure(p.actor, 1, "Say"), NetLimits::kStateChannel); }},
        {"Flood", DropReason::RateLimited, "Mallory",
         [](RawPeer& p) {
             // All 400 leave without a step between them, so no allowance is earned on the way and
             // the burst of 240 is overrun.
             for (int i = 0; i < 400; ++i) p.Send(Procedure(p.actor, 1, "Nothing"));
         }},
        {"RenameInARoom", DropReason::Unexpected, "Mallory", [](RawPeer& p) { p.Send(Msg::Rename{"Eve"}); }},
        {"LongNickName", DropReason::BadNickName, std::string(33, 'n')},
        {"EmptyNickName", DropReason::BadNickName, ""},
        {"ControlCharacterInNickName", DropReason::BadNickName, "Ann\x07"},
        {"C1ControlInNickName", DropReason::BadNickName, "Ann\xC2\x85"},
    };
}

// RoomFixture is already a test class, so only the parameter interface is added.
class RoomValidation : public RoomFixture, public ::testing::WithParamInterface<BadMessage> {};

TEST_P(RoomValidation, TheSenderIsDroppedWithItsReasonAndTheRoomCarriesOn) {
    const BadMessage& bad = GetParam();
    for (const char* nick : {"Ann", "Bob"}) AddHost(nick);
    // One after the other, so that Ann is actor 1 and Bob actor 2, as the table's view ids assume.
    for (size_t i = 0; i < 2; ++i) {
        Connect(i);
        JoinOrCreate(i);
    }

    RawPeer raw{network.Dial("server")};
    // The hook holds raw by reference, so no step may run once raw has gone out of scope.
    alsoEachStep.push_back([&] { raw.Pump(); });
    ASSERT_TRUE(raw.transport->Connect());
    ASSERT_TRUE(RunUntil([&] { return raw.connected; }));
    raw.Send(Msg::Hello{NetLimits::kProtocolVersion, "1", bad.nick});
    if (bad.send) {
        raw.Send(Msg::JoinRandom{});
        ASSERT_TRUE(RunUntil([&] { return raw.actor != 0; }));
        // The table's ids 3000 and 3001 are only the sender's own if it is actor 3.
        ASSERT_EQ(raw.actor, 3);
        // Ann must have seen the third player arrive; otherwise the count of 2 further down would
        // not show that she saw it leave.
        ASSERT_TRUE(RunUntil([&] { return Client(0).CurrentRoom()->PlayerCount() == 3; }));
        bad.send(raw);
    }

    ASSERT_TRUE(RunUntil([&] { return raw.disconnected; }));
    EXPECT_EQ(raw.goodbye, bad.reason);
    EXPECT_EQ(raw.disconnectReason, bad.reason);
    // Exactly one, even for the flood, where many messages are over the limit: the peer is
    // counted, not its messages.
    EXPECT_EQ(server.stats().dropped[static_cast<size_t>(bad.reason)], 1u);
    EXPECT_TRUE(serverLog.Contains(std::string(DropReasonName(bad.reason)))) << "no log line";

    // Ann and Bob are still in their room and still talk.
    Step(10);
    ASSERT_TRUE(Client(0).InRoom() && Client(1).InRoom());
    EXPECT_EQ(Client(0).CurrentRoom()->PlayerCount(), 2);
    EXPECT_TRUE(Client(1).CurrentRoom()->people.size() == 2);
    hosts[0]->FindObjectOfType<NetworkView>()->RPC("Say", RpcTarget::Others, 7);
    hosts[1]->FindObjectOfType<NetworkView>()->RPC("Say", RpcTarget::Others, 8);
    Step(10);
    // Each call is sent to the others, so it is looked for on the opposite host: "Say 1 7" is
    // actor 1's call with argument 7.
    EXPECT_EQ(HubOf(1).calls.back(), "Say 1 7");
    EXPECT_EQ(HubOf(0).calls.back(), "Say 2 8");
    EXPECT_EQ(server.peerCount(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Cases, RoomValidation, ::testing::ValuesIn(BadMessages()),
                         [](const auto& p) { return std::string(p.param.name); });

class RoomLimits : public RoomFixture {};

// The token bucket fills up to its burst and no further: a peer silent for a minute may send 240
// messages in a row, not the 7440 a minute would have earned it.
TEST_F(RoomLimits, AMinutesSilenceEarnsNoMoreThanTheBurst) {
    AddHost("Ann");
    Connect(0);
    JoinOrCreate(0);
    RawPeer raw{network.Dial("server")};
    alsoEachStep.push_back([&] { raw.Pump(); });
    ASSERT_TRUE(raw.transport->Connect());
    ASSERT_TRUE(RunUntil([&] { return raw.connected; }));
    raw.Send(Msg::Hello{NetLimits::kProtocolVersion, "1", "Quiet"});
    raw.Send(Msg::JoinRandom{});
    ASSERT_TRUE(RunUntil([&] { return raw.actor != 0; }));

    Step(60 * 60);
    // By the figures above, a minute earns 7200, or 120 a second. These 200 leave about 40 of the
    // 240, and the single step adds about 2, so the next 100 cannot all pass.
    for (int i = 0; i < 200; ++i) raw.Send(Procedure(raw.actor, 1, "Nothing"));
    Step();
    ASSERT_FALSE(raw.disconnected) << "a burst within the cap is allowed";
    for (int i = 0; i < 100; ++i) raw.Send(Procedure(raw.actor, 1, "Nothing"));
    ASSERT_TRUE(RunUntil([&] { return raw.disconnected; }, 1));
    EXPECT_EQ(raw.goodbye, DropReason::RateLimited);
}

// A connection that never greets is dropped at the deadline, so idle connections cannot hold every
// place; while the server is full a newcomer is refused with a reason, logged and counted.
TEST(RoomValidationLimits, ConnectionsThatNeverGreetAreDroppedAndANewPlayerGetsIn) {
    MemoryNetwork network;
    Log log;
    auto transport = network.Listen("s");
    RoomServer::Settings settings;
    settings.maxPeers = 3;
    RoomServer server(*transport, log, settings);
    std::vector<std::unique_ptr<RawPeer>> idle;
    // Serves the server, then the peers, then moves the clock by 0.05 s. It refers to the list
    // itself, so peers added later are pumped too.
    auto step = [&](double seconds) {
        for (double t = 0; t < seconds; t += 0.05, network.Advance(0.05)) {
            server.Service(network.now());
            for (auto& p : idle) p->Pump();
        }
    };
    for (int i = 0; i < 4; ++i) {
        idle.push_back(std::make_unique<RawPeer>(network.Dial("s")));
        idle.back()->transport->Connect();
    }
    // Well inside the greeting deadline, so three silent peers still hold every place when the
    // fourth is refused.
    step(1);
    EXPECT_EQ(server.peerCount(), 3u);
    EXPECT_EQ(idle[3]->disconnectReason, DropReason::ServerFull);
    EXPECT_EQ(server.stats().dropped[static_cast<size_t>(DropReason::ServerFull)], 1u);
    EXPECT_TRUE(log.Contains("refused: the server is full"));

    // With the second already spent, this takes all three past their deadline.
    step(settings.greetingSeconds);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(idle[static_cast<size_t>(i)]->disconnected);
        EXPECT_EQ(idle[static_cast<size_t>(i)]->goodbye, DropReason::Timeout);
    }
    EXPECT_EQ(server.peerCount(), 0u);
    EXPECT_EQ(server.stats().dropped[static_cast<size_t>(DropReason::Timeout)], 3u);
    // The text contains the default deadline, so changing that default means changing this line.
    EXPECT_TRUE(log.Contains("no greeting within 5 s"));

    idle.push_back(std::make_unique<RawPeer>(network.Dial("s")));
    RawPeer& player = *idle.back();
    player.transport->Connect();
    step(0.2);
    player.Send(Msg::Hello{NetLimits::kProtocolVersion, "1", "Newcomer"});
    // Runs a second beyond the deadline to show that a greeting lifts it, even for a peer that
    // joins no room.
    step(settings.greetingSeconds + 1);
    EXPECT_FALSE(player.disconnected);
    // Must stop the test here, since front() on an empty list is undefined.
    ASSERT_FALSE(player.received.empty());
    EXPECT_TRUE(std::holds_alternative<Msg::Welcome>(player.received.front()));
}

TEST(RoomValidationLimits, ANickNameOf32CharactersIsAccepted) {
    // The limit counts characters, not bytes: 32 two-byte characters are fine.
    MemoryNetwork network;
    Log log;
    auto transport = network.Listen("s");
    RoomServer server(*transport, log);
    RawPeer raw{network.Dial("s")};
    ASSERT_TRUE(raw.transport->Connect());
    Msg::Hello hello{NetLimits::kProtocolVersion, "1", {}};
    // Adds up to 64 bytes but 32 characters, so a limit counted in bytes would refuse it.
    for (int i = 0; i < 32; ++i) hello.nickName += "\xC3\xA9";
    // The comma makes both calls the loop's body. It gives up after 20 rounds, 0.4 s of simulated
    // time, if no connection comes about.
    for (int i = 0; i < 20 && !raw.connected; ++i, network.Advance(0.02)) server.Service(network.now()), raw.Pump();
    raw.Send(hello);
    for (int i = 0; i < 20; ++i, network.Advance(0.02)) server.Service(network.now()), raw.Pump();
    EXPECT_FALSE(raw.disconnected);
    EXPECT_EQ(server.peerCount(), 1u);
}

}  // namespace

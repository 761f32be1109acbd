#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "WsFixture.h"
#include "engine/net/transport/WebSocketWire.h"

namespace {

// A listener with one WebSocket peer connected and pumped.
struct OnePeer {
    OnePeer() {
        auto opened = WsServerTransport::Open({});
        EXPECT_TRUE(opened) << opened.ErrorMessage();
        ws = std::move(*opened);
        peer = Peer::Ws(ws->port());
        EXPECT_TRUE(Within(5000, [&] {
            Poll();
            peer->Pump();
            return id != 0 && peer->connected;
        }));
    }
    void Poll() {
        events.clear();
        ws->Poll(events);
        for (auto& e : events)
            if (e.kind == TransportEvent::Kind::Connected) id = e.peer;
    }

    std::unique_ptr<Peer> peer;  // goes after the listener: its leave is not kept waiting
    std::unique_ptr<WsServerTransport> ws;
    std::vector<TransportEvent> events;
    PeerId id = 0;
};

Msg::States UpdateOf(uint32_t sequence) {
    Msg::State st;
    st.sender = 1;
    st.sequence = sequence;
    st.views.push_back({1001, {NetValue(Vec3{1, 2, 3})}});
    Msg::States batch;
    batch.states.push_back(st);
    return batch;
}

// Several updates of one stream sent in one poll to a peer that keeps up all reach it, in order,
// as over UDP: only a peer still behind from an earlier flush has its updates coalesced.
TEST(WebSocketFlow, APeerThatKeepsUpIsSentEveryUpdateOfAPoll) {
    OnePeer one;
    ASSERT_NE(one.id, 0u);
    const PeerId to[] = {one.id};
    for (uint32_t sequence = 1; sequence <= 3; ++sequence)
        one.ws->Send(to, NetLimits::kStateChannel, Encode(UpdateOf(sequence)));
    one.ws->Flush();
    std::vector<uint32_t> got;
    ASSERT_TRUE(Within(5000, [&] {
        one.Poll();
        one.peer->Pump();
        got.clear();
        for (const NetMessage& m : one.peer->received)
            if (auto* s = std::get_if<Msg::States>(&m))
                for (const Msg::State& st : s->states) got.push_back(st.sequence);
        return got.size() >= 3;
    }));
    EXPECT_EQ(got, (std::vector<uint32_t>{1, 2, 3}));
}

// What a flush takes in (a service's last moves read too) waits for the next poll: a wait must
// not sleep on it. Were it to sleep, this wait would never end and the test's time limit fails it.
TEST(WebSocketFlow, AWaitReturnsAtOnceForAMessageAFlushTookIn) {
    OnePeer one;
    ASSERT_NE(one.id, 0u);
    one.peer->Send(Msg::Hello{NetLimits::kProtocolVersion, "1", "Early"});
    bool got = false;
    for (int round = 0; round < 100 && !got; ++round) {
        one.ws->Flush();
        one.ws->Wait(std::numeric_limits<uint32_t>::max());
        one.Poll();
        for (auto& e : one.events) got = got || e.kind == TransportEvent::Kind::Received;
    }
    EXPECT_TRUE(got);
}

// A peer the server has sent nothing for a second is sent a batch of no updates: a browser cannot
// see the pings, so that is how the page hears a quiet link is alive (and the first one, at once,
// says this server sends them). Only silence brings the next: the updates sent at 0.5 s and 1.2 s
// put it off, and it comes 1 s after the last of them.
TEST(WebSocketFlow, APeerSentNothingForASecondIsSentAKeepAlive) {
    double now = 0;
    WsServerTransport::Settings settings;
    settings.clock = [&] { return now; };
    auto opened = WsServerTransport::Open(settings);
    ASSERT_TRUE(opened) << opened.ErrorMessage();
    std::unique_ptr<WsServerTransport> ws = std::move(*opened);
    std::unique_ptr<Peer> peer = Peer::Ws(ws->port());
    PeerId id = 0;
    std::vector<TransportEvent> events;
    auto poll = [&] {
        events.clear();
        ws->Poll(events);
        for (auto& e : events)
            if (e.kind == TransportEvent::Kind::Connected) id = e.peer;
    };
    ASSERT_TRUE(Within(5000, [&] {
        poll();
        peer->Pump();
        return id != 0 && peer->connected;
    }));
    const PeerId to[] = {id};
    for (auto [at, sequence] : {std::pair{0.5, 1u}, std::pair{1.2, 2u}}) {
        now = at;
        poll();
        ws->Send(to, NetLimits::kStateChannel, Encode(UpdateOf(sequence)));
        ws->Flush();
    }
    now = 2.3;
    poll();
    ws->Flush();
    ASSERT_TRUE(Within(5000, [&] {
        poll();
        peer->Pump();
        return peer->received.size() >= 4;
    }));
    std::vector<int> got;  // each batch's first update, 0 for a batch of none
    for (const NetMessage& m : peer->received)
        if (auto* s = std::get_if<Msg::States>(&m)) got.push_back(s->states.empty() ? 0 : int(s->states[0].sequence));
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_TRUE(WebSocketWire::IsKeepAlive(Encode(Msg::States{})));
}

}  // namespace

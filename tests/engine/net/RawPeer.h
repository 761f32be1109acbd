/*
 * Drives a ClientTransport directly, with no NetworkClient behind it. Send encodes a message
 * straight onto a channel, and each Pump takes what the transport has waiting, decodes it and
 * keeps it in received in the order it came. The flags, reasons and actor number are set in Pump,
 * so a test must keep pumping before it looks at them.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/net/protocol/NetLimits.h"
#include "engine/net/protocol/NetMessage.h"
#include "engine/net/transport/ClientTransport.h"

// A peer that speaks raw bytes: to send what a well-behaved client never does, and to see the
// server's messages as they come, one per packet.
struct RawPeer {
    explicit RawPeer(std::unique_ptr<ClientTransport> t) : transport(std::move(t)) {}

    std::unique_ptr<ClientTransport> transport;
    bool connected = false;
    bool disconnected = false;
    DropReason disconnectReason = DropReason::None;
    DropReason goodbye = DropReason::None;
    int actor = 0;
    std::vector<NetMessage> received;

    void Pump() {
        std::vector<TransportEvent> events;
        transport->Poll(events);
        for (TransportEvent& e : events) {
            if (e.kind == TransportEvent::Kind::Connected) connected = true;
            if (e.kind == TransportEvent::Kind::Disconnected) disconnected = true, disconnectReason = e.reason;
            if (e.kind != TransportEvent::Kind::Received) continue;
            DecodeResult d = DecodeMessage(e.data, NetLimits::kMaxServerMessageBytes);
            // A message that does not decode ends this Pump at once, and the events after it in
            // the batch are lost.
            ASSERT_TRUE(d.message) << d.error;
            if (auto* bye = std::get_if<Msg::Goodbye>(&*d.message)) goodbye = bye->reason;
            if (auto* joined = std::get_if<Msg::Joined>(&*d.message)) actor = joined->actor;
            received.push_back(std::move(*d.message));
        }
    }
    template <typename M>
    void Send(const M& m, uint8_t channel = NetLimits::kReliableChannel) {
        transport->Send(channel, Encode(m));
    }
};

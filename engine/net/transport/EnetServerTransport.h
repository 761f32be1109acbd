#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Result.h"
#include "engine/net/transport/ServerTransport.h"

struct _ENetHost;
struct _ENetPeer;

// The room server's transport over UDP (ENet). Its limits are cut to what the protocol needs:
// two channels, packets a little over the client's message limit (bigger ones ENet discards
// unread), little waiting data per peer, and timeouts that call a peer dead after 10 s of silence.
class EnetServerTransport final : public ServerTransport {
public:
    // ENet's most peers a host.
    static constexpr size_t kMostPeers = 4095;

    struct Settings {
        std::string bind = "127.0.0.1";
        uint16_t port = 5055;  // 0: any free port (tests), read back with port()
        size_t maxPeers = 1024;
        uint32_t timeoutMs = 10000;
    };

    static Result<std::unique_ptr<EnetServerTransport>> Open(const Settings& settings);
    ~EnetServerTransport() override;

    uint16_t port() const;

    void Poll(std::vector<TransportEvent>& events) override;
    void Send(std::span<const PeerId> peers, uint8_t channel, std::span<const uint8_t> bytes) override;
    void Disconnect(PeerId peer, DropReason reason) override;
    void Flush() override;

    // The UDP socket, for a wait on it beside other sockets.
    int socketFd() const;
    // Waits up to the time for traffic (or a signal) without taking it.
    void Wait(uint32_t milliseconds);
    // Services the host until every peer's disconnect has gone out, or the time is up.
    void Drain(uint32_t milliseconds);
    // The peer sent a message over the packet limit, which ENet throws away: the next Poll says so.
    void NoteOversize(_ENetPeer* peer, size_t bytes);

private:
    EnetServerTransport(_ENetHost* host, Settings settings);

    _ENetHost* _host;
    Settings _settings;
    PeerId _nextId = 1;
    std::unordered_map<PeerId, _ENetPeer*> _peers;  // connected and not yet told to go
    std::unordered_map<PeerId, size_t> _oversize;   // seen in this Poll, the first size each
};

#include "engine/net/transport/EnetServerTransport.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include <enet/enet.h>
#include <fmt/core.h>

#include "engine/net/protocol/NetLimits.h"
#include "engine/net/transport/EnetLibrary.h"

namespace {
// Room for an oversize message to arrive and be refused with its reason; anything bigger
// ENet throws away before it is put together.
constexpr size_t kMaxPacketBytes = 4 * NetLimits::kMaxClientMessageBytes;
constexpr size_t kMaxWaitingBytes = 64 * 1024;
// Thousands of peers streaming at 20 Hz fill ENet's 256 KB socket buffers within a few
// milliseconds (the kernel counts about a kilobyte per small datagram), so one slow tick would
// lose updates. The kernel caps this at net.core.rmem_max / wmem_max.
constexpr int kSocketBufferBytes = 8 * 1024 * 1024;

PeerId IdOf(ENetPeer* peer) { return static_cast<PeerId>(reinterpret_cast<uintptr_t>(peer->data)); }

// The transport whose host is being serviced on this thread: ENet's intercept names only the host.
thread_local EnetServerTransport* t_servicing = nullptr;

// The connected peer that sent the datagram just received, or null.
ENetPeer* SenderOf(ENetHost* host, const uint8_t* data, size_t length, size_t& headerBytes) {
    if (length < 2) return nullptr;
    const uint16_t word = static_cast<uint16_t>(data[0] << 8 | data[1]);
    const uint16_t flags = word & ENET_PROTOCOL_HEADER_FLAG_MASK;
    const uint16_t id = word & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    // Compressed datagrams are not read here; this server never agrees to compression.
    if ((flags & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) || id >= host->peerCount) return nullptr;
    ENetPeer* peer = &host->peers[id];
    if (peer->state != ENET_PEER_STATE_CONNECTED || peer->address.host != host->receivedAddress.host ||
        peer->address.port != host->receivedAddress.port)
        return nullptr;
    headerBytes = (flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? sizeof(ENetProtocolHeader) : 2;
    if (host->checksum) headerBytes += sizeof(enet_uint32);
    return peer;
}

// The largest message the datagram's send commands start or carry.
size_t LargestMessage(const uint8_t* data, size_t length, size_t at) {
    size_t largest = 0;
    while (at + sizeof(ENetProtocolCommandHeader) <= length) {
        const uint8_t command = data[at] & ENET_PROTOCOL_COMMAND_MASK;
        const size_t size = enet_protocol_command_size(command);
        if (size == 0 || at + size > length) break;
        ENetProtocol c;
        std::memcpy(&c, data + at, size);
        size_t carried = 0, message = 0;
        switch (command) {
            case ENET_PROTOCOL_COMMAND_SEND_RELIABLE:
                carried = message = ENET_NET_TO_HOST_16(c.sendReliable.dataLength);
                break;
            case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE:
                carried = message = ENET_NET_TO_HOST_16(c.sendUnreliable.dataLength);
                break;
            case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED:
                carried = message = ENET_NET_TO_HOST_16(c.sendUnsequenced.dataLength);
                break;
            case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT:
            case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT:
                carried = ENET_NET_TO_HOST_16(c.sendFragment.dataLength);
                message = ENET_NET_TO_HOST_32(c.sendFragment.totalLength);
                break;
            default: break;
        }
        largest = std::max(largest, message);
        at += size + carried;
    }
    return largest;
}

// ENet throws away a message over the host's packet limit without a word, and its sender stays
// connected; this looks at each datagram first so that the room logic can drop the sender.
int Intercept(ENetHost* host, ENetEvent*) {
    size_t header = 0;
    ENetPeer* peer = SenderOf(host, host->receivedData, host->receivedDataLength, header);
    if (!peer || !t_servicing) return 0;
    const size_t largest = LargestMessage(host->receivedData, host->receivedDataLength, header);
    if (largest > host->maximumPacketSize) t_servicing->NoteOversize(peer, largest);
    return 0;
}
}  // namespace

Result<std::unique_ptr<EnetServerTransport>> EnetServerTransport::Open(const Settings& settings) {
    if (!EnetLibrary::Use()) return Error{"ENet could not be initialised"};
    if (settings.maxPeers == 0 || settings.maxPeers > ENET_PROTOCOL_MAXIMUM_PEER_ID)
        return Error{
            fmt::format("--max-peers {}: must be from 1 to {}", settings.maxPeers, ENET_PROTOCOL_MAXIMUM_PEER_ID)};
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, settings.bind.c_str()) != 0 &&
        enet_address_set_host(&address, settings.bind.c_str()) != 0)
        return Error{fmt::format("--bind \"{}\": not an address of this machine", settings.bind)};
    address.port = settings.port;
    ENetHost* host = enet_host_create(&address, settings.maxPeers, NetLimits::kChannelCount, 0, 0);
    if (!host)
        return Error{fmt::format("cannot listen on {}:{} (in use, or not an address of this machine)", settings.bind,
                                 settings.port)};
    host->maximumPacketSize = kMaxPacketBytes;
    host->maximumWaitingData = kMaxWaitingBytes;
    host->intercept = Intercept;
    enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, kSocketBufferBytes);
    enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, kSocketBufferBytes);
    return std::unique_ptr<EnetServerTransport>(new EnetServerTransport(host, settings));
}

EnetServerTransport::EnetServerTransport(ENetHost* host, Settings settings)
    : _host(host), _settings(std::move(settings)) {}

EnetServerTransport::~EnetServerTransport() {
    for (auto& [id, peer] : _peers) enet_peer_disconnect_now(peer, static_cast<uint32_t>(DropReason::ServerShutdown));
    enet_host_destroy(_host);
}

uint16_t EnetServerTransport::port() const { return _host->address.port; }

int EnetServerTransport::socketFd() const { return static_cast<int>(_host->socket); }

void EnetServerTransport::NoteOversize(ENetPeer* peer, size_t bytes) {
    const PeerId id = IdOf(peer);
    if (_peers.contains(id) && !_oversize.contains(id)) _oversize.emplace(id, bytes);
}

void EnetServerTransport::Poll(std::vector<TransportEvent>& events) {
    t_servicing = this;
    ENetEvent e;
    while (enet_host_service(_host, &e, 0) > 0) {
        switch (e.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                PeerId id = _nextId++;
                e.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
                EnetLibrary::SetTimeouts(e.peer, _settings.timeoutMs);
                _peers.emplace(id, e.peer);
                TransportEvent out;
                out.kind = TransportEvent::Kind::Connected;
                out.peer = id;
                events.push_back(std::move(out));
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                PeerId id = IdOf(e.peer);
                if (_peers.contains(id)) {
                    TransportEvent out;
                    out.kind = TransportEvent::Kind::Received;
                    out.peer = id;
                    out.channel = e.channelID;
                    out.data.assign(e.packet->data, e.packet->data + e.packet->dataLength);
                    events.push_back(std::move(out));
                }
                enet_packet_destroy(e.packet);
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                PeerId id = IdOf(e.peer);
                e.peer->data = nullptr;
                if (_peers.erase(id) == 0) break;  // one we dropped: the room logic has forgotten it
                TransportEvent out;
                out.kind = TransportEvent::Kind::Disconnected;
                out.peer = id;
                // A peer that vanished gives no code: that is a timeout.
                out.reason = e.data == 0 ? DropReason::Timeout
                                         : DropReasonFromCode(e.data).value_or(DropReason::ClientLeft);
                events.push_back(std::move(out));
                break;
            }
            case ENET_EVENT_TYPE_NONE: break;
        }
    }
    t_servicing = nullptr;
    for (auto [id, bytes] : _oversize) {
        if (!_peers.contains(id)) continue;
        TransportEvent out;
        out.kind = TransportEvent::Kind::Oversize;
        out.peer = id;
        out.size = bytes;
        events.push_back(std::move(out));
    }
    _oversize.clear();
}

void EnetServerTransport::Send(std::span<const PeerId> peers, uint8_t channel, std::span<const uint8_t> bytes) {
    const bool reliable = channel != NetLimits::kStateChannel;
    // One packet shared by every receiver; ENet counts its references.
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!packet) return;
    for (PeerId id : peers) {
        auto it = _peers.find(id);
        if (it != _peers.end()) enet_peer_send(it->second, channel, packet);
    }
    if (packet->referenceCount == 0) enet_packet_destroy(packet);
}

void EnetServerTransport::Disconnect(PeerId peer, DropReason reason) {
    auto it = _peers.find(peer);
    if (it == _peers.end()) return;
    // After what is queued (the goodbye that says why).
    enet_peer_disconnect_later(it->second, static_cast<uint32_t>(reason));
    _peers.erase(it);
}

void EnetServerTransport::Flush() { enet_host_flush(_host); }

void EnetServerTransport::Wait(uint32_t milliseconds) {
    enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE | ENET_SOCKET_WAIT_INTERRUPT;
    enet_socket_wait(_host->socket, &condition, milliseconds);
}

void EnetServerTransport::Drain(uint32_t milliseconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        bool anyLeft = false;
        for (size_t i = 0; i < _host->peerCount; ++i) {
            ENetPeerState s = _host->peers[i].state;
            if (s != ENET_PEER_STATE_DISCONNECTED && s != ENET_PEER_STATE_ZOMBIE) anyLeft = true;
        }
        if (!anyLeft || std::chrono::steady_clock::now() >= end) break;
        ENetEvent e;
        if (enet_host_service(_host, &e, 5) > 0 && e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
    }
    enet_host_flush(_host);
}

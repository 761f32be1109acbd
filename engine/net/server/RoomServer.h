#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/net/protocol/DropReason.h"
#include "engine/net/protocol/NetLimits.h"
#include "engine/net/protocol/NetMessage.h"
#include "engine/net/protocol/RoomHostSecret.h"
#include "engine/net/server/RoomDirectory.h"
#include "engine/net/server/ServerRoom.h"
#include "engine/net/server/TokenBucket.h"
#include "engine/net/transport/TransportEvent.h"

class ServerTransport;

// The room service's referee: it holds many rooms, relays what their people send each other and
// checks everything a well-behaved client never sends. A peer that sends such a thing is told
// why, dropped and logged; its room carries on. It knows its transport only by interface, so it
// runs the same over ENet and in tests over the in-memory network. Single-threaded.
//
// Given a room directory shared with other servers, it lists its rooms there as they change,
// finds a join random's room on any server and places a create on the least-loaded one; a
// client whose room is elsewhere is sent on with a Redirect. Without one it works alone. It
// never waits for the directory: a join waits for its answer while everyone else's traffic
// goes on, and while the directory does not answer the server matches on its own rooms.
class RoomServer {
public:
    struct Settings {
        size_t maxPeers = 4000;
        double messagesPerSecond = 120;  // each peer's token bucket: refill
        double messageBurst = 240;       // and size
        double heartbeatSeconds = 1;     // how often this server refreshes its directory entry
        double greetingSeconds = 5;      // a connection that has not greeted by then is dropped
        // How long the place of a person whose connection was lost is kept for their return;
        // 0: given up at once.
        double rejoinSeconds = 20;
    };

    // Totals since start; a stats line takes differences.
    struct Stats {
        uint64_t messagesIn = 0, messagesOut = 0;
        uint64_t bytesIn = 0, bytesOut = 0;
        std::array<uint64_t, kDropReasonCount> dropped{};
        // Rooms handed to a trusted room host, rooms made while none had a free place (run by
        // their players), rooms whose host was lost while people were in them.
        uint64_t roomsHosted = 0, roomsWithoutHost = 0, roomHostsLost = 0;
        std::map<std::string, uint64_t> playersRemoved;  // by the room hosts, by reason
    };

    struct RoomSummary {
        std::string name;
        std::string gameVersion;
        int people = 0;
        int maxPlayers = 0;
        bool open = true;
        bool visible = true;
        int32_t masterActor = 0;
        std::string level;
        size_t cachedCreations = 0;
        size_t keptForRejoin = 0;  // reliable messages kept for those who may come back
    };

    RoomServer(ServerTransport& transport, Log& log, Settings settings);
    RoomServer(ServerTransport& transport, Log& log) : RoomServer(transport, log, Settings{}) {}
    ~RoomServer();

    // Shares matchmaking with the other servers of the directory; it must outlive the server.
    void SetDirectory(RoomDirectory* directory);
    // Accepts room hosts that present this secret (RoomServerHosts.cpp). Without one, a room
    // host's greeting is turned away and every room is run by its players.
    void SetRoomHostSecret(RoomHostSecret secret) { _hostSecret.emplace(std::move(secret)); }
    // Connected room hosts, and those of them running no room.
    size_t roomHostCount() const;
    size_t freeRoomHostCount() const;

    // Takes in what arrived, answers and relays it, and pushes the replies out. `now` is the
    // server's clock in seconds (for rate limits and log lines).
    void Service(double now);
    // Tells every peer the server is stopping and disconnects them all.
    void Shutdown();

    size_t peerCount() const { return _peers.size(); }
    // Whether the directory answered last time (true without one).
    bool directoryUp() const { return _directoryUp; }
    size_t roomCount() const { return _rooms.size(); }
    const Stats& stats() const { return _stats; }
    std::vector<RoomSummary> Rooms() const;

private:
    enum class PeerState { AwaitingHello, Lobby, InRoom };
    struct Peer {
        PeerId id = 0;
        PeerState state = PeerState::AwaitingHello;
        std::string gameVersion;
        std::string nickName;
        ServerRoom* room = nullptr;
        int32_t actor = 0;
        TokenBucket bucket{0, 0, 0};
        uint64_t waiting = 0;       // the directory question its join waits on
        RejoinTicket ticket;        // in a room: the ticket of its place
        RejoinLog::Position logAt;  // in a room: its place in the room's log, for a rejoin
        bool roomHost = false;      // greeted with the room host secret
    };
    // Connections in the order they came, each until its greeting's deadline.
    struct Arrival {
        PeerId id = 0;
        double deadline = 0;
    };
    // A join waiting on the directory: what was asked, and what the answer leads to.
    struct Waiting {
        enum class Step { Reserve, Place, Claim };
        PeerId peer = 0;
        Step step = Step::Reserve;
        MessageType asked = MessageType::JoinRandom;
        std::string room;        // Claim: the room the place is in
        uint8_t maxPlayers = 0;  // Place: the room to create
        bool open = true, visible = true;
        bool joinFirst = false;  // a create that joins a room that fits if one is found
    };

    void OnConnected(PeerId id);
    // Drops the connections whose greeting is overdue: idle ones would hold every place.
    void DropUngreeted();
    void OnReceived(PeerId id, uint8_t channel, std::span<const uint8_t> bytes);
    // Each message passes Admit (is it one this peer may send now?), the sender check when it is
    // relayed, then its own handler.
    template <typename M>
    void Handle(Peer& peer, uint8_t channel, const M& m, std::span<const uint8_t> bytes);
    bool Admit(Peer& peer, uint8_t channel, MessageType type);
    // Greeting and joining (RoomServerJoins.cpp).
    void On(Peer& peer, const Msg::Hello& m, std::span<const uint8_t> bytes);
    void On(Peer& peer, const Msg::JoinRandom& m, std::span<const uint8_t> bytes);
    void On(Peer& peer, const Msg::CreateRoom& m, std::span<const uint8_t> bytes);
    void On(Peer& peer, const Msg::JoinNamed& m, std::span<const uint8_t> bytes);
    void On(Peer& peer, const Msg::LeaveRoom& m, std::span<const uint8_t> bytes);
    void On(Peer& peer, const Msg::Rename& m, std::span<const uint8_t> bytes);
    // Taking a place back (RoomServerRejoin.cpp).
    void On(Peer& peer, const Msg::Rejoin& m, std::span<const uint8_t> bytes);
    // What members send each other (RoomServerRelay.cpp).
    void On(Peer& peer, const Msg::RoomFlags& m, std::span<const uint8_t> bytes);
    void On(Peer& peer, const Msg::LoadLevel& m, std::span<const uint8_t> bytes);
    void On(Peer& peer, const Msg::Instantiate& m, std::span<const uint8_t> bytes);
    void On(Peer& peer, const Msg::Destroy& m, std::span<const uint8_t> bytes);
    void On(Peer& peer, const Msg::Rpc& m, std::span<const uint8_t> bytes);
    void On(Peer& peer, const Msg::State& m, std::span<const uint8_t> bytes);
    // Trusted room hosts (RoomServerHosts.cpp).
    void On(Peer& peer, const Msg::HostHello& m, std::span<const uint8_t> bytes);
    void On(Peer& peer, const Msg::RemovePlayer& m, std::span<const uint8_t> bytes);
    // A new room goes to a free room host, which joins it first as its master client.
    void GiveToRoomHost(ServerRoom& room);
    // A procedure only the room's host may call in a hosted room; false when the sender was dropped.
    bool HostOnlyProcedureAllowed(Peer& peer, const Msg::Rpc& m);
    // The room's host leaves: its people go back to the lobby with a plain message, the room goes.
    // A person leaves the last: the host is told the room is over. True when the room went.
    bool LeaveHostedRoom(Peer& leaver, ServerRoom& room);
    void EndRoom(ServerRoom& room, std::string_view why, std::string_view toPeople);
    bool IsRoomHostOf(const Peer& peer) const { return peer.roomHost && peer.room && peer.room->host == peer.id; }
    bool IsMaster(const Peer& peer) const { return peer.room && peer.actor == peer.room->masterActor; }
    static bool ValidMaximum(uint8_t maxPlayers) {
        return maxPlayers >= 1 && maxPlayers <= NetLimits::kMaxPlayersPerRoom;
    }
    // Whether a join should ask the directory now rather than match here.
    bool AskDirectory() const;
    void Wait(Peer& peer, uint64_t question, Waiting waiting);
    void TakeAnswers();
    void Answered(Peer& peer, const Waiting& waiting, const RoomDirectory::Answer& answer);
    void JoinRandomHere(Peer& peer);
    void CreateHere(Peer& peer, uint8_t maxPlayers, bool open, bool visible);
    // A create that joins a room that fits here first, if there is one.
    void JoinOrCreateHere(Peer& peer, const Waiting& create);
    // The room a join random takes here, or null.
    ServerRoom* RandomRoomHere(const Peer& peer);
    // Holds a place in the room for the peer until the directory has claimed its ticket.
    // A join-first create that loses the place makes its room instead.
    void ClaimPlace(Peer& peer, ServerRoom& room, uint32_t ticket, MessageType asked, const Waiting* create = nullptr);
    void JoinFailed(Peer& peer, std::string_view why);
    // Sends the peer on to the placement's server, at its address of the peer's kind (UDP or WebSocket).
    void Redirect(Peer& peer, const RoomDirectory::Placement& to, const std::string& webSocket);
    ServerRoom* FindRoom(std::string_view name);
    void Changed(const ServerRoom& room);
    void ServiceDirectory();
    // Lists the rooms that changed since last time (and takes gone ones off the list).
    void PublishChanged();
    // Whether the directory answered the last call; reports a change in the log.
    bool DirectoryUp(bool up);
    void JoinRoom(Peer& peer, ServerRoom& room);
    // Takes the peer out of its room: the others hear it left (and of a new master), its
    // creations leave the cache, and an empty room goes.
    void LeaveRoom(Peer& peer);
    // The earliest person present becomes the master client, and the room hears it; with nobody
    // present the master stays as it was (a returning person may take it up).
    void PassMaster(ServerRoom& room);
    // Rejoining (RoomServerRejoin.cpp). A peer whose connection was lost in a room keeps its
    // place for the rejoin window: false when it is not kept (no window, a deliberate leave).
    bool KeepPlace(Peer& peer, DropReason reason);
    // The ticket of a new member's place, and the start of its log.
    void IssueTicket(Peer& peer);
    // Gives up the away places past their deadline, with the leave others hear.
    void ExpireAwayPlaces();
    void GiveUpAwayPlaces(ServerRoom& room);
    // False when the room closed with it.
    bool GiveUp(ServerRoom& room, size_t place, std::string_view why);
    void CloseRoom(ServerRoom& room);
    void RejoinRefused(Peer& peer, std::string_view why);
    void TakePlaceBack(Peer& peer, ServerRoom& room, size_t place, std::vector<std::vector<uint8_t>> missed);
    // Keeps a reliable message sent to a room member alone, or to the room, for a rejoin.
    void Record(Peer& peer, std::span<const uint8_t> bytes);
    void RecordForRoom(ServerRoom& room, PeerId except, std::span<const uint8_t> bytes);
    // Lets go of what nobody present or away may still miss.
    void ForgetOldLog(ServerRoom& room);
    void Drop(Peer& peer, DropReason reason, std::string_view detail);
    void Forget(PeerId id);

    void Send(PeerId to, uint8_t channel, std::span<const uint8_t> bytes);
    template <typename M>
    void Send(PeerId to, const M& m) {
        _encoded.clear();
        EncodeMessage(m, _encoded);
        Send(to, NetLimits::kReliableChannel, _encoded);
    }
    // Anything sent to a room goes after the state updates relayed to it before.
    void SendToRoom(ServerRoom& room, PeerId except, uint8_t channel, std::span<const uint8_t> bytes);
    // State updates wait for the end of the tick, so each member is sent all of a tick's in one
    // message (and one datagram) rather than one each.
    void QueueState(ServerRoom& room, PeerId from, std::span<const uint8_t> bytes);
    void SendStates(ServerRoom& room);
    // The room's pending updates but those of `except` (0: none, as no peer is numbered 0), to each of `to`.
    void SendStatesTo(const ServerRoom& room, std::span<const PeerId> to, PeerId except);
    void Write(LogLevel level, std::string_view text);

    ServerTransport& _transport;
    Log& _log;
    Settings _settings;
    double _now = 0;
    uint64_t _nextRoomNumber = 1;
    std::unordered_map<PeerId, Peer> _peers;
    std::deque<Arrival> _arrivals;
    std::vector<std::unique_ptr<ServerRoom>> _rooms;  // creation order: join random takes the oldest that fits
    RoomDirectory* _directory = nullptr;
    std::optional<RoomHostSecret> _hostSecret;
    bool _directoryUp = true;
    double _nextHeartbeat = 0;
    uint64_t _heartbeat = 0;  // the heartbeat in flight
    int _reportedLoad = -1;   // the peers the directory last heard of; -1 when it must hear again
    std::unordered_map<uint64_t, Waiting> _waiting;  // by question
    std::vector<RoomDirectory::Answer> _answers;
    std::vector<std::string> _changed;  // rooms to list again (or take off the list) in the directory
    std::vector<TransportEvent> _events;
    std::vector<PeerId> _scratch;
    std::vector<uint8_t> _encoded;
    std::vector<uint8_t> _states;    // a States message being built
    std::vector<PeerId> _receivers;  // the members it goes to
    Stats _stats;
};

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/HostSystem.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/Vec3.h"
#include "engine/net/client/JoinRedirect.h"
#include "engine/net/client/NetRoom.h"
#include "engine/net/client/RoomRejoin.h"
#include "engine/net/protocol/DropReason.h"
#include "engine/net/protocol/NetLimits.h"
#include "engine/net/protocol/NetMessage.h"
#include "engine/net/transport/ClientTransport.h"
#include "engine/net/transport/NetworkSettings.h"

class GameObject;
class Host;
class NetworkCallbacks;
class NetworkView;

// The host's client of the room-based multiplayer service. With no transport configured (the
// offline game, most tests) it stays disconnected: connection requests are refused, nothing is
// ever "in a room", views are all local and the synchronised level loader loads scenes locally.
//
// Online, it receives at the start of each frame (step 1) and sends state streams at the send
// rate at its end. While a scene it loaded for the room is loading, incoming room messages are
// held and delivered, in order, at the end of the new scene's first frame (after its Starts).
//
// Servers that share a room directory may send a joining client on to the server holding its
// room (or the one that should create it): the client connects there and carries on with the
// join, and the caller hears only how the join ended.
//
// A connection lost in a room (the transport's timeout, or the server silent for the settings'
// linkLostMs) is not the end of the room: the client connects again by itself and presents its
// place's ticket, and the server gives the place back with what the room sent meanwhile. While it
// reconnects it is still in the room but drives nothing (its views are nobody's: its character
// stands still) and sends nothing; once back it carries on as before. A place the server no
// longer keeps ends as a leave (rejoinFailed, then leftRoom), a server that cannot be reached as a
// disconnection.
class NetworkClient : public HostSystem {
public:
    static constexpr SystemOrder kOrder = SystemOrder::Network;
    enum class State { Disconnected, Connecting, ConnectedToMaster, Joining, InRoom, Leaving };
    using TransportFactory = std::function<std::unique_ptr<ClientTransport>(const NetworkSettings&)>;

    explicit NetworkClient(Host& host);
    ~NetworkClient() override;

    // The current host's client.
    static NetworkClient& Current();

    NetworkSettings settings;
    std::string gameVersion;
    std::string nickName;
    // The nickname sent while nickName is empty: the server refuses an empty one.
    static constexpr std::string_view kGuestNickName = "Guest";
    // Clients of a room load whatever scene its master client loads.
    bool automaticallySyncScene = false;
    // Set, the client greets as a trusted room host: the server hands it rooms to run as their
    // master client, and it is no person in them (no place, in nobody's list).
    std::string roomHostSecret;
    bool IsRoomHost() const { return !roomHostSecret.empty(); }

    // How connections are made; without one the client is offline.
    void SetTransportFactory(TransportFactory factory) { _factory = std::move(factory); }

    // --- connection
    // Asks for a connection with the settings; false when refused (no transport configured, or
    // already connected or connecting).
    bool ConnectUsingSettings();
    void Disconnect();
    State state() const { return _state; }
    // Reached the master server (in a room or not).
    bool IsConnected() const { return _state >= State::ConnectedToMaster; }
    // Ready for room operations: at the master server or in a room.
    bool IsConnectedAndReady() const {
        return (_state == State::ConnectedToMaster || _state == State::InRoom) && !Reconnecting();
    }
    bool InRoom() const { return _state == State::InRoom; }
    bool IsMasterClient() const { return InRoom() && !Reconnecting() && _room.masterClientId == _actor; }
    // The room's connection was lost and the client is taking its place back.
    bool Reconnecting() const { return _rejoin.active(); }
    // This client's number in its room; 0 outside a room.
    int LocalActorNumber() const { return InRoom() ? _actor : 0; }
    // Why the last connection ended.
    DropReason disconnectCause() const { return _cause; }
    // The server this client is connected (or connecting) to, "HOST:PORT".
    const std::string& serverAddress() const { return _serverAddress; }

    // --- rooms
    bool JoinRandomRoom();
    // A room the server names, open and visible unless told otherwise.
    bool CreateRoom(int maxPlayers, bool isOpen = true, bool isVisible = true);
    // Joins a random room, or creates one when none is free, in one step on the server: players
    // who ask at the same moment meet in one room. Fails (joinRandomFailed) only when neither can be done.
    bool JoinOrCreateRoom(int maxPlayers);
    bool LeaveRoom();
    const NetRoom* CurrentRoom() const { return InRoom() ? &_room : nullptr; }
    // Master client only; false (and an error in the log) from anyone else.
    bool SetRoomMaxPlayers(int maxPlayers);
    bool SetRoomOpen(bool isOpen);
    bool SetRoomVisible(bool isVisible);
    // Loads a scene for the whole room when this client is its master client; outside a room
    // it simply loads the scene.
    void LoadLevel(std::string_view sceneName);

    // A room host takes a player out of its round (the server sends it to the lobby with the text);
    // false outside a hosted room.
    bool RemovePlayer(int actor, std::string_view reason, std::string_view text);
    // Why the server last ended this client's room, said once: the lobby shows it.
    std::string TakeRoomEndedText() { return std::exchange(_roomEndedText, {}); }

    // --- networked objects
    // Builds the template here and on every client of the room, owned by this client. Outside a
    // room it is a plain Instantiate. nullptr for an unknown template.
    GameObject* Instantiate(std::string_view templateName, Vec3 position, Quaternion rotation);
    // Owned by the room and controlled by its master client; master client only.
    GameObject* InstantiateRoomObject(std::string_view templateName, Vec3 position, Quaternion rotation);
    // Destroys a networked object everywhere: its owner's, or the master client's for the room's.
    void Destroy(GameObject& object);
    NetworkView* FindView(int viewId);

    // --- notifications (components hear them through NetworkCallbacks as well)
    Event<> connectedToMaster;
    Event<DropReason> disconnected;
    Event<> joinedRoom;
    Event<const std::string&> joinRandomFailed;
    Event<const NetPerson&> playerEntered;
    Event<const NetPerson&> playerLeft;
    Event<> leftRoom;
    // The server ended the room for this client (its host is gone, or it was taken out of the
    // round), with the plain text; leftRoom follows.
    Event<const std::string&> roomEnded;
    Event<const NetPerson&> masterClientSwitched;
    Event<> reconnecting;                    // the room's connection was lost; taking the place back
    Event<> rejoinedRoom;                    // the place is this client's again
    Event<const std::string&> rejoinFailed;  // why the place could not be taken back

    // --- used by NetworkView
    void RegisterView(NetworkView& view);
    void SendRpc(const NetworkView& view, std::string_view name, RpcTarget target, const std::vector<NetValue>& args);

    void SampleInput() override;
    void EndOfFrame() override;
    // While the app is paused (an advert on screen) the connection is kept alive: the transport
    // answers the server's keep-alives and takes in what arrives, which waits for the next frame
    // that runs. A silent client would be called dead by the server after its timeout.
    void PausedFrame() override;

private:
    // Sends a join, with the nickname first when it changed since the server heard it.
    void SendJoin(const JoinRedirect::Join& join);
    std::string NickNameToSend() const { return nickName.empty() ? std::string(kGuestNickName) : nickName; }
    GameObject* InstantiateAs(int owner, std::string_view templateName, Vec3 position, Quaternion rotation);
    GameObject* Build(std::string_view templateName, int viewId, Vec3 position, Quaternion rotation);
    int AllocateViewId(int owner);
    // Hands a message to its handler (NetworkClientMessages.cpp); room traffic only in a room.
    void Process(NetMessage& m);
    void On(Msg::Welcome& m);
    void On(Msg::JoinFailed& m);
    void On(Msg::Joined& m);
    void On(Msg::LeftRoom& m);
    void On(Msg::RoomEnded& m);
    // Connects to the server a Redirect names, to carry on with the join there.
    void On(Msg::Redirect& m);
    void On(Msg::Goodbye& m);
    void On(Msg::PersonEntered& m);
    void On(Msg::PersonLeft& m);
    void On(Msg::MasterSwitched& m);
    void On(Msg::RoomFlags& m);
    void On(Msg::LoadLevel& m);
    void On(Msg::Instantiate& m);
    void On(Msg::Destroy& m);
    void On(Msg::Rpc& m);
    void On(Msg::State& m);
    void On(Msg::States& m);
    // Taken as they arrive (CountReceived, RejoinReply): nothing is left to do in order.
    void On(Msg::Ticket&) {}
    void On(Msg::Rejoined&) {}
    // Opens a transport to the server; false when it cannot start.
    bool Open(const NetworkSettings& server);
    template <typename M>
    void Send(uint8_t channel, const M& m) {
        _encoded.clear();
        EncodeMessage(m, _encoded);
        SendEncoded(channel);
    }
    void SendEncoded(uint8_t channel);
    // Past the hold on sends while reconnecting: the greeting and the rejoin itself.
    template <typename M>
    void SendAlways(const M& m) {
        _encoded.clear();
        EncodeMessage(m, _encoded);
        if (_transport) _transport->Send(NetLimits::kReliableChannel, _encoded);
    }
    void SendHello();
    // Rejoining (NetworkClientRejoin.cpp).
    // Counts what a rejoin would not need again, and keeps the place's ticket.
    void CountReceived(uint8_t channel, const NetMessage& m);
    // The server's answers on a rejoin's connection, taken at once (never held behind a scene
    // load); false for anything else.
    bool RejoinReply(const NetMessage& m);
    // A connection that ended: true when it was the room's link and the client takes its place
    // back, or a rejoin's attempt and the client tries again.
    bool LinkLost(DropReason reason);
    void StartRejoin(std::string_view why);
    void ServiceRejoin();
    void CheckSilence();
    void RejoinRefused(const std::string& why);
    void RejoinGivenUp();
    void SendRoomFlags();
    void SendStates();
    // Loads a scene the room asks for and holds room messages until it has started.
    void LoadForRoom(const std::string& scene);
    void ReleaseHeld();
    void EndConnection(DropReason cause);
    void DestroyNetworkedObjects(std::function<bool(const NetworkView&)> which);
    // Calls every active, enabled NetworkCallbacks component of the host.
    void Notify(const std::function<void(NetworkCallbacks&)>& fn);
    void Warn(std::string_view text);

    Host& _host;
    TransportFactory _factory;
    std::unique_ptr<ClientTransport> _transport;
    uint64_t _connection = 0;  // counts transports, so events of a replaced one are left unread
    std::string _serverAddress;
    NetworkSettings _server;      // the settings of the server connected to
    JoinRedirect _join;           // the join random or create being answered, and where it was sent on
    std::string _serverNickName;  // the nickname the server has for this client
    State _state = State::Disconnected;
    DropReason _cause = DropReason::None;
    NetRoom _room;
    std::string _roomEndedText;
    int _actor = 0;
    RoomRejoin _rejoin;
    double _sendClock = 0;
    std::unordered_map<int, Ref<NetworkView>> _views;
    int64_t _lastViewScanFrame = -1;
    std::unordered_map<int, int> _nextViewId;  // per owner
    struct Received {
        uint32_t sequence = 0;
        int sender = 0;
    };
    std::unordered_map<int, Received> _lastState;  // per view: the newest update applied
    uint32_t _stateSequence = 0;                   // the last state message sent
    bool _holding = false;
    int64_t _releaseAtFrame = -1;
    std::vector<NetMessage> _held;
    std::vector<TransportEvent> _events;
    std::vector<TransportEvent> _pausedEvents;  // taken in while the app was paused
    std::vector<uint8_t> _encoded;
    uint64_t _sceneLoadedListener = 0;
};

/*
 * Gives a game object its identity in the room: who controls it, which components share their
 * state, and which procedures can be called on it by name. Control is worked out from the
 * NetworkClient on each call, so it follows a change of master client without the view being told.
 * Write and Read run the same observers in the same order, one to fill a stream and one to consume
 * it. Remote calls and the sender's own both end in Receive, so one permission check covers both.
 */
#include "engine/net/client/NetworkView.h"

#include <fmt/core.h>

#include "engine/core/Host.h"
#include "engine/net/client/NetworkClient.h"
#include "engine/net/client/StreamObserver.h"

// A view still at id 0 is left out; it is indexed later by Build or by FindView's scan.
void NetworkView::Awake() {
    if (viewID != 0) host().System<NetworkClient>().RegisterView(*this);
}

// Owner 0 stands for the room, so control follows the master client: when that passes from actor 2
// to actor 5, so does the answer. The result is 0 when there is no room either.
int NetworkView::ControllerActorNr() const {
    const NetworkClient& client = host().System<NetworkClient>();
    if (ownerActorNr != 0) return ownerActorNr;
    const NetRoom* room = client.CurrentRoom();
    return room ? room->masterClientId : 0;
}

bool NetworkView::IsMine() const {
    const NetworkClient& client = host().System<NetworkClient>();
    if (!client.InRoom()) return true;
    // While the place is being taken back nobody here drives anything: it all stands still.
    if (client.Reconnecting()) return false;
    // For local actor 3, a view owned by 3 is its own, one owned by 4 is not, and one owned by 0
    // is only while actor 3 is master client.
    return ownerActorNr == 0 ? client.IsMasterClient() : ownerActorNr == client.LocalActorNumber();
}

// The order of observedComponents is the order of values in the stream, so it has to match on both
// ends. Empty references and components that are not StreamObservers are skipped.
std::vector<StreamObserver*> NetworkView::Observers() const {
    std::vector<StreamObserver*> observers;
    for (const Ref<Component>& c : observedComponents)
        if (auto* o = dynamic_cast<StreamObserver*>(c.Get())) observers.push_back(o);
    return observers;
}

StateStream NetworkView::Write() {
    StateStream stream = StateStream::ForWriting();
    for (StreamObserver* o : Observers()) o->OnSerializeView(stream);
    return stream;
}

// Returns false if the stream broke or values were left over: if four were sent and the observers
// here take three, the state did not fit. The observers have already run by then, and nothing they
// took in is undone.
bool NetworkView::Read(const std::vector<StateStream::Value>& values, double sentTime) {
    StateStream stream = StateStream::ForReading(values, sentTime);
    for (StreamObserver* o : Observers()) o->OnSerializeView(stream);
    return !stream.broken() && stream.FullyRead();
}

// A name has one handler: registering it again replaces the entry, including who may call it. The
// owner is kept as a Ref so that Receive can tell when the component is gone.
void NetworkView::RegisterRpc(std::string name, RpcSender who, Component& owner, RpcHandler handler) {
    for (Procedure& p : _procedures) {
        if (p.name == name) {
            p = {std::move(name), who, Ref<Component>(&owner), std::move(handler)};
            return;
        }
    }
    _procedures.push_back({std::move(name), who, Ref<Component>(&owner), std::move(handler)});
}

// For Owner the sender is compared with the controller, so on a view with owner 0 the master
// client passes.
bool NetworkView::Allowed(RpcSender who, int sender) const {
    const NetworkClient& client = host().System<NetworkClient>();
    if (!client.InRoom()) return true;
    switch (who) {
        case RpcSender::Anyone: return true;
        case RpcSender::MasterClient: return sender == client.CurrentRoom()->masterClientId;
        case RpcSender::Owner: return sender == ControllerActorNr();
    }
    return false;
}

// In a room, only All runs here at once. Outside one there is no server to send a call back, so
// every target but Others runs here.
void NetworkView::RPC(std::string_view name, RpcTarget target, std::vector<NetValue> args) {
    NetworkClient& client = host().System<NetworkClient>();
    if (client.InRoom()) client.SendRpc(*this, name, target, args);
    // The sender runs its own call at once unless it waits for the server's order.
    const bool runHere = client.InRoom() ? target == RpcTarget::All : target != RpcTarget::Others;
    if (runHere) Receive(client.LocalActorNumber(), name, args);
}

void NetworkView::Receive(int sender, std::string_view name, const std::vector<NetValue>& args) {
    for (const Procedure& p : _procedures) {
        if (p.name != name) continue;
        if (!Allowed(p.who, sender)) {
            // Two labels are enough, since Anyone is never refused in Allowed.
            const char* who = p.who == RpcSender::MasterClient ? "the master client" : "the view's owner";
            host().log().Write(LogLevel::Warning,
                               fmt::format("RPC \"{}\" on view {} from actor {} dropped: only {} may send it", name,
                                           viewID, sender, who),
                               host().clock().realtimeSinceStartup);
            return;
        }
        // A call whose component has been destroyed is dropped without a warning.
        if (!p.owner) return;
        RpcCall call{sender, args};
        RpcHandler handler = p.handler;  // the handler may register procedures
        handler(call);
        // Leaves at once, because a handler that registered a procedure may have made _procedures
        // reallocate, and p would then dangle.
        return;
    }
    host().log().Write(LogLevel::Warning,
                       fmt::format("RPC \"{}\" on view {} from actor {} dropped: no such procedure", name, viewID,
                                   sender),
                       host().clock().realtimeSinceStartup);
}

// Only logs; the handler that finds its arguments wrong has to return by itself. The kinds are
// listed in the order received, and an empty list shows as ().
void NetworkView::LogBadArguments(std::string_view name, const std::vector<NetValue>& args, size_t expected) {
    std::string kinds;
    for (const NetValue& v : args) kinds += fmt::format("{}{}", kinds.empty() ? "" : ", ", NetValueKindName(v.index()));
    host().log().Write(LogLevel::Warning,
                       fmt::format("RPC \"{}\" on view {} dropped: it takes {} arguments, got ({})", name, viewID,
                                   expected, kinds),
                       host().clock().realtimeSinceStartup);
}

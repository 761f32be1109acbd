#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/FieldSet.h"
#include "engine/net/protocol/MessageType.h"
#include "engine/net/protocol/NetLimits.h"
#include "engine/net/protocol/NetValue.h"
#include "engine/net/protocol/StateStream.h"

class StreamObserver;

// Who may send a procedure; the receiver checks it against the sender the server stamped.
enum class RpcSender { Anyone, MasterClient, Owner };

// One procedure call as received.
struct RpcCall {
    int sender = 0;  // the true sender's actor number; 0 offline
    const std::vector<NetValue>& args;
};

// An object's network identity: its view id, its owner (a client's actor number, or 0 for the
// room) and the components whose state it streams, and the procedures that can be called on it
// across the room. With no connection every view is locally controlled and a procedure to all
// runs here at once.
class NetworkView final : public Component {
public:
    int viewID = 0;
    int ownerActorNr = 0;  // 0: owned by the room, controlled by its master client
    std::vector<Ref<Component>> observedComponents;

    // Whether this client controls the object.
    bool IsMine() const;
    // The actor that controls the object: its owner, or the master client for the room's.
    int ControllerActorNr() const;
    // Every observed component writes its state, in list order.
    StateStream Write();
    // Every observed component reads the state back, in list order; false when it did not fit.
    bool Read(const std::vector<StateStream::Value>& values, double sentTime = 0);

    // --- procedures
    using RpcHandler = std::function<void(const RpcCall&)>;
    // Registers a procedure by name with who may send it. The handler belongs to `owner` and is
    // skipped once that component is gone.
    void RegisterRpc(std::string name, RpcSender who, Component& owner, RpcHandler handler);
    // Registers a member function; calls with other argument kinds are dropped and logged.
    template <typename C, typename... Args>
    void RegisterRpc(std::string name, RpcSender who, C& owner, void (C::*method)(Args...));

    // Calls a procedure across the room (see RpcTarget).
    void RPC(std::string_view name, RpcTarget target, std::vector<NetValue> args);
    template <typename... Args>
    void RPC(std::string_view name, RpcTarget target, Args&&... args) {
        RPC(name, target, std::vector<NetValue>{ToNetValue(std::forward<Args>(args))...});
    }

    // Runs a received call if the sender may send it; otherwise drops and logs it.
    void Receive(int sender, std::string_view name, const std::vector<NetValue>& args);

    static void Fields(FieldSet<NetworkView>& f) {
        // A scene's own views take ids below the room objects' (0: not networked until created).
        f.Field("viewID", &NetworkView::viewID, {0, NetLimits::kFirstRoomObjectViewId - 1});
        f.Field("observedComponents", &NetworkView::observedComponents);
    }

    void Awake() override;

private:
    struct Procedure {
        std::string name;
        RpcSender who = RpcSender::Anyone;
        Ref<Component> owner;
        RpcHandler handler;
    };
    std::vector<StreamObserver*> Observers() const;
    bool Allowed(RpcSender who, int sender) const;

    static NetValue ToNetValue(bool v) { return v; }
    static NetValue ToNetValue(int v) { return static_cast<int32_t>(v); }
    static NetValue ToNetValue(float v) { return v; }
    static NetValue ToNetValue(double v) { return static_cast<float>(v); }
    static NetValue ToNetValue(Vec3 v) { return v; }
    static NetValue ToNetValue(Quaternion v) { return v; }
    static NetValue ToNetValue(std::string v) { return v; }
    static NetValue ToNetValue(const char* v) { return std::string(v); }
    static NetValue ToNetValue(NetValue v) { return v; }
    void LogBadArguments(std::string_view name, const std::vector<NetValue>& args, size_t expected);

    std::vector<Procedure> _procedures;
};

template <typename C, typename... Args>
void NetworkView::RegisterRpc(std::string name, RpcSender who, C& owner, void (C::*method)(Args...)) {
    C* target = &owner;
    std::string procedure = name;
    RegisterRpc(std::move(name), who, owner, [this, target, method, procedure](const RpcCall& call) {
        using Tuple = std::tuple<std::decay_t<Args>...>;
        auto matches = [&]<size_t... I>(std::index_sequence<I...>) {
            return ((std::holds_alternative<std::tuple_element_t<I, Tuple>>(call.args[I])) && ...);
        };
        if (call.args.size() != sizeof...(Args) || !matches(std::index_sequence_for<Args...>{})) {
            LogBadArguments(procedure, call.args, sizeof...(Args));
            return;
        }
        [&]<size_t... I>(std::index_sequence<I...>) {
            (target->*method)(std::get<std::tuple_element_t<I, Tuple>>(call.args[I])...);
        }
        (std::index_sequence_for<Args...>{});
    });
}

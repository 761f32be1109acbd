#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vec3.h"
#include "engine/net/protocol/MessageType.h"
#include "engine/net/protocol/NetValue.h"
#include "engine/net/protocol/NetViewState.h"

// What one member of a room sends the others through the server. Each carries its sender's
// actor number right after the type byte: the server checks it is the peer's own and relays the
// bytes unchanged, so the receiver reads the true sender.
namespace Msg {

// Master only.
struct RoomFlags {
    static constexpr MessageType kType = MessageType::RoomFlags;
    friend bool operator==(const RoomFlags&, const RoomFlags&) = default;
    int32_t sender = 0;
    uint8_t maxPlayers = 0;
    bool open = true;
    bool visible = true;
    static void Fields(auto& m, auto& f) {
        f.Field(m.sender, "sender");
        f.Field(m.maxPlayers, "maximum");
        f.Flags(m.open, m.visible);
    }
};

// Master only: the room's current level, which clears the creations cached for newcomers.
struct LoadLevel {
    static constexpr MessageType kType = MessageType::LoadLevel;
    friend bool operator==(const LoadLevel&, const LoadLevel&) = default;
    int32_t sender = 0;
    std::string scene;
    static void Fields(auto& m, auto& f) {
        f.Field(m.sender, "sender");
        f.Field(m.scene, "scene");
    }
};

struct Instantiate {
    static constexpr MessageType kType = MessageType::Instantiate;
    friend bool operator==(const Instantiate&, const Instantiate&) = default;
    int32_t sender = 0;
    int32_t viewId = 0;
    std::string templateName;
    Vec3 position;
    Quaternion rotation;
    static void Fields(auto& m, auto& f) {
        f.Field(m.sender, "sender");
        f.Field(m.viewId, "view id");
        f.Field(m.templateName, "template");
        f.Field(m.position, "position");
        f.Field(m.rotation, "rotation");
    }
};

struct Destroy {
    static constexpr MessageType kType = MessageType::Destroy;
    friend bool operator==(const Destroy&, const Destroy&) = default;
    int32_t sender = 0;
    int32_t viewId = 0;
    static void Fields(auto& m, auto& f) {
        f.Field(m.sender, "sender");
        f.Field(m.viewId, "view id");
    }
};

struct Rpc {
    static constexpr MessageType kType = MessageType::Rpc;
    friend bool operator==(const Rpc&, const Rpc&) = default;
    int32_t sender = 0;
    int32_t viewId = 0;
    RpcTarget target = RpcTarget::All;
    std::string procedure;
    std::vector<NetValue> values;  // the arguments
    static void Fields(auto& m, auto& f) {
        f.Field(m.sender, "sender");
        f.Field(m.viewId, "view id");
        f.Code(m.target, "procedure target", kRpcTargetCount);
        f.Field(m.procedure, "procedure");
        f.Field(m.values, "value count");
    }
};

// Every view a client controls, in one message per send; on the state channel.
struct State {
    static constexpr MessageType kType = MessageType::State;
    friend bool operator==(const State&, const State&) = default;
    int32_t sender = 0;
    uint32_t sequence = 0;  // counts the sender's updates, so an older one is never applied
    float time = 0;         // the send time on the sender's clock
    std::vector<NetViewState> views;
    static void Fields(auto& m, auto& f) {
        f.Field(m.sender, "sender");
        f.Field(m.sequence, "sequence");
        f.Field(m.time, "time");
        f.List(m.views, "view count", "views");
    }
};

}  // namespace Msg

#pragma once

#include <cstddef>
#include <cstdint>

// The limits the protocol lives within; the server enforces them and ENet is cut to them.
namespace NetLimits {
// Raised whenever the wire format changes: clients of another protocol are turned away.
inline constexpr uint16_t kProtocolVersion = 6;

// A client never sends a message larger than this (one datagram, no fragments); the server's
// messages (a room's people on joining) may be larger.
inline constexpr size_t kMaxClientMessageBytes = 1200;
inline constexpr size_t kMaxServerMessageBytes = 16 * 1024;
// The state updates a client is sent in one tick go in one message of about this size (one
// datagram), or in as many as they need.
inline constexpr size_t kStatesMessageBytes = 1200;
inline constexpr size_t kMaxStringBytes = 255;
inline constexpr size_t kMaxValues = 64;
inline constexpr size_t kMaxNickNameChars = 32;
inline constexpr size_t kMaxGameVersionBytes = 32;
inline constexpr int kMaxPlayersPerRoom = 64;

// Channels: room operations, procedures and creations arrive reliably and in order; state
// streams unreliably, an older update never after a newer one.
inline constexpr uint8_t kReliableChannel = 0;
inline constexpr uint8_t kStateChannel = 1;
inline constexpr size_t kChannelCount = 2;

// View ids: each actor creates ids in [actor * kViewsPerActor, (actor + 1) * kViewsPerActor);
// ids below kViewsPerActor belong to the room: those below kFirstRoomObjectViewId are the
// scene's own views, the rest are room objects made by the master client.
inline constexpr int32_t kViewsPerActor = 1000;
inline constexpr int32_t kFirstRoomObjectViewId = 100;
// The actor whose range holds the id; 0 for the room's ids.
inline constexpr int32_t OwnerOfViewId(int32_t viewId) { return viewId < 0 ? -1 : viewId / kViewsPerActor; }
}  // namespace NetLimits

#pragma once

#include <optional>
#include <variant>

#include "engine/core/Result.h"
#include "engine/net/protocol/ClientMessages.h"
#include "engine/net/protocol/ServerMessages.h"
#include "engine/net/transport/NetworkSettings.h"

// A join that servers sharing a room directory may send on: the client connects to the server a
// Redirect names and asks there for the room the directory holds a place in, or creates the room
// there, placed, so that it is not sent on again. A join goes on once at most. The game's client
// and the load generator both follow redirects with it.
class JoinRedirect {
public:
    using Join = std::variant<Msg::JoinRandom, Msg::CreateRoom, Msg::JoinNamed>;

    // A join sent to the server the client is connected to.
    void Asked(Join join);
    const Join& asked() const { return _asked; }
    // The server the redirect sends the join to: `from` with the redirect's address. What to ask
    // there waits for Arrived. An error, and nothing waits, for a second redirect of one join or
    // one to no address.
    Result<NetworkSettings> Follow(const Msg::Redirect& redirect, const NetworkSettings& from);
    // Once the server the join was sent on to welcomes the client: the join to send there, which
    // becomes the one asked. Nothing when the client was not sent on.
    std::optional<Join> Arrived();
    // The connection ended: nothing waits to be asked.
    void Reset() { _onArrival.reset(); }

private:
    Join _asked;
    bool _sentOn = false;
    std::optional<Join> _onArrival;
};

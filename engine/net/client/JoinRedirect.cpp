/*
 * Carries one join across a change of server: Follow turns a redirect into connection settings and
 * parks the message that Arrived later hands over once.
 */
#include "engine/net/client/JoinRedirect.h"

#include <fmt/core.h>

void JoinRedirect::Asked(Join join) {
    _asked = std::move(join);
    _sentOn = false;
    _onArrival.reset();
}

Result<NetworkSettings> JoinRedirect::Follow(const Msg::Redirect& redirect, const NetworkSettings& from) {
    _onArrival.reset();
    if (_sentOn) return Error{fmt::format("a second redirect of one join, to \"{}\"", redirect.server)};
    NetworkSettings there = from;
    if (Result<void> address = there.SetServer(redirect.server); !address)
        return Error{fmt::format("a redirect to \"{}\": {}", redirect.server, address.ErrorMessage())};
    if (!redirect.room.empty()) {
        _onArrival = Msg::JoinNamed{redirect.room, redirect.ticket};
    } else {
        // Create it there: the directory chose that server, so it is not asked again.
        Join next = _asked;
        if (auto* create = std::get_if<Msg::CreateRoom>(&next)) create->placed = true;
        _onArrival = std::move(next);
    }
    // Set only once the address is accepted; Arrived leaves it set, so only a new Asked allows
    // another redirect.
    _sentOn = true;
    return there;
}

std::optional<JoinRedirect::Join> JoinRedirect::Arrived() {
    std::optional<Join> next = std::move(_onArrival);
    // A moved-from optional still holds a value, so without this a second call would return a
    // hollow join.
    _onArrival.reset();
    if (next) _asked = *next;
    return next;
}

#pragma once

#include "engine/net/protocol/RejoinMessages.h"

// The proof that a rejoin comes from the person who held a place: 128 bits from the system's
// random source, made when the person joins and kept with their place, so it is bound to that
// room and actor. It is never written to a log; it leaves the server only in the Ticket message.
class RejoinTicket {
public:
    // A fresh ticket; one of all zeros (what an unset one holds) is never issued.
    static RejoinTicket Issue();

    bool issued() const;
    // Compares every word whatever the first differing one, so timing tells nothing of the ticket.
    bool Matches(const Msg::TicketWords& presented) const;
    const Msg::TicketWords& words() const { return _words; }

private:
    Msg::TicketWords _words{};
};

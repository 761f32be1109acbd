#include "engine/net/server/RejoinTicket.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

RejoinTicket RejoinTicket::Issue() {
    RejoinTicket ticket;
    do {
        // getentropy reads the kernel's random source; it fails only on a broken system, where a
        // guessable ticket would be worse than no server.
        if (getentropy(ticket._words.data(), sizeof(ticket._words)) != 0) std::abort();
    } while (!ticket.issued());
    return ticket;
}

bool RejoinTicket::issued() const {
    uint32_t any = 0;
    for (uint32_t word : _words) any |= word;
    return any != 0;
}

bool RejoinTicket::Matches(const Msg::TicketWords& presented) const {
    uint32_t difference = 0;
    for (size_t i = 0; i < _words.size(); ++i) difference |= _words[i] ^ presented[i];
    return issued() && difference == 0;
}

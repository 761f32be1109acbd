/*
 * Writes and reads the messages that give out a ticket and later present it to regain a place.
 * Both ticket-carrying messages share the same two helpers, so their ticket layout cannot drift
 * apart.
 */
#include "engine/net/protocol/RejoinMessages.h"

#include "engine/net/protocol/WireReader.h"
#include "engine/net/protocol/WireWriter.h"

namespace Msg {

namespace {

// No count precedes the words, since TicketWords fixes them at four; changing that size changes
// the wire format.
void WriteTicket(WireWriter& w, const TicketWords& ticket) {
    for (uint32_t word : ticket) w.U32(word);
}

TicketWords ReadTicket(WireReader& r) {
    TicketWords ticket{};
    for (uint32_t& word : ticket) word = r.U32("ticket");
    return ticket;
}

}  // namespace

void Ticket::Encode(WireWriter& w) const {
    WriteTicket(w, ticket);
    w.U16(keptSeconds);
}

void Ticket::Decode(WireReader& r) {
    ticket = ReadTicket(r);
    keptSeconds = r.U16("kept seconds");
}

void Rejoin::Encode(WireWriter& w) const {
    w.Str(room);
    w.I32(actor);
    WriteTicket(w, ticket);
    w.U32(received);
}

void Rejoin::Decode(WireReader& r) {
    room = r.Str("room name");
    actor = r.I32("actor");
    ticket = ReadTicket(r);
    received = r.U32("received");
}

void Rejoined::Encode(WireWriter& w) const { w.U32(missed); }

void Rejoined::Decode(WireReader& r) { missed = r.U32("missed"); }

}  // namespace Msg

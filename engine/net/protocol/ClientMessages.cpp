/*
 * Writes and reads the bodies of client requests field by field. Each Encode and its Decode list
 * the same fields in the same order, because nothing on the wire marks which field comes next. The
 * text given to a read names the field.
 */
#include "engine/net/protocol/ClientMessages.h"

#include "engine/net/protocol/WireReader.h"
#include "engine/net/protocol/WireWriter.h"

namespace Msg {

void Hello::Encode(WireWriter& w) const {
    w.U16(protocol);
    w.Str(gameVersion);
    w.Str(nickName);
}

void Hello::Decode(WireReader& r) {
    protocol = r.U16("protocol");
    gameVersion = r.Str("game version");
    nickName = r.Str("nickname");
}

// The four bools share one Flags call, so a new flag must be added at the same position in both
// Encode and Decode.
void CreateRoom::Encode(WireWriter& w) const {
    w.U8(maxPlayers);
    w.Flags(open, visible, placed, joinFirst);
}

void CreateRoom::Decode(WireReader& r) {
    maxPlayers = r.U8("maximum");
    r.Flags(15, open, visible, &placed, &joinFirst);
}

void JoinNamed::Encode(WireWriter& w) const {
    w.Str(room);
    w.U32(ticket);
}

void JoinNamed::Decode(WireReader& r) {
    room = r.Str("room name");
    ticket = r.U32("ticket");
}

void Rename::Encode(WireWriter& w) const { w.Str(nickName); }

void Rename::Decode(WireReader& r) { nickName = r.Str("nickname"); }

void HostHello::Encode(WireWriter& w) const {
    w.U16(protocol);
    w.Str(gameVersion);
    w.Str(secret);
}

void HostHello::Decode(WireReader& r) {
    protocol = r.U16("protocol");
    gameVersion = r.Str("game version");
    secret = r.Str("secret");
}

// Both reason and text are strings, so swapping them on one side would still decode, but with
// their values exchanged.
void RemovePlayer::Encode(WireWriter& w) const {
    w.I32(actor);
    w.Str(reason);
    w.Str(text);
}

void RemovePlayer::Decode(WireReader& r) {
    actor = r.I32("actor");
    reason = r.Str("reason");
    text = r.Str("text");
}

}  // namespace Msg

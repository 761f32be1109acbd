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

void CreateRoom::Encode(WireWriter& w) const {
    w.U8(maxPlayers);
    w.Flags(open, visible, placed);
}

void CreateRoom::Decode(WireReader& r) {
    maxPlayers = r.U8("maximum");
    r.Flags(7, open, visible, &placed);
}

void JoinNamed::Encode(WireWriter& w) const {
    w.Str(room);
    w.U32(ticket);
}

void JoinNamed::Decode(WireReader& r) {
    room = r.Str("room name");
    ticket = r.U32("ticket");
}

}  // namespace Msg

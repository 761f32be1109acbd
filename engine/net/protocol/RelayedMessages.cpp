/*
 * Turns the messages that room members send each other into wire bytes and back. The bytes carry
 * no field names or tags, so each Decode must read exactly the fields its Encode wrote, in the
 * same order and widths. The sender leads each message, and the type byte is left to the caller. A
 * bad read is remembered by the WireReader, so a decoded message is only to be used once failed()
 * is false.
 */
#include "engine/net/protocol/RelayedMessages.h"

#include <fmt/core.h>

#include "engine/net/protocol/WireReader.h"
#include "engine/net/protocol/WireWriter.h"

namespace Msg {

void RoomFlags::Encode(WireWriter& w) const {
    w.I32(sender);
    w.U8(maxPlayers);
    // Both flags share one byte, open in bit 0 and visible in bit 1: an open but hidden room
    // writes 1.
    w.Flags(open, visible);
}

void RoomFlags::Decode(WireReader& r) {
    sender = r.I32("sender");
    maxPlayers = r.U8("maximum");
    r.Flags(3, open, visible);
}

void LoadLevel::Encode(WireWriter& w) const {
    w.I32(sender);
    w.Str(scene);
}

void LoadLevel::Decode(WireReader& r) {
    sender = r.I32("sender");
    scene = r.Str("scene");
}

void Instantiate::Encode(WireWriter& w) const {
    w.I32(sender);
    w.I32(viewId);
    w.Str(templateName);
    w.V3(position);
    w.Q(rotation);
}

void Instantiate::Decode(WireReader& r) {
    sender = r.I32("sender");
    viewId = r.I32("view id");
    templateName = r.Str("template");
    position = r.V3("position");
    rotation = r.Q("rotation");
}

void Destroy::Encode(WireWriter& w) const {
    w.I32(sender);
    w.I32(viewId);
}

void Destroy::Decode(WireReader& r) {
    sender = r.I32("sender");
    viewId = r.I32("view id");
}

void Rpc::Encode(WireWriter& w) const {
    w.I32(sender);
    w.I32(viewId);
    w.U8(static_cast<uint8_t>(target));
    w.Str(procedure);
    w.Values(values);
}

void Rpc::Decode(WireReader& r) {
    sender = r.I32("sender");
    viewId = r.I32("view id");
    uint8_t code = r.U8("target");
    // AllViaServer must stay the highest target: a code above it is refused here, before the cast.
    if (code > static_cast<uint8_t>(RpcTarget::AllViaServer))
        r.Fail(fmt::format("procedure target {} is unknown", code));
    target = static_cast<RpcTarget>(code);
    procedure = r.Str("procedure");
    values = r.Values();
}

void State::Encode(WireWriter& w) const {
    w.I32(sender);
    w.U32(sequence);
    w.F32(time);
    // A view with one float takes 4 bytes of id, 1 of count, 1 of kind and 4 of value, 10 in all.
    w.List(views, [&w](const NetViewState& v) {
        w.I32(v.viewId);
        w.Values(v.values);
    });
}

void State::Decode(WireReader& r) {
    sender = r.I32("sender");
    sequence = r.U32("sequence");
    time = r.F32("time");
    // The smallest view is five bytes: a four-byte id and a count of zero values.
    r.List(views, "view count", "views", 5, [&r] {
        NetViewState v;
        v.viewId = r.I32("view id");
        v.values = r.Values();
        return v;
    });
}

}  // namespace Msg

/*
 * Decodes a received message by using its type byte to pick a reader from a table built at compile
 * time. The static asserts tie the variant's order to the type bytes, which keeps that lookup
 * correct.
 */
#include "engine/net/protocol/NetMessage.h"

#include <array>
#include <utility>

#include <fmt/core.h>

#include "engine/net/protocol/WireReader.h"

namespace {

// Alternative 0 must have type 1, alternative 19 (JoinNamed) type 20, and so on.
template <size_t I>
constexpr bool InTypeOrder() {
    return std::variant_alternative_t<I, NetMessage>::kType == static_cast<MessageType>(I + kFirstMessageType);
}

template <size_t... I>
constexpr bool AllInTypeOrder(std::index_sequence<I...>) {
    return (InTypeOrder<I>() && ...);
}

static_assert(std::variant_size_v<NetMessage> == kLastMessageType - kFirstMessageType + 1);
static_assert(AllInTypeOrder(std::make_index_sequence<std::variant_size_v<NetMessage>>{}),
              "NetMessage's alternatives are in the order of their type bytes");

template <typename M>
NetMessage Read(WireReader& r) {
    M m;
    // A message with its own Encode must also have a matching Decode, as only Encode is tested
    // for.
    if constexpr (CodesItself<M>) m.Decode(r);
    else M::Fields(m, r);
    return m;
}

using Reader = NetMessage (*)(WireReader&);

template <size_t... I>
constexpr std::array<Reader, sizeof...(I)> ReadersOf(std::index_sequence<I...>) {
    return {&Read<std::variant_alternative_t<I, NetMessage>>...};
}

// By type byte less the first.
constexpr auto kReaders = ReadersOf(std::make_index_sequence<std::variant_size_v<NetMessage>>{});

DecodeResult Refused(DropReason reason, std::string error) {
    DecodeResult result;
    result.reason = reason;
    result.error = std::move(error);
    return result;
}

}  // namespace

// Size, emptiness and type are checked before the table is indexed, so the index stays within it.
DecodeResult DecodeMessage(std::span<const uint8_t> bytes, size_t maxBytes) {
    if (bytes.size() > maxBytes)
        return Refused(DropReason::Oversize, fmt::format("{} bytes, over the limit of {}", bytes.size(), maxBytes));
    if (bytes.empty()) return Refused(DropReason::Malformed, "an empty message");
    const uint8_t typeByte = bytes[0];
    if (typeByte < kFirstMessageType || typeByte > kLastMessageType)
        return Refused(DropReason::UnknownType, fmt::format("message type {} is unknown", typeByte));
    WireReader r(bytes.subspan(1));
    NetMessage m = kReaders[typeByte - kFirstMessageType](r);
    // Readers return a message even when a read failed, so the failure is checked once here, after
    // End has refused leftover bytes, and the message is then dropped.
    r.End();
    if (r.failed()) return Refused(DropReason::Malformed, r.error());
    DecodeResult result;
    result.message = std::move(m);
    return result;
}

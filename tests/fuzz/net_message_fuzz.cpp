// Fuzz target: the room service's message decoder, fed bytes as a peer would send them.
// Whatever the bytes, decoding never reads out of bounds, and a message that decodes encodes
// to bytes that decode to the same message again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/net/protocol/NetLimits.h"
#include "engine/net/protocol/NetMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    for (size_t limit : {NetLimits::kMaxClientMessageBytes, NetLimits::kMaxServerMessageBytes}) {
        DecodeResult first = DecodeMessage(bytes, limit);
        if (!first.message) {
            if (first.reason == DropReason::None || first.error.empty()) std::abort();  // a failure must say why
            continue;
        }
        std::vector<uint8_t> once = Encode(*first.message);
        DecodeResult second = DecodeMessage(once, NetLimits::kMaxServerMessageBytes);
        if (!second.message || Encode(*second.message) != once) std::abort();
    }
    return 0;
}

#include "engine/net/protocol/NetValue.h"

// Names follow the order of NetValue's alternatives; an index past them gives "unknown".
const char* NetValueKindName(size_t kind) {
    static const char* const names[] = {"bool", "int", "float", "vector", "rotation", "string"};
    return kind < std::variant_size_v<NetValue> ? names[kind] : "unknown";
}

/*
 * Spells argument kinds and operation signatures for messages: without an argument "Stop" reads
 * "Stop()", with an int "Wait" reads "Wait(int)", and a kind outside the enum reads "?".
 */
#include "engine/data/MethodInfo.h"

const char* ArgumentKindName(ArgumentKind kind) {
    switch (kind) {
        case ArgumentKind::None: return "nothing";
        case ArgumentKind::Bool: return "bool";
        case ArgumentKind::Int: return "int";
        case ArgumentKind::Float: return "float";
        case ArgumentKind::Double: return "double";
        case ArgumentKind::String: return "string";
    }
    return "?";
}

std::string MethodInfo::Signature() const {
    return name + "(" + (argument == ArgumentKind::None ? "" : ArgumentKindName(argument)) + ")";
}

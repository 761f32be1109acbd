#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Someone in a room, as its members know them.
struct NetPerson {
    int32_t actor = 0;
    std::string nickName;
    friend bool operator==(const NetPerson&, const NetPerson&) = default;

    static constexpr size_t kMinBytes = 5;  // an actor and an empty name
    static void Fields(auto& p, auto& f) {
        f.Field(p.actor, "person's actor");
        f.Field(p.nickName, "person's nickname");
    }
};

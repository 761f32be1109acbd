#pragma once

#include <cstdint>
#include <string>

// Someone in a room, as its members know them.
struct NetPerson {
    int32_t actor = 0;
    std::string nickName;
    friend bool operator==(const NetPerson&, const NetPerson&) = default;
};

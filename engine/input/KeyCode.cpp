/*
 * Maps key codes to their spelling through a table indexed by the enum's value.
 */
#include "engine/input/KeyCode.h"

#include <array>

namespace {

// The order must match KeyCode entry for entry; a key added to the enum needs its name at the same
// position here.
constexpr std::array<std::string_view, KeyCodeCount> Names = {
    "None",       "Backspace",   "Tab",
    "Return",     "KeypadEnter", "Escape",
    "Space",      "Alpha0",      "Alpha1",
    "Alpha2",     "Alpha3",      "Alpha4",
    "Alpha5",     "Alpha6",      "Alpha7",
    "Alpha8",     "Alpha9",      "A",
    "B",          "C",           "D",
    "E",          "F",           "G",
    "H",          "I",           "J",
    "K",          "L",           "M",
    "N",          "O",           "P",
    "Q",          "R",           "S",
    "T",          "U",           "V",
    "W",          "X",           "Y",
    "Z",          "UpArrow",     "DownArrow",
    "RightArrow", "LeftArrow",   "LeftShift",
    "RightShift", "LeftControl", "RightControl",
    "LeftAlt",    "RightAlt",    "Mouse0",
    "Mouse1",     "Mouse2",
};
// A missing name would leave the last element empty and fail here.
static_assert(Names[KeyCodeCount - 1] == "Mouse2", "one name per key code, in enum order");

}  // namespace

std::string_view KeyCodeName(KeyCode key) {
    auto index = static_cast<size_t>(key);
    // KeyCode::Count and anything above it give "Unknown" instead of reading past the table.
    return index < Names.size() ? Names[index] : "Unknown";
}

#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

// The reliable messages the server sent a room's people, one copy for the whole room, as far
// back as a rejoin may need them. A client counts what it takes in since it joined; each member
// keeps only its Position here (where its count began, and what since was not its), so a
// rejoin's count finds exactly what it missed: the messages lost on the way and those sent while
// it was away, which it is sent again in order. A count the log no longer covers is refused.
//
// A message goes to the room (every member but perhaps its sender, and those away) or to one
// member alone; with one copy, what a member was sent is the room's messages that did not leave
// it out plus those to it alone, so it is counted from four numbers rather than kept.
class RejoinLog {
public:
    // Bytes kept at most, each message's bookkeeping counted in: past it the oldest go.
    static constexpr size_t kMaxBytes = 512 * 1024;

    // One member's place in the log.
    struct Position {
        int32_t actor = 0;
        uint64_t from = 0;       // the room's messages before its count began
        uint64_t aloneFrom = 0;  // of those, to one member alone
        uint32_t toItAlone = 0;  // since: to it alone
        uint32_t leftItOut = 0;  // since: to the room but it
    };

    // A member whose count starts now (a join).
    Position Start(int32_t actor) const { return {actor, _sent, _alone, 0, 0}; }
    // A message to the room, leaving out `except` when given (its sender); it is kept at `now`.
    void ToRoom(std::span<const uint8_t> bytes, Position* except, double now);
    // A message to one member alone.
    void ToOne(std::span<const uint8_t> bytes, Position& to, double now);
    // Lets the messages kept before `before` go: nobody may miss them any more.
    void Forget(double before);

    // The messages the member was sent since its count began.
    uint32_t SentTo(const Position& member) const;
    // Those after the first `received`, oldest first; nullopt when some of them are no longer
    // kept, or the count is past what was sent.
    std::optional<std::vector<std::vector<uint8_t>>> After(const Position& member, uint32_t received) const;

    size_t keptMessages() const { return _entries.size(); }
    size_t keptBytes() const { return _bytes.size(); }

private:
    struct Entry {
        double at = 0;
        int32_t actor = 0;  // the one member it went to alone, or the one the room's left out (0: none)
        uint32_t size : 31 = 0;
        uint32_t alone : 1 = 0;
        bool For(const Position& member) const { return (alone != 0) == (actor == member.actor); }
    };
    static_assert(sizeof(Entry) == 16, "one kept message's bookkeeping");
    void Keep(std::span<const uint8_t> bytes, int32_t actor, bool alone, double now);
    void DropOldest();
    size_t Weight() const { return _bytes.size() + _entries.size() * sizeof(Entry); }

    std::deque<Entry> _entries;
    std::deque<uint8_t> _bytes;  // every kept message's bytes, one after another
    uint64_t _sent = 0;          // messages since the room began
    uint64_t _alone = 0;         // of them, to one member alone
    uint64_t _first = 0;         // the number of the oldest kept
};

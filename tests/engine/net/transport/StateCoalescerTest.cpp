#include <gtest/gtest.h>

#include <vector>

#include "engine/net/protocol/NetLimits.h"
#include "engine/net/protocol/NetMessage.h"
#include "engine/net/transport/StateCoalescer.h"

namespace {

Msg::State Update(int32_t sender, uint32_t sequence, std::vector<int32_t> views, int32_t value = 0) {
    Msg::State s;
    s.sender = sender;
    s.sequence = sequence;
    for (int32_t v : views) s.views.push_back({v, {NetValue(value)}});
    return s;
}

std::vector<uint8_t> Batch(const std::vector<Msg::State>& states) {
    Msg::States m;
    m.states = states;
    return Encode(m);
}

std::vector<Msg::State> Unpack(const std::vector<std::vector<uint8_t>>& messages) {
    std::vector<Msg::State> out;
    for (const auto& bytes : messages) {
        EXPECT_LE(bytes.size(), NetLimits::kStatesMessageBytes + 200);
        DecodeResult d = DecodeMessage(bytes, NetLimits::kMaxServerMessageBytes);
        EXPECT_TRUE(d.message) << d.error;
        if (!d.message) continue;
        for (auto& s : std::get<Msg::States>(*d.message).states) out.push_back(s);
    }
    return out;
}

// A peer that lags is sent, once it catches up, only the newest update of each stream: the same
// sender's same views replace the waiting update, other senders and a master's other batch of
// views wait beside it, in the order they first came.
TEST(StateCoalescer, TheNewestUpdateOfEachStreamWaitsAndNothingStacks) {
    StateCoalescer waiting;
    for (uint32_t tick = 1; tick <= 50; ++tick) {
        ASSERT_TRUE(waiting.Add(Batch({Update(1, tick, {1000}), Update(2, tick, {1, 2}, 7), Update(2, tick, {150})})));
        ASSERT_TRUE(waiting.Add(Batch({Update(3, tick, {3000})})));
    }
    EXPECT_EQ(waiting.count(), 4u);
    std::vector<std::vector<uint8_t>> messages;
    waiting.Take(messages);
    EXPECT_TRUE(waiting.empty());
    EXPECT_EQ(waiting.bytes(), 0u);
    const std::vector<Msg::State> out = Unpack(messages);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], Update(1, 50, {1000}));
    EXPECT_EQ(out[1], Update(2, 50, {1, 2}, 7));
    EXPECT_EQ(out[2], Update(2, 50, {150}));
    EXPECT_EQ(out[3], Update(3, 50, {3000}));
}

// Many streams waiting go out in messages of the usual size, none lost; what is not a States
// message, or is cut short, is refused rather than half taken.
TEST(StateCoalescer, ManyStreamsAreSplitIntoUsualSizedMessagesAndBrokenInputIsRefused) {
    StateCoalescer waiting;
    std::vector<Msg::State> sent;
    for (int32_t actor = 1; actor <= 60; ++actor) sent.push_back(Update(actor, 1, {actor * 1000, actor * 1000 + 1}));
    for (size_t i = 0; i < sent.size(); i += 20)
        ASSERT_TRUE(waiting.Add(Batch(std::vector<Msg::State>(sent.begin() + i, sent.begin() + i + 20))));
    std::vector<std::vector<uint8_t>> messages;
    waiting.Take(messages);
    EXPECT_GT(messages.size(), 1u);
    EXPECT_EQ(Unpack(messages), sent);

    std::vector<uint8_t> cut = Batch({Update(1, 1, {1000})});
    cut.pop_back();
    cut.pop_back();
    const std::vector<uint8_t> notStates = Encode(Update(1, 1, {1000}));
    for (const auto& bad : {cut, notStates, std::vector<uint8_t>{}}) {
        StateCoalescer fresh;
        EXPECT_FALSE(fresh.Add(bad));
    }
}

}  // namespace

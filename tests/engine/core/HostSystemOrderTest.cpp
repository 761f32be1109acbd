#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"

namespace {

std::vector<std::string> gCalls;

template <SystemOrder Order, char Tag>
struct Recording : HostSystem {
    static constexpr SystemOrder kOrder = Order;
    explicit Recording(Host& h) : host(h) {}
    ~Recording() override { gCalls.push_back(Name() + " gone"); }
    static std::string Name() { return std::string(1, Tag); }
    void SampleInput() override { gCalls.push_back(Name() + " input"); }
    void EndOfFrame() override { gCalls.push_back(Name() + " end"); }
    Host& host;
};
using Early = Recording<SystemOrder::Input, 'E'>;
using Middle = Recording<SystemOrder::Physics, 'M'>;

// A late system that makes an earlier one the first time it samples input.
struct Maker : HostSystem {
    static constexpr SystemOrder kOrder = SystemOrder::Game;
    explicit Maker(Host& h) : host(h) {}
    ~Maker() override { gCalls.push_back("maker gone"); }
    void SampleInput() override {
        gCalls.push_back("maker input");
        host.System<Early>();
    }
    Host& host;
};

TEST(HostSystems, RunInTheirWrittenOrderWhateverOrderTheyWereMadeInAndGoInReverseOfMaking) {
    gCalls.clear();
    {
        Host host;
        host.System<Middle>();
        host.System<Maker>();
        EXPECT_EQ(host.FindSystem<Early>(), nullptr);
        host.Frame(0.02f);
        // Made during a pass behind the running one: it joins from the next pass (the frame's end)
        // on, and the one that made it runs once.
        EXPECT_EQ(gCalls, (std::vector<std::string>{"M input", "maker input", "E end", "M end"}));
        ASSERT_NE(host.FindSystem<Early>(), nullptr);
        gCalls.clear();
        host.Frame(0.02f);
        EXPECT_EQ(gCalls, (std::vector<std::string>{"E input", "M input", "maker input", "E end", "M end"}));
        gCalls.clear();
    }
    EXPECT_EQ(gCalls, (std::vector<std::string>{"E gone", "maker gone", "M gone"}));
}

}  // namespace

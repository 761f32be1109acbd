#include <gtest/gtest.h>

#include "engine/core/Host.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/physics/BoxCollider.h"

namespace {

// An L of two floors: a 20 x 6 strip along x and a 6 x 20 strip along z from its end.
class NavigationTest : public ::testing::Test {
protected:
    Host host;
    Host::Scope scope{host};
    NavMeshSurface* surface = nullptr;

    void SetUp() override {
        Floor({0, -0.5f, 0}, {20, 1, 6});
        Floor({7, -0.5f, 13}, {6, 1, 20});
        host.BeginBuild();
        surface = &host.CreateGameObject("Surface").AddComponent<NavMeshSurface>();
        host.EndBuild();
    }
    void Floor(Vec3 at, Vec3 size) {
        GameObject& o = host.CreateGameObject("Floor");
        o.transform().SetPosition(at);
        o.AddComponent<BoxCollider>().SetSize(size);
    }
    NavMeshAgent& Agent(Vec3 at) {
        GameObject& o = host.CreateGameObject("Agent");
        o.transform().SetPosition(at);
        NavMeshAgent& agent = o.AddComponent<NavMeshAgent>();
        host.Frame(1.0f / 60);
        return agent;
    }
};

TEST_F(NavigationTest, AgentGoesRoundTheCornerAtItsSpeed) {
    ASSERT_TRUE(surface->navMesh());
    NavMeshAgent& agent = Agent({-8, 0, 0});
    agent.speed = 4;
    agent.acceleration = 8;
    ASSERT_TRUE(agent.SetDestination({7, 0, 20}));
    // Round the inside corner: longer than the straight line, not much longer than the legs.
    const float planned = agent.remainingDistance();
    EXPECT_GT(planned, Vec3::Distance({-8, 0, 0}, {7, 0, 20}));
    EXPECT_LT(planned, 15 + 20 + 1);
    host.Run(0.5f);
    EXPECT_NEAR(agent.velocity().Magnitude(), 4, 0.1f) << "full speed after half a second at 8 units/s²";
    host.Run(12);
    EXPECT_FALSE(agent.hasPath());
    EXPECT_EQ(agent.remainingDistance(), 0);
    EXPECT_NEAR(agent.transform().position().x, 7, 0.01f);
    EXPECT_NEAR(agent.transform().position().z, 20, 0.01f);
}

TEST_F(NavigationTest, StoppedAgentHoldsItsPlaceAndKeepsItsPath) {
    NavMeshAgent& agent = Agent({-8, 0, 0});
    agent.stoppingDistance = 2;
    ASSERT_TRUE(agent.SetDestination({8, 0, 0}));
    agent.isStopped = true;
    host.Run(1);
    EXPECT_NEAR(agent.transform().position().x, -8, 1e-4f);
    EXPECT_TRUE(agent.hasPath());
    agent.isStopped = false;
    host.Run(10);
    EXPECT_NEAR(agent.transform().position().x, 6, 0.01f) << "stops stoppingDistance short";
}

TEST_F(NavigationTest, DestinationOffTheSurface) {
    NavMeshAgent& agent = Agent({-8, 0, 0});
    EXPECT_EQ(agent.destination(), agent.transform().position()) << "nothing asked: where it stands";
    EXPECT_FALSE(agent.SetDestination({0, 0, -40})) << "far from any floor";
    EXPECT_FALSE(agent.hasPath());
    // Just past the edge: it goes to the edge and reports what was asked.
    ASSERT_TRUE(agent.SetDestination({-11, 0, 0}));
    EXPECT_EQ(agent.destination().x, -11);
    host.Run(3);
    EXPECT_GT(agent.transform().position().x, -10.0f);
    EXPECT_LT(agent.transform().position().x, -9.0f);
}

TEST_F(NavigationTest, NoGeometryIsAClearError) {
    Host empty;
    Host::Scope s(empty);
    empty.BeginBuild();
    NavMeshSurface& none = empty.CreateGameObject("Surface").AddComponent<NavMeshSurface>();
    empty.EndBuild();
    EXPECT_FALSE(none.navMesh());
    EXPECT_TRUE(empty.log().Contains("no geometry"));
}

}  // namespace

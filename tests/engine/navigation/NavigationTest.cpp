/*
 * Builds navigation meshes over small sets of box floors and checks what agents and the build
 * cache make of them. The fixture lays the floors first and adds the surface between BeginBuild
 * and EndBuild; the mesh is read after that. Tests then place an agent, give it a destination and
 * run simulated time in the host before looking at where it stands. Later tests load the same or
 * altered floors in a second host, to see when two meshes share one built surface, and drive a
 * small cache directly to count its builds.
 */
#include <gtest/gtest.h>

#include "engine/core/Host.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshCache.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/physics/BoxCollider.h"

namespace {

// The object goes into the current host, so a Host::Scope has to be active. With its centre at y =
// -0.5 and a height of 1, a floor's top lies at y = 0, the height at which the tests place agents.
void Floor(Vec3 at, Vec3 size) {
    GameObject& o = Host::Current().CreateGameObject("Floor");
    o.transform().SetPosition(at);
    o.AddComponent<BoxCollider>().SetSize(size);
}

// An L of two floors: a 20 x 6 strip along x and a 6 x 20 strip along z from its end.
class NavigationTest : public ::testing::Test {
protected:
    Host host;
    // Declared after host, so that the host exists when it becomes current and still exists when
    // the scope ends.
    Host::Scope scope{host};
    NavMeshSurface* surface = nullptr;

    void SetUp() override {
        // Covers x from -10 to 10 and z from -3 to 3. The second floor covers x from 4 to 10 and z
        // from 3 to 23, so the two meet along z = 3.
        Floor({0, -0.5f, 0}, {20, 1, 6});
        Floor({7, -0.5f, 13}, {6, 1, 20});
        host.BeginBuild();
        surface = &host.CreateGameObject("Surface").AddComponent<NavMeshSurface>();
        host.EndBuild();
    }
    // Runs one frame before handing the agent out, so a test never gives orders to an agent that
    // has not been through a frame.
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
    // The legs are 15 along x and 20 along z, and the straight line is 25. The planned length must
    // fall between 25 and 36.
    ASSERT_TRUE(agent.SetDestination({7, 0, 20}));
    // Round the inside corner: longer than the straight line, not much longer than the legs.
    const float planned = agent.remainingDistance();
    EXPECT_GT(planned, Vec3::Distance({-8, 0, 0}, {7, 0, 20}));
    EXPECT_LT(planned, 15 + 20 + 1);
    // 8 units/s² for 0.5 s gives 4 units/s, which is just the speed limit.
    host.Run(0.5f);
    EXPECT_NEAR(agent.velocity().Magnitude(), 4, 0.1f) << "full speed after half a second at 8 units/s²";
    // At most 36 units at 4 units/s take about 9 s, so 12 s leave room for starting and braking.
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
    // Set after the destination, so the test sees a path being held rather than one never planned.
    agent.isStopped = true;
    host.Run(1);
    EXPECT_NEAR(agent.transform().position().x, -8, 1e-4f);
    EXPECT_TRUE(agent.hasPath());
    agent.isStopped = false;
    host.Run(10);
    // The destination is x = 8 and the stopping distance 2, so the agent rests at 6.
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
    // Makes the empty host current in place of the fixture's, whose floors play no part here.
    Host::Scope s(empty);
    empty.BeginBuild();
    NavMeshSurface& none = empty.CreateGameObject("Surface").AddComponent<NavMeshSurface>();
    empty.EndBuild();
    EXPECT_FALSE(none.navMesh());
    EXPECT_TRUE(empty.log().Contains("no geometry"));
}

// The same L loaded in another host, or changed, as a course loaded again or under an overlay.
struct OtherLoad {
    Host host;
    Host::Scope scope{host};
    NavMeshSurface* surface = nullptr;

    // The defaults repeat the fixture's floors and agent radius, so a caller changes just the
    // input it wants to differ.
    explicit OtherLoad(Vec3 secondFloorAt = {7, -0.5f, 13}, float agentRadius = NavMeshBuildSettings{}.agentRadius) {
        Floor({0, -0.5f, 0}, {20, 1, 6});
        Floor(secondFloorAt, {6, 1, 20});
        host.BeginBuild();
        surface = &host.CreateGameObject("Surface").AddComponent<NavMeshSurface>();
        // Must come before EndBuild, or the build would not see this radius.
        surface->settings.agentRadius = agentRadius;
        host.EndBuild();
    }
};

TEST_F(NavigationTest, ALoadOfTheSameGeometrySharesTheSurfaceAndAChangedOneBuildsAnew) {
    ASSERT_TRUE(surface->navMesh());
    auto again = std::make_unique<OtherLoad>();
    ASSERT_TRUE(again->surface->navMesh());
    EXPECT_TRUE(again->surface->navMesh()->SharesSurfaceWith(*surface->navMesh()));
    // Sharing covers the built surface alone: the mesh objects stay separate.
    EXPECT_NE(again->surface->navMesh(), surface->navMesh()) << "each load searches on its own";

    const struct {
        const char* what;
        Vec3 secondFloorAt;
        float agentRadius;
    } changed[] = {{"a floor moved", {7, -0.5f, 13.25f}, 0.5f}, {"a wider agent", {7, -0.5f, 13}, 0.75f}};
    for (const auto& c : changed) {
        OtherLoad other(c.secondFloorAt, c.agentRadius);
        ASSERT_TRUE(other.surface->navMesh()) << c.what;
        EXPECT_FALSE(other.surface->navMesh()->SharesSurfaceWith(*surface->navMesh())) << c.what;
    }

    // The shared surface outlives the load that built it, and plans as the first did.
    Vec3 start, end;
    std::vector<Vec3> first, second;
    ASSERT_TRUE(surface->navMesh()->SamplePosition({-8, 0, 0}, {2, 2, 2}, start));
    ASSERT_TRUE(surface->navMesh()->SamplePosition({7, 0, 20}, {2, 2, 2}, end));
    ASSERT_TRUE(surface->navMesh()->FindPath(start, end, {2, 2, 2}, first));
    // Drops the cache's hold on the surface. With the first load's surface object destroyed below
    // as well, the second load's mesh has to keep the shared data alive by itself.
    NavMeshCache::Shared().Clear();
    {
        Host::Scope s(host);
        host.Destroy(surface->gameObject());
        host.Frame(1.0f / 60);
    }
    Host::Scope s(again->host);
    ASSERT_TRUE(again->surface->navMesh()->FindPath(start, end, {2, 2, 2}, second));
    EXPECT_EQ(second, first);
}

TEST(NavMeshCacheTest, BuildsOnlyWhatItDoesNotKeep) {
    // One 10 x 10 floor, up side up.
    const std::vector<Vec3> vertices{{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    // The winding decides which side is up: for 0, 2, 1 the cross product of the edges 0-2 and 0-1
    // points along +y. The other list swaps two corners in each triangle and so faces down.
    const std::vector<int> floor{0, 2, 1, 0, 3, 2};
    const std::vector<int> upsideDown{0, 1, 2, 0, 2, 3};
    NavMeshCache cache(1);

    auto a = cache.Get(vertices, floor, {});
    auto b = cache.Get(vertices, floor, {});
    ASSERT_TRUE(a && b);
    EXPECT_EQ(cache.builds(), 1u);
    EXPECT_TRUE(b.Value()->SharesSurfaceWith(*a.Value()));

    auto flipped = cache.Get(vertices, upsideDown, {});
    EXPECT_FALSE(flipped) << "nothing walkable faces up";
    // A failed build counts as a build, though it takes no place in the cache and leaves the first
    // entry there.
    EXPECT_EQ(cache.builds(), 2u);
    EXPECT_EQ(cache.size(), 1u) << "a failure is not kept";

    NavMeshBuildSettings finer;
    finer.cellSize = 0.2f;
    // The cell size is part of what is looked up, so this is the third build. With room for one
    // entry it pushes the first out, and asking for the first again below makes the fourth.
    auto c = cache.Get(vertices, floor, finer);
    ASSERT_TRUE(c);
    EXPECT_FALSE(c.Value()->SharesSurfaceWith(*a.Value()));
    EXPECT_EQ(cache.size(), 1u) << "past its capacity the least recently used goes";
    auto d = cache.Get(vertices, floor, {});
    ASSERT_TRUE(d);
    EXPECT_EQ(cache.builds(), 4u);
    EXPECT_FALSE(d.Value()->SharesSurfaceWith(*a.Value()));
    EXPECT_GT(a.Value()->polygonCount(), 0) << "what was handed out outlives its entry";
}

}  // namespace

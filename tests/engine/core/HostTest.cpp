/*
 * Drives hosts by hand to pin down what belongs to each one: its instance slots, log, random
 * sequence, clock, transforms and components. Static calls such as Debug::Log and Time::time act
 * on the host whose Host::Scope is open, so tests that use them open one first. Time passes only
 * through Frame and Frames with given lengths, which makes step counts and times exact enough to
 * compare. Work put off to the end of a frame, such as Destroy, needs a Frame call before its
 * effect is checked.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/Engine.h"

namespace {

class Manager : public Component {
public:
    // One static object for the program, yet it answers for the host in scope: the first test
    // below finds it empty in b while a has a Manager.
    static inline InstanceSlot<Manager> Instance;
    int value = 0;
    void Awake() override {
        // The first copy to awake keeps the slot. A later one must return before the assignment,
        // or it would take the slot over and then disappear with its object.
        if (Instance) {
            Destroy(gameObject());
            return;
        }
        Instance = this;
    }
};

TEST(Hosts, TwoHostsKeepTheirOwnInstanceLogAndRandomSequence) {
    Host a({.seed = 7});
    Host b({.seed = 7});
    {
        Host::Scope s(a);
        a.CreateGameObject("m").AddComponent<Manager>().value = 1;
        Debug::Log("only in a");
    }
    {
        Host::Scope s(b);
        EXPECT_FALSE(Manager::Instance);
        b.CreateGameObject("m").AddComponent<Manager>().value = 2;
    }
    std::vector<int> fromA, fromB;
    {
        Host::Scope s(a);
        EXPECT_EQ(Manager::Instance->value, 1);
        for (int i = 0; i < 5; ++i) fromA.push_back(Random::Range(0, 1000));
    }
    {
        Host::Scope s(b);
        EXPECT_EQ(Manager::Instance->value, 2);
        // With this draw, fromB holds draws 2 to 6 of the sequence for seed 7, while fromA and
        // fromC hold draws 1 to 5. That is why fromB must differ although the seeds are equal.
        Random::Range(0, 1000);  // b's draws do not move a's sequence
        for (int i = 0; i < 5; ++i) fromB.push_back(Random::Range(0, 1000));
    }
    Host c({.seed = 7});
    std::vector<int> fromC;
    // Draws from the host directly, without a scope; the match with fromA shows that Random::Range
    // uses the generator of the host in scope.
    for (int i = 0; i < 5; ++i) fromC.push_back(c.random().Range(0, 1000));
    EXPECT_EQ(fromA, fromC);
    EXPECT_NE(fromA, fromB);
    EXPECT_TRUE(a.log().Contains("only in a"));
    EXPECT_FALSE(b.log().Contains("only in a"));
}

TEST(Hosts, SecondManagerCopyDestroysItselfAndInstanceEmptiesWithTheFirst) {
    Host host;
    Host::Scope s(host);
    Manager& first = host.CreateGameObject("first").AddComponent<Manager>();
    host.CreateGameObject("second").AddComponent<Manager>();
    // The second Manager asked for its destruction in Awake; the object goes when this frame ends.
    host.Frame(0.02f);
    EXPECT_EQ(Manager::Instance.Get(), &first);
    EXPECT_EQ(GameObject::Find("second"), nullptr);
    Component::Destroy(first.gameObject());
    host.Frame(0.02f);
    EXPECT_FALSE(Manager::Instance);
}

TEST(Hosts, RandomRangesStayInBounds) {
    RandomGenerator r(3);
    bool sawMin = false;
    for (int i = 0; i < 2000; ++i) {
        // The upper end is excluded for integers, so the results are -2 to 2. For floats the upper
        // end is allowed.
        int v = r.Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        sawMin |= v == -2;
        float f = r.Range(1.0f, 3.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 3.0f);
    }
    EXPECT_TRUE(sawMin);
    // An empty range gives back its lower bound.
    EXPECT_EQ(r.Range(5, 5), 5);
}

TEST(Hosts, ClockScalesGameTimeAndReportsFixedStepInsideFixedUpdate) {
    struct Probe : Component {
        float fixedDelta = 0;
        void FixedUpdate() override { fixedDelta = Time::deltaTime(); }
    };
    Host host;
    Host::Scope s(host);
    auto& probe = host.CreateGameObject().AddComponent<Probe>();
    Time::SetTimeScale(0.5f);
    // Sixty frames of 1/60 s make 1 s of real time and, at scale 0.5, 0.5 s of game time. Adding
    // up sixty floats rounds, hence the tolerance below.
    host.Frames(60, 1.0f / 60);
    EXPECT_NEAR(Time::time(), 0.5f, 1e-4);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 1.0f, 1e-4);
    EXPECT_EQ(Time::frameCount(), 60);
    EXPECT_EQ(host.clock().physicsStepCount, 25u);  // 0.5 s of game time at 0.02 s a step
    // The time scale changes how many steps run, not their length: a step stays 0.02 s and does
    // not become 0.01 s.
    EXPECT_FLOAT_EQ(probe.fixedDelta, 0.02f);
    Time::SetTargetFrameRate(30);
    EXPECT_EQ(Time::targetFrameRate(), 30);
}

TEST(Hosts, QuitAndPauseReachTheApp) {
    struct Pausable : Component {
        std::vector<bool> seen;
        void OnApplicationPause(bool p) override { seen.push_back(p); }
    };
    Host host;
    Host::Scope s(host);
    auto& p = host.CreateGameObject().AddComponent<Pausable>();
    host.SetApplicationPaused(true);
    host.SetApplicationPaused(false);
    EXPECT_EQ(p.seen, (std::vector<bool>{true, false}));
    EXPECT_FALSE(host.quitRequested());
    // Only raises the request that quitRequested reports; the host and the test carry on.
    Application::Quit();
    EXPECT_TRUE(host.quitRequested());
    EXPECT_FALSE(Application::version().empty());
}

TEST(Transforms, ReparentingKeepsOrResetsTheWorldPlacement) {
    Host host;
    Host::Scope s(host);
    Transform& parent = host.CreateGameObject("p").transform();
    Transform& child = host.CreateGameObject("c").transform();
    parent.SetPosition({10, 0, 0});
    parent.SetRotation(Quaternion::Euler(0, 90, 0));
    parent.SetLocalScale({2, 2, 2});
    child.SetPosition({10, 0, 2});

    // With true the world placement is kept and the local one worked out. The child lies (0, 0, 2)
    // from the parent; a yaw of 90 turns local -x to world +z, and the scale of 2 halves the
    // distance, which gives (-1, 0, 0).
    child.SetParent(&parent, true);
    EXPECT_TRUE(ApproximatelyEqual(child.position(), {10, 0, 2}));
    EXPECT_TRUE(ApproximatelyEqual(child.localPosition(), {-1, 0, 0}));
    EXPECT_TRUE(ApproximatelyEqual(child.lossyScale(), {1, 1, 1}));

    // With false the local values are kept, so the child is at world (-1, 0, 0) until it is
    // attached again, which brings it back to (10, 0, 2).
    child.SetParent(nullptr, false);
    child.SetParent(&parent, false);
    EXPECT_TRUE(ApproximatelyEqual(child.localPosition(), {-1, 0, 0}));
    EXPECT_TRUE(ApproximatelyEqual(child.position(), {10, 0, 2}));

    Transform& grandChild = host.CreateGameObject("g").transform();
    grandChild.SetParent(&child, false);
    child.SetParent(&grandChild);  // a cycle is refused
    EXPECT_EQ(child.parent(), &parent);
    // The path starts below the transform that is asked and separates names with slashes.
    EXPECT_EQ(parent.Find("c/g"), &grandChild);
    EXPECT_EQ(parent.Find("c/x"), nullptr);
    EXPECT_TRUE(host.log().Contains("its own child"));
}

TEST(Transforms, LookAtAndDirectionsFollowTheYawRule) {
    Host host;
    Host::Scope s(host);
    Transform& t = host.CreateGameObject().transform();
    t.SetEulerAngles({0, 180, 0});
    EXPECT_TRUE(ApproximatelyEqual(t.forward(), {0, 0, -1}));
    t.SetEulerAngles({0, 270, 0});
    EXPECT_TRUE(ApproximatelyEqual(t.forward(), {-1, 0, 0}));
    t.SetPosition({1, 0, 1});
    // The target lies (0, 0, 4) away, straight along +z. Local and world axes then agree, so the
    // Translate below moves z from 1 to 2.
    t.LookAt(Vec3{1, 0, 5});
    EXPECT_TRUE(ApproximatelyEqual(t.forward(), {0, 0, 1}));
    t.Translate({0, 0, 1});
    EXPECT_TRUE(ApproximatelyEqual(t.position(), {1, 0, 2}));
}

// Only what is watched (by physics) at or below a moved transform is listed, once until taken.
TEST(Transforms, ChangesReachTheHostListOnlyWhereSomethingWatches) {
    Host host;
    Host::Scope s(host);
    Transform& camera = host.CreateGameObject("camera").transform();
    Transform& platform = host.CreateGameObject("platform").transform();
    Transform& crate = host.CreateGameObject("crate").transform();
    crate.SetParent(&platform);
    // The watch also counts for the ancestors, which is how moving the platform gets it listed.
    crate.Watch();
    camera.SetPosition({1, 2, 3});
    EXPECT_TRUE(host.changedTransforms().empty()) << "nothing watches the camera";
    platform.SetPosition({0, 1, 0});
    platform.Rotate({0, 10, 0});
    crate.gameObject().SetLayer(3);
    // The platform changed twice but is listed once, in the order of first changes. The crate is
    // listed for its own layer change, not for the platform's move.
    EXPECT_EQ(host.changedTransforms(), (std::vector<Transform*>{&platform, &crate}));
    // Taking the list has two halves: the mark on each transform and the list itself. Both are
    // reset so that later changes are listed again.
    for (Transform* t : host.changedTransforms()) t->ClearChanged();
    host.changedTransforms().clear();

    // The watch count moves with the crate from the platform to the camera. Reparenting is itself
    // a change, hence the entry cleared below.
    crate.SetParent(&camera);
    EXPECT_EQ(platform.watchersAtOrBelow(), 0u);
    EXPECT_EQ(camera.watchersAtOrBelow(), 1u);
    host.changedTransforms().front()->ClearChanged();
    host.changedTransforms().clear();
    platform.SetPosition({0, 2, 0});
    camera.SetPosition({0, 0, 0});
    EXPECT_EQ(host.changedTransforms(), (std::vector<Transform*>{&camera}));
    crate.Unwatch();
    EXPECT_EQ(camera.watchersAtOrBelow(), 0u);
    // The camera is still listed from its last move; its pointer must leave the list, or the next
    // reader would follow it into a destroyed object.
    host.DestroyImmediate(camera.gameObject());
    EXPECT_TRUE(host.changedTransforms().empty()) << "a destroyed transform leaves the list";
}

// A component that is also something else, so a cast to either moves the pointer.
class Listener {
public:
    virtual ~Listener() = default;
    int heard = 0;
};
class Speaker : public Component {
public:
    int volume = 3;
};
class LoudSpeaker final : public Speaker, public Listener {};
// The bases come in the opposite order to LoudSpeaker, so the offset from the object to its
// Speaker part differs between the two, and a lookup cannot use one offset for both.
class QuietSpeaker final : public Listener, public Speaker {};

TEST(Components, LookupsFindTheRightPartOfEachComponentEveryTime) {
    Host host;
    Host::Scope scope(host);
    GameObject& a = host.CreateGameObject("a");
    GameObject& b = host.CreateGameObject("b");
    auto& loud = a.AddComponent<LoudSpeaker>();
    auto& quiet = b.AddComponent<QuietSpeaker>();
    b.AddComponent<Speaker>();
    // Later rounds repeat the same questions, so an answer remembered from an earlier lookup is
    // checked too.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(a.GetComponent<Listener>(), static_cast<Listener*>(&loud));
        EXPECT_EQ(a.GetComponent<Speaker>(), static_cast<Speaker*>(&loud));
        EXPECT_EQ(b.GetComponent<Listener>(), static_cast<Listener*>(&quiet));
        EXPECT_EQ(b.GetComponent<Speaker>(), static_cast<Speaker*>(&quiet)) << "the first Speaker on b";
        EXPECT_EQ(b.GetComponents<Speaker>().size(), 2u);
        EXPECT_EQ(a.GetComponent<QuietSpeaker>(), nullptr);
        EXPECT_EQ(a.GetComponent<LoudSpeaker>(), &loud);
        EXPECT_EQ(host.FindObjectsOfType<Listener>().size(), 2u);
        EXPECT_EQ(a.GetComponent<Transform>(), &a.transform());
    }
    EXPECT_EQ(b.GetComponent<Speaker>()->volume, 3);
}

}  // namespace

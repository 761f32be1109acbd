#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/net/views/NetworkAnimatorView.h"
#include "engine/net/views/NetworkTransformView.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/net/RoomFixture.h"

namespace {

// Moves along x at a steady speed while its client controls it.
struct Walker : Component {
    float speed = 3;
    void Update() override {
        if (GetComponent<NetworkView>()->IsMine())
            transform().SetPosition(transform().position() + Vec3{speed * Time::deltaTime(), 0, 0});
    }
};

class SyncViews : public RoomFixture {
protected:
    void SetUp() override {
        for (const char* nick : {"Ann", "Bob"}) {
            Host& h = AddHost(nick);
            h.templates().Register("Walker", [](Host& host) -> GameObject& {
                GameObject& g = host.CreateGameObject("Walker");
                auto& view = g.AddComponent<NetworkView>();
                auto& placement = g.AddComponent<NetworkTransformView>();
                g.AddComponent<Walker>();
                auto& animator = g.AddComponent<Animator>();
                auto controller = AnimatorController::FromJson(
                    R"({"parameters": [{"name": "IsRunning", "type": "bool"}, {"name": "Yvelocity", "type": "float"},
                                       {"name": "Lap", "type": "int"}, {"name": "Jump", "type": "trigger"}],
                        "states": [{"name": "Idle", "length": 1, "transitions": [{"to": "Jumping", "conditions": [{"parameter": "Jump"}]}]},
                                   {"name": "Jumping", "length": 5}]})",
                    "Runner.json");
                EXPECT_TRUE(controller.Ok()) << controller.ErrorMessage();
                animator.SetController(std::make_shared<const AnimatorController>(std::move(controller.Value())));
                auto& animation = g.AddComponent<NetworkAnimatorView>();
                view.observedComponents = {Ref<Component>(&placement), Ref<Component>(&animation)};
                return g;
            });
        }
        for (size_t i = 0; i < 2; ++i) {
            Connect(i);
            JoinOrCreate(i);
        }
        Client(0).Instantiate("Walker", {}, Quaternion::Identity());
        ASSERT_TRUE(RunUntil([&] { return hosts[1]->FindObjectOfType<Walker>() != nullptr; }));
    }
    Transform& Mine() { return hosts[0]->FindObjectOfType<Walker>()->transform(); }
    Transform& Copy() { return hosts[1]->FindObjectOfType<Walker>()->transform(); }
};

TEST_F(SyncViews, ACopyFollowsSmoothlyABitBehindAndNeverStepsBack) {
    network.conditions = {.latency = 0.04, .jitter = 0.03, .reorder = 0.1};
    float lastX = Copy().position().x;
    for (int f = 0; f < 180; ++f) {
        Step();
        float x = Copy().position().x;
        EXPECT_GE(x, lastX - 1e-4f) << "frame " << f;
        lastX = x;
    }
    // About latency + jitter + the interpolation delay behind, at 3 units a second.
    const float behind = Mine().position().x - Copy().position().x;
    EXPECT_GT(behind, 0.2f);
    EXPECT_LT(behind, 0.8f);
}

TEST_F(SyncViews, WhenUpdatesStopTheCopyRunsOnOnlyALittle) {
    Step(60);
    network.conditions.loss = 1;  // the owner's updates no longer arrive
    Step(5);
    const float lastSeen = Copy().position().x;
    Step(120);
    const float ranOn = Copy().position().x - lastSeen;
    EXPECT_GT(ranOn, 0.1f);               // it extrapolates...
    EXPECT_LE(ranOn, 3 * 0.25f + 0.35f);  // ...for at most maxExtrapolation past the newest update
    EXPECT_LT(Copy().position().x, Mine().position().x - 2);
}

// A respawn is a jump: the copy goes to the new place at once, never sliding through what lies between.
TEST_F(SyncViews, AJumpFartherThanTheTeleportDistanceIsTakenAtOnce) {
    Step(60);
    Mine().SetPosition(Mine().position() + Vec3{0, 0, -50});
    float largest = 0;
    Vec3 last = Copy().position();
    for (int f = 0; f < 60; ++f) {
        Step();
        const float step = (Copy().position() - last).Magnitude();
        if (step < 40) largest = std::max(largest, step);
        last = Copy().position();
    }
    EXPECT_LT(largest, 0.5f) << "the copy slid part of the way";
    EXPECT_LT((Copy().position() - Mine().position()).Magnitude(), 1.0f);
}

// A runner whose copy another client moves as a kinematic body.
struct KinematicCopy : Component {
    void Update() override { GetComponent<Rigidbody>()->isKinematic = !GetComponent<NetworkView>()->IsMine(); }
};

// Another client's runner respawns from below the course to where this client's character stands:
// the copy is put there, not swept there, so it does not throw the character into the sky with the
// speed of a 20 m jump in one frame.
TEST_F(SyncViews, ACopyThatJumpsUnderABodyDoesNotThrowIt) {
    for (auto& h : hosts)
        h->templates().Register("Runner", [](Host& host) -> GameObject& {
            GameObject& g = host.CreateGameObject("Runner");
            auto& view = g.AddComponent<NetworkView>();
            auto& placement = g.AddComponent<NetworkTransformView>();
            g.AddComponent<BoxCollider>().SetSize({1, 1, 1});
            g.AddComponent<Rigidbody>().useGravity = false;
            g.AddComponent<KinematicCopy>();
            view.observedComponents = {Ref<Component>(&placement)};
            return g;
        });
    Client(0).Instantiate("Runner", {20, -20, 0}, Quaternion::Identity());
    ASSERT_TRUE(RunUntil([&] { return hosts[1]->FindObjectOfType<KinematicCopy>() != nullptr; }));
    GameObject& standing = hosts[1]->CreateGameObject("Standing");
    standing.transform().SetPosition({20, 0.95f, 0});
    standing.AddComponent<SphereCollider>();
    Rigidbody& body = standing.AddComponent<Rigidbody>();
    body.useGravity = false;
    Step(30);
    hosts[0]->FindObjectOfType<KinematicCopy>()->transform().SetPosition({20, 0, 0});
    float fastest = 0;
    for (int f = 0; f < 60; ++f) {
        Step();
        fastest = std::max(fastest, body.velocity().Magnitude());
    }
    EXPECT_LT((hosts[1]->FindObjectOfType<KinematicCopy>()->transform().position() - Vec3{20, 0, 0}).Magnitude(), 0.1f);
    EXPECT_LT(fastest, 10.0f) << "thrown by the copy's jump";
}

// Puts its object's placement on the view's list in its Start, as a course's characters do.
struct ObservesOnStart : Component {
    void Start() override {
        GetComponent<NetworkView>()->observedComponents = {Ref<Component>(GetComponent<NetworkTransformView>())};
    }
};

// The creation of an object and its first state reach a client in one batch (as they do when the
// client lets go of what it held while loading a course): the state waits until the new copy has
// set itself up, rather than meet a view with nothing on its list yet.
TEST_F(SyncViews, AStateThatComesWithItsViewsCreationWaitsForTheViewToStart) {
    for (auto& h : hosts)
        h->templates().Register("Starter", [](Host& host) -> GameObject& {
            GameObject& g = host.CreateGameObject("Starter");
            g.AddComponent<NetworkView>();
            g.AddComponent<NetworkTransformView>();
            g.AddComponent<ObservesOnStart>();
            return g;
        });
    Client(0).settings.sendRate = 60;  // a state at the end of the creating frame
    for (int i = 0; i < 3; ++i) {
        Client(0).Instantiate("Starter", {static_cast<float>(i), 0, 5}, Quaternion::Identity());
        Step(2);
    }
    Step(10);
    EXPECT_EQ(hosts[1]->FindObjectsOfType<ObservesOnStart>().size(), 3u);
    EXPECT_FALSE(hosts[1]->log().Contains("did not fit")) << "a state read before its view was set up";
    for (ObservesOnStart* copy : hosts[1]->FindObjectsOfType<ObservesOnStart>())
        EXPECT_EQ(copy->transform().position().z, 5);
}

TEST_F(SyncViews, AnimatorParametersAndTriggersReachTheCopy) {
    Animator& mine = *hosts[0]->FindObjectOfType<Animator>();
    Animator& copy = *hosts[1]->FindObjectOfType<Animator>();
    mine.SetBool("IsRunning", true);
    mine.SetFloat("Yvelocity", -2.5f);
    mine.SetInteger("Lap", 2);
    hosts[0]->FindObjectOfType<NetworkAnimatorView>()->SetTrigger("Jump");
    Step(20);
    EXPECT_TRUE(copy.GetBool("IsRunning"));
    EXPECT_FLOAT_EQ(copy.GetFloat("Yvelocity"), -2.5f);
    EXPECT_EQ(copy.GetInteger("Lap"), 2);
    EXPECT_EQ(copy.GetCurrentStateName(), "Jumping");
}

}  // namespace

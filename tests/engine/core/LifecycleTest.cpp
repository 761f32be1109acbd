/*
 * Pins down the order in which a Host calls component handlers as objects are created, activated,
 * disabled, destroyed and carried across scenes. Recorders append "label.Handler" lines to the
 * fixture's journal; a test runs frames of fixed length, drains the journal and compares it with
 * the expected sequence. Draining between steps matters, because an expectation should see just
 * the lines of its own step. Tests that go through static calls such as SceneManager::LoadScene or
 * GameObject::Find open a Host::Scope first, which ties those calls to the fixture's host.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"

namespace {

// Writes each handler it gets into a shared journal as "name.Handler".
class Recorder : public Component {
public:
    // While this is null, Note drops the event, so a handler that runs before the journal is set
    // leaves no trace.
    std::vector<std::string>* journal = nullptr;
    std::string label;
    // Hooks run after their handler's own line is noted, so whatever a hook causes appears in the
    // journal after "label.Update" or "label.FixedUpdate".
    std::function<void(Recorder&)> onUpdate;
    std::function<void(Recorder&)> onFixedUpdate;

    void Note(const char* what) {
        if (journal) journal->push_back(label + "." + what);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void FixedUpdate() override {
        Note("FixedUpdate");
        if (onFixedUpdate) onFixedUpdate(*this);
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

// Builds "label" objects whose Recorder writes into the journal; the builder sets the fields
// before Awake runs, as the content loader does.
GameObject& MakeRecorded(Host& host, std::vector<std::string>& journal, const std::string& label) {
    // The build bracket holds Awake back until journal and label are set. An Awake that ran inside
    // AddComponent would find a null journal, and "label.Awake" would be missing from every
    // sequence expected below.
    host.BeginBuild();
    GameObject& o = host.CreateGameObject(label);
    auto& r = o.AddComponent<Recorder>();
    r.journal = &journal;
    r.label = label;
    host.EndBuild();
    return o;
}

// Swapping with an empty vector hands over the lines and leaves the journal empty, so the next
// call returns just what happened since this one.
std::vector<std::string> Drain(std::vector<std::string>& journal) {
    std::vector<std::string> out;
    out.swap(journal);
    return out;
}

using Lines = std::vector<std::string>;

class Lifecycle : public ::testing::Test {
protected:
    // Members are destroyed in reverse order of declaration, so the journal has to stay above
    // host.
    Lines journal;  // outlives the host, whose objects write into it as they go
    Host host;
    // One frame of 0.02 s runs exactly one physics step.
    void Frame() { host.Frame(0.02f); }
};

// Loading runs Awake and OnEnable as a pair per object, not all Awakes followed by all OnEnables.
// In the frame, by contrast, each phase goes over both objects before the next phase begins.
TEST_F(Lifecycle, SceneObjectsAwakeWhenLoadedAndStartBeforeTheirFirstUpdate) {
    host.scenes().Register("A", [&](Host& h) -> Result<void> {
        MakeRecorded(h, journal, "a");
        MakeRecorded(h, journal, "b");
        return {};
    });
    ASSERT_TRUE(host.LoadSceneNow("A"));
    EXPECT_EQ(Drain(journal), (Lines{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    Frame();
    // Not started yet when the first physics step runs, so no FixedUpdate in the first frame.
    EXPECT_EQ(Drain(journal), (Lines{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
    Frame();
    EXPECT_EQ(Drain(journal),
              (Lines{"a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

// An object made inside Update gets Awake and OnEnable at once, nested in the spawner's call, but
// no Update or LateUpdate in that frame. Its Start comes in the next frame, after the physics step
// and before any Update, which is why "n.FixedUpdate" is absent there too.
TEST_F(Lifecycle, ObjectCreatedDuringUpdateJoinsTheNextFrame) {
    Host::Scope scope(host);
    auto& spawner = *MakeRecorded(host, journal, "s").GetComponent<Recorder>();
    spawner.onUpdate = [&](Recorder& self) {
        MakeRecorded(host, journal, "n");
        // Makes the hook fire once. It stays last because the assignment destroys the closure, and
        // the captured references go with it.
        self.onUpdate = nullptr;
    };
    // Throws away "s.Awake" and "s.OnEnable" from the build.
    Drain(journal);
    Frame();
    EXPECT_EQ(Drain(journal), (Lines{"s.Start", "s.Update", "n.Awake", "n.OnEnable", "s.LateUpdate"}));
    Frame();
    EXPECT_EQ(Drain(journal),
              (Lines{"s.FixedUpdate", "n.Start", "s.Update", "n.Update", "s.LateUpdate", "n.LateUpdate"}));
}

TEST_F(Lifecycle, ObjectCreatedDuringFixedUpdateStartsBeforeUpdateOfTheSameFrame) {
    Host::Scope scope(host);
    auto& spawner = *MakeRecorded(host, journal, "s").GetComponent<Recorder>();
    // The spawner needs a frame to get its Start; without it, its FixedUpdate and therefore the
    // hook would not run in the frame under test.
    Frame();
    Drain(journal);
    spawner.onFixedUpdate = [&](Recorder& self) {
        MakeRecorded(host, journal, "n");
        self.onFixedUpdate = nullptr;
    };
    host.Frame(0.04f);  // two physics steps: the new object gets no FixedUpdate before its Start
    EXPECT_EQ(Drain(journal), (Lines{"s.FixedUpdate", "n.Awake", "n.OnEnable", "s.FixedUpdate", "n.Start", "s.Update",
                                     "n.Update", "s.LateUpdate", "n.LateUpdate"}));
}

TEST_F(Lifecycle, ComponentOnInactiveObjectWaitsForActivation) {
    Host::Scope scope(host);
    GameObject& o = host.CreateGameObject("o");
    // Deactivating comes before AddComponent, so Awake waits and the fields can be set without a
    // build bracket.
    o.SetActive(false);
    auto& r = o.AddComponent<Recorder>();
    r.journal = &journal;
    r.label = "o";
    Frame();
    EXPECT_TRUE(journal.empty());
    // Activation runs Awake and OnEnable inside the call, before any frame; Start still waits for
    // the next frame.
    o.SetActive(true);
    EXPECT_EQ(Drain(journal), (Lines{"o.Awake", "o.OnEnable"}));
    Frame();
    EXPECT_EQ(Drain(journal), (Lines{"o.Start", "o.Update", "o.LateUpdate"}));
}

TEST_F(Lifecycle, SetActiveTogglesEnableHandlersDownTheTreeAndStopsRoutines) {
    Host::Scope scope(host);
    GameObject& parent = MakeRecorded(host, journal, "p");
    GameObject& child = MakeRecorded(host, journal, "c");
    // Both objects are already awake when they are joined, so the tree is built here without
    // handlers being part of the test.
    child.transform().SetParent(&parent.transform());
    Frame();
    Drain(journal);

    int ticks = 0;
    // A coroutine lambda reaches its captures through the closure object, so counter has to stay
    // alive for as long as the routine may be resumed.
    auto counter = [&]() -> Routine {
        for (;;) {
            ++ticks;
            co_await NextFrame();
        }
    };
    // StartRoutine runs the body up to its first co_await right away, which is why ticks is 1
    // before any frame has passed.
    child.GetComponent<Recorder>()->StartRoutine(counter());
    EXPECT_EQ(ticks, 1);

    // Deactivating the parent leaves the child's own flag true and changes just its state in the
    // hierarchy. That is what lets the child come back when the parent does.
    parent.SetActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    EXPECT_EQ(Drain(journal), (Lines{"p.OnDisable", "c.OnDisable"}));
    host.Frames(3, 0.02f);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(ticks, 1);  // the routine died with the deactivation

    parent.SetActive(true);
    EXPECT_EQ(Drain(journal), (Lines{"p.OnEnable", "c.OnEnable"}));
    Frame();
    EXPECT_EQ(ticks, 1);  // and is not revived
}

TEST_F(Lifecycle, DisablingAComponentSkipsItsUpdatesButKeepsItsRoutines) {
    Host::Scope scope(host);
    auto& r = *MakeRecorded(host, journal, "r").GetComponent<Recorder>();
    Frame();
    int ticks = 0;
    auto routine = [&]() -> Routine {
        for (;;) {
            // Waiting comes before counting here, so starting the routine leaves ticks at 0 and
            // the one frame below raises it to 1, although the component is disabled by then.
            co_await NextFrame();
            ++ticks;
        }
    };
    r.StartRoutine(routine());
    Drain(journal);
    r.SetEnabled(false);
    Frame();
    EXPECT_EQ(Drain(journal), (Lines{"r.OnDisable"}));
    EXPECT_EQ(ticks, 1);
}

TEST_F(Lifecycle, DestroyHappensAtTheEndOfTheFrameWithChildren) {
    Host::Scope scope(host);
    GameObject& parent = MakeRecorded(host, journal, "p");
    GameObject& child = MakeRecorded(host, journal, "c");
    child.transform().SetParent(&parent.transform());
    // The Refs are taken while both objects live, so that they can be asked afterwards whether
    // their targets are gone.
    Ref<GameObject> parentRef = parent;
    Ref<Recorder> childRecorder = child.GetComponent<Recorder>();
    Frame();
    Drain(journal);

    parent.GetComponent<Recorder>()->onUpdate = [&](Recorder& self) {
        // Called in the middle of Update, this just requests the destruction. At the end of the
        // frame OnDisable goes through the whole tree before the first OnDestroy, parent ahead of
        // child in both passes.
        Component::Destroy(self.gameObject());
        self.onUpdate = nullptr;
    };
    Frame();
    // Both still ran LateUpdate in the frame the destruction was asked for.
    EXPECT_EQ(Drain(journal), (Lines{"p.FixedUpdate", "c.FixedUpdate", "p.Update", "c.Update", "p.LateUpdate",
                                     "c.LateUpdate", "p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy"}));
    // From here on the plain references parent and child must not be used; the Refs report the
    // loss by reading as false.
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRecorder);
    EXPECT_EQ(host.FindObjectOfType<Recorder>(), nullptr);
    Frame();
    EXPECT_TRUE(journal.empty());
}

TEST_F(Lifecycle, DestroyedSlotReusedLeavesOldRefsEmpty) {
    Host::Scope scope(host);
    Ref<GameObject> old = host.CreateGameObject("old");
    // Takes effect without waiting for the end of a frame. If the next object takes over the freed
    // place, old must still read as empty and not lead to the newcomer.
    host.DestroyImmediate(*old);
    GameObject& fresh = host.CreateGameObject("fresh");
    EXPECT_FALSE(old);
    Ref<GameObject> now = fresh;
    EXPECT_EQ(now->name, "fresh");
}

TEST_F(Lifecycle, SceneSwitchKeepsSurvivorsAndNotifiesOnce) {
    host.scenes().Register("A", [&](Host& h) -> Result<void> {
        h.DontDestroyOnLoad(MakeRecorded(h, journal, "keep"));
        MakeRecorded(h, journal, "a");
        return {};
    });
    host.scenes().Register("B", [&](Host& h) -> Result<void> {
        MakeRecorded(h, journal, "b");
        return {};
    });
    std::vector<std::string> loaded;
    // Added before the first load, so loaded collects "A" as well as "B".
    host.scenes().sceneLoaded.Add([&](const std::string& name) { loaded.push_back(name); });
    ASSERT_TRUE(host.LoadSceneNow("A"));
    Frame();
    Drain(journal);

    Host::Scope scope(host);
    SceneManager::LoadScene("B");
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "A");  // only at the end of the frame
    Frame();
    // This frame's journal also holds the ordinary update lines, so the test counts the lines it
    // cares about and does not compare the full sequence.
    Lines j = Drain(journal);
    EXPECT_EQ(std::count(j.begin(), j.end(), "a.OnDestroy"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "keep.OnDestroy"), 0);
    EXPECT_EQ(std::count(j.begin(), j.end(), "b.Awake"), 1);
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "B");
    EXPECT_EQ(loaded, (Lines{"A", "B"}));
    EXPECT_NE(GameObject::Find("keep"), nullptr);
    EXPECT_EQ(GameObject::Find("a"), nullptr);
}

TEST_F(Lifecycle, AsyncLoadStaysAtOrBelowNinetyPercentUntilActivated) {
    host.scenes().Register("A", [&](Host&) -> Result<void> { return {}; });
    host.scenes().Register("B", [&](Host& h) -> Result<void> {
        h.CreateGameObject("inB");
        return {};
    });
    ASSERT_TRUE(host.LoadSceneNow("A"));
    Host::Scope scope(host);
    auto op = SceneManager::LoadSceneAsync("B");
    ASSERT_TRUE(op);
    int frames = 0;
    // The limit of 100 frames turns a load that does not finish into a failed check instead of an
    // endless loop.
    while (!op->isDone && frames < 100) {
        EXPECT_LE(op->progress, 0.9f);
        EXPECT_EQ(SceneManager::GetActiveSceneName(), "A");
        Frame();
        ++frames;
    }
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    // At least three frames have to pass, so the load is spread out and does not complete in the
    // first frame.
    EXPECT_GT(frames, 2);
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "B");
    EXPECT_NE(GameObject::Find("inB"), nullptr);
}

TEST_F(Lifecycle, UnknownSceneIsAnErrorAndNoSwitch) {
    host.scenes().Register("A", [&](Host&) -> Result<void> { return {}; });
    ASSERT_TRUE(host.LoadSceneNow("A"));
    Host::Scope scope(host);
    SceneManager::LoadScene("Nowhere");
    EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere"), nullptr);
    Frame();
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "A");
    // One line from LoadScene and one from LoadSceneAsync. The count is taken before LoadSceneNow,
    // which reports the failure through its result.
    EXPECT_EQ(host.log().Count("\"Nowhere\""), 2);
    EXPECT_FALSE(host.LoadSceneNow("Nowhere"));
}

TEST_F(Lifecycle, InstantiateBuildsTemplateTreeBeforeAwakeAndPlacesIt) {
    host.templates().Register("Pair", [&](Host& h) -> GameObject& {
        GameObject& root = MakeRecorded(h, journal, "root");
        GameObject& child = MakeRecorded(h, journal, "child");
        child.transform().SetParent(&root.transform());
        child.transform().SetLocalPosition({0, 1, 0});
        return root;
    });
    Host::Scope scope(host);
    // The child's local offset (0, 1, 0) lies on the yaw axis, so the turn leaves it alone and the
    // child ends at (5, 0, 0) + (0, 1, 0) = (5, 1, 0). The same turn of 90 takes the root's
    // forward from +z to +x.
    GameObject* made = Component::Instantiate(Template{"Pair"}, {5, 0, 0}, Quaternion::Euler(0, 90, 0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Drain(journal), (Lines{"root.Awake", "root.OnEnable", "child.Awake", "child.OnEnable"}));
    EXPECT_TRUE(ApproximatelyEqual(made->transform().Find("child")->position(), {5, 1, 0}));
    EXPECT_TRUE(ApproximatelyEqual(made->transform().forward(), {1, 0, 0}));
    EXPECT_EQ(Component::Instantiate(Template{"Missing"}), nullptr);
    EXPECT_TRUE(host.log().Contains("Missing"));
}

TEST_F(Lifecycle, FindByTypeNameAndTagSeesActiveObjectsInCreationOrder) {
    Host::Scope scope(host);
    GameObject& a = MakeRecorded(host, journal, "a");
    GameObject& b = MakeRecorded(host, journal, "b");
    GameObject& c = MakeRecorded(host, journal, "c");
    a.tag = "Player";
    c.tag = "Player";
    // With b inactive, the type search gives a and c, and gives three results when passed true.
    // The search by name skips b as well.
    b.SetActive(false);
    EXPECT_EQ(host.FindObjectOfType<Recorder>()->label, "a");
    auto all = host.FindObjectsOfType<Recorder>();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1]->label, "c");
    EXPECT_EQ(host.FindObjectsOfType<Recorder>(true).size(), 3u);
    EXPECT_EQ(GameObject::Find("b"), nullptr);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player").size(), 2u);
    // Takes the first tagged object out of the search, so the lookup has to move on to c.
    a.SetActive(false);
    EXPECT_EQ(GameObject::FindWithTag("Player"), &c);
}

}  // namespace

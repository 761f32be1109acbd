/*
 * Loads the good test content, installs it into a host and checks what the resulting objects hold.
 * The fixture loads the content and opens the "Arena" scene before each of its tests, which then
 * look objects up by path and compare fields, references, events and materials with the values in
 * the files. Content is shared and read-only, while a host owns the objects and materials made
 * from it, so one content can serve two hosts. The overlay tests at the end work without the
 * fixture, because they choose their own roots.
 */
#include <gtest/gtest.h>

#include "engine/content/Content.h"
#include "engine/content/ContentAssets.h"
#include "engine/content/ContentLoader.h"
#include "tests/engine/content/TestComponents.h"

using namespace content_test;

namespace {

// Returns null after recording a failure, so callers must test the result. It uses EXPECT because
// the framework's ASSERT macros can't be used in a function that returns a value.
std::shared_ptr<const Content> LoadTestContent(std::vector<std::filesystem::path> roots = {TestContent()}) {
    auto loaded = ContentLoader::Load(std::move(roots), Types());
    EXPECT_TRUE(loaded.Ok()) << (loaded.Ok() ? "" : loaded.ErrorMessage());
    return loaded.Ok() ? loaded.Value() : nullptr;
}

class ContentFiles : public testing::Test {
protected:
    // The order is fixed: content is loaded, then installed, and then the host can find the scene
    // by name. A failed ASSERT in SetUp makes the framework skip the test body, so the tests can
    // rely on a loaded scene.
    void SetUp() override {
        content = LoadTestContent();
        ASSERT_TRUE(content);
        content->InstallInto(host);
        auto loaded = host.LoadSceneNow("Arena");
        ASSERT_TRUE(loaded.Ok()) << loaded.ErrorMessage();
    }

    // Splits the path at its first slash: the part before it is matched against objects without a
    // parent, and the rest is handed to Transform::Find. For "Turret (1)/Barrel/Muzzle" the slash
    // is at index 10, so the root is "Turret (1)" and the rest "Barrel/Muzzle". With no slash,
    // substr takes the whole path and the root itself is returned. The first match wins if two
    // roots share a name. The path must name an existing object, since the result is a reference.
    GameObject& Object(std::string_view path) {
        size_t slash = path.find('/');
        GameObject* root = nullptr;
        for (auto& o : host.objects())
            if (o && !o->transform().parent() && o->name == path.substr(0, slash)) {
                root = o.get();
                break;
            }
        EXPECT_TRUE(root) << path;
        if (slash == std::string_view::npos) return *root;
        Transform* found = root->transform().Find(path.substr(slash + 1));
        EXPECT_TRUE(found) << path;
        return found->gameObject();
    }
    // The component must exist on the object, as with the path itself. T may be a base class: a
    // lookup by type also finds components derived from it.
    template <typename T>
    T& Get(std::string_view path) {
        T* c = Object(path).GetComponent<T>();
        EXPECT_TRUE(c) << path;
        return *c;
    }

    // Kept by the fixture so that a test can install the same content into a second host.
    std::shared_ptr<const Content> content;
    Host host;
};

TEST_F(ContentFiles, SceneSetsObjectsAndEveryKindOfField) {
    GameObject& manager = Object("Manager");
    EXPECT_EQ(manager.tag, "GameController");
    EXPECT_EQ(manager.layer(), 2);
    EXPECT_TRUE(ApproximatelyEqual(manager.transform().localPosition(), {1, 2, 3}));
    EXPECT_TRUE(ApproximatelyEqual(manager.transform().localRotation(), Quaternion::Euler(0, 90, 0)));
    EXPECT_TRUE(ApproximatelyEqual(manager.transform().localScale(), {2, 2, 2}));
    EXPECT_FALSE(Object("Panel").activeSelf());
    // Title is inactive through its parent: Panel is switched off, and that reaches down the
    // hierarchy.
    EXPECT_FALSE(Object("Panel/Title").activeInHierarchy());

    Gadget& g = Get<Gadget>("Manager");
    EXPECT_STREQ(g.TypeName(), "Gadget");
    EXPECT_TRUE(g.on);
    EXPECT_EQ(g.laps, 3);
    EXPECT_EQ(g.small, 200);
    EXPECT_FLOAT_EQ(g.speed, 7.5f);
    EXPECT_DOUBLE_EQ(g.weight, 0.125);
    EXPECT_EQ(g.label, "boss");
    EXPECT_EQ(g.offset, Vec2(4, 5));
    EXPECT_EQ(g.axis, Vec3(0, 1, 0));
    EXPECT_TRUE(ApproximatelyEqual(g.tilt, Quaternion::Euler(0, 90, 0)));
    EXPECT_FLOAT_EQ(g.tint.r, 1);
    EXPECT_FLOAT_EQ(g.tint.g, 0);
    // The alpha comes from two hex digits, 80, which is 128 of 255 or about 0.502, so it is
    // compared with a small tolerance.
    EXPECT_NEAR(g.tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(g.mode, Mode::Fast);
    EXPECT_EQ(g.modes, (std::vector<Mode>{Mode::Fast, Mode::Slow}));
    EXPECT_EQ(g.steps, (std::vector<int>{3, 1, 2}));
    // The size is asserted first, because indexing a shorter vector would be undefined.
    ASSERT_EQ(g.points.size(), 2u);
    EXPECT_EQ(g.points[1], Vec3(1, 2, 3));
    EXPECT_EQ(g.spawn, Template{"Turret"});
    EXPECT_EQ(g.icon.name, "Coin");
    EXPECT_EQ(g.icon.nativeSize, Vec2(64, 64));
    EXPECT_FLOAT_EQ(g.icon.color.g, 0xCC / 255.0f);
    ASSERT_TRUE(g.material);
    EXPECT_EQ(g.material->name, "Road");
    EXPECT_FLOAT_EQ(g.material->color.r, 0x80 / 255.0f);

    ASSERT_EQ(g.route.size(), 2u);
    EXPECT_EQ(g.route[0].position, Vec3(1, 0, 0));
    EXPECT_FLOAT_EQ(g.route[0].wait, 0.5f);
    // References inside a list of structs are resolved like those held directly by the component.
    EXPECT_EQ(g.route[0].marker.Get(), &Object("Score"));
    EXPECT_FLOAT_EQ(g.route[1].wait, 0);
    EXPECT_FALSE(g.route[1].marker);

    // Fields the file leaves out keep the type's defaults.
    Gadget& plain = Get<Gadget>("Turret (2)");
    EXPECT_FALSE(plain.on);
    EXPECT_EQ(plain.mode, Mode::Slow);
    EXPECT_FALSE(plain.icon);
}

TEST_F(ContentFiles, ReferencesResolveAcrossTheSceneBeforeAwake) {
    Gadget& g = Get<Gadget>("Manager");
    // Into a template instance's children, named by the instance's own name.
    EXPECT_EQ(g.target.Get(), &Object("Turret (1)/Barrel"));
    // Awake recorded whether target was already set, which proves that references are filled in
    // before Awake runs and not afterwards.
    EXPECT_TRUE(g.targetSetAtAwake);
    // A Counter reference finds the LoudCounter derived from it; a Transform reference the object's own.
    EXPECT_EQ(g.counter.Get(), &Get<LoudCounter>("Score"));
    EXPECT_EQ(g.pivot.Get(), &Object("Manager").transform());
    ASSERT_EQ(g.others.size(), 3u);
    EXPECT_EQ(g.others[0].Get(), &Object("Score"));
    EXPECT_EQ(g.others[1].Get(), &Object("Turret (2)"));
    // An empty entry keeps its place in the list, so the indices of the others don't shift.
    EXPECT_FALSE(g.others[2]);

    // Inside a template, paths start at the instance's root ("" is the root itself).
    Gadget& t2 = Get<Gadget>("Turret (2)");
    EXPECT_EQ(t2.target.Get(), &Object("Turret (2)"));
    EXPECT_EQ(t2.pivot.Get(), &Object("Turret (2)/Barrel").transform());
    EXPECT_EQ(t2.counter.Get(), &Get<Counter>("Turret (2)/Barrel/Muzzle"));

    // A reference reads empty once its target is destroyed.
    Component::Destroy(Object("Score"));
    // A frame runs between the destroy call and the check, so that the removal has taken effect
    // when the reference is read.
    host.Frame(0.02f);
    EXPECT_FALSE(g.counter);
}

TEST_F(ContentFiles, TemplateInstanceTakesItsOverridesAndKeepsTheRest) {
    GameObject& t1 = Object("Turret (1)");
    Gadget& g1 = Get<Gadget>("Turret (1)");
    EXPECT_EQ(t1.tag, "Enemy");  // from the template
    EXPECT_EQ(t1.layer(), 8);
    EXPECT_TRUE(ApproximatelyEqual(t1.transform().localPosition(), {5, 0, 0}));
    // The template's own speed is 2, as the instance made by code below shows; the label is not
    // overridden and stays "turret".
    EXPECT_FLOAT_EQ(g1.speed, 9);
    EXPECT_EQ(g1.label, "turret");
    EXPECT_EQ(g1.target.Get(), &Object("Score"));  // an override's path is in the scene
    EXPECT_EQ(g1.counter.Get(), &Get<Counter>("Turret (1)/Barrel/Muzzle"));
    ASSERT_TRUE(g1.material);
    EXPECT_EQ(g1.material->name, "Lava");
    EXPECT_FALSE(Get<Counter>("Turret (1)/Barrel/Muzzle").enabled());
    EXPECT_EQ(Get<Counter>("Turret (1)/Flag").count, 7);  // a child the scene adds
    // This is the world position: the root's (5, 0, 0) plus the barrel's height of 1.
    EXPECT_TRUE(ApproximatelyEqual(Object("Turret (1)/Barrel").transform().position(), {5, 1, 0}));

    // The overridden event replaces the template's calls instead of adding to them.
    g1.Hit();
    EXPECT_EQ(Get<LoudCounter>("Score").total, 10);
    // A count of 1 here would mean that the template's binding had survived beside the override.
    EXPECT_EQ(Get<Counter>("Turret (1)/Barrel/Muzzle").count, 0);
    // An instance without overrides calls what the template binds.
    Get<Gadget>("Turret (2)").Hit();
    EXPECT_EQ(Get<Counter>("Turret (2)/Barrel/Muzzle").count, 1);
    EXPECT_EQ(Object("Turret (2)").layer(), 9);

    // A template whose root is an instance of another: its own override, its own transform.
    Gadget& big = Get<Gadget>("BigTurret");
    EXPECT_FLOAT_EQ(big.speed, 5);
    EXPECT_EQ(big.label, "turret");
    EXPECT_TRUE(ApproximatelyEqual(Object("BigTurret").transform().localScale(), {2, 2, 2}));
    EXPECT_EQ(Get<Counter>("BigTurret/Barrel/Muzzle").count, 3);  // the scene's override reaches through both

    // Instantiated by code, a template has its own values, none of the scene's overrides.
    Host::Scope scope(host);
    GameObject* made = host.Instantiate(Template{"Turret"}, {0, 0, 9});
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, "Turret");
    Gadget* g = made->GetComponent<Gadget>();
    EXPECT_FLOAT_EQ(g->speed, 2);
    // The template's path to its root resolves to the new object, not to the template or to
    // another instance in the scene.
    EXPECT_EQ(g->target.Get(), made);
    EXPECT_TRUE(g->targetSetAtAwake);
    EXPECT_EQ(g->counter.Get(), made->transform().Find("Barrel/Muzzle")->gameObject().GetComponent<Counter>());
}

TEST_F(ContentFiles, EventPersistentCallsInvokeRegisteredOperations) {
    Gadget& g = Get<Gadget>("Manager");
    LoudCounter& score = Get<LoudCounter>("Score");
    // The starting value from the scene, so that 101 below shows exactly one call.
    EXPECT_EQ(score.count, 100);
    g.onHit.Invoke();
    EXPECT_EQ(score.count, 101);
    EXPECT_EQ(score.total, 5);
    EXPECT_TRUE(Object("Panel").activeSelf());  // SetActive on the GameObject itself

    // The event's own argument goes to calls that give none; a call with one passes its own.
    g.onValue.Invoke(0.25f);
    EXPECT_FLOAT_EQ(score.last, 0.25f);
    // Set by a call bound to the same event with an argument of its own, so the event's 0.25
    // doesn't reach it.
    EXPECT_EQ(score.label, "valued");

    // Once the target is gone the calls do nothing, quietly.
    Component::Destroy(Object("Score"));
    host.Frame(0.02f);
    g.onHit.Invoke();
    g.onValue.Invoke(1);
    // Checks the log as well, since a call on a missing target could do nothing and still report
    // an error.
    for (const LogLine& line : host.log().lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

TEST_F(ContentFiles, MaterialsAreOneObjectPerNamePerHost) {
    Gadget& a = Get<Gadget>("Turret (1)");
    Gadget& b = Get<Gadget>("Turret (2)");
    ASSERT_TRUE(a.material);
    // Compares pointers, not values: both turrets must hold the very same material.
    EXPECT_EQ(a.material.get(), b.material.get());
    a.material->SetTextureOffset("_MainTex", {0.5f, 0});
    EXPECT_EQ(b.material->GetTextureOffset("_MainTex"), Vec2(0.5f, 0));
    EXPECT_EQ(host.System<ContentAssets>().FindMaterial("Lava").get(), a.material.get());

    Host other;
    content->InstallInto(other);
    ASSERT_TRUE(other.LoadSceneNow("Arena").Ok());
    auto* otherTurret = other.FindByName("Turret (1)");
    ASSERT_TRUE(otherTurret);
    Gadget* c = otherTurret->GetComponent<Gadget>();
    EXPECT_NE(c->material.get(), a.material.get());
    // The offset of 0.5 set in the first host must not show here, though both hosts were filled
    // from one content.
    EXPECT_EQ(c->material->GetTextureOffset("_MainTex"), Vec2(0, 0));
}

TEST_F(ContentFiles, ResourceFolderListsTemplatesInIndexOrder) {
    // Resources::LoadAll is given no host, so the scope for this one has to be open before the
    // call.
    Host::Scope scope(host);
    std::vector<Template> skins = Resources::LoadAll("Skins");
    ASSERT_EQ(skins.size(), 3u);
    std::vector<std::string> labels;
    for (const Template& t : skins) {
        GameObject* skin = host.Instantiate(t);
        ASSERT_TRUE(skin) << t.name;
        labels.push_back(skin->GetComponent<Gadget>()->label);
    }
    // The order is deliberately not alphabetical, so a listing sorted by name would fail.
    EXPECT_EQ(labels, (std::vector<std::string>{"SkinC", "SkinA", "SkinB"}));
    // A folder that the content lacks gives an empty list, not an error.
    EXPECT_TRUE(Resources::LoadAll("Hats").empty());
}

TEST(ContentOverlay, LaterRootReplacesOneFileAndKeepsTheRest) {
    auto base = LoadTestContent();
    auto modded = LoadTestContent({TestContent(), TestOverlay()});
    ASSERT_TRUE(base && modded);
    // Replacing a file adds no template and removes none, so the names stay equal.
    EXPECT_EQ(modded->TemplateNames(), base->TemplateNames());
    EXPECT_EQ(*modded->ResolveFile("templates/SkinA.json"), TestOverlay() / "templates/SkinA.json");
    EXPECT_EQ(*modded->ResolveFile("templates/SkinB.json"), TestContent() / "templates/SkinB.json");
    // A file found in neither root gives an empty result, which is why the two lookups above are
    // dereferenced and this one is tested.
    EXPECT_FALSE(modded->ResolveFile("templates/SkinD.json"));

    Host host;
    Host::Scope scope(host);
    modded->InstallInto(host);
    EXPECT_EQ(host.Instantiate(Template{"SkinA"})->GetComponent<Gadget>()->label, "modded SkinA");
    EXPECT_EQ(host.Instantiate(Template{"SkinB"})->GetComponent<Gadget>()->label, "SkinB");
    // The scene comes from the first root and still loads when one of the templates has been
    // replaced.
    EXPECT_TRUE(host.LoadSceneNow("Arena").Ok());
}

// A root that doesn't exist fails the whole load, even though the first root is complete, and the
// message begins with the folder's path.
TEST(ContentOverlay, MissingRootIsRefused) {
    auto loaded = ContentLoader::Load({TestContent(), TestContent() / "no-such-folder"}, Types());
    ASSERT_FALSE(loaded.Ok());
    EXPECT_EQ(loaded.ErrorMessage(),
              (TestContent() / "no-such-folder").generic_string() + ": the content folder doesn't exist");
}

}  // namespace

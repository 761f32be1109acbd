#include <gtest/gtest.h>

#include <vector>

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiRegistry.h"

namespace {

// What the view draws each frame is what a search of the scene found: every canvas and control
// from its waking (a disabled one too) to its destruction, one made under an inactive parent
// once that wakes.
TEST(UiRegistry, CanvasesAndControlsAreKnownFromWakingToDestruction) {
    Host host;
    Host::Scope scope(host);
    UiRegistry& registry = host.System<UiRegistry>();
    GameObject& parent = host.CreateGameObject("parent");
    parent.SetActive(false);
    GameObject& child = host.CreateGameObject("child");
    child.transform().SetParent(&parent.transform());
    Slider& asleep = child.AddComponent<Slider>();
    Canvas& canvas = host.CreateGameObject("canvas").AddComponent<Canvas>();
    Button& button = canvas.gameObject().AddComponent<Button>();
    EXPECT_EQ(registry.canvases(), (std::vector<Canvas*>{&canvas}));
    EXPECT_EQ(registry.selectables(), (std::vector<Selectable*>{&button}));

    button.SetEnabled(false);
    parent.SetActive(true);
    EXPECT_EQ(registry.selectables(), (std::vector<Selectable*>{&button, &asleep}));

    Component::Destroy(button);
    Component::Destroy(canvas.gameObject());
    host.Frame(0.02f);
    EXPECT_TRUE(registry.canvases().empty());
    EXPECT_EQ(registry.selectables(), (std::vector<Selectable*>{&asleep}));
}

}  // namespace

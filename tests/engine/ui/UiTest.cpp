/*
 * Checks the UI components through a live Host: clicks, slider values, rectangle layout, canvas
 * fitting, image fill, text input and the field names content files use. Fixture tests mostly
 * build objects with Element, set fields directly, then read back the computed rectangle, value or
 * text. Callback results are gathered in a counter or a vector, so a missing report and a surplus
 * one both show. Expected rectangles are in canvas units with y growing upwards. The last test
 * needs no host: it fills a ComponentTypes registry and looks names up in it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/EngineComponents.h"
#include "engine/data/ComponentTypes.h"
#include "engine/input/Joystick.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UprightLayout.h"

namespace {

class UiTest : public ::testing::Test {
protected:
    // A screen canvas of 800 × 600 and an element under it.
    GameObject& Element(const char* name, GameObject* parent = nullptr) {
        // Made on the first call and shared by later ones, so a test that uses the canvas member
        // must call Element first; until then it is null.
        if (!canvas) {
            canvas = &host.CreateGameObject("Canvas");
            // The expected rectangles in the layout and image tests are worked out from this size,
            // so changing it changes their numbers.
            canvas->AddComponent<Canvas>().referenceResolution = {800, 600};
            canvas->AddComponent<RectTransform>();
        }
        GameObject& o = host.CreateGameObject(name);
        o.transform().SetParent(&(parent ? *parent : *canvas).transform());
        return o;
    }

    // Must stay declared before scope, which is built from it; members are destroyed in reverse
    // order, so the scope ends while the host still exists.
    Host host;
    Host::Scope scope{host};
    GameObject* canvas = nullptr;
};

TEST_F(UiTest, ButtonClickCallsListenersOnlyWhileInteractableAndActive) {
    struct Case {
        bool interactable, objectActive, componentEnabled;
        int calls;
    };
    // Each failing row turns off just one of the three flags, so a wrong count points at the
    // condition that was not honoured.
    const Case cases[] = {
        {true, true, true, 1},
        {false, true, true, 0},
        {true, false, true, 0},
        {true, true, false, 0},
    };
    for (const Case& c : cases) {
        GameObject& o = Element("Button");
        auto& button = o.AddComponent<Button>();
        int calls = 0;
        button.onClick.Add([&] { ++calls; });
        button.interactable = c.interactable;
        o.SetActive(c.objectActive);
        button.SetEnabled(c.componentEnabled);
        button.Click();
        EXPECT_EQ(calls, c.calls) << "interactable " << c.interactable << ", active " << c.objectActive << ", enabled "
                                  << c.componentEnabled;
    }
}

// With a range of 0 to 10, 15 is stored and reported as 10, 12 clamps to the same 10 and stays
// silent, and -3 is reported as 0. The silent set to 4 leaves no entry, and 6.6 rounds to 7,
// giving 10, 0, 7.
TEST_F(UiTest, SliderClampsToItsRangeAndReportsOnlyChanges) {
    auto& slider = Element("Slider").AddComponent<Slider>();
    slider.maxValue = 10;
    std::vector<float> reported;
    slider.onValueChanged.Add([&](float v) { reported.push_back(v); });

    slider.SetValue(15);
    EXPECT_EQ(slider.value(), 10);
    slider.SetValue(12);  // still 10 once clamped: no change to report
    slider.SetValue(-3);
    EXPECT_EQ(slider.value(), 0);
    slider.SetValueWithoutNotify(4);
    EXPECT_EQ(slider.value(), 4);
    EXPECT_FLOAT_EQ(slider.normalizedValue(), 0.4f);

    slider.wholeNumbers = true;
    slider.SetValue(6.6f);
    EXPECT_EQ(slider.value(), 7);
    slider.maxValue = 5;  // a narrower range reads the value clamped at once
    // No SetValue runs after the range narrows, so the clamp has to happen in value() itself; 7
    // reads as 5 and no listener hears of it.
    EXPECT_EQ(slider.value(), 5);
    EXPECT_EQ(reported, (std::vector<float>{10, 0, 7}));
}

TEST_F(UiTest, SliderReanchorsItsFillToTheValue) {
    GameObject& bar = Element("Bar");
    auto& slider = bar.AddComponent<Slider>();
    GameObject& fill = Element("Fill", &bar);
    slider.fillRect = &RectTransform::Of(fill);
    slider.minValue = 0;
    slider.maxValue = 100;
    slider.SetValue(25);
    // 25 of 0 to 100 is 0.25, so the fill spans the left quarter of the bar at full height.
    EXPECT_EQ(slider.fillRect->anchorMin, Vec2(0, 0));
    EXPECT_EQ(slider.fillRect->anchorMax, Vec2(0.25f, 1));
    // Filling from the top pins the upper anchor at 1 and moves the lower one: 75 of 100 leaves
    // anchorMin.y at 1 - 0.75 = 0.25. The anchors are read only after the next SetValue, so
    // nothing is checked about the direction change alone.
    slider.direction = Slider::Direction::TopToBottom;
    slider.SetValue(75);
    EXPECT_EQ(slider.fillRect->anchorMin, Vec2(0, 0.25f));
    EXPECT_EQ(slider.fillRect->anchorMax, Vec2(1, 1));
}

TEST_F(UiTest, RectTransformLaysOutInItsParent) {
    GameObject& panel = Element("Panel");
    auto& panelRect = RectTransform::Of(panel);
    panelRect.anchorMin = {0, 0};
    panelRect.anchorMax = {1, 1};
    panelRect.sizeDelta = {-40, -20};  // stretched, 20 and 10 in from each edge
    // On stretched anchors sizeDelta is added to the parent's size: 800 - 40 = 760 and 600 - 20 =
    // 580. The central pivot splits the difference evenly, which puts the origin at (20, 10).
    EXPECT_EQ(panelRect.CanvasRect(), Rect(20, 10, 760, 580));

    auto& corner = RectTransform::Of(Element("Corner", &panel));
    corner.anchorMin = corner.anchorMax = {1, 1};
    corner.pivot = {1, 1};
    corner.sizeDelta = {100, 50};
    corner.anchoredPosition = {-5, -5};
    // The panel's top right is (20 + 760, 10 + 580) = (780, 590). The offset moves the pivot to
    // (775, 585), and as the pivot is the element's own top right, its origin lies 100 and 50
    // further back, at (675, 535).
    EXPECT_EQ(corner.CanvasRect(), Rect(675, 535, 100, 50));
}

TEST_F(UiTest, AScreenCanvasWithoutARectTransformStillSpansItsResolution) {
    // Built by hand because Element would give its canvas a RectTransform. The label is centred in
    // the resolution instead: (1920 - 200) / 2 = 860 and (1080 - 100) / 2 = 490.
    GameObject& bare = host.CreateGameObject("BareCanvas");
    bare.AddComponent<Canvas>().referenceResolution = {1920, 1080};
    GameObject& label = host.CreateGameObject("Label");
    label.transform().SetParent(&bare.transform());
    auto& rect = label.AddComponent<RectTransform>();
    rect.sizeDelta = {200, 100};
    EXPECT_EQ(rect.CanvasRect(), Rect(860, 490, 200, 100));
}

TEST_F(UiTest, AFittedScreenCanvasScalesUniformlyAndItsEdgesFollowTheWindow) {
    // A corner element 40 units in from the bottom right, on a 1920 × 1080 reference.
    GameObject& corner = Element("Corner");
    Canvas& c = *canvas->GetComponent<Canvas>();
    c.referenceResolution = {1920, 1080};
    auto& r = corner.AddComponent<RectTransform>();
    r.anchorMin = r.anchorMax = r.pivot = {1, 0};
    r.anchoredPosition = {-40, 40};
    r.sizeDelta = {400, 100};
    struct Case {
        const char* what;
        Canvas::MatchMode mode;
        float match;
        int width, height;
        float scale;  // pixels per unit
        Vec2 size;    // the canvas in units
    };
    // Expand takes the smaller of the width and height ratios, Shrink the larger. For 1024 × 768
    // the ratios are 0.533 and 0.711, so Expand scales by 0.533 and the height becomes 768 / 0.533
    // = 1440. For 400 × 800 the reference counts as 1080 × 1920, giving 400 / 1080 and a height of
    // 2160. Halfway matching averages logarithms: ratios 2 and 1 give the square root of 2, not
    // 1.5.
    const Case cases[] = {
        {"the reference itself", Canvas::MatchMode::Expand, 0, 1920, 1080, 1, {1920, 1080}},
        {"16:9 smaller", Canvas::MatchMode::Expand, 0, 1280, 720, 1280.0f / 1920, {1920, 1080}},
        {"21:9 grows wider", Canvas::MatchMode::Expand, 0, 2560, 1080, 1, {2560, 1080}},
        {"4:3 grows taller", Canvas::MatchMode::Expand, 0, 1024, 768, 1024.0f / 1920, {1920, 1440}},
        {"upright: the reference turns", Canvas::MatchMode::Expand, 0, 400, 800, 400.0f / 1080, {1080, 2160}},
        {"shrink cuts the longer side", Canvas::MatchMode::Shrink, 0, 2560, 1080, 2560.0f / 1920, {1920, 810}},
        {"match height", Canvas::MatchMode::MatchWidthOrHeight, 1, 2560, 1080, 1, {2560, 1080}},
        {"halfway in log space",
         Canvas::MatchMode::MatchWidthOrHeight,
         0.5f,
         3840,
         1080,
         1.4142135f,
         {3840 / 1.4142135f, 1080 / 1.4142135f}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        c.screenMatchMode = k.mode;
        c.matchWidthOrHeight = k.match;
        EXPECT_NEAR(c.Fit(k.width, k.height), k.scale, 1e-4f);
        EXPECT_NEAR(c.size().x, k.size.x, 0.05f);
        EXPECT_NEAR(c.size().y, k.size.y, 0.05f);
        // Anchored to the corner whatever the shape: its right edge 40 units in, never stretched.
        const Rect placed = r.CanvasRect();
        // With the pivot on the right edge, anchoredPosition.x is the gap to the canvas edge: at
        // 1920 units wide the element ends at 1880.
        EXPECT_NEAR(placed.x + placed.width, c.size().x - 40, 0.05f);
        // Equal anchors make sizeDelta the size itself, so a wider canvas moves the element
        // without widening it.
        EXPECT_NEAR(placed.width, 400, 1e-3f);
    }
}

TEST_F(UiTest, HeldUprightAnElementTakesItsUprightPlaceAndTurnedBackItsOwn) {
    GameObject& button = Element("Button");
    auto& r = button.AddComponent<RectTransform>();
    r.anchoredPosition = {0, -260};
    r.sizeDelta = {250, 88};
    auto& upright = button.AddComponent<UprightLayout>();
    upright.anchorMin = upright.anchorMax = upright.pivot = {0.5f, 0};
    upright.anchoredPosition = {0, 410};  // its size left out: kept
    Canvas& c = *canvas->GetComponent<Canvas>();
    c.referenceResolution = {1920, 1080};

    c.Fit(1280, 720);
    EXPECT_EQ(r.anchoredPosition, (Vec2{0, -260}));
    // The reference is wider than tall and this window is not, so the upright values replace the
    // element's own. Anchor and pivot both sit at the bottom, hence the rectangle starts exactly
    // at y = 410.
    c.Fit(400, 800);
    EXPECT_EQ(r.CanvasRect().y, 410);
    EXPECT_EQ(r.sizeDelta, (Vec2{250, 88}));
    c.Fit(2560, 1080);
    // The element's own anchors and position must have been kept while the upright ones were in
    // use, or they could not return here.
    EXPECT_EQ(r.anchorMin, (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(r.anchoredPosition, (Vec2{0, -260}));

    // One shown while the window is upright takes its upright place as it is enabled.
    c.Fit(400, 800);
    GameObject& later = Element("Later");
    // Inactive before the components are added, so the upright position is already set when
    // SetActive enables them. No Fit follows, so enabling alone has to apply it.
    later.SetActive(false);
    later.AddComponent<RectTransform>();
    later.AddComponent<UprightLayout>().anchoredPosition = {10, 20};
    later.SetActive(true);
    EXPECT_EQ(later.GetComponent<RectTransform>()->anchoredPosition, (Vec2{10, 20}));
}

// The centred 200 × 40 image starts at (400 - 100, 300 - 20). A quarter filled is 50 wide; origin
// 1 measures from the far end, so x becomes 300 + 200 - 50 = 450. Vertically a quarter is 10 high,
// and from the top y is 280 + 40 - 10 = 310.
TEST_F(UiTest, ImageFillIsClampedAndCutsTheRectangleFromItsOrigin) {
    auto& image = Element("Bar").AddComponent<Image>();
    image.rectTransform().sizeDelta = {200, 40};  // at (300, 280)
    image.SetFillAmount(1.5f);
    EXPECT_EQ(image.fillAmount(), 1);
    image.SetFillAmount(-0.2f);
    EXPECT_EQ(image.fillAmount(), 0);

    image.SetFillAmount(0.25f);
    EXPECT_EQ(image.FilledRect(), Rect(300, 280, 200, 40)) << "a simple image shows whole";
    image.type = Image::Type::Filled;
    EXPECT_EQ(image.FilledRect(), Rect(300, 280, 50, 40));
    image.fillOrigin = 1;
    EXPECT_EQ(image.FilledRect(), Rect(450, 280, 50, 40));
    image.fillMethod = Image::FillMethod::Vertical;
    EXPECT_EQ(image.FilledRect(), Rect(300, 310, 200, 10));
}

TEST_F(UiTest, ImageSetNativeSizeTakesTheSpriteSizeEvenWhenStretched) {
    auto& image = Element("Icon").AddComponent<Image>();
    RectTransform& rect = image.rectTransform();
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 1};
    rect.sizeDelta = {0, 0};
    image.SetNativeSize();  // no sprite: nothing to size by
    EXPECT_EQ(rect.size(), Vec2(800, 600));

    image.sprite = Sprite{"coin", {64, 48}};
    image.SetNativeSize();
    // Writing 64 × 48 into sizeDelta alone would give 864 × 648 under these stretched anchors.
    EXPECT_EQ(rect.size(), Vec2(64, 48));
}

TEST_F(UiTest, TextKeepsRichTextAsWrittenAndShowsItWithoutTags) {
    auto& label = Element("Label").AddComponent<Text>();
    label.text = "<color=#FF0000>Player</color> is <b>in</b> <x>";
    EXPECT_EQ(label.text, "<color=#FF0000>Player</color> is <b>in</b> <x>");
    // Only recognised tags are dropped; the unknown <x> stays as ordinary text.
    EXPECT_EQ(label.PlainText(), "Player is in <x>");
    label.richText = false;
    EXPECT_EQ(label.PlainText(), label.text);
}

TEST_F(UiTest, InputFieldCutsToTheLimitAndReportsChangesAndTheEndOfEditing) {
    GameObject& o = Element("Name");
    auto& field = o.AddComponent<InputField>();
    auto& shown = Element("Text", &o).AddComponent<Text>();
    auto& hint = Element("Placeholder", &o).AddComponent<Text>();
    field.textComponent = &shown;
    field.placeholder = &hint;
    field.characterLimit = 5;
    std::vector<std::string> changed, ended;
    field.onValueChanged.Add([&](const std::string& s) { changed.push_back(s); });
    field.onEndEdit.Add([&](const std::string& s) { ended.push_back(s); });
    host.Frame(1 / 60.0f);  // Start shows the (empty) text
    EXPECT_TRUE(hint.enabled());

    field.SetText("Zoë the Great");  // ë is one character of two bytes
    // The limit counts characters, not bytes: this is five characters in six bytes.
    EXPECT_EQ(field.text(), "Zoë t");
    EXPECT_EQ(shown.text, "Zoë t");
    EXPECT_FALSE(hint.enabled());
    field.SetText("Zoë tomorrow");  // the same once cut
    field.DeactivateInputField();   // never activated: no end of editing

    field.ActivateInputField();
    field.Backspace();
    field.Backspace();
    // Removes ë as a whole. Dropping a single byte would leave broken UTF-8 behind.
    field.Backspace();
    field.Append("ëëë");
    EXPECT_EQ(field.text(), "Zoëëë");
    field.DeactivateInputField();
    // One entry per call that altered the text: the first SetText, three Backspaces and a single
    // one for the three appended characters. The second SetText adds none.
    EXPECT_EQ(changed, (std::vector<std::string>{"Zoë t", "Zoë ", "Zoë", "Zo", "Zoëëë"}));
    EXPECT_EQ(ended, (std::vector<std::string>{"Zoëëë"}));
}

// "a" comes before focus and "b" while the field is not interactable, so both are dropped. "c" is
// accepted without a new activation: switching interactable off and on does not cost the field its
// focus.
TEST_F(UiTest, InputFieldTypingNeedsFocusAndInteractable) {
    auto& field = Element("Name").AddComponent<InputField>();
    field.Append("a");
    field.ActivateInputField();
    field.interactable = false;
    field.Append("b");
    field.interactable = true;
    field.Append("c");
    EXPECT_EQ(field.text(), "c");
}

// The engine's registration list gives each type the field names content files use.
TEST(UiContentTypes, EveryHostComponentListsItsContentFields) {
    ComponentTypes types;
    RegisterEngineComponents(types);
    // A lower bound, not the full list: extra fields on a type pass, while a missing or renamed
    // one fails.
    const std::pair<const char*, std::vector<const char*>> expected[] = {
        {"Canvas", {"renderMode", "referenceResolution"}},
        {"RectTransform", {"anchorMin", "anchorMax", "anchoredPosition", "sizeDelta", "pivot"}},
        {"Text", {"text", "color", "fontSize"}},
        {"Image", {"sprite", "color", "fillAmount", "type"}},
        {"RawImage", {"texture", "uvRect"}},
        {"Button", {"onClick", "interactable", "colors"}},
        {"Slider", {"minValue", "maxValue", "value", "wholeNumbers", "onValueChanged"}},
        {"InputField", {"text", "characterLimit", "onValueChanged", "onEndEdit"}},
        {"Joystick", {"handleRange", "deadZone", "background", "handle"}},
        {"Animator", {"controller", "speed"}},
        {"AudioSource", {"clip", "volume", "mute"}},
        {"MeshRenderer", {"materials", "mesh"}},
        {"SkinnedMeshRenderer", {"materials", "mesh"}},
    };
    for (const auto& [type, fields] : expected) {
        const ComponentType* registered = types.Find(type);
        // ASSERT rather than EXPECT, because the loop below dereferences the pointer; a missing
        // type therefore ends the test before later types are checked.
        ASSERT_NE(registered, nullptr) << type;
        for (const char* field : fields)
            EXPECT_NE(registered->fields.FindField(field), nullptr) << type << "." << field;
    }
}

}  // namespace

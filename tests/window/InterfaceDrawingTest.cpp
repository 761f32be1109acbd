/*
 * Draws single interface elements over the boot screen and judges them by the pixels of the
 * captured picture. Each test gets one component from Element, placed in a rectangle of a 1280 ×
 * 720 canvas, sets its fields, runs a frame and reads colours back. Later changes are captured by
 * calling Picture again with no Frame between, so the tests rely on Picture drawing the current
 * state.
 */
#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "tests/window/WindowFixture.h"

// Elements made in code on a canvas of their own over the boot screen, each filling a known
// rectangle of the window.
class InterfaceDrawing : public WindowFixture {
protected:
    // The first call in a test makes the canvas and later ones share it. With anchors and pivot
    // all at (0, 0), the anchored position is the element's lower left corner and sizeDelta its
    // full size, both in canvas units.
    template <typename T>
    T& Element(Rect canvasRect) {
        if (!_canvas) {
            _canvas = &host->CreateGameObject("TestCanvas");
            auto& canvas = _canvas->AddComponent<Canvas>();
            canvas.referenceResolution = {1280, 720};
            canvas.sortingOrder = 1000;
        }
        GameObject& o = host->CreateGameObject("Element");
        o.transform().SetParent(&_canvas->transform());
        auto& rect = o.AddComponent<RectTransform>();
        rect.anchorMin = rect.anchorMax = rect.pivot = {0, 0};
        rect.anchoredPosition = canvasRect.position();
        rect.sizeDelta = canvasRect.size();
        return o.AddComponent<T>();
    }
    // The picture is y down; canvas rectangles are y up in a 1280 × 720 canvas.
    std::array<int, 3> At(const std::vector<uint8_t>& picture, float x, float y) {
        // The flip takes canvas y 200 to row 519 in a picture 720 high.
        return Pixel(picture, static_cast<int>(x), kHeight - 1 - static_cast<int>(y));
    }

    // Null until the first Element call. GoogleTest builds a new fixture for each test, so no
    // canvas carries over.
    GameObject* _canvas = nullptr;
};

TEST_F(InterfaceDrawing, MovingARawImagesUvRectScrollsItsPicture) {
    auto& raw = Element<RawImage>({100, 100, 400, 200});
    raw.texture.name = "Stripes";
    raw.texture.texture = {ProceduralTexture::Pattern::Stripes, 4};  // a period of 0.25 in uv
    Frame();
    const auto before = Picture();
    raw.uvRect.x += 0.125f;  // half a period: light and dark change places
    const auto half = Picture();
    raw.uvRect.x += 0.125f;  // a whole period: the same picture again
    const auto whole = Picture();
    int swapped = 0, same = 0, samples = 0;
    // Samples keep 10 units inside the left and right edges; steps of 7 from 110 give 55 of them.
    for (float x = 110; x < 490; x += 7) {
        const auto a = At(before, x, 200), b = At(half, x, 200), c = At(whole, x, 200);
        ++samples;
        if (std::abs(a[0] - b[0]) > 40) ++swapped;
        if (std::abs(a[0] - c[0]) <= 6) ++same;
    }
    // Of 55 samples, at least 19 must change clearly at half a period and at least 50 must come
    // back after a whole one. The slack leaves room for samples that fall on a stripe's edge.
    EXPECT_GT(swapped, samples / 3);
    EXPECT_GT(same, samples * 9 / 10);
}

TEST_F(InterfaceDrawing, ARadialFillShowsItsShareClockwiseFromTheBottom) {
    auto& image = Element<Image>({600, 100, 300, 300});
    image.color = Color(1, 0, 0, 1);
    image.type = Image::Type::Filled;
    image.fillMethod = Image::FillMethod::Radial360;
    image.fillOrigin = 0;
    image.SetFillAmount(0.25f);
    Frame();
    const auto picture = Picture();
    // The image's centre is (750, 250), and the four points lie 70 units from it on both axes, one
    // in each quarter.
    auto red = [](std::array<int, 3> c) { return c[0] > 200 && c[1] < 60 && c[2] < 60; };
    // From six o'clock clockwise a quarter turn: the lower left quarter.
    EXPECT_TRUE(red(At(picture, 680, 180)));
    EXPECT_FALSE(red(At(picture, 820, 180)));
    EXPECT_FALSE(red(At(picture, 680, 320)));
    EXPECT_FALSE(red(At(picture, 820, 320)));
}

TEST_F(InterfaceDrawing, RichTextColoursItsRunsAndLeavesTheTagsOut) {
    auto& text = Element<Text>({100, 450, 1000, 150});
    text.text = "<color=#FF0000>MMMMMM</color><b><color=#00FF00>MMMMMM</color></b>";
    text.fontSize = 96;
    text.alignment = Text::Alignment::MiddleLeft;
    Frame();
    const auto picture = Picture();
    int red = 0, green = 0, redOnRight = 0;
    // The text box spans y 450 to 600 upwards, which is rows 120 to 269 of the picture.
    for (int y = 720 - 600; y < 720 - 450; ++y)
        for (int x = 100; x < 1100; ++x) {
            const auto c = Pixel(picture, x, y);
            const bool r = c[0] > 180 && c[1]<80, g = c[1]> 180 && c[0] < 80;
            red += r;
            green += g;
            // The box's centre is at x 600. The text starts at the left edge with its red run, so
            // little red may lie beyond it.
            if (r && x > 600) ++redOnRight;
        }
    EXPECT_GT(red, 500);
    EXPECT_GT(green, 500);
    EXPECT_LT(redOnRight, red / 4) << "the green run follows the red one";
}

TEST_F(InterfaceDrawing, ANameInJapaneseWithAnEmojiIsDrawnFromTheFallbackFontsNotAsQuestionMarks) {
    // The same box drawn three ways: the name, question marks, nothing.
    auto& text = Element<Text>({100, 300, 1000, 160});
    text.fontSize = 120;
    text.alignment = Text::Alignment::MiddleLeft;
    text.color = Color(1, 1, 1, 1);
    // Gives one flag per pixel of the box, row by row, so the results for different texts can be
    // compared index by index.
    auto inked = [&](const std::vector<uint8_t>& picture) {
        std::vector<bool> ink;
        for (int y = 720 - 460; y < 720 - 300; ++y)
            for (int x = 100; x < 1100; ++x) {
                const auto c = Pixel(picture, x, y);
                ink.push_back(c[0] > 200 && c[1] > 200 && c[2] > 200);
            }
        return ink;
    };
    // White pixels that the screen behind already has are recorded here, so they are not counted
    // as glyphs below.
    text.text = "";
    Frame();
    const auto empty = inked(Picture());
    text.text = "\u65E5\u672C\U0001F600";  // 日本 and a grinning face
    const auto name = inked(Picture());
    text.text = "???";
    const auto marks = inked(Picture());
    size_t nameInk = 0, marksInk = 0, differ = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        nameInk += name[i] && !empty[i];
        marksInk += marks[i] && !empty[i];
        // Background ink is in both pictures and cancels out. Three question marks drawn in place
        // of the three characters would leave this near zero.
        differ += name[i] != marks[i];
    }
    EXPECT_GT(nameInk, 2000u) << "glyph pixels in the name's rectangle";
    EXPECT_GT(differ, nameInk / 2) << "the name is not drawn as question marks";
    // Without this, question marks that were not drawn at all would also count as different from
    // the name.
    EXPECT_GT(marksInk, 500u);
}

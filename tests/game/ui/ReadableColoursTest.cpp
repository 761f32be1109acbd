#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/core.h>

#include "engine/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/support/GameContent.h"

namespace {

// WCAG's relative luminance and contrast ratio.
float Luminance(Color c) {
    auto channel = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * channel(c.r) + 0.7152f * channel(c.g) + 0.0722f * channel(c.b);
}
float Contrast(Color a, Color b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// The solid shape a text is written on: its own object's or the nearest one's above it. None when
// the text stands over the course itself.
const Image* Background(GameObject& o) {
    for (Transform* t = &o.transform(); t; t = t->parent()) {
        auto* image = t->gameObject().GetComponent<Image>();
        if (!image) continue;
        const Color c = image->color * (image->sprite ? image->sprite.color : Color::White());
        if (c.a >= 0.85f) return image;
    }
    return nullptr;
}

std::string PathOf(GameObject& o) {
    std::string path = o.name;
    for (Transform* t = o.transform().parent(); t; t = t->parent()) path = t->gameObject().name + "/" + path;
    return path;
}

}  // namespace

// Every text of the lobby's and the boot's screens, hidden ones included, stands out from the shape
// it is written on by at least 4.5 : 1.
TEST(ReadableColours, EveryTextOnAShapeHasAContrastOfAtLeastFourAndAHalf) {
    for (const char* scene : {"LoadingScreen", "Lobby"}) {
        SCOPED_TRACE(scene);
        Host host;
        Host::Scope scope(host);
        ASSERT_TRUE(GameContent());
        GameContent()->InstallInto(host);
        ASSERT_TRUE(host.LoadSceneNow(scene));
        int checked = 0;
        for (auto& object : host.objects()) {
            if (!object) continue;
            auto* text = object->GetComponent<Text>();
            const Image* back = text ? Background(*object) : nullptr;
            if (!back) continue;
            Color under = back->color * (back->sprite ? back->sprite.color : Color::White());
            under.a = 1;
            // A see-through text shows what is under it through itself.
            const Color ink = Color::Lerp(under, Color{text->color.r, text->color.g, text->color.b, 1}, text->color.a);
            EXPECT_GE(Contrast(ink, under), 4.5f) << PathOf(*object) << " \"" << text->PlainText() << "\"";
            ++checked;
        }
        EXPECT_GT(checked, 3);
    }
}

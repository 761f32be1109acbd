/*
 * Draws a frame's whole interface, from canvases down to single letters, in one draw call. Draw
 * lets BeginFrame clear the last frame's vertices and targets, then walks each root canvas with
 * Visit, which appends triangles in window pixels to _vertices and records pressable elements in
 * _layout. Solid quads, rounded shapes, patterns and glyphs share one vertex format, one shader
 * and the font atlas, so Flush can send them together, and the order of appending is the order of
 * drawing. A CanvasMap passed down the tree turns canvas units into pixels. Init must succeed
 * before the first Draw.
 */
#include "engine/window/UiRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <fmt/core.h>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Host.h"
#include "engine/services/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRegistry.h"
#include "engine/window/GlIncludes.h"
#include "engine/window/ProceduralPattern.h"
#include "engine/window/RichText.h"
#include "engine/window/WorldRenderer.h"

namespace {

// The locations must match the attribute pointers set in Init. Pattern and shape values are flat
// because all six vertices of a quad carry the same ones, while the local and pattern coordinates
// are interpolated across it.
constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aPattern;
layout(location = 4) in vec2 aPatternUv;
layout(location = 5) in vec4 aShape;
layout(location = 6) in vec2 aLocal;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vPattern;
out vec2 vPatternUv;
flat out vec4 vShape;
out vec2 vLocal;
void main() {
    vUv = aUv;
    vColor = aColor;
    vPattern = aPattern;
    vPatternUv = aPatternUv;
    vShape = aShape;
    vLocal = aLocal;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

// For a shape of half size 50 × 20 with radius 10, the point (50, 0) gives q = (10, -10) and d =
// 0, so coverage is 0.5 on the outline. At the centre q = (-40, -10) and d = -20, which is full
// coverage. The shade runs from 1.08 at the top to 0.92 at the bottom.
constexpr const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
flat in vec4 vPattern;
in vec2 vPatternUv;
flat in vec4 vShape;  // half width, half height, corner radius, edge softness (pixels); none when x is 0
in vec2 vLocal;       // pixels from the shape's centre, y down
uniform sampler2D uAtlas;
out vec4 outColor;
)" PROCEDURAL_PATTERN_GLSL R"(
void main() {
    float shade = PatternShade(int(vPattern.x + 0.5), vPatternUv * vPattern.y);
    float coverage = 1.0;
    if (vShape.x > 0.0) {
        // A rounded rectangle by its signed distance: smooth edges at any size, no picture needed.
        vec2 q = abs(vLocal) - vShape.xy + vec2(vShape.z);
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;
        coverage = clamp(0.5 - d / max(vShape.w, 1.0), 0.0, 1.0);
        // Lit from above: a raised face, a touch lighter at the top.
        shade *= 1.0 - 0.08 * clamp(vLocal.y / vShape.y, -1.0, 1.0);
    }
    outColor = vec4(vColor.rgb * shade, vColor.a * coverage * texture(uAtlas, vUv).r);
}
)";

Color Multiply(Color a, Color b) { return a * b; }

Color StateColor(const ColorBlock& block, UiPointer::State state) {
    Color c = block.normalColor;
    switch (state) {
        case UiPointer::State::Normal: c = block.normalColor; break;
        case UiPointer::State::Highlighted: c = block.highlightedColor; break;
        case UiPointer::State::Pressed: c = block.pressedColor; break;
        case UiPointer::State::Disabled: c = block.disabledColor; break;
    }
    // The multiplier may push a channel past 1, so each is capped: 0.8 with a multiplier of 1.5
    // gives 1, not 1.2.
    Color out = c * block.colorMultiplier;
    out.a = std::min(c.a * block.colorMultiplier, 1.0f);
    return {std::min(out.r, 1.0f), std::min(out.g, 1.0f), std::min(out.b, 1.0f), out.a};
}

// Where a ray from `centre` at `angle` leaves the rectangle (canvas units, y up).
glm::vec2 OnBorder(const Rect& r, glm::vec2 centre, float angle) {
    const glm::vec2 d{std::cos(angle), std::sin(angle)};
    // The nearest side ahead of the ray wins. Directions within 1e-6 of parallel to a side skip
    // it: from the middle of the bottom edge at 180 degrees the sine comes out a hair below zero,
    // and testing the bottom side would give distance 0 and collapse the point onto the centre.
    float t = 1e9f;
    if (d.x > 1e-6f) t = std::min(t, (r.x + r.width - centre.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, (r.x - centre.x) / d.x);
    if (d.y > 1e-6f) t = std::min(t, (r.y + r.height - centre.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, (r.y - centre.y) / d.y);
    return centre + d * std::max(t, 0.0f);
}

// The pie a radial fill shows: centre first, then the border from the start angle round.
std::vector<glm::vec2> RadialFan(const Image& image, const Rect& r) {
    const float deg = glm::pi<float>() / 180;
    const glm::vec2 lo{r.x, r.y}, hi{r.x + r.width, r.y + r.height}, mid = (lo + hi) * 0.5f;
    const bool cw = image.fillClockwise;
    const int origin = image.fillOrigin;
    glm::vec2 centre = mid;
    float start = 0, span = 360;
    // Angles are in degrees, counterclockwise from the right, with y up. The `& 3` keeps any
    // fillOrigin inside the four-entry tables.
    switch (image.fillMethod) {
        case Image::FillMethod::Radial360: {
            constexpr float starts[4] = {-90, 0, 90, 180};  // bottom, right, top, left
            start = starts[origin & 3];
            break;
        }
        case Image::FillMethod::Radial180: {
            span = 180;
            const glm::vec2 centres[4] = {{mid.x, lo.y}, {hi.x, mid.y}, {mid.x, hi.y}, {lo.x, mid.y}};
            // Both directions cover the same half from opposite ends: from the bottom centre,
            // clockwise runs from 180 down to 0 and counterclockwise from 0 up to 180. The quarter
            // tables below work alike.
            constexpr float cwStarts[4] = {180, 270, 0, 90}, ccwStarts[4] = {0, 90, 180, -90};
            centre = centres[origin & 3];
            start = cw ? cwStarts[origin & 3] : ccwStarts[origin & 3];
            break;
        }
        default: {  // Radial90
            span = 90;
            const glm::vec2 corners[4] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
            constexpr float cwStarts[4] = {90, 0, 270, 180}, ccwStarts[4] = {0, -90, 180, 90};
            centre = corners[origin & 3];
            start = cw ? cwStarts[origin & 3] : ccwStarts[origin & 3];
            break;
        }
    }
    // Clockwise sweeps are negative. A full-circle fill from the bottom at amount 0.25, clockwise,
    // runs from -90 to -180 and shows the lower left quarter.
    const float sweep = span * image.fillAmount() * (cw ? -1.0f : 1.0f);
    std::vector<float> angles;
    // One step for every 10 degrees begun, at least two: a sweep of 90 gives 9 steps and 10
    // angles.
    const int steps = std::max(2, static_cast<int>(std::ceil(std::abs(sweep) / 10)));
    for (int i = 0; i <= steps; ++i) angles.push_back(start + sweep * static_cast<float>(i) / steps);
    // The corners the sweep passes, so straight edges stay straight.
    for (glm::vec2 corner : {lo, glm::vec2(hi.x, lo.y), hi, glm::vec2(lo.x, hi.y)}) {
        const glm::vec2 d = corner - centre;
        // A quarter pie is centred on a corner, and there is no angle from a point to itself.
        if (glm::length(d) < 1e-4f) continue;
        float a = std::atan2(d.y, d.x) / deg;
        // atan2 answers between -180 and 180, but a sweep may run from 180 to 540, so each corner
        // is also tried whole turns away. The product below is negative only strictly between the
        // sweep's two ends: a corner at -135 matches there as 225.
        for (float wrap : {-720.0f, -360.0f, 0.0f, 360.0f, 720.0f}) {
            const float candidate = a + wrap;
            if ((candidate - start) * (candidate - start - sweep) < 0) angles.push_back(candidate);
        }
    }
    // Sorted along the sweep, because Polygon joins neighbouring points into triangles.
    std::sort(angles.begin(), angles.end(), [cw](float x, float y) { return cw ? x > y : x < y; });
    std::vector<glm::vec2> fan{centre};
    for (float a : angles) fan.push_back(OnBorder(r, centre, a * deg));
    return fan;
}

}  // namespace

UiRenderer::UiRenderer() = default;

UiRenderer::~UiRenderer() {
    // The GL context must still be current when the renderer is destroyed.
    if (_vao) glDeleteVertexArrays(1, &_vao);
    if (_vbo) glDeleteBuffers(1, &_vbo);
}

Result<void> UiRenderer::Init(const std::string& fontDir) {
    // The font and the shader come first, so a failure in either returns before any vertex array
    // or buffer is made.
    if (auto loaded = _font.Load(fontDir); !loaded) return loaded;
    if (auto built = _program.Build("interface", kUiVertex, kUiFragment); !built) return built;
    glGenVertexArrays(1, &_vao);
    glGenBuffers(1, &_vbo);
    // The vertex array remembers each attribute's format and the buffer bound when it was set, so
    // _vbo has to be bound before the pointers below, and Flush need not repeat them.
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, pattern)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, patternUv)));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, shape)));
    glEnableVertexAttribArray(6);
    glVertexAttribPointer(6, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, local)));
    glBindVertexArray(0);
    return {};
}

void UiRenderer::DrawAdvertCard(bool rewarded, double secondsLeft, int width, int height) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    Quad({0, 0, w, h}, Color{0.08f, 0.08f, 0.12f, 1});
    Quad({w * 0.2f, h * 0.25f, w * 0.6f, h * 0.5f},
         rewarded ? Color{0.95f, 0.76f, 0.18f, 1} : Color{0.18f, 0.44f, 0.88f, 1});
    CanvasMap map;
    map.origin = {0, h};
    // The label is sized for 1280 × 720 and follows the tighter side: at 1920 × 1080 the scale is
    // 1.5 and the 48 point text is 72 pixels high.
    map.textScale = std::min(w / 1280.0f, h / 720.0f);
    Text label;
    // Seconds round up, so 4.2 left shows as 5 and 0 appears only once the time is over.
    label.text = fmt::format("{}\n{}", rewarded ? "Rewarded video" : "Advert",
                             fmt::format("{} s", static_cast<int>(std::ceil(std::max(0.0, secondsLeft)))));
    label.fontSize = 48;
    label.alignment = Text::Alignment::MiddleCenter;
    label.richText = false;
    DrawText(label, {0, 0, w, h}, map, Color::White());
}

CanvasMap UiRenderer::ScreenMap(Canvas& canvas, int width, int height, SafeInsets insets) {
    CanvasMap map;
    const auto inner = [](int size, float low, float high) {
        // Insets as wide as the window still leave one pixel, so Fit never gets a size of zero or
        // less.
        return std::max(1, static_cast<int>(std::lround(static_cast<float>(size) - low - high)));
    };
    const float scale = canvas.Fit(inner(width, insets.left, insets.right), inner(height, insets.top, insets.bottom));
    map.scale = {scale, scale};
    // Canvas (0, 0) is the lower left corner of the area inside the insets: with height 1000 and a
    // bottom inset of 40 it lies at pixel row 960.
    map.origin = {insets.left, static_cast<float>(height) - insets.bottom};
    map.textScale = scale;
    return map;
}

// Two triangles, in the order top left, top right, bottom right, then top left, bottom right,
// bottom left. ShapeQuad and PictureQuad fill in further values by index and depend on exactly
// this order.
void UiRenderer::GlyphQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, Color c) {
    const glm::vec4 color{c.r, c.g, c.b, c.a};
    _vertices.push_back({{x0, y0}, {u0, v0}, color});
    _vertices.push_back({{x1, y0}, {u1, v0}, color});
    _vertices.push_back({{x1, y1}, {u1, v1}, color});
    _vertices.push_back({{x0, y0}, {u0, v0}, color});
    _vertices.push_back({{x1, y1}, {u1, v1}, color});
    _vertices.push_back({{x0, y1}, {u0, v1}, color});
}

void UiRenderer::Quad(const Rect& p, Color color) {
    // An invisible or empty rectangle adds no vertices, and the callers that patch vertices
    // afterwards have to check for that.
    if (color.a <= 0 || p.width <= 0 || p.height <= 0) return;
    // All four corners sample the atlas's white spot, so the shader's texture factor leaves the
    // colour as it is and no other texture has to be bound.
    const float u = _font.whiteU(), v = _font.whiteV();
    GlyphQuad(p.x, p.y, p.x + p.width, p.y + p.height, u, v, u, v, color);
}

void UiRenderer::ShapeQuad(const Rect& p, Color color, float radius, float softness) {
    const size_t first = _vertices.size();
    Quad(p, color);
    // Quad added nothing, so there are no six vertices to write to.
    if (_vertices.size() == first) return;
    const glm::vec2 half{p.width / 2, p.height / 2};
    // The radius cannot exceed half the shorter side: a 100 × 40 rectangle asked for radius 30
    // gets 20, which makes its ends half circles.
    const glm::vec4 shape{half.x, half.y, std::clamp(radius, 0.0f, std::min(half.x, half.y)), softness};
    const glm::vec2 corners[6] = {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y},
                                  {-half.x, -half.y}, {half.x, half.y},  {-half.x, half.y}};
    for (size_t i = 0; i < 6; ++i) {
        _vertices[first + i].shape = shape;
        _vertices[first + i].local = corners[i];
    }
}

void UiRenderer::SpriteShape(const Sprite& sprite, const Rect& p, Color color, Color tint, float unit) {
    const float radius = sprite.radius * unit;
    if (sprite.shadow && color.a > 0) {
        // Soft and a little below, the way light from above would cast it.
        const float drop = std::clamp(p.height * 0.06f, 2.0f, 8.0f);
        // At height 50 the drop is 3 and the softness 6, so the shadow's rectangle is 6 pixels
        // larger each way and its centre sits 3 pixels lower. Its radius grows by half the
        // softness too, to stay parallel to the shape. It is appended before the shape so that it
        // lies beneath.
        const float soft = std::clamp(p.height * 0.12f, 4.0f, 16.0f);
        ShapeQuad({p.x - soft / 2, p.y + drop - soft / 2, p.width + soft, p.height + soft},
                  Color{0, 0, 0, 0.35f * color.a}, radius + soft / 2, soft);
    }
    if (sprite.radius > 0) ShapeQuad(p, color, radius, 1);
    else Quad(p, color);
    if (sprite.glyph.empty()) return;
    Text icon;
    icon.text = sprite.glyph;
    icon.richText = false;
    icon.alignment = Text::Alignment::MiddleCenter;
    // The icon is measured against the shorter side so that it fits a wide or a tall shape, and is
    // never below 1 pixel.
    const float size = std::max(1.0f, std::min(p.width, p.height) * sprite.glyphScale);
    icon.fontSize = static_cast<int>(std::round(size));
    CanvasMap pixels;
    // DrawText wants a canvas rectangle with y up, but p is already in pixels with y down. This
    // map has scale 1 and its origin at the window's bottom edge, so the flipped rectangle passed
    // below lands on p again.
    pixels.origin = {0, static_cast<float>(_height)};
    DrawText(icon, {p.x, static_cast<float>(_height) - p.y - p.height, p.width, p.height}, pixels,
             Multiply(sprite.glyphColor, tint));
}

void UiRenderer::PictureQuad(const Rect& p, Color color, const ProceduralTexture& texture, glm::vec2 uv0,
                             glm::vec2 uv1) {
    const size_t first = _vertices.size();
    Quad(p, color);
    // Without a pattern the plain quad is finished, and if Quad skipped it there is nothing to
    // patch.
    if (texture.pattern == ProceduralTexture::Pattern::None || _vertices.size() == first) return;
    // The pattern's number travels as a float, and the shader adds 0.5 before cutting it back to
    // an integer.
    const glm::vec4 pattern{static_cast<float>(texture.pattern), texture.scale, 0, 0};
    // The quad's corners in GlyphQuad's order: top left, top right, bottom right, top left, bottom right, bottom left.
    const glm::vec2 corners[6] = {{uv0.x, uv1.y}, {uv1.x, uv1.y}, {uv1.x, uv0.y},
                                  {uv0.x, uv1.y}, {uv1.x, uv0.y}, {uv0.x, uv0.y}};
    for (size_t i = 0; i < 6; ++i) {
        _vertices[first + i].pattern = pattern;
        _vertices[first + i].patternUv = corners[i];
    }
}

void UiRenderer::Polygon(const std::vector<glm::vec2>& fan, Color c) {
    // The first point is the centre of the fan and each later pair makes one triangle with it, so
    // 5 points give 3 triangles and fewer than 3 points give none.
    if (c.a <= 0 || fan.size() < 3) return;
    const glm::vec2 uv{_font.whiteU(), _font.whiteV()};
    const glm::vec4 color{c.r, c.g, c.b, c.a};
    for (size_t i = 1; i + 1 < fan.size(); ++i) {
        _vertices.push_back({fan[0], uv, color});
        _vertices.push_back({fan[i], uv, color});
        _vertices.push_back({fan[i + 1], uv, color});
    }
}

Color UiRenderer::Tint(const Graphic& graphic) {
    auto it = _tinted.find(&graphic);
    // Only graphics that BeginFrame tied to a control are tinted, and white leaves the others
    // unchanged.
    if (it == _tinted.end()) return Color::White();
    const Selectable& control = *it->second;
    const Color target = StateColor(control.colors, _pointer->StateOf(control));
    // A control seen for the first time starts at its target colour instead of fading in from some
    // other one.
    auto [fade, added] = _fades.try_emplace(&control, Fade{Ref<Selectable>(it->second), target});
    // The map's key is a bare address, which a new control may get after an old one is gone. The
    // owner tells them apart, and the new one starts afresh.
    if (!added && fade->second.owner.Get() != &control) fade->second = Fade{Ref<Selectable>(it->second), target};
    const float duration = control.colors.fadeDuration;
    // Each frame covers a share of the distance still left: with frames of 0.02 s and a
    // fadeDuration of 0.1, 80% of the difference remains after one frame and 64% after two. A
    // duration of 0 jumps straight to the target.
    const float t = duration > 0 ? std::min(_deltaTime / duration, 1.0f) : 1.0f;
    fade->second.color = Color::Lerp(fade->second.color, target, t);
    return fade->second.color;
}

void UiRenderer::DrawImage(Image& image, const Rect& rect, const CanvasMap& map, Color tint) {
    Color color = Multiply(Multiply(image.color, image.sprite ? image.sprite.color : Color::White()), tint);
    Rect r = rect;
    if (image.type == Image::Type::Filled) {
        if (image.fillMethod == Image::FillMethod::Horizontal || image.fillMethod == Image::FillMethod::Vertical) {
            // FilledRect lays out from the image's own RectTransform; without one it would add one.
            if (image.GetComponent<RectTransform>()) r = image.FilledRect();
        } else {
            // The pie is built in canvas units, where y is up and the angles hold, and only then
            // turned into pixels. It returns at once, so a radial fill is plain colour without the
            // sprite's shape, pattern or aspect.
            std::vector<glm::vec2> fan = RadialFan(image, rect);
            for (glm::vec2& p : fan) {
                const Vec2 px = map.ToPixels(Vec2{p.x, p.y});
                p = {px.x, px.y};
            }
            Polygon(fan, color);
            return;
        }
    }
    if (image.preserveAspect && image.sprite && image.sprite.nativeSize.x > 0 && image.sprite.nativeSize.y > 0) {
        const float aspect = image.sprite.nativeSize.x / image.sprite.nativeSize.y;
        // The longer direction shrinks and the picture is centred in it: a square picture in a 200
        // × 100 rectangle becomes 100 × 100, moved 50 to the right.
        if (r.width / std::max(r.height, 1e-4f) > aspect) {
            const float w = r.height * aspect;
            r = {r.x + (r.width - w) / 2, r.y, w, r.height};
        } else {
            const float h = r.width / aspect;
            r = {r.x, r.y + (r.height - h) / 2, r.width, h};
        }
    }
    if (image.sprite && (image.sprite.radius > 0 || image.sprite.shadow || !image.sprite.glyph.empty())) {
        // The icon takes the image's tint but not the shape's colour (an icon may sit on no shape).
        SpriteShape(image.sprite, map.ToPixels(r), color, Multiply(image.color, tint), map.textScale);
        return;
    }
    PictureQuad(map.ToPixels(r), color, image.sprite.texture, {0, 0}, {1, 1});
}

// Lays out and draws the text in three passes: parse and scale the characters, break them into
// lines, then place glyphs line by line. Returns the pen position after the last character, on its
// baseline, where the caret goes. Empty text still counts as one line, so that position follows
// the alignment there too.
glm::vec2 UiRenderer::DrawText(Text& text, const Rect& rect, const CanvasMap& map, Color tint) {
    const Rect box = map.ToPixels(rect);
    float scale = map.textScale;
    // The cap holds one line's font size to 80% of the box: 40 pixels of height and fontSize 20
    // allow a scale of at most 1.6, so 32 pixels.
    if (map.fitText && text.fontSize > 0)
        scale = std::min(scale, box.height * 0.8f / static_cast<float>(text.fontSize));
    const float base = static_cast<float>(text.fontSize) * scale;
    // Parsed in font units and scaled afterwards, so a size given by a tag is scaled just like the
    // text's own.
    std::vector<StyledChar> chars = RichText::Parse(text.text, text.richText, Multiply(text.color, tint),
                                                    static_cast<float>(text.fontSize));
    for (StyledChar& c : chars) c.size *= scale;

    auto advance = [&](const StyledChar& c) {
        // The atlas holds glyphs at its faces' own sizes, so measures are rescaled from the face's
        // size to the wanted one. The drawing loop must use the same factor, or lines would not
        // end where they were measured.
        const FontAtlas::Face& face = _font.FaceFor(c.bold, c.size);
        return _font.GlyphOf(face, c.codepoint).advance * c.size / face.size;
    };
    // Greedy wrapping at spaces within the rectangle's width; a word wider than the line stays whole.
    struct Line {
        size_t begin, end;
        float width;
    };
    std::vector<Line> lines;
    // SIZE_MAX stands for no space yet on this line.
    size_t begin = 0, lastSpace = SIZE_MAX;
    float width = 0, widthAtSpace = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
        if (chars[i].codepoint == '\n') {
            lines.push_back({begin, i, width});
            begin = i + 1;
            width = 0;
            lastSpace = SIZE_MAX;
            continue;
        }
        if (chars[i].codepoint == ' ') {
            lastSpace = i;
            widthAtSpace = width;
        }
        width += advance(chars[i]);
        // With characters 10 pixels wide and a box of 35, "ab cd" reaches 40 at the c, so the line
        // ends before the space with width 20. Half a pixel of slack keeps rounding from breaking
        // a line that just fits, and a space at the very start of a line does not count, as it
        // would leave an empty line.
        if (width > box.width + 0.5f && lastSpace != SIZE_MAX && lastSpace > begin) {
            lines.push_back({begin, lastSpace, widthAtSpace});
            begin = lastSpace + 1;
            width = 0;
            // The characters after the space have moved to the new line, so their width is
            // measured again. In that example it is 10, for the c.
            for (size_t k = begin; k <= i; ++k) width += advance(chars[k]);
            lastSpace = SIZE_MAX;
        }
    }
    // The last line has no break to end it, so it is closed here.
    lines.push_back({begin, chars.size(), width});

    const FontAtlas::Face& metrics = _font.FaceFor(false, base);
    const float k = base / metrics.size;
    const float ascent = metrics.ascent * k;
    // Line height comes from the regular face at the text's base size, so bold or size tags do not
    // change the spacing.
    const float lineHeight = (metrics.ascent - metrics.descent + metrics.lineGap) * k;
    const float total = lineHeight * static_cast<float>(lines.size());
    const int align = static_cast<int>(text.alignment);
    // Alignments count row by row, three to a row: 4 gives column 1 and row 1, the middle of the
    // box.
    const int column = align % 3, row = align / 3;
    float top = box.y;
    if (row == 1) top = box.y + (box.height - total) / 2;
    if (row == 2) top = box.y + box.height - total;

    glm::vec2 pen{box.x, top + ascent};
    for (size_t l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        float x = box.x;
        if (column == 1) x = box.x + (box.width - line.width) / 2;
        if (column == 2) x = box.x + box.width - line.width;
        const float baseline = top + ascent + lineHeight * static_cast<float>(l);
        for (size_t i = line.begin; i < line.end; ++i) {
            const StyledChar& c = chars[i];
            const FontAtlas::Face& face = _font.FaceFor(c.bold, c.size);
            const float s = c.size / face.size;
            const FontAtlas::Glyph& g = _font.GlyphOf(face, c.codepoint);
            // A space moves the pen but needs no quad.
            if (c.codepoint != ' ')
                GlyphQuad(x + g.x0 * s, baseline + g.y0 * s, x + g.x1 * s, baseline + g.y1 * s, g.u0, g.v0, g.u1, g.v1,
                          c.color);
            x += g.advance * s;
        }
        pen = {x, baseline};
    }
    _caretHeight = lineHeight;
    return pen;
}

// Draws an element before its children, so children lie over their parent and later siblings over
// earlier ones. Targets are added in the same order, which is what lets UiLayout::Hit search from
// the back for the front-most. An inactive object or a disabled canvas hides everything below it.
void UiRenderer::Visit(Transform& node, const CanvasMap& map, const Rect& parentRect) {
    GameObject& object = node.gameObject();
    if (!object.activeInHierarchy()) return;
    if (auto* canvas = object.GetComponent<Canvas>(); canvas && !canvas->enabled()) return;
    auto* rectTransform = object.GetComponent<RectTransform>();
    // An element without a RectTransform of its own fills its parent's.
    const Rect rect = rectTransform ? rectTransform->CanvasRect() : parentRect;
    // A button and what is on it grow under the pointer and sink when pressed.
    const CanvasMap drawn = ButtonMap(object, rect, map);
    // Half a unit of tolerance absorbs rounding in the layout. _screenRect is empty while a world
    // canvas is drawn, so nothing there is widened.
    const bool fills = _screenRect.width > 0 && std::abs(rect.x - _screenRect.x) < 0.5f &&
                       std::abs(rect.y - _screenRect.y) < 0.5f && std::abs(rect.width - _screenRect.width) < 0.5f &&
                       std::abs(rect.height - _screenRect.height) < 0.5f;
    const Rect shown = fills ? _bleedRect : rect;
    // DrawElement has to stand first: after the `||` it would be skipped for each object with a
    // Selectable, and that object would not be drawn.
    const bool target = DrawElement(object, shown, drawn) || object.GetComponent<Selectable>() != nullptr;
    // Pressed where it lies at rest, so a press near its edge still clicks when it sinks.
    if (target) _layout.targets.push_back({Ref<GameObject>(&object), map.ToPixels(shown), map});
    // Children get the button's scaled map, so labels move with it, but the rectangle before
    // widening.
    for (Transform* child : node.children()) Visit(*child, drawn, rect);
}

// Draws image, raw image and text in that order, so text on the same object lies on top. Tells
// whether any enabled one of them takes presses.
bool UiRenderer::DrawElement(GameObject& object, const Rect& rect, const CanvasMap& map) {
    bool target = false;
    if (auto* image = object.GetComponent<Image>(); image && image->enabled()) {
        DrawImage(*image, rect, map, Tint(*image));
        target = target || image->raycastTarget;
    }
    if (auto* raw = object.GetComponent<RawImage>(); raw && raw->enabled()) {
        // The uv rectangle is the part of the picture shown: moving it scrolls the pattern.
        const Rect& uv = raw->uvRect;
        PictureQuad(map.ToPixels(rect),
                    Multiply(Multiply(raw->color, raw->texture ? raw->texture.color : Color::White()), Tint(*raw)),
                    raw->texture.texture, {uv.x, uv.y}, {uv.x + uv.width, uv.y + uv.height});
        target = target || raw->raycastTarget;
    }
    if (auto* text = object.GetComponent<Text>(); text && text->enabled()) {
        const glm::vec2 end = DrawText(*text, rect, map, Tint(*text));
        // Remembers where the focused field's text ends, for the caret that Draw adds later.
        if (text == _caretText) _caretAt = end;
        target = target || text->raycastTarget;
    }
    return target;
}

CanvasMap UiRenderer::ButtonMap(GameObject& object, const Rect& rect, const CanvasMap& map) const {
    auto* button = object.GetComponent<Button>();
    if (!button || !_pointer) return map;
    const UiPointer::State state = _pointer->StateOf(*button);
    const float k = state == UiPointer::State::Highlighted ? 1.05f : state == UiPointer::State::Pressed ? 0.94f : 1.0f;
    if (k == 1.0f) return map;
    const Vec2 c = map.ToPixels(rect.center());
    CanvasMap scaled = map;
    // Scales about the button's centre, which stays put. With origin 0, scale 1, centre 100 and k
    // 1.05 the new origin is -5: canvas x 100 still lands on pixel 100, while 120 lands on 121.
    scaled.origin = {c.x * (1 - k) + map.origin.x * k, c.y * (1 - k) + map.origin.y * k};
    scaled.scale = {map.scale.x * k, map.scale.y * k};
    scaled.textScale = map.textScale * k;
    return scaled;
}

void UiRenderer::DrawCanvas(Canvas& canvas, const CanvasMap& map) {
    // What fills the whole canvas (a backdrop, a fade) also fills the edges kept clear of controls.
    const Vec2 low{_insets.left / map.scale.x, _insets.bottom / map.scale.y};
    const Vec2 high{_insets.right / map.scale.x, _insets.top / map.scale.y};
    // Visit compares each rectangle with _screenRect and swaps a match for _bleedRect. With a left
    // inset of 40 pixels and scale 2, the bleed starts at canvas x -20, which is pixel 0.
    _screenRect = {Vec2::Zero(), canvas.size()};
    _bleedRect = {-low, canvas.size() + low + high};
    Visit(canvas.transform(), map, Rect{Vec2::Zero(), canvas.referenceResolution});
    // Cleared again so that a world canvas drawn next is not compared with this one.
    _screenRect = _bleedRect = {};
}

void UiRenderer::BeginFrame(Host& host, const UiPointer& pointer) {
    _vertices.clear();
    _layout.targets.clear();
    // Each control tints its target graphic, or the graphic on its own object when it names none.
    _tinted.clear();
    for (Selectable* control : host.System<UiRegistry>().selectables()) {
        if (!control->gameObject().activeInHierarchy()) continue;
        Graphic* graphic = control->targetGraphic.Get();
        if (!graphic) graphic = control->GetComponent<Graphic>();
        // If two active controls name the same graphic, the later one in the registry tints it.
        if (graphic) _tinted[graphic] = control;
    }
    // Fades of controls that no longer exist are dropped, so the map does not keep growing.
    std::erase_if(_fades, [](const auto& entry) { return !entry.second.owner; });
    InputField* focused = pointer.focusedField();
    _caretText = focused ? focused->textComponent.Get() : nullptr;
}

// Lists the active canvases that have no canvas above them. Visit reaches nested ones through
// their root, so listing them too would draw them twice.
std::vector<Canvas*> UiRenderer::RootCanvases(Host& host) {
    std::vector<Canvas*> roots;
    for (Canvas* canvas : host.System<UiRegistry>().canvases()) {
        if (!canvas->gameObject().activeInHierarchy()) continue;
        Transform* parent = canvas->transform().parent();
        bool nested = false;
        for (; parent && !nested; parent = parent->parent())
            nested = parent->gameObject().GetComponent<Canvas>() != nullptr;
        if (!nested) roots.push_back(canvas);
    }
    // Lower sortingOrder is drawn first and so lies beneath. The stable sort keeps registry order
    // among equals, so they do not swap places between frames.
    std::stable_sort(roots.begin(), roots.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return roots;
}

// Projects only the canvas's position and draws it flat at that point, so the object's rotation
// has no effect and the text always faces the viewer.
void UiRenderer::DrawWorldCanvas(Canvas& canvas, const WorldRenderer& world) {
    if (!world.hasCamera()) return;
    // A world canvas stands where its object is, one canvas unit a metre times its scale.
    const Vec3 p = canvas.transform().position();
    const glm::vec4 clip = world.viewProjection() * glm::vec4(p.x, p.y, p.z, 1);
    // In a perspective view w is the depth before the camera. Points behind it or closer than 0.1
    // are left out, which also keeps the division below sound.
    if (clip.w <= 0.1f) return;
    const glm::vec2 ndc{clip.x / clip.w, clip.y / clip.w};
    // The window spans -1 to 1. The margin up to 1.5 keeps a canvas whose position is just outside
    // but whose contents may still reach in.
    if (std::abs(ndc.x) > 1.5f || std::abs(ndc.y) > 1.5f) return;
    // At depth w the view is 2 × w × tan(fov / 2) metres high. With 720 pixels, a 90 degree view
    // and depth 10 that is 20 metres, so 36 pixels to the metre.
    const float pixelsPerMetre = static_cast<float>(_height) /
                                 (2 * clip.w * std::tan(glm::radians(world.fieldOfView()) / 2));
    const Vec3 s = canvas.transform().lossyScale();
    CanvasMap map;
    map.scale = {pixelsPerMetre * s.x, pixelsPerMetre * s.y};
    // Normalised y points up and pixel rows count down, hence the minus: (0, 0) falls on the
    // window's centre.
    map.origin = {(ndc.x * 0.5f + 0.5f) * static_cast<float>(_width),
                  (0.5f - ndc.y * 0.5f) * static_cast<float>(_height)};
    // Font sizes on a world canvas are screen points at 10 m, so labels shrink with distance.
    map.textScale = std::min(map.scale.x, map.scale.y) * 0.02f;
    map.fitText = true;
    Visit(canvas.transform(), map, {});
}

int UiRenderer::Flush() {
    if (_vertices.empty()) return 0;
    // Painter's order replaces depth here, so world canvases show through geometry in front of
    // them. Depth testing is left off afterwards, and a later pass that needs it must turn it on.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: drawing 0.5 over 1 gives
    // 0.5 + 1 × 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    _program.Use();
    // Bottom is the height and top is 0, so vertices in pixels from the top left can be used as
    // they are.
    _program.Set("uProjection", glm::ortho(0.0f, static_cast<float>(_width), static_cast<float>(_height), 0.0f));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _font.texture());
    _program.Set("uAtlas", 0);
    glBindVertexArray(_vao);
    // The array buffer binding is not part of the vertex array, so the uploads below need it bound
    // explicitly.
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    const size_t bytes = _vertices.size() * sizeof(Vertex);
    // Grows to twice what is needed, so an interface that gains a few letters does not reallocate
    // each frame. Later frames that fit only overwrite the start of the buffer.
    if (bytes > _capacity) {
        _capacity = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_capacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), _vertices.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(_vertices.size()));
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    return 1;
}

void UiRenderer::Draw(Host& host, int width, int height, const WorldRenderer& world, const UiPointer& pointer,
                      double realTime, float deltaTime, DrawStats& stats) {
    const auto start = std::chrono::steady_clock::now();
    // These fields are set before anything is drawn, because Tint, ButtonMap, SpriteShape,
    // DrawWorldCanvas and Flush read them instead of taking parameters.
    _width = width;
    _height = height;
    _pointer = &pointer;
    _time = realTime;
    _deltaTime = deltaTime;
    BeginFrame(host, pointer);

    for (Canvas* canvas : RootCanvases(host)) {
        if (canvas->renderMode == Canvas::RenderMode::WorldSpace) DrawWorldCanvas(*canvas, world);
        else DrawCanvas(*canvas, ScreenMap(*canvas, width, height, _insets));
    }

    // The caret shows for the first 0.55 s of each second: at 3.4 it is drawn, at 3.7 it is not.
    // Added after the canvases, it lies above them.
    if (_caretText && std::fmod(realTime, 1.0) < 0.55) {
        const float h = _caretHeight;
        Quad({_caretAt.x + 1, _caretAt.y - h * 0.8f, std::max(2.0f, h * 0.07f), h}, _caretText->color);
    }

    // Added last, so the card covers the whole interface, caret included.
    if (AdvertisingSdk& adverts = Services::Current().advertising(); adverts.IsShowing()) {
        const AdvertisingSdk::Showing showing = adverts.showing();
        DrawAdvertCard(showing.kind == AdKind::RewardedVideo, showing.secondsLeft, width, height);
    }

    stats.uiDrawCalls = Flush();
    // GL calls may return before the GPU has done the work. Waiting here makes uiMs include it,
    // and otherwise the figure is mostly the time taken to build and submit.
    if (stats.finishEachPass) glFinish();
    stats.uiMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

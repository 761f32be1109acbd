#pragma once

#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/core/Result.h"
#include "engine/render/ProceduralTexture.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Rect.h"
#include "engine/window/DrawStats.h"
#include "engine/window/FontAtlas.h"
#include "engine/window/ShaderProgram.h"
#include "engine/window/UiLayout.h"
#include "engine/window/UiPointer.h"

class Canvas;
class GameObject;
class Graphic;
class Host;
class Image;
class Selectable;
class Text;
class Transform;
class WorldRenderer;

// Draws every active canvas over the world in one call: screen canvases stretched from their
// reference resolution to the window (text scaled uniformly, so it never stretches), world
// canvases where their object stands. Canvases go back to front by sortingOrder, each tree in
// hierarchy order. Controls are tinted by their colour blocks as the pointer moves over them.
class UiRenderer {
public:
    UiRenderer();
    ~UiRenderer();
    // `fontDir` holds DejaVu Sans.
    Result<void> Init(const std::string& fontDir);

    void Draw(Host& host, int width, int height, const WorldRenderer& world, const UiPointer& pointer, double realTime,
              float deltaTime, DrawStats& stats);
    const UiLayout& layout() const { return _layout; }

    // Where a screen canvas lies in a window of this size (fitting the canvas to it), inside the insets.
    static CanvasMap ScreenMap(Canvas& canvas, int width, int height, SafeInsets insets = {});
    void SetSafeInsets(SafeInsets insets) { _insets = insets; }
    FontAtlas& font() { return _font; }

private:
    struct Vertex {
        glm::vec2 position;
        glm::vec2 uv;
        glm::vec4 color;
        glm::vec4 pattern{0};  // a picture's procedural texture: kind, repeats
        glm::vec2 patternUv{0};
        glm::vec4 shape{0};  // a rounded rectangle's half size, radius, softness (pixels)
        glm::vec2 local{0};  // pixels from its centre
    };

    // The frame's bookkeeping: vertices and pointer targets emptied, each control's tinted graphic found.
    void BeginFrame(Host& host, const UiPointer& pointer);
    // Canvases not inside another canvas, in their sorting order.
    static std::vector<Canvas*> RootCanvases(Host& host);
    void DrawCanvas(Canvas& canvas, const CanvasMap& map);
    void DrawWorldCanvas(Canvas& canvas, const WorldRenderer& world);
    // Sends the frame's vertices in one draw call; the number of calls made.
    int Flush();
    void Visit(Transform& node, const CanvasMap& map, const Rect& parentRect);
    // Draws the element's own graphics; whether one of them takes pointer presses.
    bool DrawElement(GameObject& object, const Rect& rect, const CanvasMap& map);
    // The map a button is drawn with: a little larger while hovered, smaller while pressed.
    CanvasMap ButtonMap(GameObject& object, const Rect& rect, const CanvasMap& map) const;
    void DrawImage(Image& image, const Rect& rect, const CanvasMap& map, Color tint);
    // Returns the pen position after the last character, in pixels.
    glm::vec2 DrawText(Text& text, const Rect& rect, const CanvasMap& map, Color tint);
    Color Tint(const Graphic& graphic);
    // A full-screen advert over everything, with the seconds it has left.
    void DrawAdvertCard(bool rewarded, double secondsLeft, int width, int height);
    void Quad(const Rect& pixels, Color color);
    // A picture with its pattern laid over the rectangle from uv0 (bottom left) to uv1 (top right).
    void PictureQuad(const Rect& pixels, Color color, const ProceduralTexture& texture, glm::vec2 uv0, glm::vec2 uv1);
    // A rounded rectangle, its edge blurred over `softness` pixels (1 is a crisp edge).
    void ShapeQuad(const Rect& pixels, Color color, float radius, float softness);
    // A catalogue picture's shape: shadow, rounded face, icon (tinted by `tint`); `unit` is pixels
    // per canvas unit.
    void SpriteShape(const Sprite& sprite, const Rect& pixels, Color color, Color tint, float unit);
    void Polygon(const std::vector<glm::vec2>& fan, Color color);
    void GlyphQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, Color color);

    FontAtlas _font;
    ShaderProgram _program;
    unsigned _vao = 0, _vbo = 0;
    size_t _capacity = 0;
    std::vector<Vertex> _vertices;
    UiLayout _layout;

    // Per frame.
    int _width = 0, _height = 0;
    const UiPointer* _pointer = nullptr;
    SafeInsets _insets;
    Rect _screenRect, _bleedRect;  // the screen canvas being drawn: its rectangle, and with the insets
    double _time = 0;
    float _deltaTime = 0;
    std::map<const Graphic*, Selectable*> _tinted;  // graphic → the control it shows
    const Text* _caretText = nullptr;
    glm::vec2 _caretAt{0};
    float _caretHeight = 0;

    struct Fade {
        Ref<Selectable> owner;
        Color color;
    };
    std::map<const Selectable*, Fade> _fades;
};

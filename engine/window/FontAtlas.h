#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/Result.h"

// DejaVu Sans, regular and bold, baked with stb_truetype into one texture at a few pixel sizes
// (Latin-1: ASCII and the Western European letters). Text picks the baked size nearest above the
// size it is drawn at and scales it down, so glyphs stay sharp from the HUD's 24 px to a 160 px
// countdown. The atlas keeps a white corner for the view's solid quads, so the whole interface
// draws from one texture.
class FontAtlas {
public:
    static constexpr int kFirstCodepoint = 32;
    static constexpr int kCodepoints = 224;  // 32..255
    static constexpr std::array<float, 3> kBakedSizes{24, 48, 112};

    struct Glyph {
        float u0, v0, u1, v1;          // in the atlas, 0..1
        float x0, y0, x1, y1;          // the quad from the pen position, pixels at the baked size (y down)
        float advance;
    };
    struct Face {
        float size;
        float ascent, descent, lineGap;  // pixels at the baked size
        std::array<Glyph, kCodepoints> glyphs;
    };

    // Reads the two fonts from `fontDir` and fills the atlas texture; a clear error when a file
    // is missing (the package fonts-dejavu-core).
    Result<void> Load(const std::string& fontDir);
    ~FontAtlas();

    // The face baked for a weight nearest above `pixelSize`.
    const Face& FaceFor(bool bold, float pixelSize) const;
    // A code point outside the atlas shows as '?'.
    static int GlyphIndex(uint32_t codepoint);
    unsigned texture() const { return _texture; }
    // Atlas coordinates of a fully white texel.
    float whiteU() const { return _whiteU; }
    float whiteV() const { return _whiteV; }

private:
    std::array<std::vector<Face>, 2> _faces;  // regular, bold
    unsigned _texture = 0;
    float _whiteU = 0, _whiteV = 0;
};

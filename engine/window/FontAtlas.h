#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Result.h"

// DejaVu Sans, regular and bold, baked with stb_truetype into one texture at a few pixel sizes
// (Latin-1: ASCII and the Western European letters). Text picks the baked size nearest above the
// size it is drawn at and scales it down, so glyphs stay sharp from the HUD's 24 px to a 160 px
// countdown. Any other code point is drawn on first use into the free part of the texture, from
// the first font that has it: DejaVu itself, the icon font (Font Awesome, whose icons sit in the
// private use area), Droid Sans Fallback (Chinese, Japanese, Korean), Symbola (emoji); a code
// point none of them has shows as a hollow square. The atlas keeps a white corner for the view's
// solid quads, so the whole interface draws from one texture.
class FontAtlas {
public:
    static constexpr int kFirstCodepoint = 32;
    static constexpr int kCodepoints = 224;  // 32..255
    static constexpr std::array<float, 3> kBakedSizes{24, 48, 112};
    static constexpr uint32_t kReplacement = 0x25A1;  // WHITE SQUARE

    struct Glyph {
        float u0, v0, u1, v1;  // in the atlas, 0..1
        float x0, y0, x1, y1;  // the quad from the pen position, pixels at the baked size (y down)
        float advance;
    };
    struct Face {
        float size;
        float ascent, descent, lineGap;  // pixels at the baked size
        std::array<Glyph, kCodepoints> glyphs;
        int weight = 0;  // 0 regular, 1 bold
    };

    // Reads the two DejaVu fonts from `fontDir` and fills the atlas texture; a clear error when a
    // file is missing (the package fonts-dejavu-core). The fallback fonts are looked for at their
    // Debian paths (fonts-font-awesome, fonts-droid-fallback, fonts-symbola); a missing one only
    // leaves its glyphs to the replacement square.
    Result<void> Load(const std::string& fontDir);
    FontAtlas();
    ~FontAtlas();

    // The face baked for a weight nearest above `pixelSize`.
    const Face& FaceFor(bool bold, float pixelSize) const;
    // The glyph of a code point at a face's size, drawn into the atlas on first use.
    const Glyph& GlyphOf(const Face& face, uint32_t codepoint);
    // Whether some font has the code point (the replacement square stands in otherwise).
    bool Covers(uint32_t codepoint) const;
    // Names of the fallback fonts that were found, in the order they are asked.
    std::vector<std::string> fallbackFonts() const;

    unsigned texture() const { return _texture; }
    // Atlas coordinates of a fully white texel.
    float whiteU() const { return _whiteU; }
    float whiteV() const { return _whiteV; }

private:
    struct FontFile;
    // Draws a glyph into the free rows of the atlas; false when the atlas is full.
    bool Rasterise(const FontFile& font, float pixelSize, uint32_t codepoint, Glyph& out);
    const FontFile* FontWith(int weight, uint32_t codepoint) const;

    std::array<std::vector<Face>, 2> _faces;        // regular, bold
    std::vector<std::unique_ptr<FontFile>> _fonts;  // DejaVu regular, bold, then the fallbacks
    std::unordered_map<uint64_t, Glyph> _extra;     // (weight, face size, code point) → glyph
    unsigned _texture = 0;
    float _whiteU = 0, _whiteV = 0;
    // The shelf the next drawn glyph goes on, below what the bake used.
    int _shelfX = 0, _shelfY = 0, _shelfHeight = 0;
};

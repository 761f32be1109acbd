/*
 * Keeps glyph bitmaps from several fonts in one single-channel OpenGL texture. Load comes first
 * and needs a current GL context: it bakes a fixed codepoint range in both weights at each of
 * kBakedSizes, then leaves the rows below for later glyphs. GlyphOf answers from the baked range
 * directly, and draws other glyphs on first request through FontWith and Rasterise, remembering
 * them in _extra. _fonts holds the regular font at 0, the bold at 1 and fallbacks from 2, an order
 * the lookups depend on.
 */
#include "engine/window/FontAtlas.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include <fmt/core.h>
#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include "engine/window/GlIncludes.h"

namespace {

constexpr int kAtlasWidth = 2048;
constexpr int kAtlasHeight = 4096;
// Empty texels between glyphs keep linear filtering from picking up a neighbour's edge.
constexpr int kPadding = 2;

// Asked in this order for what DejaVu lacks.
constexpr const char* kFallbacks[] = {
    "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf",  // fonts-font-awesome
    "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",       // fonts-droid-fallback
    "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf",      // fonts-symbola
};

Result<std::vector<unsigned char>> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Error{fmt::format("can't read the font {} (Debian package fonts-dejavu-core)", path)};
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// After stbtt_InitFont, info points into data, so the bytes must stay in place for as long as the
// font is used.
struct FontAtlas::FontFile {
    std::string path;
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
};

// Defined here, where FontFile is complete, because the unique_ptrs in _fonts must be able to
// delete it.
FontAtlas::FontAtlas() = default;

FontAtlas::~FontAtlas() {
    // Needs the GL context to be current still, so the atlas must go before the context does.
    if (_texture) glDeleteTextures(1, &_texture);
}

Result<void> FontAtlas::Load(const std::string& fontDir) {
    const std::string files[2] = {fontDir + "/DejaVuSans.ttf", fontDir + "/DejaVuSans-Bold.ttf"};
    for (const std::string& file : files) {
        auto data = ReadFile(file);
        if (!data) return Error{data.ErrorMessage()};
        auto font = std::make_unique<FontFile>(FontFile{file, std::move(data).Value(), {}});
        if (!stbtt_InitFont(&font->info, font->data.data(), stbtt_GetFontOffsetForIndex(font->data.data(), 0)))
            return Error{fmt::format("the font {} can't be read", file)};
        _fonts.push_back(std::move(font));
    }
    for (const char* file : kFallbacks) {
        std::ifstream in(file, std::ios::binary);
        // Fallbacks are optional and skipped when absent, whereas a missing DejaVu file ends Load
        // with an error.
        if (!in) continue;
        auto font = std::make_unique<FontFile>(
            FontFile{file, std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {}), {}});
        if (stbtt_InitFont(&font->info, font->data.data(), stbtt_GetFontOffsetForIndex(font->data.data(), 0)))
            _fonts.push_back(std::move(font));
    }

    std::vector<unsigned char> pixels(static_cast<size_t>(kAtlasWidth) * kAtlasHeight, 0);
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, pixels.data(), kAtlasWidth, kAtlasHeight, 0, 1, nullptr))
        return Error{"can't start packing the font atlas"};
    // The white texel block sits in a corner that packing never uses: reserve it first.
    stbrp_rect white{0, 4, 4, 0, 0, 0};
    stbrp_pack_rects(static_cast<stbrp_context*>(pack.pack_info), &white, 1);
    // Written after stbtt_PackBegin, which clears the bitmap.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) pixels[static_cast<size_t>(white.y + y) * kAtlasWidth + white.x + x] = 255;
    // Aims at the middle of the 4 by 4 block, so linear filtering blends white texels alone. With
    // the block at x 0 this is 2/2048.
    _whiteU = (static_cast<float>(white.x) + 2) / kAtlasWidth;
    _whiteV = (static_cast<float>(white.y) + 2) / kAtlasHeight;

    int usedRows = 0;
    for (int weight = 0; weight < 2; ++weight) {
        const FontFile& font = *_fonts[static_cast<size_t>(weight)];
        int ascent = 0, descent = 0, lineGap = 0;
        stbtt_GetFontVMetrics(&font.info, &ascent, &descent, &lineGap);
        for (float size : kBakedSizes) {
            std::array<stbtt_packedchar, kCodepoints> packed{};
            // Small text gets twice the horizontal detail, for smoother placing between pixels;
            // large sizes go without, as it doubles the width they take.
            stbtt_PackSetOversampling(&pack, size < 40 ? 2 : 1, 1);
            if (!stbtt_PackFontRange(&pack, font.data.data(), 0, size, kFirstCodepoint, kCodepoints, packed.data())) {
                stbtt_PackEnd(&pack);
                return Error{fmt::format("the font atlas is too small for {} at {} px", font.path, size)};
            }
            Face face;
            face.size = size;
            face.weight = weight;
            // The scale stbtt_PackFontRange also uses for a positive size, so these metrics fit
            // the baked glyphs.
            const float scale = stbtt_ScaleForPixelHeight(&font.info, size);
            face.ascent = static_cast<float>(ascent) * scale;
            face.descent = static_cast<float>(descent) * scale;
            face.lineGap = static_cast<float>(lineGap) * scale;
            for (int i = 0; i < kCodepoints; ++i) {
                // Reset for each glyph because stbtt_GetPackedQuad advances x; the stored quad is
                // thus relative to a pen at the origin.
                float x = 0, y = 0;
                stbtt_aligned_quad q;
                stbtt_GetPackedQuad(packed.data(), kAtlasWidth, kAtlasHeight, i, &x, &y, &q, 0);
                face.glyphs[static_cast<size_t>(i)] = {q.s0, q.t0, q.s1,
                                                       q.t1, q.x0, q.y0,
                                                       q.x1, q.y1, packed[static_cast<size_t>(i)].xadvance};
                // Finds the lowest baked row, below which Rasterise may write without touching
                // baked glyphs.
                usedRows = std::max(usedRows, static_cast<int>(packed[static_cast<size_t>(i)].y1));
            }
            _faces[static_cast<size_t>(weight)].push_back(face);
        }
    }
    stbtt_PackEnd(&pack);
    _shelfY = usedRows + kPadding;

    glGenTextures(1, &_texture);
    glBindTexture(GL_TEXTURE_2D, _texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasWidth, kAtlasHeight, 0, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return {};
}

// Takes the first face of at least 90% of the size asked, so 37 px will do for 40, and the last
// one when none is that large. The choice is the closest only while kBakedSizes ascends. Load must
// have filled the list, as back() on an empty one is undefined.
const FontAtlas::Face& FontAtlas::FaceFor(bool bold, float pixelSize) const {
    const auto& faces = _faces[bold ? 1 : 0];
    for (const Face& face : faces)
        if (face.size >= pixelSize * 0.9f) return face;
    return faces.back();
}

const FontAtlas::FontFile* FontAtlas::FontWith(int weight, uint32_t codepoint) const {
    // The private use area means the icon font's icons; DejaVu puts a few ligatures of its own there.
    const bool icon = codepoint >= 0xE000 && codepoint <= 0xF8FF;
    if (icon && _fonts.size() > 2 && stbtt_FindGlyphIndex(&_fonts[2]->info, static_cast<int>(codepoint)) != 0)
        return _fonts[2].get();
    // Index 0 is the font's missing-glyph entry, so it counts as not found.
    if (stbtt_FindGlyphIndex(&_fonts[static_cast<size_t>(weight)]->info, static_cast<int>(codepoint)) != 0)
        return _fonts[static_cast<size_t>(weight)].get();
    // Fallbacks are tried in load order and serve both weights alike.
    for (size_t i = 2; i < _fonts.size(); ++i)
        if (stbtt_FindGlyphIndex(&_fonts[i]->info, static_cast<int>(codepoint)) != 0) return _fonts[i].get();
    return nullptr;
}

bool FontAtlas::Covers(uint32_t codepoint) const {
    // The baked range counts as covered without asking a font; beyond it, the empty check keeps
    // FontWith from indexing a list that Load has not filled.
    if (codepoint >= kFirstCodepoint && codepoint < kFirstCodepoint + kCodepoints) return true;
    return !_fonts.empty() && FontWith(0, codepoint) != nullptr;
}

std::vector<std::string> FontAtlas::fallbackFonts() const {
    std::vector<std::string> names;
    for (size_t i = 2; i < _fonts.size(); ++i) names.push_back(_fonts[i]->path);
    return names;
}

// Places glyphs left to right on a shelf, and opens a new one under the tallest glyph when the
// width runs out. When the height runs out it returns false and leaves out unchanged.
bool FontAtlas::Rasterise(const FontFile& font, float pixelSize, uint32_t codepoint, Glyph& out) {
    const float scale = stbtt_ScaleForPixelHeight(&font.info, pixelSize);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0, advance = 0, bearing = 0;
    stbtt_GetCodepointBitmapBox(&font.info, static_cast<int>(codepoint), scale, scale, &x0, &y0, &x1, &y1);
    stbtt_GetCodepointHMetrics(&font.info, static_cast<int>(codepoint), &advance, &bearing);
    const int w = x1 - x0, h = y1 - y0;
    // At _shelfX 2030 a glyph 20 wide would need 2052 of 2048 columns, so it starts the next
    // shelf.
    if (_shelfX + w + kPadding > kAtlasWidth) {
        _shelfX = 0;
        _shelfY += _shelfHeight + kPadding;
        _shelfHeight = 0;
    }
    if (_shelfY + h + kPadding > kAtlasHeight) return false;
    // A blank glyph has an empty box: nothing is uploaded, but its advance is still recorded
    // below.
    if (w > 0 && h > 0) {
        std::vector<unsigned char> bitmap(static_cast<size_t>(w) * h);
        stbtt_MakeCodepointBitmap(&font.info, bitmap.data(), w, h, w, scale, scale, static_cast<int>(codepoint));
        glBindTexture(GL_TEXTURE_2D, _texture);
        // The bitmap's rows are w bytes with no gaps. Under the default alignment of 4, a 7-wide
        // glyph would be read 8 bytes a row and come out slanted.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, _shelfX, _shelfY, w, h, GL_RED, GL_UNSIGNED_BYTE, bitmap.data());
    }
    const float aw = kAtlasWidth, ah = kAtlasHeight;
    out = {static_cast<float>(_shelfX) / aw,
           static_cast<float>(_shelfY) / ah,
           static_cast<float>(_shelfX + w) / aw,
           static_cast<float>(_shelfY + h) / ah,
           static_cast<float>(x0),
           static_cast<float>(y0),
           static_cast<float>(x1),
           static_cast<float>(y1),
           static_cast<float>(advance) * scale};
    _shelfX += w + kPadding;
    _shelfHeight = std::max(_shelfHeight, h);
    return true;
}

const FontAtlas::Glyph& FontAtlas::GlyphOf(const Face& face, uint32_t codepoint) {
    if (codepoint >= kFirstCodepoint && codepoint < kFirstCodepoint + kCodepoints)
        return face.glyphs[codepoint - kFirstCodepoint];
    // Weight, whole pixel size and codepoint take separate bits: bold, 18 px, U+2192 gives
    // 0x0001001200002192. The fraction of a size is cut off, so baked sizes must differ in whole
    // pixels.
    const uint64_t key = (static_cast<uint64_t>(face.weight) << 48) | (static_cast<uint64_t>(face.size) << 32) |
                         codepoint;
    if (auto it = _extra.find(key); it != _extra.end()) return it->second;
    const FontFile* font = FontWith(face.weight, codepoint);
    // The replacement character itself falls back to the baked '?', which ends the recursion after
    // one step.
    if (!font) return codepoint == kReplacement ? face.glyphs['?' - kFirstCodepoint] : GlyphOf(face, kReplacement);
    Glyph glyph{};
    // A full atlas shows the square rather than drawing over glyphs already placed.
    if (!Rasterise(*font, face.size, codepoint, glyph))
        return codepoint == kReplacement ? face.glyphs['?' - kFirstCodepoint] : GlyphOf(face, kReplacement);
    // Only drawn glyphs are stored; a codepoint that got a substitute is looked up again next
    // time.
    return _extra.emplace(key, glyph).first->second;
}

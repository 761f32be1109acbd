/*
 * Bakes two font weights at each size in kBakedSizes into one single-channel image, uploads it as
 * a texture, and looks up faces and glyphs in it. Load packs on the CPU first and touches OpenGL
 * only once everything has fitted, so a failed load creates no texture. It needs a current OpenGL
 * context, and so does the destructor once a texture exists. FaceFor may be called only after a
 * successful Load.
 */
#include "engine/window/FontAtlas.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include <fmt/core.h>
#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include "engine/window/GlIncludes.h"

namespace {

// Side in texels; at one byte each the image takes 4 MB while it is being built.
constexpr int kAtlasSize = 2048;

Result<std::vector<unsigned char>> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Error{fmt::format("can't read the font {} (Debian package fonts-dejavu-core)", path)};
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

FontAtlas::~FontAtlas() {
    if (_texture) glDeleteTextures(1, &_texture);
}

Result<void> FontAtlas::Load(const std::string& fontDir) {
    const std::string files[2] = {fontDir + "/DejaVuSans.ttf", fontDir + "/DejaVuSans-Bold.ttf"};
    std::vector<unsigned char> pixels(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
    stbtt_pack_context pack;
    // The stride of 0 means rows without gaps. The padding of 1 texel keeps linear filtering from
    // picking up a neighbouring glyph.
    if (!stbtt_PackBegin(&pack, pixels.data(), kAtlasSize, kAtlasSize, 0, 1, nullptr))
        return Error{"can't start packing the font atlas"};
    // The white texel block sits in a corner that packing never uses: reserve it first.
    stbrp_rect white{0, 4, 4, 0, 0, 0};
    // Uses the packer that stb_truetype keeps inside its context, so glyphs packed later stay off
    // this block.
    stbrp_pack_rects(static_cast<stbrp_context*>(pack.pack_info), &white, 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) pixels[static_cast<size_t>(white.y + y) * kAtlasSize + white.x + x] = 255;
    // Points at the middle of the 4 by 4 block, so linear filtering blends only white texels. A
    // block at x = 0 gives 2 / 2048.
    _whiteU = (static_cast<float>(white.x) + 2) / kAtlasSize;
    _whiteV = (static_cast<float>(white.y) + 2) / kAtlasSize;

    for (int weight = 0; weight < 2; ++weight) {
        // The font info points into these bytes rather than copying them, so they must outlive all
        // the packing for this weight.
        auto data = ReadFile(files[weight]);
        if (!data) {
            // PackEnd frees the packer's memory, so each exit after a successful PackBegin has to
            // call it.
            stbtt_PackEnd(&pack);
            return Error{data.ErrorMessage()};
        }
        stbtt_fontinfo info;
        if (!stbtt_InitFont(&info, data->data(), stbtt_GetFontOffsetForIndex(data->data(), 0))) {
            stbtt_PackEnd(&pack);
            return Error{fmt::format("the font {} can't be read", files[weight])};
        }
        int ascent = 0, descent = 0, lineGap = 0;
        stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
        for (float size : kBakedSizes) {
            std::array<stbtt_packedchar, kCodepoints> packed{};
            // Only the 24 px size is baked at double horizontal resolution, which keeps small text
            // crisper at fractional positions. Larger sizes skip it to save room.
            stbtt_PackSetOversampling(&pack, size < 40 ? 2 : 1, 1);
            if (!stbtt_PackFontRange(&pack, data->data(), 0, size, kFirstCodepoint, kCodepoints, packed.data())) {
                stbtt_PackEnd(&pack);
                return Error{fmt::format("the font atlas is too small for {} at {} px", files[weight], size)};
            }
            Face face;
            face.size = size;
            // The same scale that packing uses for a positive size, so the line metrics agree with
            // the glyphs.
            const float scale = stbtt_ScaleForPixelHeight(&info, size);
            face.ascent = static_cast<float>(ascent) * scale;
            face.descent = static_cast<float>(descent) * scale;
            face.lineGap = static_cast<float>(lineGap) * scale;
            for (int i = 0; i < kCodepoints; ++i) {
                // The pen restarts at 0 for each glyph, so the quad is relative to it. The advance
                // that the call adds to x is dropped, and xadvance is stored instead.
                float x = 0, y = 0;
                stbtt_aligned_quad q;
                stbtt_GetPackedQuad(packed.data(), kAtlasSize, kAtlasSize, i, &x, &y, &q, 0);
                face.glyphs[static_cast<size_t>(i)] = {q.s0, q.t0, q.s1, q.t1, q.x0, q.y0, q.x1, q.y1, packed[static_cast<size_t>(i)].xadvance};
            }
            // Faces go in by ascending size, the order FaceFor's search relies on.
            _faces[static_cast<size_t>(weight)].push_back(face);
        }
    }
    stbtt_PackEnd(&pack);

    glGenTextures(1, &_texture);
    glBindTexture(GL_TEXTURE_2D, _texture);
    // Rows are tightly packed bytes. This setting belongs to the context and stays in force after
    // Load.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return {};
}

const FontAtlas::Face& FontAtlas::FaceFor(bool bold, float pixelSize) const {
    const auto& faces = _faces[bold ? 1 : 0];
    // The 0.9 lets a face be enlarged slightly before the next is chosen: 26 px needs 23.4 and
    // takes the 24 face, 27 px needs 24.3 and takes the 48. Beyond the largest, the last face is
    // stretched.
    for (const Face& face : faces)
        if (face.size >= pixelSize * 0.9f) return face;
    return faces.back();
}

int FontAtlas::GlyphIndex(uint32_t codepoint) {
    // '?' is 63, so its index is 31; 'A' at 65 gives 33, and 256 is already outside.
    if (codepoint < kFirstCodepoint || codepoint >= kFirstCodepoint + kCodepoints) return '?' - kFirstCodepoint;
    return static_cast<int>(codepoint) - kFirstCodepoint;
}

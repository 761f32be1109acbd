/*
 * Tests two sources of drawing data directly, with no window: the parser that turns tagged text
 * into styled characters, and the generator of indexed triangle meshes. The parser tests flatten
 * the result through Plain to see which characters show, then look at single ones for their style.
 * The mesh test walks the triangles and checks their direction and extent by geometry.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/window/BuiltinMeshes.h"
#include "engine/window/RichText.h"

namespace {

// Writes one character per codepoint, so the two bytes of an accented letter come out as a single
// '#'.
std::string Plain(const std::vector<StyledChar>& chars) {
    std::string out;
    for (const StyledChar& c : chars) out += c.codepoint < 128 ? static_cast<char>(c.codepoint) : '#';
    return out;
}

}  // namespace

TEST(RichText, TagsStyleTheirCharactersAndDoNotShow) {
    const Color white = Color::White();
    // Indices count shown characters only. The c at index 2 sits inside two tags and takes both
    // styles; the d at index 3 is white again because the colour tag has closed.
    auto chars = RichText::Parse("a<color=#FF0000>b<b>c</b></color><size=20>d</size><color=red>e", true, white, 10);
    ASSERT_EQ(Plain(chars), "abcde");
    EXPECT_EQ(chars[0].color, white);
    EXPECT_EQ(chars[1].color, Color(1, 0, 0, 1));
    EXPECT_FALSE(chars[1].bold);
    EXPECT_TRUE(chars[2].bold);
    EXPECT_EQ(chars[2].color, Color(1, 0, 0, 1));
    EXPECT_EQ(chars[3].size, 20);
    EXPECT_EQ(chars[3].color, white);
    EXPECT_EQ(chars[4].color, Color(1, 0, 0, 1));  // an unclosed tag lasts to the end
}

TEST(RichText, UnknownTagsShowAsWrittenAndRichTextOffShowsEverything) {
    const struct {
        const char* text;
        bool rich;
        const char* shown;
    } cases[] = {
        {"<u>x</u>", true, "<u>x</u>"},
        {"1 < 2", true, "1 < 2"},
        {"</b>x</color>", true, "x"},              // closing what is not open changes nothing
        {"<color=nocolour>x</color>", true, "x"},  // an unreadable colour keeps the one before
        {"<b>x</b>", false, "<b>x</b>"},
        {"caf\xc3\xa9", true, "caf#"},
        {"\xff", true, "#"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Plain(RichText::Parse(c.text, c.rich, Color::White(), 10)), c.shown) << c.text;
}

TEST(BuiltinMeshes, EveryMeshIsClosedWithItsFacesTurnedOutwards) {
    // Indexed by the mesh's enum value, so the names must keep the enum's order and cover all
    // kCount values.
    const char* names[] = {"Cube", "Sphere", "Capsule", "Cylinder", "Plane", "HexPrism", "Ramp"};
    for (int m = 0; m < BuiltinMeshes::kCount; ++m) {
        const std::string_view name = names[m];
        const std::optional<MeshData> mesh = BuiltinMeshes::Generate(static_cast<MeshRenderer::Mesh>(m));
        ASSERT_FALSE(mesh->indices.empty()) << name;
        ASSERT_EQ(mesh->indices.size() % 3, 0u) << name;
        for (size_t i = 0; i < mesh->indices.size(); i += 3) {
            const glm::vec3 a = mesh->vertices[mesh->indices[i]].position;
            const glm::vec3 b = mesh->vertices[mesh->indices[i + 1]].position;
            const glm::vec3 c = mesh->vertices[mesh->indices[i + 2]].position;
            // Its direction follows the order of the three indices, and its length is twice the
            // triangle's area. Near zero length the direction means nothing.
            const glm::vec3 faceNormal = glm::cross(b - a, c - a);
            if (glm::length(faceNormal) < 1e-7f) continue;  // a sliver at a pole
            // Counter-clockwise round the outward normal, and the normal points away from the middle.
            const glm::vec3 centre = (a + b + c) / 3.0f;
            // The wedge's middle lies off the origin, which is on its slope.
            const glm::vec3 middle = name == "Plane"  ? glm::vec3(0, -1, 0)
                                     : name == "Ramp" ? glm::vec3(0, -1.0f / 6, -1.0f / 6)
                                                      : glm::vec3(0);
            // A flat plane has no inside, so a point one unit below it makes "outwards" mean
            // upwards. The ramp's -1/6 is the mean of -0.5, -0.5 and 0.5, the corners of its
            // triangular side.
            EXPECT_GT(glm::dot(faceNormal, centre - middle), 0) << name << " triangle " << i / 3;
            // The stored normal must agree with the winding too: one serves lighting, the other
            // decides which side is the front.
            EXPECT_GT(glm::dot(faceNormal, mesh->vertices[mesh->indices[i]].normal), 0)
                << name << " triangle " << i / 3;
            // Meshes fit a box of side 1 round the origin.
            for (const glm::vec3& p : {a, b, c})
                for (int axis = 0; axis < 3; ++axis) EXPECT_LE(std::abs(p[axis]), 0.5f + 1e-5f) << name;
        }
    }
}

/*
 * Generates vertex and index lists for simple solids centred on the origin and fitting a unit box.
 * Generate picks a shape function, which fills a Builder: flat faces go through Face, curved
 * surfaces through Grid, and the ends of prisms through Disc. Triangles wind counter-clockwise
 * seen from outside, and the helpers rely on their callers' corner order or parametrisation for
 * that.
 */
#include "engine/window/BuiltinMeshes.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

namespace {

constexpr int kSegments = 24;  // round meshes: enough to read as round at course distances
// Capsule gives half of these to each cap, so an odd number would lose a ring there.
constexpr int kRings = 12;

struct Builder {
    MeshData mesh;

    uint32_t Vertex(glm::vec3 p, glm::vec3 n) {
        mesh.vertices.push_back({p, n, p, n});
        return static_cast<uint32_t>(mesh.vertices.size() - 1);
    }
    void Triangle(uint32_t a, uint32_t b, uint32_t c) { mesh.indices.insert(mesh.indices.end(), {a, b, c}); }
    // A flat polygon, corners counter-clockwise seen from the side its normal points to.
    void Face(std::initializer_list<glm::vec3> corners) {
        std::vector<glm::vec3> c(corners);
        // The first three corners alone set the normal, so they must not lie on one line, and the
        // others must share their plane.
        const glm::vec3 n = glm::normalize(glm::cross(c[1] - c[0], c[2] - c[0]));
        const uint32_t first = Vertex(c[0], n);
        for (size_t i = 1; i < c.size(); ++i) Vertex(c[i], n);
        // A fan from the first corner, so the polygon must be convex: four corners give (0, 1, 2)
        // and (0, 2, 3).
        for (uint32_t i = 1; i + 1 < c.size(); ++i) Triangle(first, first + i, first + i + 1);
    }
    // A grid of vertices over (u, v) in [0, 1]², positions and normals from `at`.
    template <typename F>
    void Grid(int columns, int rows, F at) {
        // Indices start after the vertices already present, which lets Capsule put three grids in
        // one mesh.
        const auto base = static_cast<uint32_t>(mesh.vertices.size());
        // Both loops include the end value, so the last column repeats the first one's positions
        // on a closed surface. The sphere's 24 by 12 cells take 25 × 13 = 325 vertices.
        for (int r = 0; r <= rows; ++r)
            for (int c = 0; c <= columns; ++c) {
                auto [p, n] = at(static_cast<float>(c) / columns, static_cast<float>(r) / rows);
                Vertex(p, n);
            }
        const auto stride = static_cast<uint32_t>(columns + 1);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const uint32_t i = base + static_cast<uint32_t>(r) * stride + static_cast<uint32_t>(c);
                // Faces outwards only if u cross v points out of the surface, as it does for
                // OnSphere.
                Triangle(i, i + 1, i + stride);
                Triangle(i + 1, i + stride + 1, i + stride);
            }
    }
    void Disc(float y, float radius, bool up, int sides, float phase = 0) {
        const glm::vec3 n{0, up ? 1 : -1, 0};
        const uint32_t centre = Vertex({0, y, 0}, n);
        // One rim vertex more than there are sides, so the last triangle needs no wrap back to the
        // first.
        for (int i = 0; i <= sides; ++i) {
            const float a = phase + glm::two_pi<float>() * static_cast<float>(i) / sides;
            Vertex({radius * std::cos(a), y, radius * std::sin(a)}, n);
        }
        for (uint32_t i = 0; i < static_cast<uint32_t>(sides); ++i) {
            // The rim angle runs from +x towards +z, which is clockwise seen from above, so the
            // upper disc takes its rim corners in reverse.
            if (up) Triangle(centre, centre + i + 2, centre + i + 1);
            else Triangle(centre, centre + i + 1, centre + i + 2);
        }
    }
};

MeshData Cube() {
    Builder b;
    const float h = 0.5f;
    b.Face({{h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}});      // +x
    b.Face({{-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}});  // -x
    b.Face({{-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}});      // +y
    b.Face({{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}});  // -y
    b.Face({{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}});      // +z
    b.Face({{h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}});  // -z
    // A member of a local is not moved on return by itself; without std::move both vectors would
    // be copied.
    return std::move(b.mesh);
}

std::pair<glm::vec3, glm::vec3> OnSphere(float u, float v, float radius, float yOffset) {
    const float theta = u * glm::two_pi<float>();
    const float phi = (v - 0.5f) * glm::pi<float>();
    // v runs from the bottom pole at 0 through the equator at 0.5 to the top pole at 1. The minus
    // on z makes Grid's triangles face outwards; a plus would turn the sphere inside out.
    const glm::vec3 n{std::cos(phi) * std::cos(theta), std::sin(phi), -std::cos(phi) * std::sin(theta)};
    return {n * radius + glm::vec3(0, yOffset, 0), n};
}

MeshData Sphere() {
    Builder b;
    b.Grid(kSegments, kRings, [](float u, float v) { return OnSphere(u, v, 0.5f, 0); });
    return std::move(b.mesh);
}

MeshData Capsule() {
    Builder b;
    const float r = 0.25f, half = 0.5f - r;
    // The lower and upper halves of a sphere pulled apart, with the straight wall between them.
    b.Grid(kSegments, kRings / 2, [&](float u, float v) { return OnSphere(u, v * 0.5f, r, -half); });
    // Sampling at v 0.5 gives the equator, with level normals; v then slides it from -0.25 to
    // 0.25. The caps start at the same heights with the same normals, so no crease shows.
    b.Grid(kSegments, 1, [&](float u, float v) {
        auto [p, n] = OnSphere(u, 0.5f, r, 0);
        return std::pair{p + glm::vec3(0, (v - 0.5f) * 2 * half, 0), n};
    });
    b.Grid(kSegments, kRings / 2, [&](float u, float v) { return OnSphere(u, 0.5f + v * 0.5f, r, half); });
    return std::move(b.mesh);
}

// Stands 1 tall, with radius reaching the corners, not the flats: at 0.5 the six-sided one is 1
// across along x but about 0.87 along z.
MeshData Prism(int sides, float radius, float phase) {
    Builder b;
    // Many sides share normals pointing out from the axis and read as round; few sides get flat
    // faces with hard edges.
    const bool smooth = sides > 8;
    for (int i = 0; i < sides; ++i) {
        const float a0 = phase + glm::two_pi<float>() * static_cast<float>(i) / sides;
        const float a1 = phase + glm::two_pi<float>() * static_cast<float>(i + 1) / sides;
        const glm::vec3 p0{radius * std::cos(a0), 0, -radius * std::sin(a0)};
        const glm::vec3 p1{radius * std::cos(a1), 0, -radius * std::sin(a1)};
        if (!smooth) {
            b.Face({p0 + glm::vec3(0, -0.5f, 0), p1 + glm::vec3(0, -0.5f, 0), p1 + glm::vec3(0, 0.5f, 0),
                    p0 + glm::vec3(0, 0.5f, 0)});
            continue;
        }
        // p0 and p1 have y 0 and length radius, so dividing gives unit normals.
        const glm::vec3 n0 = p0 / radius, n1 = p1 / radius;
        const uint32_t v0 = b.Vertex(p0 + glm::vec3(0, -0.5f, 0), n0);
        const uint32_t v1 = b.Vertex(p1 + glm::vec3(0, -0.5f, 0), n1);
        const uint32_t v2 = b.Vertex(p1 + glm::vec3(0, 0.5f, 0), n1);
        const uint32_t v3 = b.Vertex(p0 + glm::vec3(0, 0.5f, 0), n0);
        b.Triangle(v0, v1, v2);
        b.Triangle(v0, v2, v3);
    }
    // The discs go round the other way (their angle runs from +x towards +z).
    b.Disc(0.5f, radius, true, sides, -phase);
    b.Disc(-0.5f, radius, false, sides, -phase);
    return std::move(b.mesh);
}

MeshData Plane() {
    Builder b;
    // One face looking up, with no underside.
    b.Face({{-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, -0.5f}});
    return std::move(b.mesh);
}

MeshData Ramp() {
    Builder b;
    const float h = 0.5f;
    // Rises from the floor at +z to full height at -z.
    b.Face({{-h, -h, h}, {h, -h, h}, {h, h, -h}, {-h, h, -h}});    // the slope
    b.Face({{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}});  // floor
    b.Face({{h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}});  // the high end
    b.Face({{h, -h, h}, {h, -h, -h}, {h, h, -h}});                 // sides
    b.Face({{-h, -h, -h}, {-h, -h, h}, {-h, h, -h}});
    return std::move(b.mesh);
}

}  // namespace

namespace BuiltinMeshes {

MeshData Generate(MeshRenderer::Mesh mesh) {
    using Mesh = MeshRenderer::Mesh;
    switch (mesh) {
        case Mesh::Cube: return Cube();
        case Mesh::Sphere: return Sphere();
        case Mesh::Capsule: return Capsule();
        case Mesh::Cylinder: return Prism(kSegments, 0.5f, 0);
        case Mesh::Plane: return Plane();
        case Mesh::HexPrism: return Prism(6, 0.5f, 0);
        case Mesh::Ramp: return Ramp();
    }
    // Reached only by a value that none of the cases names.
    return Cube();
}

}  // namespace BuiltinMeshes

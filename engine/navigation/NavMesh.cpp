/*
 * Turns triangles into a polygon surface with Recast, loads it into Detour as one tile and answers
 * nearest-point and path queries on it. Build checks its input, then runs Rasterise, BuildPolygons
 * and Pack in that order, since each reads what the step before left in RecastParts, and hands the
 * result to Over. Over pairs a surface with a newly allocated query; Share goes through it too, so
 * objects may hold the same dtNavMesh but each has its own query. A failure travels up as text
 * naming the step.
 */
#include "engine/navigation/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <cmath>

#include <fmt/core.h>

namespace {

constexpr unsigned short kWalkableFlag = 1;  // Detour's default filter refuses polygons with no flag
// Bounds both the polygon path and the corner list in FindPath. Detour reports a longer route as a
// success cut to this length, so FindPath then treats it as a partial path.
constexpr int kMaxPolys = 256;
// Size of the node pool each query allocates; a search that uses it up gives the path to the best
// node found so far.
constexpr int kMaxQueryNodes = 2048;

// Frees what Recast allocates on every way out of the build.
struct RecastParts {
    // Null until a step allocates it. The rcFree functions accept null, so a build that stops
    // early frees just what it made.
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* compact = nullptr;
    rcContourSet* contours = nullptr;
    rcPolyMesh* polys = nullptr;
    rcPolyMeshDetail* detail = nullptr;
    ~RecastParts() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(polys);
        rcFreePolyMeshDetail(detail);
    }
};

Error Failed(const char* step) { return Error{fmt::format("navigation surface: {} failed", step)}; }

// The triangles a surface is built from, as Recast reads them.
struct Geometry {
    const float* verts;
    int vertexCount;
    const int* triangles;
    int triangleCount;
};

// Turns world units into the cell counts Recast works in. Height and radius round up and climb
// rounds down, so sampling never grants the agent more than the settings do. With the defaults,
// height is 2.0 / 0.2 = 10 cells, climb 0.4 / 0.2 = 2 and radius 0.5 / 0.25 = 2.
rcConfig RecastConfig(const NavMeshBuildSettings& s, const Geometry& g) {
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12 / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Region limits count cells, so they scale with cellSize: at 0.25 a cell covers 0.0625 square
    // units, so islands under 64 cells (4 square units) are dropped and regions under 400 (25
    // square units) are merged where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    // Detour refuses polygons with more than 6 vertices, so raising this makes Pack fail.
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = 6 * cfg.cs;
    cfg.detailSampleMaxError = cfg.ch;
    // The grid size is computed from these bounds, so they must be filled in first.
    rcCalcBounds(g.verts, g.vertexCount, cfg.bmin, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    return cfg;
}

// The walkable spans of the triangles, filtered for what an agent can stand on.
Result<void> Rasterise(rcContext& ctx, const rcConfig& cfg, const Geometry& g, RecastParts& parts) {
    parts.solid = rcAllocHeightfield();
    if (!parts.solid ||
        !rcCreateHeightfield(&ctx, *parts.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return Failed("making the height field");
    // Zero is Recast's null area. Marking changes only triangles within the slope limit; the steep
    // ones keep zero but are still rasterised, so they block the way.
    std::vector<unsigned char> areas(static_cast<size_t>(g.triangleCount), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.verts, g.vertexCount, g.triangles, g.triangleCount,
                            areas.data());
    if (!rcRasterizeTriangles(&ctx, g.verts, g.vertexCount, g.triangles, areas.data(), g.triangleCount, *parts.solid,
                              cfg.walkableClimb))
        return Failed("rasterising the triangles");
    // This filter makes low obstacles walkable when they can be stepped onto, while the next two
    // only take spans away. Run last, it could bring back spans they had rejected.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *parts.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *parts.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *parts.solid);
    return {};
}

// From the spans to regions, contours and the polygons with their detail.
Result<void> BuildPolygons(rcContext& ctx, const rcConfig& cfg, RecastParts& parts) {
    parts.compact = rcAllocCompactHeightfield();
    if (!parts.compact ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *parts.solid, *parts.compact))
        return Failed("compacting the height field");
    // Shrinking the area by the radius lets the path search treat the agent as a point.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *parts.compact)) return Failed("eroding by the agent radius");
    // rcBuildRegions grows its regions from this field, so it has to exist first.
    if (!rcBuildDistanceField(&ctx, *parts.compact)) return Failed("the distance field");
    if (!rcBuildRegions(&ctx, *parts.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return Failed("the regions");
    parts.contours = rcAllocContourSet();
    if (!parts.contours ||
        !rcBuildContours(&ctx, *parts.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *parts.contours))
        return Failed("the contours");
    parts.polys = rcAllocPolyMesh();
    if (!parts.polys || !rcBuildPolyMesh(&ctx, *parts.contours, cfg.maxVertsPerPoly, *parts.polys))
        return Failed("the polygons");
    parts.detail = rcAllocPolyMeshDetail();
    if (!parts.detail || !rcBuildPolyMeshDetail(&ctx, *parts.polys, *parts.compact, cfg.detailSampleDist,
                                                cfg.detailSampleMaxError, *parts.detail))
        return Failed("the detail mesh");
    // Detour cannot pack an empty mesh; testing here gives an error that names the cause.
    if (parts.polys->npolys == 0) return Error{"navigation surface: nothing in the geometry is walkable"};
    // Recast leaves the flags at zero for its user to fill. Without this loop the queries would
    // find no polygon.
    for (int i = 0; i < parts.polys->npolys; ++i)
        parts.polys->flags[i] = parts.polys->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;
    return {};
}

// The polygons packed into Detour's surface.
Result<std::shared_ptr<dtNavMesh>> Pack(const rcConfig& cfg, const NavMeshBuildSettings& s, const RecastParts& parts) {
    // Zeroed fields leave the surface without off-mesh links and at tile position 0, 0.
    dtNavMeshCreateParams params{};
    params.verts = parts.polys->verts;
    params.vertCount = parts.polys->nverts;
    params.polys = parts.polys->polys;
    params.polyAreas = parts.polys->areas;
    params.polyFlags = parts.polys->flags;
    params.polyCount = parts.polys->npolys;
    params.nvp = parts.polys->nvp;
    params.detailMeshes = parts.detail->meshes;
    params.detailVerts = parts.detail->verts;
    params.detailVertsCount = parts.detail->nverts;
    params.detailTris = parts.detail->tris;
    params.detailTriCount = parts.detail->ntris;
    // Detour takes the agent's size in world units, so these come from the settings and not from
    // the cell counts in cfg.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    rcVcopy(params.bmin, parts.polys->bmin);
    rcVcopy(params.bmax, parts.polys->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) return Failed("packing the surface");

    // The deleter travels with the pointer, so whichever NavMesh lets go last frees the surface
    // through Detour.
    std::shared_ptr<dtNavMesh> built(dtAllocNavMesh(), dtFreeNavMesh);
    // DT_TILE_FREE_DATA passes ownership of data to the mesh only when init succeeds; on failure
    // it still belongs to this function.
    if (!built || dtStatusFailed(built->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);
        return Failed("loading the surface");
    }
    return built;
}

}  // namespace

NavMesh::NavMesh() = default;

// The query points into the surface without owning it. Members are destroyed after this body, so
// the surface outlives the query.
NavMesh::~NavMesh() { dtFreeNavMeshQuery(_query); }

Result<std::unique_ptr<NavMesh>> NavMesh::Over(std::shared_ptr<const dtNavMesh> built, const NavMeshBuildSettings& s) {
    auto mesh = std::make_unique<NavMesh>();
    mesh->_settings = s;
    mesh->_mesh = std::move(built);
    mesh->_query = dtAllocNavMeshQuery();
    // On failure the returned error destroys mesh, whose destructor frees the query.
    if (!mesh->_query || dtStatusFailed(mesh->_query->init(mesh->_mesh.get(), kMaxQueryNodes)))
        return Failed("starting the path search");
    return mesh;
}

Result<std::unique_ptr<NavMesh>> NavMesh::Share() const { return Over(_mesh, _settings); }

Result<std::unique_ptr<NavMesh>> NavMesh::Build(const std::vector<Vec3>& vertices, const std::vector<int>& triangles,
                                                const NavMeshBuildSettings& s) {
    if (vertices.empty() || triangles.size() < 3 || triangles.size() % 3 != 0)
        return Error{"navigation surface: there is no geometry to build it from"};
    // Recast uses the indices unchecked, so a bad one must be stopped here.
    for (int index : triangles)
        if (index < 0 || static_cast<size_t>(index) >= vertices.size())
            return Error{fmt::format("navigation surface: triangle index {} is out of range", index)};
    // Recast reads the vertices as one flat float array, which holds only while Vec3 has no
    // padding or extra members.
    static_assert(sizeof(Vec3) == 3 * sizeof(float));
    const Geometry geometry{&vertices[0].x, static_cast<int>(vertices.size()), triangles.data(),
                            static_cast<int>(triangles.size() / 3)};

    const rcConfig cfg = RecastConfig(s, geometry);
    // False turns off Recast's logging and timers.
    rcContext ctx(false);
    RecastParts parts;
    if (auto done = Rasterise(ctx, cfg, geometry, parts); !done) return Error{done.ErrorMessage()};
    if (auto done = BuildPolygons(ctx, cfg, parts); !done) return Error{done.ErrorMessage()};
    auto built = Pack(cfg, s, parts);
    if (!built) return Error{built.ErrorMessage()};
    return Over(std::move(built).Value(), s);
}

// The surface is a single tile, so tile 0 holds the whole count.
int NavMesh::polygonCount() const {
    if (!_mesh) return 0;
    const dtMeshTile* tile = _mesh->getTile(0);
    return tile && tile->header ? tile->header->polyCount : 0;
}

bool NavMesh::SamplePosition(Vec3 point, Vec3 extents, Vec3& nearest) const {
    if (!_query) return false;
    dtQueryFilter filter;
    dtPolyRef ref = 0;
    float at[3];
    // Detour reports success with a zero ref when the box holds no polygon, so both must be
    // tested.
    if (dtStatusFailed(_query->findNearestPoly(&point.x, &extents.x, &filter, &ref, at)) || !ref) return false;
    nearest = {at[0], at[1], at[2]};
    return true;
}

// Snaps both ends to the surface, finds the chain of polygons between them, then pulls a straight
// line through it to get the corners. corners is cleared first, so it is empty whenever this
// returns false.
bool NavMesh::FindPath(Vec3 start, Vec3 end, Vec3 extents, std::vector<Vec3>& corners) const {
    corners.clear();
    if (!_query) return false;
    dtQueryFilter filter;
    dtPolyRef startRef = 0, endRef = 0;
    float from[3], to[3];
    if (dtStatusFailed(_query->findNearestPoly(&start.x, &extents.x, &filter, &startRef, from)) || !startRef)
        return false;
    if (dtStatusFailed(_query->findNearestPoly(&end.x, &extents.x, &filter, &endRef, to)) || !endRef) return false;
    dtPolyRef path[kMaxPolys];
    int pathCount = 0;
    if (dtStatusFailed(_query->findPath(startRef, endRef, from, to, &filter, path, &pathCount, kMaxPolys)) ||
        pathCount == 0)
        return false;
    // A partial path ends at the nearest reachable point of its last polygon.
    if (path[pathCount - 1] != endRef) _query->closestPointOnPoly(path[pathCount - 1], to, to, nullptr);
    // Three floats a corner; the flags and polygon refs Detour could also return are not asked
    // for.
    float straight[kMaxPolys * 3];
    int cornerCount = 0;
    if (dtStatusFailed(
            _query->findStraightPath(from, to, path, pathCount, straight, nullptr, nullptr, &cornerCount, kMaxPolys)))
        return false;
    corners.reserve(static_cast<size_t>(cornerCount));
    for (int i = 0; i < cornerCount; ++i)
        corners.push_back({straight[3 * i], straight[3 * i + 1], straight[3 * i + 2]});
    return !corners.empty();
}

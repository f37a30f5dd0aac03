// The path map's debug view: the ground plane's walls (trapezoid sides and
// edge pieces no neighbour shares) as 200-unit high quads about the ground,
// and every static obstacle as a 16-sided column, in one model of a solid
// colour that the map draws with its own models.
#include <cmath>
#include <vector>

#include "Engine/Map/Map.h"
#include "Engine/Map/MapQuery.h"
#include "Engine/Map/Path.h"
#include "Engine/Map/PathData.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTrans.h"

namespace {

// Builds and shows a model of the ground plane's walls and the obstacles. PathDebugShow makes a
// material and either recolours the existing model or has pBuild make one; hiding closes it.
// pBuild feeds walls, uncovered edge pieces and columns to a Builder, which gathers quads in
// vertex and index buffers and turns full buffers into geosets. The context's debugModel is the
// shared state: null means hidden.
constexpr float kWallHalf = 100.0f, kStartHeight = 10.0f;
// A quad adds 6 indices and 4 vertices, so the limit is reached at 10001 quads with 60006 indices.
// That is 40004 vertices, which 16-bit indices can still address.
constexpr uint32_t kIndexLimit = 60001, kColumnSides = 16;

// The ground's altitude under a point of the current map (0 without one).
float pAltitude(float x, float y) {
    if (!MapGetCurrent()) return 0.0f;
    const MapPoint p{x, y, 0};
    return MapGetAltitude(&p, kStartHeight);
}

struct Builder {
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    std::vector<HHandle> geosets;

    // Closes the buffers into a geoset when they hold anything.
    void Flush() {
        // The buffers are cleared even when no geoset could be made; that part of the view is then
        // left out.
        if (indices.empty()) return;
        if (HHandle g =
                GrGeosetCreate(uint32_t(vertices.size() / 3), GR_FVF_POSITION, vertices.data(),
                               uint32_t(indices.size()), indices.data(), 0))
            geosets.push_back(g);
        vertices.clear();
        indices.clear();
    }
    void Quad(const float (&p)[4][3]) {
        // Indices are relative to the buffer being filled, so they start again from 0 after a
        // flush. The two triangles share the diagonal from corner 0 to corner 2.
        const uint16_t k = uint16_t(vertices.size() / 3);
        for (const auto& v : p) vertices.insert(vertices.end(), v, v + 3);
        for (uint16_t i : {0, 1, 2, 0, 2, 3}) indices.push_back(uint16_t(k + i));
        if (indices.size() >= kIndexLimit) Flush();
    }
    // A wall line from (x0, y0) to (x1, y1), 100 units above and below the ground.
    void Wall(float x0, float y0, float x1, float y1) {
        const float a0 = pAltitude(x0, y0), a1 = pAltitude(x1, y1);
        const float q[4][3] = {{x0, y0, a0 + kWallHalf},
                               {x0, y0, a0 - kWallHalf},
                               {x1, y1, a1 - kWallHalf},
                               {x1, y1, a1 + kWallHalf}};
        Quad(q);
    }
    // The pieces of the edge [left, right] at y that the neighbours' edges
    // (their ranges given) leave uncovered.
    void Edge(float left, float right, float y, const Trapezoid* n1, const Trapezoid* n2,
              bool neighboursBelow) {
        // Sweeps from left to right, with from as the end of the covered part. For the edge [0,
        // 10] and neighbours [2, 4] and [6, 12], walls are drawn at 0 to 2 and 4 to 6, and from
        // ends at 12, so nothing follows.
        float from = left;
        const Trapezoid* ns[2] = {n1, n2};
        if (n1 && n2) {
            const float s1 = neighboursBelow ? n1->topLeftX : n1->bottomLeftX;
            const float s2 = neighboursBelow ? n2->topLeftX : n2->bottomLeftX;
            // The sweep needs the left neighbour first. Taking [6, 12] first would draw 0 to 6 and
            // hide the opening at [2, 4].
            if (s2 < s1) ns[0] = n2, ns[1] = n1;
        }
        for (const Trapezoid* n : ns) {
            if (!n) continue;
            // The neighbour's touching edge is its top when it lies below and its bottom when it
            // lies above.
            const float nl = neighboursBelow ? n->topLeftX : n->bottomLeftX;
            const float nr = neighboursBelow ? n->topRightX : n->bottomRightX;
            if (nl > from) Wall(from, y, nl < right ? nl : right, y);
            if (nr > from) from = nr;
        }
        if (right > from) Wall(from, y, right, y);
    }
    void Column(float x, float y, float radius) {
        // The altitude is sampled once at the centre, so the column's rim is level even on a
        // slope.
        const float a = pAltitude(x, y);
        for (uint32_t s = 0; s < kColumnSides; ++s) {
            const float t0 = 6.2831853f * float(s) / kColumnSides;
            const float t1 = 6.2831853f * float(s + 1) / kColumnSides;
            const float x0 = x + radius * std::cos(t0), y0 = y + radius * std::sin(t0);
            const float x1 = x + radius * std::cos(t1), y1 = y + radius * std::sin(t1);
            const float q[4][3] = {
                {x0, y0, a}, {x0, y0, a - kWallHalf}, {x1, y1, a - kWallHalf}, {x1, y1, a}};
            Quad(q);
        }
    }
};

// The solid-colour material of a 0xAARRGGBB colour.
HHandle pMaterial(uint32_t colour) {
    // The bytes go out as red, green, blue, alpha: 0x80FF4020 becomes FF 40 20 80.
    const uint8_t bytes[4] = {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour),
                              uint8_t(colour >> 24)};
    return GrMatCreateSolidColor(bytes, 0, 0);
}

HHandle pBuild(const PathContext* context, HHandle material) {
    const PathData* data = context->data;
    Builder b;
    // Plane 0 is read without a check, so the caller must make sure that there is a map.
    const PathMap& ground = data->maps[0];
    for (uint32_t i = 0; i < ground.trapezoidCount; ++i) {
        const Trapezoid& t = ground.trapezoids[i];
        // A side whose two ends coincide would give a quad without area and is left out.
        const bool leftLength = t.topLeftX != t.bottomLeftX || t.topY != t.bottomY;
        const bool rightLength = t.topRightX != t.bottomRightX || t.topY != t.bottomY;
        // A portal index alone makes a side open here; whether the portal is linked or its plane
        // closed is not looked at.
        if (t.leftPortal == PATH_NO_PORTAL && leftLength)
            b.Wall(t.topLeftX, t.topY, t.bottomLeftX, t.bottomY);
        if (t.rightPortal == PATH_NO_PORTAL && rightLength)
            b.Wall(t.topRightX, t.topY, t.bottomRightX, t.bottomY);
        b.Edge(t.topLeftX, t.topRightX, t.topY, t.upper1, t.upper2, false);
        b.Edge(t.bottomLeftX, t.bottomRightX, t.bottomY, t.lower1, t.lower2, true);
    }
    for (const PathObstacleEntry& e : data->obstacles.entries) b.Column(e.x, e.y, e.radius);
    // Turns the last, partly filled buffers into a geoset.
    b.Flush();
    if (b.geosets.empty()) return nullptr;
    std::vector<HHandle> materials(b.geosets.size(), material);
    HHandle model = GrModelCreate(uint32_t(b.geosets.size()), b.geosets.data(), materials.data(),
                                  nullptr, nullptr);
    if (model) {
        GrTransPush(GR_STACK_WORLD);
        // The vertices are in world coordinates already, so the model gets the identity. The push
        // and pop leave the caller's world transform as it was.
        GrTransIdentity(GR_STACK_WORLD);
        GrModelSetTransform(model, 0);
        GrTransPop(GR_STACK_WORLD, 1);
    }
    for (HHandle g : b.geosets) HandleClose(g);
    return model;
}

}  // namespace

void PathDebugShow(PathContext* context, uint32_t show, uint32_t colour) {
    if (!show) {
        if (context->debugModel) HandleClose(context->debugModel);
        // Nulled so that ~PathContext does not close the handle again.
        context->debugModel = nullptr;
        return;
    }
    if (!context->data || context->data->maps.Empty()) return;
    HHandle material = pMaterial(colour);
    if (!material) return;
    // Showing a visible model again changes its colour and keeps its geometry. If pBuild returns
    // null, the view stays hidden and the next call tries again.
    if (context->debugModel)
        GrModelSetMaterial(context->debugModel, material);
    else
        context->debugModel = pBuild(context, material);
    HandleClose(material);
}

void PathDebugToggle(PathContext* context, uint32_t colour) {
    PathDebugShow(context, context->debugModel ? 0u : 1u, colour);
}

void PathDebugGetModels(const PathContext* context, Array<HHandle>* models) {
    if (context->debugModel) models->Append(context->debugModel);
}

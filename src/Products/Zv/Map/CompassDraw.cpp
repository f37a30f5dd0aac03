/*
 * Turns archive images into textures, materials and rectangle models, and drawn compass lines into
 * triangle geometry. The model builders form a chain from file id to name, texture, material and
 * model, and a 0 handle at one step makes the result 0. Handles opened along the way are closed
 * before returning, so the caller owns only the model it gets back. The ribbon builder stands
 * apart: it keeps no state between calls and refills the caller's two vectors from empty.
 */
#include "Products/Zv/Map/CompassDraw.h"

#include <cmath>

#include "Base/rtl/File.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTex2d.h"
#include "Products/Zv/Map/Compass.h"

HHandle CompassTextureFromFile(uint32_t fileId, uint32_t textureFlags) {
    if (!fileId) return 0;
    char16_t name[16] = {};
    FileMakeName(FileId(fileId), name);
    return GrTextureCreateFromFile(name, textureFlags);
}

HHandle CompassMaterial(HHandle texture, uint32_t op, uint32_t stageWord, uint32_t blend,
                        uint32_t transformSlot) {
    if (!texture) return 0;
    return GrMatCreate(1, &texture, &op, &stageWord, nullptr, &transformSlot, COMPASS_MAT_FLAGS,
                       blend);
}

void CompassSheetCellUv(uint32_t cell, uint32_t cellW, uint32_t cellH, uint32_t pageW,
                        uint32_t pageH, float out[4]) {
    // At least one cell a row, so a zero cell width cannot divide by zero. Cell 5 of 64 x 64 on a
    // 256 x 128 page is column 1, row 1: u runs from 64.5/256 to 127.5/256.
    const uint32_t perRow = cellW && pageW >= cellW ? pageW / cellW : 1;
    const float hu = 0.5f / float(pageW), hv = 0.5f / float(pageH);
    out[0] = float((cell % perRow) * cellW) / float(pageW) + hu;
    out[1] = float((cell / perRow) * cellH) / float(pageH) + hv;
    out[2] = out[0] + float(cellW) / float(pageW) - 2 * hu;
    out[3] = out[1] + float(cellH) / float(pageH) - 2 * hv;
}

HHandle CompassRectModel(HHandle texture, const float rect[4], uint32_t uvLayout, uint32_t op,
                         uint32_t stageWord, uint32_t blend) {
    const HHandle m = CompassMaterial(texture, op, stageWord, blend);
    if (!m) return 0;
    const HHandle model = GrBuildRectModel(rect, uvLayout, 0, m);
    // Closed whether or not the build succeeded; the texture stays the caller's to close.
    HandleClose(m);
    if (model) GrModelSetLayer(model, COMPASS_MODEL_LAYER);
    return model;
}

HHandle CompassCreateIconModel(const char16_t* imageName) {
    if (!imageName) return 0;
    const HHandle t = GrTextureCreateFromFile(imageName, 0);
    if (!t) return 0;
    // A unit square about the origin, so scaling the model leaves its centre in place.
    static const float kUnit[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
    const HHandle model = CompassRectModel(t, kUnit, 1, 4, 2458, 11);
    HandleClose(t);
    return model;
}

HHandle CompassCreateIconModelFromFile(uint32_t fileId) {
    char16_t name[16] = {};
    FileMakeName(FileId(fileId), name);
    return CompassCreateIconModel(name);
}

namespace {

constexpr float kRibbonHalf = 1.92f;

// One cubic segment, p1 + c t + b t^2 + a t^3, which runs from p1 at t = 0 to p2 at t = 1.
struct Spline {
    Vector2 c, b, a, p1;
    Vector2 At(float t) const {
        return {p1.x + c.x * t + b.x * t * t + a.x * t * t * t,
                p1.y + c.y * t + b.y * t * t + a.y * t * t * t};
    }
    Vector2 Tangent(float t) const {
        return {c.x + 2 * b.x * t + 3 * a.x * t * t, c.y + 2 * b.y * t + 3 * a.y * t * t};
    }
};

Spline pSpline(Vector2 p0, Vector2 p1, Vector2 p2, Vector2 p3) {
    Spline s;
    s.p1 = p1;
    // With x values 0, 0, 10, 20 this gives c = 5, b = 10, a = -5, so x is 4.375 at t = 0.5 and 10
    // at t = 1.
    s.c = {0.5f * (p2.x - p0.x), 0.5f * (p2.y - p0.y)};
    s.b = {0.5f * (2 * p0.x - 5 * p1.x + 4 * p2.x - p3.x),
           0.5f * (2 * p0.y - 5 * p1.y + 4 * p2.y - p3.y)};
    s.a = {0.5f * (-p0.x + 3 * p1.x - 3 * p2.x + p3.x),
           0.5f * (-p0.y + 3 * p1.y - 3 * p2.y + p3.y)};
    return s;
}

}  // namespace

void CompassRibbonBuild(const std::vector<CCompassCanvas::DrawnLine>& lines, float width,
                        float height, std::vector<CompassVertex>* vertices,
                        std::vector<uint16_t>* indices) {
    vertices->clear();
    indices->clear();
    const Vector2 mid{width / 2, height / 2};
    const float radius = COMPASS_LINE_RADIUS * width;
    for (const CCompassCanvas::DrawnLine& line : lines) {
        const std::vector<Vector2>& p = line.positions;
        const size_t c = p.size();
        if (c < 2) continue;
        // Counts two vertices for each pair the line will add, so the highest index is at most
        // 65535. The first line that does not fit ends the build, and the lines after it are left
        // out too.
        if (vertices->size() + (c + 3 * (c - 1)) * 2 > 65536) break;
        Vector2 prev{0, 0};
        bool first = true;
        // A tangent normalised and kept pointing along the line; a zero
        // tangent (two equal points) keeps the previous direction.
        auto side = [&](Vector2 t) {
            float len2 = t.x * t.x + t.y * t.y;
            if (len2 > 1e-12f) {
                MathFastRsqrt(&len2);
                t = {t.x * len2, t.y * len2};
                // Without the flip a reversed tangent would swap the ribbon's two edges and cross
                // the quad. This depends on prev, so side must be called in order along the line.
                if (!first && t.x * prev.x + t.y * prev.y < 0) t = {-t.x, -t.y};
            } else {
                t = first ? Vector2{1, 0} : prev;
            }
            prev = t;
            first = false;
            return Vector2{-kRibbonHalf * t.y, kRibbonHalf * t.x};
        };
        auto pair = [&](Vector2 at, Vector2 n, uint32_t colour, float v) {
            // For a tangent of (1, 0) at (10, 10) the pair is (10, 8.08) and (10, 11.92).
            vertices->push_back({at.x - n.x, at.y - n.y, 0, colour, 0, v});
            vertices->push_back({at.x + n.x, at.y + n.y, 0, colour, 0.5f, v});
        };
        const size_t lineStart = vertices->size();
        for (size_t i = 0; i < c; ++i) {
            const float a = i < line.alphas.size() ? line.alphas[i] : 1.0f;
            const uint32_t alpha = uint32_t(std::floor(std::fmin(1.0f, std::fmax(0.0f, a)) * 255));
            const uint32_t colour = (line.colour & 0x00FFFFFFu) | (alpha << 24);
            // Missing neighbours repeat the nearest point, so an end's tangent points along its
            // only segment.
            const Vector2 p0 = i ? p[i - 1] : p[i], p1 = p[i];
            const Vector2 p2 = i + 1 < c ? p[i + 1] : p[i];
            const Vector2 p3 = i + 2 < c ? p[i + 2] : p2;
            const Spline s = pSpline(p0, p1, p2, p3);
            // The texture's ends are spent on the first and last quads; v stays at 0.25 between
            // them.
            const float v = i == 0 ? 0.0f : i + 1 == c ? 0.5f : 0.25f;
            pair(p1, side(s.Tangent(0)), colour, v);
            if (i + 1 == c) break;
            for (const float t : {0.25f, 0.5f, 0.75f}) {
                Vector2 q = s.At(t);
                const float dx = q.x - mid.x, dy = q.y - mid.y, r2 = dx * dx + dy * dy;
                // A spline can bulge out of the circle between two points inside it. Only these
                // in-between points are pulled back; the line's own points are used as given.
                if (r2 > radius * radius) {
                    const float k = radius / std::sqrt(r2);
                    q = {mid.x + dx * k, mid.y + dy * k};
                }
                pair(q, side(s.Tangent(t)), colour, 0.25f);
            }
        }
        // Each pair joins the next one as two triangles. Starting at lineStart keeps separate
        // lines from being joined.
        for (size_t b = lineStart; b + 2 < vertices->size(); b += 2) {
            const uint16_t k = uint16_t(b);
            for (uint16_t o : {0, 2, 1, 1, 2, 3}) indices->push_back(uint16_t(k + o));
        }
    }
}

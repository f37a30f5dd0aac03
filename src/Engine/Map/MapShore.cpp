// The shore: the Shore chunk, the tile window around the camera, the strip
// geometry of the chains and the two waves of every strip.
#include "Engine/Map/MapShore.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/Map/Env.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapSection.h"
#include "Engine/Map/MapVis.h"
#include "Engine/Map/MapWater.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrImage.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr uint32_t kFvf = GR_FVF_POSITION | GR_FVF_COLOR | GR_FVF_TEX0;
// At this level the visibility grid is 272 >> 4 = 17 cells a side, so index 8 is the middle one,
// where pVisible puts the camera.
constexpr uint32_t kVisLevel = 4;
constexpr int32_t kVisSide = 272 >> kVisLevel;

void pClose(HHandle* h) {
    if (*h) HandleClose(*h);
    *h = nullptr;
}

void pFreeTile(ShrTile* t) {
    pClose(&t->model);
    pClose(&t->clone);
    t->periods.Clear();
    t->partCount = 0;
}

// Slots are relative to m.origin, the lowest tile of the window, so the same tile has another slot
// once the window has moved. The tile must lie within SHORE_GRID of the current origin.
ShrTile* pSlot(ShrMap& m, int32_t tx, int32_t ty) {
    const int32_t x = tx - m.origin[0], y = ty - m.origin[1];
    ASSERT(x >= 0 && y >= 0 && x < int32_t(SHORE_GRID) && y < int32_t(SHORE_GRID));
    return &m.grid[y * SHORE_GRID + x];
}

// The upper bounds are exclusive, so the all-zero window of a new shore contains no tile.
bool pInWindow(const int32_t w[4], int32_t tx, int32_t ty) {
    return tx >= w[0] && tx < w[2] && ty >= w[1] && ty < w[3];
}

// The texture's size in texels, read from its file the first time.
void pTextureSize(ShrChain* c) {
    // A nonzero width marks the size as known. The 128 x 128 fallback is stored as well, so an
    // unreadable texture is tried and logged once per chain, not for every tile.
    if (c->textureSize[0]) return;
    uint32_t size[2] = {0, 0};
    uint32_t error = 0;
    HFile f = FileOpen(c->texture.Data(), FILE_FLAG_READ, &error);
    if (f) {
        uint32_t n = 0;
        const void* bytes = FileLockData(f, &n);
        if (bytes) {
            if (!GrImageDecode(n, bytes, nullptr, nullptr, nullptr, size, nullptr))
                size[0] = size[1] = 0;
            FileUnlockData(f, bytes);
        }
        HandleClose(f);
    }
    if (!size[0] || !size[1]) {
        LogPrintfA(kLogError, "Could not get texture dimensions for shore texture.\n");
        size[0] = size[1] = 128;
    }
    c->textureSize[0] = size[0];
    c->textureSize[1] = size[1];
}

// The piece's material: the multi-pass form once the device took it, else
// the one-stage form; the texture transform slot is the piece's index.
HHandle pMaterial(ShrMap& m, HHandle texture, uint32_t index) {
    // Bit 0 means not decided yet, bit 1 that the multi-pass form works. The first piece built
    // settles it for the whole shore: on failure the flags become 0, and this piece and later ones
    // take the one-stage form below.
    if (m.materialFlags & 1) {
        const uint32_t blend = 7, stages = 1, args = 0x603, op = 4, alpha = 4, flags = 0, uv = 0;
        HHandle mp = GrMatCreateMultiPass(1, &blend, &stages, 1, &args, &texture, &op, &alpha,
                                          &flags, &uv, &index, 64, 6);
        m.materialFlags = (mp && GrDevPrecacheMaterial(nullptr, mp)) ? 2u : 0u;
        if (m.materialFlags & 2) return mp;
        if (mp) HandleClose(mp);
    }
    if (m.materialFlags & 2) {
        const uint32_t blend = 7, stages = 1, args = 0x603, op = 4, alpha = 4, flags = 0, uv = 0;
        return GrMatCreateMultiPass(1, &blend, &stages, 1, &args, &texture, &op, &alpha, &flags,
                                    &uv, &index, 64, 6);
    }
    const uint32_t op = 7, setting = 0x2962;
    return GrMatCreate(1, &texture, &op, &setting, nullptr, &index, 64, 6);
}

void pBuildTile(Shore* s, int32_t tx, int32_t ty, ShrTile* t) {
    ShrMap& m = s->map;
    const MapRect r{m.rect.minX + SHORE_TILE * float(tx), m.rect.minY + SHORE_TILE * float(ty),
                    m.rect.minX + SHORE_TILE * float(tx + 1),
                    m.rect.minY + SHORE_TILE * float(ty + 1)};
    Array<HHandle> geosets, materials;
    for (ShrChain* c : s->chains) {
        const MapRect& b = c->bounds;
        // A cheap rejection by bounding box; a chain that passes may still have no point in the
        // tile, and then ShoreBuildStrip returns no vertices.
        if (!(b.minX < r.maxX && b.maxX > r.minX && b.minY < r.maxY && b.maxY > r.minY)) continue;
        pTextureSize(c);
        Array<ShrVertex> v;
        Array<uint16_t> ix;
        ShoreBuildStrip(c, &r, c->textureSize, &v, &ix);
        // Indices are 16 bits wide, so a strip with more vertices than they can address is
        // dropped.
        if (v.Count() == 0 || v.Count() > 0xFFFF) continue;
        HHandle g = GrGeosetCreate(v.Count(), kFvf, v.Data(), ix.Count(), ix.Data(), 0);
        if (!g) continue;
        HHandle texture = GrTextureCreateFromFile(c->texture.Data(), 0);
        // The count before the append is the index this piece gets in the model. Skipped pieces
        // are never appended, so geosets, materials and periods stay parallel, and ShoreUpdate can
        // use one index for the part, its texture transform and its period.
        HHandle mat = pMaterial(m, texture, geosets.Count());
        if (texture) HandleClose(texture);
        if (!mat) {
            HandleClose(g);
            continue;
        }
        geosets.Append(g);
        materials.Append(mat);
        // A frequency of 0.25 gives a period of 4; a frequency of 0 gives period 0, which
        // ShoreWavePhases treats as a wave that stands still.
        t->periods.Append(c->frequency != 0.0f ? 1.0f / c->frequency : 0.0f);
    }
    t->partCount = geosets.Count();
    if (t->partCount) {
        t->model = GrModelCreate(t->partCount, geosets.Data(), materials.Data(), nullptr, nullptr);
        // The clone shows the second wave of each strip with its own texture offset and colour. It
        // may be null, so its users test it and then show one wave.
        t->clone = t->model ? GrModelClone(t->model) : nullptr;
        if (!t->model) t->partCount = 0, t->periods.Clear();
    }
    // The local geoset and material handles are closed whether or not a model was made; the tile
    // itself keeps just the model and the clone.
    for (HHandle h : geosets) HandleClose(h);
    for (HHandle h : materials) HandleClose(h);
}

void pMoveWindow(Shore* s, const Vector3* camera) {
    ShrMap& m = s->map;
    Vector3 c = *camera;
    c.x = c.x < m.rect.minX ? m.rect.minX : (c.x > m.rect.maxX ? m.rect.maxX : c.x);
    c.y = c.y < m.rect.minY ? m.rect.minY : (c.y > m.rect.maxY ? m.rect.maxY : c.y);
    // Only x and y matter, after clamping to the map. ShoreCreate's FLT_MAX camera and INT32_MIN
    // tile match no real position, so the first call gets past both early returns and builds the
    // window.
    if (c.x == m.camera.x && c.y == m.camera.y) return;
    m.camera = c;
    const int32_t cx = int32_t(std::floor((c.x - m.rect.minX) / SHORE_TILE));
    const int32_t cy = int32_t(std::floor((c.y - m.rect.minY) / SHORE_TILE));
    if (cx == m.cameraTile[0] && cy == m.cameraTile[1]) return;
    m.cameraTile[0] = cx, m.cameraTile[1] = cy;
    auto clampX = [&](int32_t v) { return v < 0 ? 0 : (v > m.tilesX ? m.tilesX : v); };
    auto clampY = [&](int32_t v) { return v < 0 ? 0 : (v > m.tilesY ? m.tilesY : v); };
    // At most 10 x 10 tiles, fewer at the map's edge, so SHORE_GRID must be at least 10. On a map
    // 20 tiles wide, camera tile 12 gives columns 7 to 16, and camera tile 2 gives 0 to 6.
    const int32_t nw[4] = {clampX(cx - 5), clampY(cy - 5), clampX(cx + 5), clampY(cy + 5)};
    // Points at the live window, not a copy: m.window has to keep the old rectangle until the
    // build loop below has compared against it, which is why it is overwritten last.
    const int32_t* ow = m.window;
    // The tiles of both windows keep their models; the rest are freed or built.
    ShrTile kept[SHORE_GRID * SHORE_GRID];
    for (int32_t y = ow[1]; y < ow[3]; ++y)
        for (int32_t x = ow[0]; x < ow[2]; ++x) {
            // pSlot still works with the old origin here, while kept is laid out for the new one.
            // Changing the origin before this loop ends would pick the wrong slots.
            ShrTile* t = pSlot(m, x, y);
            if (pInWindow(nw, x, y))
                kept[(y - nw[1]) * SHORE_GRID + (x - nw[0])] = static_cast<ShrTile&&>(*t);
            else
                pFreeTile(t);
            *t = ShrTile{};
        }
    m.origin[0] = nw[0], m.origin[1] = nw[1];
    for (uint32_t i = 0; i < SHORE_GRID * SHORE_GRID; ++i)
        m.grid[i] = static_cast<ShrTile&&>(kept[i]);
    // From here pSlot uses the new origin. Tiles that were also in the old window were carried
    // over, including those that hold no model, and are not built again.
    for (int32_t y = nw[1]; y < nw[3]; ++y)
        for (int32_t x = nw[0]; x < nw[2]; ++x)
            if (!pInWindow(ow, x, y)) pBuildTile(s, x, y, pSlot(m, x, y));
    std::memcpy(m.window, nw, sizeof(nw));
}

bool pVisible(const ShrMap& m, int32_t tx, int32_t ty) {
    const int32_t cx = int32_t(std::floor((m.camera.x - m.rect.minX) / 96.0f)) >> 5;
    // Visibility rows count from the maxY side, while tile rows count from minY, so both the
    // camera and ty are flipped. With 20 tile rows, ty 19 is row 0 before centring. One cell spans
    // 32 x 96 = 3072 units.
    const int32_t cy = int32_t(std::floor((m.rect.maxY - m.camera.y) / 96.0f)) >> 5;
    const int32_t col = tx - cx + 8, row = (m.tilesY - 1 - ty) - cy + 8;
    if (col < 0 || row < 0 || col >= kVisSide || row >= kVisSide) return false;
    const uint32_t* bits = MapVisGetBits(0, kVisLevel);
    if (!bits) return false;
    // Each row starts on a new word, so the words per row are the total divided by the 17 rows.
    // Column 10 is then bit 10 of its row's first word.
    const uint32_t words = MapVisGetWordCount(kVisLevel) / uint32_t(kVisSide);
    return (bits[uint32_t(row) * words + uint32_t(col) / 32] >> (uint32_t(col) % 32)) & 1u;
}

}  // namespace

// ---- Pieces ------------------------------------------------------------------------

void ShoreWaveProfile(float p, float* v, float* a) {
    // v is the texture offset and a the opacity. v rises from -1 at p = 0 to 0.0625 at 0.5, then
    // falls back to about -0.25 at 1. Opacity goes from 0.5 to 0.9 and fades to 0. Both halves
    // give 0.0625 and 0.9 at p = 0.5, so there is no jump in the middle.
    if (p < 0.5f) {
        *v = 1.0625f * std::sin(kPi * p) - 1.0f;
        *a = 0.4f * std::pow(2.0f * p, 8.0f) + 0.5f;
    } else {
        *v = 1.0625f * std::cos(kPi / 2.0f * (p - 0.5f)) - 1.0f;
        *a = 0.9f * std::cos(kPi * (p - 0.5f));
    }
}

void ShoreWavePhases(double clock, float period, float phases[2]) {
    // Avoids the division by zero and holds both waves at the middle of the profile, where offset
    // and opacity peak.
    if (period == 0.0f) {
        phases[0] = phases[1] = 0.5f;
        return;
    }
    // The two waves run half a period apart: clock 7 with period 4 gives 1.75 and 2.25, so phases
    // 0.75 and 0.25.
    phases[0] = float(std::fmod(clock / period, 1.0));
    phases[1] = float(std::fmod((clock + period / 2.0) / period, 1.0));
}

void ShoreBuildStrip(const ShrChain* c, const MapRect* tile, const uint32_t textureSize[2],
                     Array<ShrVertex>* vertices, Array<uint16_t>* indices) {
    const uint32_t n = c->points.Count();
    if (n < 2) return;
    const bool closed = (c->flags & SHORE_CHAIN_CLOSED) != 0;
    // A closed chain has one more segment, from the last point back to the first; point() wraps
    // the index for it.
    const int32_t segments = int32_t(closed ? n : n - 1);
    // The factor is about 6/7 and the one applied to u below about 7/6, so the texture has the
    // same scale across the strip as along it. A height of 128 texels makes the strip about 110
    // units wide.
    const float width = 0.85714287f * float(textureSize[1]);
    const int32_t k = (closed && n < 8) ? 1 : 2;
    const uint8_t alpha = uint8_t(std::floor(c->opacity * 255.0f));
    const float outerZ = (c->depth - 1.0f) / 2.0f, shoreZ = c->depth - 1.0f;
    auto point = [&](int32_t i) { return c->points[uint32_t(i % int32_t(n))]; };
    // Sums the perpendiculars of the k segments before and after the point, which smooths corners.
    // They are not normalised first, so longer segments weigh more. A segment along +x contributes
    // towards +y: the order of the chain's points decides on which side the outer edge lies.
    auto normal = [&](int32_t i) {
        float sx = 0.0f, sy = 0.0f;
        for (int32_t j = i - k; j < i + k; ++j) {
            int32_t s = j;
            // Closed chains wrap round, with the extra addition because % keeps the sign: -1 of 10
            // segments becomes 9. Open chains leave out segments beyond their ends.
            if (closed)
                s = ((j % segments) + segments) % segments;
            else if (j < 0 || j >= segments)
                continue;
            const Vector2 a = point(s), b = point(s + 1);
            sx += -(b.y - a.y);
            sy += b.x - a.x;
        }
        const float len = std::sqrt(sx * sx + sy * sy);
        // Perpendiculars that cancel out, or coinciding points, give a zero normal; the outer
        // vertex then falls on the shore point in x and y instead of becoming NaN.
        return len > 0.0f ? Vector2{sx / len, sy / len} : Vector2{0.0f, 0.0f};
    };
    // Half-open, so a point on the border of two tiles belongs to one of them. A segment goes to
    // the tile of its start point and is drawn whole, not clipped at the border.
    auto inside = [&](const Vector2& p) {
        return p.x >= tile->minX && p.x < tile->maxX && p.y >= tile->minY && p.y < tile->maxY;
    };
    // Appends the outer vertex, then the shore vertex; the index pattern and the fold repair rely
    // on this order. The outer one is fully transparent, and the shore one too at either end of an
    // open chain, so the strip fades out there.
    auto pair = [&](int32_t i, float u, bool endAlphaZero) {
        const Vector2 p = point(i), nrm = normal(i % int32_t(n));
        vertices->Append(
            ShrVertex{p.x + width * nrm.x, p.y + width * nrm.y, outerZ, 0x00FFFFFFu, u, 1.0f});
        const uint32_t a = endAlphaZero ? 0u : alpha;
        vertices->Append(ShrVertex{p.x, p.y, shoreZ, (a << 24) | 0x00FFFFFFu, u, 0.0f});
    };
    const uint32_t first = indices->Count();
    float u = 0.0f;
    for (int32_t i = 0; i < segments; ++i) {
        const Vector2 p = point(i), q = point(i + 1);
        if (!inside(p)) continue;
        // Taken before the pair is added: base and base + 1 are this point's vertices, base + 2
        // and base + 3 the next point's. Those come from the next iteration, or from the closing
        // pair below when the strip ends here.
        const uint16_t base = uint16_t(vertices->Count());
        pair(i, u, !closed && i == 0);
        // u grows with the length covered, so the texture does not stretch on long segments: 64
        // units with a 128 texel wide texture add about 0.58.
        u += std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y)) * 1.1666666f /
             float(textureSize[0]);
        const uint16_t quad[6] = {base, uint16_t(base + 3), uint16_t(base + 1),
                                  base, uint16_t(base + 2), uint16_t(base + 3)};
        for (uint16_t x : quad) indices->Append(x);
        // The strip closes at the end of the last segment or where it leaves the tile.
        if (i == segments - 1 || !inside(q)) pair(i + 1, u, !closed && i == segments - 1);
    }
    // Fold repair: a quad whose outer edge runs backwards has its two outer
    // vertices exchanged.
    for (uint32_t at = first; at + 6 <= indices->Count(); at += 6) {
        // By the quad's index order, entry 0 is the outer vertex at the start, entry 4 the outer
        // one at the end and entry 5 the shore vertex at the end.
        ShrVertex& op = (*vertices)[(*indices)[at]];
        ShrVertex& oq = (*vertices)[(*indices)[at + 4]];
        const ShrVertex& sq = (*vertices)[(*indices)[at + 5]];
        const float ax = op.x - oq.x, ay = op.y - oq.y, bx = sq.x - oq.x, by = sq.y - oq.y;
        // For a strip along +x with outer vertices (0,1) and (1,1) and shore end (1,0) the product
        // is +1. Move the first outer vertex to (2,1) and it is -1, a fold. Neighbouring quads
        // share vertices, so an exchange also changes what the next quad tests.
        if (ax * by - ay * bx < 0.0f) {
            const ShrVertex t = op;
            op = oq;
            oq = t;
        }
    }
}

// ---- Shore -------------------------------------------------------------------------

Shore* ShoreCreate(const MapRect* rect) {
    Shore* s = new Shore;
    ShrMap& m = s->map;
    m.camera = Vector3{FLT_MAX, FLT_MAX, FLT_MAX};
    m.light = Vector3{0.0f, 0.0f, 1.0f};
    // White until ShoreSetLight supplies a colour.
    std::memset(m.colour, 255, 3);
    m.clock = 0.0;
    m.rect = *rect;
    // Rounded, not truncated, so a quotient that falls just short of a whole number through float
    // error does not lose a row of tiles.
    m.tilesX = int32_t(std::lround((rect->maxX - rect->minX) / SHORE_TILE));
    m.tilesY = int32_t(std::lround((rect->maxY - rect->minY) / SHORE_TILE));
    if (m.tilesX < 0) m.tilesX = 0;
    if (m.tilesY < 0) m.tilesY = 0;
    m.cameraTile[0] = m.cameraTile[1] = INT32_MIN;
    std::memset(m.window, 0, sizeof(m.window));
    m.origin[0] = m.origin[1] = 0;
    m.materialFlags = 1;
    return s;
}

Shore* ShoreImport(const MapRect* rect, uint32_t size, const uint8_t* data, const char16_t* names) {
    if (!data || size == 0) {
        LogPrintfA(kLogError, "Shore: chunk without data");
        return nullptr;
    }
    // The dependency names, in order.
    Array<const char16_t*> textures;
    // These pointers refer into names and serve only during the import; each chain gets its own
    // copy of its texture name.
    for (const char16_t* p = names; p && *p; p += StrLenW(p) + 1) textures.Append(p);
    ByteReader r(data, size);
    const uint32_t magic = r.U32(), version = r.U32(), count = r.U32();
    if (!r.Ok() || magic != SHORE_CHUNK_MAGIC || version != SHORE_CHUNK_VERSION) return nullptr;
    Shore* s = ShoreCreate(rect);
    for (uint32_t i = 0; i < count && r.Ok(); ++i) {
        ShrChain* c = new ShrChain{};
        c->flags = r.U32();
        c->depth = r.F32();
        c->opacity = r.F32();
        c->frequency = r.F32();
        const uint32_t points = r.U32();
        // Each point takes 8 bytes: a count beyond the payload is damage.
        if (!r.Ok() || points > r.Left() / 8 || !(c->opacity >= 0.0f && c->opacity <= 1.0f) ||
            !std::isfinite(c->depth) || !std::isfinite(c->frequency)) {
            // c is not in s->chains yet, so ShoreDestroy would not free it. The opacity test is
            // written as a negated range so that NaN fails it too.
            delete c;
            ShoreDestroy(s);
            return nullptr;
        }
        // An inverted box, so the first point sets all four sides.
        c->bounds = MapRect{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
        bool finite = true;
        for (uint32_t k = 0; k < points; ++k) {
            // Braces evaluate their elements from left to right, so x is read before y; function
            // call arguments would not guarantee that.
            const Vector2 p{r.F32(), r.F32()};
            finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
            c->points.Append(p);
            if (p.x < c->bounds.minX) c->bounds.minX = p.x;
            if (p.y < c->bounds.minY) c->bounds.minY = p.y;
            if (p.x > c->bounds.maxX) c->bounds.maxX = p.x;
            if (p.y > c->bounds.maxY) c->bounds.maxY = p.y;
        }
        const uint32_t texture = r.U32();
        if (!r.Ok() || !finite) {
            delete c;
            ShoreDestroy(s);
            return nullptr;
        }
        // Such a chain is well formed but cannot be used. The reader already stands behind it, so
        // it is dropped and the next one read, whereas damaged data fails the whole import.
        if (points < 2 || texture >= textures.Count()) {
            LogPrintfA(kLogError, "Shore: chain %u skipped (%u points, texture %u of %u)", i,
                       points, texture, textures.Count());
            delete c;
            continue;
        }
        for (const char16_t* p = textures[texture]; *p; ++p) c->texture.Append(*p);
        c->texture.Append(0);
        s->chains.Append(c);
    }
    if (!r.Ok() || !MsChunkReadEnd(MS_CHUNK_MODE_BLOATED, r)) {
        ShoreDestroy(s);
        return nullptr;
    }
    return s;
}

void ShoreDestroy(Shore* s) {
    if (!s) return;
    for (ShrTile& t : s->map.grid) pFreeTile(&t);
    for (ShrChain* c : s->chains) delete c;
    delete s;
}

void ShoreUpdate(Shore* s, const Vector3* camera, float elapsed, float waterZ) {
    ASSERT(s && camera);
    ShrMap& m = s->map;
    // The window moves first, because the loop below looks up slots by the new window and origin.
    pMoveWindow(s, camera);
    m.clock += double(elapsed);
    for (int32_t y = m.window[1]; y < m.window[3]; ++y)
        for (int32_t x = m.window[0]; x < m.window[2]; ++x) {
            ShrTile* t = pSlot(m, x, y);
            if (!t->model) continue;
            GrTransPush(GR_STACK_WORLD);
            GrTransIdentity(GR_STACK_WORLD);
            // Smaller z is higher, so the strips follow a water surface above height 0 and
            // otherwise stay at 0: a waterZ of -40 moves them to -40, one of 25 leaves them in
            // place.
            const Vector3 at{0.0f, 0.0f, waterZ < 0.0f ? waterZ : 0.0f};
            GrTransTranslate(GR_STACK_WORLD, &at);
            GrModelSetTransform(t->model, 0);
            if (t->clone) GrModelSetTransform(t->clone, 0);
            GrTransPop(GR_STACK_WORLD, 1);
            for (uint32_t i = 0; i < t->partCount; ++i) {
                float phase[2];
                ShoreWavePhases(m.clock, t->periods[i], phase);
                for (int w = 0; w < 2; ++w) {
                    HHandle model = w == 0 ? t->model : t->clone;
                    if (!model) continue;
                    float v, a;
                    ShoreWaveProfile(phase[w], &v, &a);
                    GrTransPush(GR_STACK_TEXTURE);
                    GrTransIdentity(GR_STACK_TEXTURE);
                    // The second wave is also shifted along the strip, so the two do not show the
                    // same stretch of texture side by side.
                    const Vector3 off{w == 0 ? 0.0f : -0.65f, v, 0.0f};
                    GrTransTranslate(GR_STACK_TEXTURE, &off);
                    GrModelSetTexTransform(model, i);
                    GrTransPop(GR_STACK_TEXTURE, 1);
                    float alpha = a * 255.0f;
                    // Near phase 1 the cosine can round to just below 0, and converting a negative
                    // float to an unsigned integer is undefined, hence the clamp before the cast.
                    alpha = alpha < 0.0f ? 0.0f : (alpha > 255.0f ? 255.0f : alpha);
                    // m.colour is stored with the lowest byte of the packed colour first: {10, 20,
                    // 30} at opacity 0.5 gives 0x7F1E140A.
                    const uint32_t colour = (uint32_t(alpha) << 24) |
                                            (uint32_t(m.colour[2]) << 16) |
                                            (uint32_t(m.colour[1]) << 8) | m.colour[0];
                    GrModelSetPartColor(model, i, &colour);
                }
            }
        }
}

void ShoreSetLight(Shore* s, const Vector3* d, const uint8_t c1[3], float k1, const uint8_t c2[3],
                   float k2) {
    ShrMap& m = s->map;
    m.light = *d;
    for (int i = 0; i < 3; ++i) {
        // The second light counts in full, the first scaled by the z of its direction. Colours 200
        // and 50 at strength 1 with z = 0.5 give about 100 + 50 = 150. The clamp keeps bright
        // sums, and negative ones from a light with z below 0, within a byte.
        const float a = float(c1[i]) * k1 / 255.0f, b = float(c2[i]) * k2 / 255.0f;
        float v = std::floor((b + a * d->z) * 255.0f);
        v = v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v);
        m.colour[i] = uint8_t(v);
    }
}

void ShoreAddToDrawList(Shore* s, Array<HHandle>* list) {
    ShrMap& m = s->map;
    for (int32_t y = m.window[1]; y < m.window[3]; ++y)
        for (int32_t x = m.window[0]; x < m.window[2]; ++x) {
            ShrTile* t = pSlot(m, x, y);
            // Tiles outside the visible cells keep their models and are still animated by
            // ShoreUpdate; they are only left off the list.
            if (!t->model || !pVisible(m, x, y)) continue;
            list->Append(t->model);
            if (t->clone) list->Append(t->clone);
        }
}

// ---- Map chunk and frame -----------------------------------------------------------

void ShoreChunkCreate(const float*, uint32_t, uint32_t, MsProgress*, Map* map) {
    ASSERT(map->shore == nullptr);
    map->shore = ShoreCreate(&map->rect);
}

void ShoreChunkFree(uint32_t, Map* map) {
    ShoreDestroy(static_cast<Shore*>(map->shore));
    map->shore = nullptr;
}

uint32_t ShoreChunkImport(uint32_t stage, const char16_t*, uint32_t, uint32_t size,
                          const uint8_t* data, const char16_t* deps, MsProgress*, Map* map) {
    // The payload is read in its expanded form only, which is why ShoreImport checks the closing
    // tag in the sized mode.
    ASSERT(stage == MAP_STAGE_BLOATED);
    ASSERT(map->shore == nullptr);
    map->shore = ShoreImport(&map->rect, size, data, deps);
    return map->shore ? 1u : 0u;
}

void MapShoreUpdate(Map* map, const Vector3* eye, float elapsed) {
    Shore* s = static_cast<Shore*>(map->shore);
    if (!s) return;
    // A map without water passes 0, which leaves the strips at height 0.
    const float z = map->water ? WaterGetSurfaceZ(static_cast<WaterState*>(map->water)) : 0.0f;
    ShoreUpdate(s, eye, elapsed, z);
    // ShoreUpdate writes the part colours, so the light stored here shows in them from the next
    // update on. Without an environment the last colour stays.
    if (EnvState* env = static_cast<EnvState*>(map->environment)) {
        EnvLightGroup g;
        EnvGetLight(env, 0, &g);
        const Vector3 sun = EnvGetSunDirection(env);
        ShoreSetLight(s, &sun, g.sunColour, g.sunIntensity, g.ambientColour, g.ambientIntensity);
    }
}

void MapShoreAddToDrawList(Map* map, Array<HHandle>* list) {
    Shore* s = static_cast<Shore*>(map->shore);
    if (!s) return;
    // The list may already hold models of other systems; the camera is set only for the ones
    // appended here, and not at all when there are none.
    const uint32_t before = list->Count();
    ShoreAddToDrawList(s, list);
    if (list->Count() > before) GrModelListSetCamera(list->Count() - before, list->Data() + before);
}

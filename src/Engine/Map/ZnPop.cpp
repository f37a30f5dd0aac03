// Zone population: the items of one cell of one level, generated from the
// cell's coordinates, the level and the zone's seed, so that a cell always
// yields the same items.
#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnMap.h"
#include "Engine/Map/TrnQuery.h"
#include "Engine/Map/ZnTypes.h"
#include "Engine/model/Model.h"

namespace {

// Candidate points as fractions of the cell's side.
const float kPoints[5][2] = {{0.6f, 0.8f}, {0.8f, 0.2f}, {0.4f, 0.4f}, {0.0f, 0.6f}, {0.2f, 0.0f}};

// 16 x 16 values in [0, 0.989] with a mean near 0.5.
const float kNoise[256] = {
    0.0607f, 0.5044f, 0.0287f, 0.6449f, 0.3203f, 0.1492f, 0.6438f, 0.0716f, 0.5300f, 0.3617f,
    0.0574f, 0.5019f, 0.0371f, 0.4289f, 0.0691f, 0.0897f, 0.4198f, 0.8178f, 0.1224f, 0.2208f,
    0.6205f, 0.9373f, 0.5708f, 0.3923f, 0.9655f, 0.0461f, 0.8490f, 0.2864f, 0.1427f, 0.1165f,
    0.3051f, 0.8071f, 0.1787f, 0.5752f, 0.6319f, 0.3683f, 0.5417f, 0.0621f, 0.0589f, 0.2037f,
    0.6729f, 0.4229f, 0.3107f, 0.5791f, 0.4482f, 0.2965f, 0.7856f, 0.6913f, 0.2414f, 0.5681f,
    0.5194f, 0.8655f, 0.7214f, 0.2848f, 0.9694f, 0.1168f, 0.4135f, 0.7488f, 0.1503f, 0.4836f,
    0.0388f, 0.6609f, 0.7562f, 0.5667f, 0.8658f, 0.3103f, 0.6876f, 0.5878f, 0.5735f, 0.4512f,
    0.8307f, 0.9343f, 0.4689f, 0.6568f, 0.0600f, 0.6938f, 0.6400f, 0.9822f, 0.8129f, 0.2815f,
    0.3815f, 0.6613f, 0.0223f, 0.4566f, 0.1662f, 0.1158f, 0.0583f, 0.7598f, 0.1279f, 0.2449f,
    0.3866f, 0.8618f, 0.0797f, 0.4442f, 0.5434f, 0.8737f, 0.8103f, 0.8545f, 0.2754f, 0.4107f,
    0.3548f, 0.8745f, 0.9472f, 0.1493f, 0.1743f, 0.2294f, 0.2308f, 0.4796f, 0.5826f, 0.2599f,
    0.0040f, 0.4143f, 0.3652f, 0.5601f, 0.9426f, 0.6829f, 0.5098f, 0.6108f, 0.6688f, 0.0534f,
    0.8896f, 0.7714f, 0.8649f, 0.7891f, 0.3881f, 0.3946f, 0.1024f, 0.6273f, 0.0616f, 0.0666f,
    0.2065f, 0.1605f, 0.3363f, 0.0520f, 0.0002f, 0.1496f, 0.1003f, 0.3596f, 0.0252f, 0.8647f,
    0.6073f, 0.1469f, 0.2495f, 0.3436f, 0.3602f, 0.1215f, 0.8396f, 0.9822f, 0.4609f, 0.4785f,
    0.0849f, 0.1011f, 0.3389f, 0.2618f, 0.8197f, 0.1597f, 0.0228f, 0.9405f, 0.5224f, 0.1450f,
    0.5372f, 0.0267f, 0.5223f, 0.9677f, 0.8538f, 0.6885f, 0.2582f, 0.3627f, 0.1652f, 0.7634f,
    0.5267f, 0.7705f, 0.3260f, 0.2206f, 0.8026f, 0.9741f, 0.8432f, 0.7972f, 0.8093f, 0.7317f,
    0.2242f, 0.5119f, 0.3517f, 0.0287f, 0.0276f, 0.2763f, 0.2563f, 0.6849f, 0.9460f, 0.4423f,
    0.9267f, 0.9772f, 0.9445f, 0.3606f, 0.2180f, 0.2244f, 0.1945f, 0.2021f, 0.6172f, 0.8904f,
    0.8312f, 0.4742f, 0.6458f, 0.7908f, 0.0838f, 0.6533f, 0.8998f, 0.7737f, 0.7419f, 0.4728f,
    0.1766f, 0.7805f, 0.3289f, 0.7920f, 0.9610f, 0.3915f, 0.3970f, 0.9364f, 0.7168f, 0.1681f,
    0.1256f, 0.1495f, 0.8949f, 0.7976f, 0.1446f, 0.8174f, 0.9695f, 0.6500f, 0.3466f, 0.5426f,
    0.1295f, 0.0141f, 0.9602f, 0.6425f, 0.5208f, 0.9234f, 0.4290f, 0.8622f, 0.8171f, 0.2087f,
    0.2491f, 0.2897f, 0.2379f, 0.5800f, 0.2565f, 0.4144f, 0.1296f, 0.9000f, 0.3499f, 0.4531f,
    0.5769f, 0.8943f, 0.4160f, 0.9076f, 0.4961f, 0.5260f};

// Both indices wrap at 16, negative ones included: column -1 reads column 15. The noise therefore
// tiles without a seam.
float pTable(int32_t c, int32_t r) { return kNoise[(r & 15) * 16 + (c & 15)]; }

// One model entry of one zone that competes for the cell's points. The coverage is the zone's
// result from ZnCellCoverage, kept so that it is worked out once per zone.
struct Candidate {
    Zone* zone;
    const ZoneModelEntry* entry;
    uint32_t coverage;
};

// The result is a local density that ZnPopulateCell multiplies by the entry's own. Above 1 it
// leaves the point empty, so the factors 2 and 2.5 also set how much ground stays bare. Only
// pattern 0 draws from the generator, which shifts every later draw of that candidate.
float pPatternValue(uint32_t pattern, int32_t px, int32_t py, RandomGen* gen) {
    switch (pattern) {
        case 0:
            return static_cast<float>(RandomGenFloatB(gen));
        case 1:
            return ZnNoise(px, py, 0.5f) + ZnNoise(px, py, 0.125f);
        case 2:
            return 2.0f * ZnNoise(px, py, 0.5f);
        case 3:
            return 2.5f * ZnNoise(px, py, 0.5f);
        case 4:
            return 1.0f;
        default:
            ASSERTMSG(false, "ZnZonePop: pattern");
            return 0.0f;
    }
}

// Whether an item of a coarser level stands too close to the position.
bool pBlockedByCoarser(ZoneSet* set, float px, float py, float r, uint32_t level, int32_t x,
                       int32_t y) {
    // Compares squared distances, which avoids a square root. Circles that exactly touch do not
    // block.
    auto blocks = [&](const ZoneItem& item) {
        const float dx = px - item.x, dy = py - item.y;
        const float reach = item.entry->clearance + r;
        return dx * dx + dy * dy < reach * reach;
    };
    // Each step halves the coordinates to reach the enclosing cell one level up: (5, 3) becomes
    // (2, 1), then (1, 0). The quarter q has to be taken before the shift drops the low bits. Only
    // items already in the map are seen, so coarser cells must be populated before finer ones.
    for (uint32_t m = level + 1; m < ZN_LEVELS; ++m) {
        const uint32_t q = static_cast<uint32_t>(x & 1) + 2u * static_cast<uint32_t>(y & 1);
        x >>= 1;
        y >>= 1;
        uint32_t count = 0, used = 0;
        ZoneItem* first = nullptr;
        const int32_t parent[2] = {x, y};
        ZnZoneMapGetCell(set->map, m, parent, &count, &first, nullptr);
        for (uint32_t i = 0; i < count; ++i)
            if (blocks(first[i])) return true;
        const int32_t* b = set->map->levels[m].bounds;
        // Jitter can carry an item of point (0.6, 0.8) over the top edge of its cell and one of
        // point (0.8, 0.2) over the right edge. They land in the lower right quarter of the cell
        // above and the lower left quarter of the cell to the right, so just these two quarters
        // look at a neighbour. The bounds tests keep that neighbour on the map.
        if (q == 1 && y > b[1]) {
            const int32_t below[2] = {x, y - 1};
            ZnZoneMapGetCell(set->map, m, below, &count, &first, &used);
            if (count && (used & 1u) && blocks(first[0])) return true;
        } else if (q == 0 && x > b[0]) {
            const int32_t left[2] = {x - 1, y};
            ZnZoneMapGetCell(set->map, m, left, &count, &first, &used);
            if (count && (used & 2u)) {
                const uint32_t i = (used & 1u) ? 1u : 0u;
                if (i < count && blocks(first[i])) return true;
            }
        }
    }
    return false;
}

void pNormalise(float v[3]) {
    float l2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    // A zero or NaN vector is left as it is, since it has no direction to scale.
    if (!(l2 > 0.0f)) return;
    MathFastRsqrt(&l2);
    v[0] *= l2;
    v[1] *= l2;
    v[2] *= l2;
}

// The result must not share storage with an input, because out[0] is written before a[0] and b[0]
// are read.
void pCross(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Tilts to the normal n: false when the normal is vertical to the angle's axis.
bool pTilt(const float n[3], float angle, float forward[3], float up[3]) {
    const float axis[3] = {std::cos(angle), std::sin(angle), 0.0f};
    float b[3];
    pCross(n, axis, b);
    // The product vanishes when n is zero or parallel to the axis. Nothing has been written to
    // forward and up by then, so ZnOrient can fall back to the upright pose.
    if (b[0] == 0.0f && b[1] == 0.0f && b[2] == 0.0f) return false;
    pNormalise(b);
    float c[3];
    pCross(b, n, c);
    pNormalise(c);
    // Forward and up gather the y and z components of c, b and n, not the vectors themselves. With
    // n = (0, 0, -1) and angle 0, b is (0, -1, 0) and c is (1, 0, 0), which gives forward (0, -1,
    // 0) and up (0, 0, -1).
    forward[0] = c[1];
    forward[1] = b[1];
    forward[2] = n[1];
    up[0] = c[2];
    up[1] = b[2];
    up[2] = n[2];
    return true;
}

void pGroundNormal(ZoneSet* set, float x, float y, Vector3* n) {
    if (!set->terrain) {
        *n = Vector3{0.0f, 0.0f, -1.0f};
        return;
    }
    const float p[2] = {x, y};
    TrnQueryNormal(set->terrain, p, n);
}

}  // namespace

// Packs the cell and level by shifts and mixes in the zone's seed: cell (2, 3) at level 1 with
// seed 0 gives 0x2301000. The unsigned casts make negative coordinates and shifted-out bits wrap
// in a defined way. Changing this formula moves the generated items.
uint32_t ZnCellSeed(int32_t cx, int32_t cy, uint32_t level, uint32_t zoneSeed) {
    const uint32_t x = static_cast<uint32_t>(cx), y = static_cast<uint32_t>(cy);
    return ((((x << 4) ^ y) << 8 ^ level) << 12) ^ zoneSeed;
}

// Blends the four table values around the scaled position. At scale 0.5, position (1, 0) lies
// halfway between 0.0607 and 0.5044 and yields about 0.2826. Rounding with floor rather than a
// plain cast keeps the fractions in 0 to 1 for negative positions.
float ZnNoise(int32_t px, int32_t py, float scale) {
    const float fx = static_cast<float>(px) * scale, fy = static_cast<float>(py) * scale;
    const int32_t ix = static_cast<int32_t>(std::floor(fx)),
                  iy = static_cast<int32_t>(std::floor(fy));
    const float tx = fx - static_cast<float>(ix), ty = fy - static_cast<float>(iy);
    const float a = pTable(ix, iy) + (pTable(ix + 1, iy) - pTable(ix, iy)) * tx;
    const float b = pTable(ix, iy + 1) + (pTable(ix + 1, iy + 1) - pTable(ix, iy + 1)) * tx;
    return a + (b - a) * ty;
}

// The flags are tried in the order 0x8, 0x4, 0x20, and the first one set decides. Without one, or
// when its case cannot give a direction, the item stands upright and is turned by the angle.
void ZnOrient(ZoneSet* set, float x, float y, float angle, const Vector3* normal, uint32_t flags,
              float forward[3], float up[3]) {
    Vector3 nv = normal ? *normal : Vector3{0.0f, 0.0f, 0.0f};
    // A z of 0 stands for a normal not yet known. ZnTestGround fills it only for flags 0x18, so
    // the other tilting flags query the ground here.
    if ((flags & 0x2Cu) && nv.z == 0.0f) pGroundNormal(set, x, y, &nv);
    float n[3] = {nv.x, nv.y, nv.z};
    if (flags & 0x8u) {
        // Faces along the horizontal part of the normal while staying upright. Level ground has no
        // such part and falls through to the angle.
        if (n[0] != 0.0f || n[1] != 0.0f) {
            float f[3] = {n[0], n[1], 0.0f};
            pNormalise(f);
            for (int i = 0; i < 3; ++i) forward[i] = f[i];
            up[0] = 0.0f;
            up[1] = 0.0f;
            up[2] = -1.0f;
            return;
        }
    } else if (flags & 0x4u) {
        if (pTilt(n, angle, forward, up)) return;
    } else if (flags & 0x20u) {
        // Takes 35 percent of the ground normal and 65 percent of straight up, which is -z: (0.6,
        // 0, -0.8) becomes (0.21, 0, -0.93) before normalising.
        float m[3] = {0.35f * n[0], 0.35f * n[1], 0.35f * n[2] - 0.65f};
        pNormalise(m);
        if (pTilt(m, angle, forward, up)) return;
    }
    up[0] = 0.0f;
    up[1] = 0.0f;
    up[2] = -1.0f;
    if (angle == 0.0f) {
        forward[0] = 0.0f;
        forward[1] = 1.0f;
    } else {
        forward[0] = std::cos(angle);
        forward[1] = std::sin(angle);
    }
    forward[2] = 0.0f;
}

// Returns 0 for no coverage, 1 for partial and 3 for whole.
uint32_t ZnCellCoverage(const ZoneSet* set, const Zone* zone, uint32_t level,
                        const int32_t cell[2]) {
    int32_t r[4];
    // Coverage squares are as wide as a level 1 cell. A level 0 cell thus takes the square that
    // contains it, with the shift rounding down (-3 gives -2), and a level 3 cell spans 4 by 4
    // squares: cell (2, -1) covers x 8 to 11 and y -4 to -1.
    if (level == 0) {
        r[0] = cell[0] >> 1;
        r[1] = cell[1] >> 1;
        r[2] = r[0] + 1;
        r[3] = r[1] + 1;
    } else {
        const int32_t k = 1 << (level - 1);
        r[0] = cell[0] * k;
        r[1] = cell[1] * k;
        r[2] = r[0] + k;
        r[3] = r[1] + k;
    }
    const int32_t* z = zone->coverageRect;
    int32_t c[4] = {r[0] > z[0] ? r[0] : z[0], r[1] > z[1] ? r[1] : z[1], r[2] < z[2] ? r[2] : z[2],
                    r[3] < z[3] ? r[3] : z[3]};
    if (c[2] <= c[0] || c[3] <= c[1]) return 0;
    // A cell that sticks out of the zone's rectangle is partial at best, even if the squares
    // inside it are whole.
    const bool clipped = c[0] != r[0] || c[1] != r[1] || c[2] != r[2] || c[3] != r[3];
    bool whole = false;
    for (int32_t y = c[1]; y < c[3]; ++y)
        for (int32_t x = c[0]; x < c[2]; ++x) {
            const uint32_t v = ZnZoneCoverageAt(set, zone, x, y);
            if (v == 1) return 1;
            if (v == 3) whole = true;
        }
    if (!whole) return 0;
    return clipped ? 1 : 3;
}

// Bit 2 of the result refuses the position, and bit 1 accepts it with the model's lit form; 0 is a
// plain accept. The normal is written only on acceptance under flags 0x18, so the caller has to
// initialise it.
uint32_t ZnTestGround(ZoneSet* set, const float p[2], float radius, float altitude, uint32_t flags,
                      Vector3* normal) {
    const float* rc = set->rect;
    // Written as a negated test so that NaN coordinates are refused as well. The right and top
    // edges are exclusive.
    if (!(p[0] >= rc[0] && p[1] >= rc[1] && p[0] < rc[2] && p[1] < rc[3])) return 2;
    const Terrain* t = set->terrain;
    // The extra 96 takes in the grid points on the far side of the last square. With the left edge
    // at 0, x = 200 and radius 20, the span 180 to 316 becomes columns 1 to 3, whose points at 96,
    // 192 and 288 enclose the item. Rows count down from the top edge, so there the extra goes on
    // the low y side.
    float fx0 = p[0] - radius, fx1 = p[0] + radius + 96.0f;
    float fy0 = p[1] - radius - 96.0f, fy1 = p[1] + radius;
    fx0 = fx0 < rc[0] ? rc[0] : fx0;
    fy0 = fy0 < rc[1] ? rc[1] : fy0;
    fx1 = fx1 > rc[2] ? rc[2] : fx1;
    fy1 = fy1 > rc[3] ? rc[3] : fy1;
    uint32_t s[4] = {MathFloorU((fx0 - rc[0]) / 96.0f), MathFloorU((rc[3] - fy1) / 96.0f),
                     MathCeilU((fx1 - rc[0]) / 96.0f), MathCeilU((rc[3] - fy0) / 96.0f)};
    ASSERTMSG(s[0] <= s[2] && s[1] <= s[3], "ZnZonePop: footprint");
    if (s[0] == s[2] || s[1] == s[3]) return 0;
    if (t) {
        uint32_t flagCount = 0;
        const uint32_t* texFlags = TrnMapGetTextureFlags(t, &flagCount);
        uint32_t tr[4] = {s[0], s[1], s[2] < t->width ? s[2] : t->width,
                          s[3] < t->height ? s[3] : t->height};
        TrnMapIterB it = TrnMapIterTextureIds(t, tr);
        do {
            for (uint32_t i = 0; i < it.runLength; ++i) {
                const uint32_t id = it.run[i];
                // Terrain data names the texture: an id beyond the list is refused.
                const uint32_t tf = id < flagCount ? texFlags[id] : 0x2u;
                // One unsuitable square anywhere in the footprint refuses the item: bit 0x2 does
                // so unless flag 0x200 permits it, and flag 0x400 demands bit 0x40 on each square.
                if ((tf & 0x2u) && !(flags & 0x200u)) return 2;
                if ((flags & 0x400u) && !(tf & 0x40u)) return 2;
            }
        } while (TrnMapIterNext(&it));
    }
    if (!(flags & 0x1u)) {
        // Every height in the footprint has to pass. At altitude 0, flag 0x100 needs at least 120,
        // flags 0xC0 need at least 0, and otherwise the height may be at most -16. Flag 0x1 skips
        // the test.
        auto fails = [&](float h) {
            if (flags & 0x100u) return h < altitude + 120.0f;
            if (flags & 0xC0u) return h < altitude;
            return h > altitude - 16.0f;
        };
        if (t) {
            // Heights lie on the corners of the texture squares, so there is one more of them in
            // each direction.
            uint32_t hr[4] = {s[0], s[1], s[2] < t->width + 1 ? s[2] : t->width + 1,
                              s[3] < t->height + 1 ? s[3] : t->height + 1};
            TrnMapIter it = TrnMapIterHeights(t, hr);
            do {
                for (uint32_t i = 0; i < it.runLength; ++i)
                    if (fails(it.run[i])) return 2;
            } while (TrnMapIterNext(&it));
        } else if (fails(0.0f)) {
            return 2;  // no terrain: flat ground at height 0
        }
    }
    if (flags & 0x18u) {
        Vector3 n;
        pGroundNormal(set, p[0], p[1], &n);
        const float h2 = n.x * n.x + n.y * n.y, v2 = n.z * n.z;
        // The constants are 1.73 and 0.577 squared, which spares a square root and an angle. Flag
        // 0x10 accepts slopes up to about 30 degrees; flag 0x8 alone accepts those from about 60
        // degrees.
        if (flags & 0x10u) {
            if (v2 < 2.9929001f * h2) return 2;
        } else if (0.332929f * h2 < v2) {
            return 2;
        }
        *normal = n;
    }
    // Small items on fully lit ground take the model's lit form.
    if (t && radius <= 76.8f && TrnQueryIsLit(t, p)) return 1;
    return 0;
}

void ZnPopulateCell(ZoneSet* set, uint32_t level, const int32_t cell[2]) {
    ZoneMap* map = set->map;
    if (!set->partition || !map) return;
    const int32_t* b = map->levels[level].bounds;
    // A partition cell spans 16 level 0 cells or a single level 4 cell per side, and its rows run
    // from the top. With bounds -8 to 8 at level 2, cell (1, 2) falls in column 9 >> 2 = 2 and row
    // 5 >> 2 = 1.
    const int32_t col = (cell[0] - b[0]) >> (4 - level);
    const int32_t row = (b[3] - cell[1] - 1) >> (4 - level);
    if (col < 0 || row < 0 || col >= static_cast<int32_t>(set->partition->Columns()) ||
        row >= static_cast<int32_t>(set->partition->Rows()))
        return;
    const PartitionRange range{static_cast<uint8_t>(col), static_cast<uint8_t>(row),
                               static_cast<uint8_t>(col + 1), static_cast<uint8_t>(row + 1)};
    set->partition->QueryCells(range);
    // A new stamp marks the zones already taken, so a zone met under several tags is added once
    // without searching the list.
    ++set->queryStamp;
    Array<Zone*>& found = set->found;
    ASSERTMSG(found.Empty(), "ZnZonePop: scratch lists");
    for (PartitionCell* pc : set->partition->Results())
        for (PartitionTag* tag : pc->tags) {
            Zone* z = static_cast<Zone*>(tag->item);
            if (z->queryStamp == set->queryStamp) continue;
            z->queryStamp = set->queryStamp;
            found.Append(z);
        }
    Candidate cands[64];
    uint32_t nc = 0;
    Array<Candidate> more;
    for (Zone* z : found) {
        if (!z->def) continue;
        const uint32_t c = ZnCellCoverage(set, z, level, cell);
        if (c == 0) continue;
        for (const ZoneModelEntry& e : z->def->entries) {
            if (e.level != level || e.variantCount == 0) continue;
            if (nc < 64)
                cands[nc++] = Candidate{z, &e, c};
            else
                more.Append(Candidate{z, &e, c});
        }
    }
    // The list is shared scratch space and must be empty for the next call's assertion, so it is
    // cleared before the early return.
    found.Clear();
    if (nc == 0) return;

    const float S = ZnLevelCellSize(level);
    const float x0 = static_cast<float>(cell[0]) * S, y0 = static_cast<float>(cell[1]) * S;
    const uint64_t key = (static_cast<uint64_t>(level) << 48) ^
                         (static_cast<uint64_t>(static_cast<uint32_t>(cell[0])) << 24) ^
                         static_cast<uint32_t>(cell[1]);
    const bool collecting = set->collect != nullptr;
    // A cell collected before is still generated and stored again; only its placements are not
    // appended a second time.
    const bool already = collecting && set->visited.count(key) != 0;
    ZoneItem items[5];
    uint32_t used[5] = {};
    uint32_t count = 0;
    const float jitterRange = 0.4f * S;
    for (uint32_t k = 0; k < nc + more.Count(); ++k) {
        const Candidate& cand = k < nc ? cands[k] : more[k - nc];
        const ZoneModelEntry& e = *cand.entry;
        ZoneDef* def = cand.zone->def;
        const float r = e.radius;
        RandomGen gen;
        // Restarts the sequence for each candidate, so the draws depend only on cell, level and
        // zone seed. Adding, removing or reordering a draw below changes the items that follow.
        // The collecting branches draw nothing, which keeps collected and displayed items alike.
        RandomGenSeed(&gen, ZnCellSeed(cell[0], cell[1], level, cand.zone->seed));
        // Leaves room for the radius on both sides of the jitter square: with S = 100 and r = 5
        // the span is 30, and offsets run from 5 to 35.
        const float span = jitterRange - 2.0f * r;
        const int32_t px = cell[0] ^ static_cast<int32_t>(cand.zone->seed);
        const int32_t py = cell[1] ^ static_cast<int32_t>(cand.zone->seed);
        for (uint32_t i = 0; i < 5; ++i) {
            // Points are shared by all candidates, so an earlier one keeps its point and later
            // ones cannot replace it.
            if (used[i]) continue;
            const float v = pPatternValue(e.pattern, px, py, &gen);
            if (v > 1.0f) continue;
            const float q = static_cast<float>(RandomGenFloatB(&gen));
            // With a pattern value of 0.75 and a density of 0.5, draws up to 0.375 place an item.
            if (q > v * e.density) continue;
            float jx, jy;
            if (e.pattern == 4) {
                jx = jy = span + r;
            } else {
                jx = static_cast<float>(RandomGenFloatB(&gen)) * span + r;
                jy = static_cast<float>(RandomGenFloatB(&gen)) * span + r;
            }
            // The five squares of side 0.4 S that start at these points do not overlap, even with
            // those of neighbouring cells. Items of one level that fit their squares therefore
            // need no distance test among themselves.
            const float pos[2] = {x0 + S * kPoints[i][0] + jx, y0 + S * kPoints[i][1] + jy};
            if (cand.coverage != 3 && !ZnZoneContainsCircle(set, cand.zone, pos, r)) continue;
            if (level < 4 && pBlockedByCoarser(set, pos[0], pos[1], r, level, cell[0], cell[1]))
                continue;
            const float w = static_cast<float>(RandomGenFloatB(&gen));
            // The weights are running totals: with 0.5, 0.8 and 1.0 a draw of 0.6 picks variant 1.
            // The last variant stands when no total exceeds the draw.
            uint32_t variant = e.variantCount - 1;
            for (uint32_t j = 0; j < e.variantCount; ++j)
                if (w < def->weights[e.firstVariant + j]) {
                    variant = j;
                    break;
                }
            const uint32_t vi = e.firstVariant + variant;
            const uint32_t vflags = def->flags[vi];
            Vector3 normal{0.0f, 0.0f, 0.0f};
            const uint32_t g = ZnTestGround(set, pos, r, cand.zone->altitude, vflags, &normal);
            if (g & 2u) continue;
            // The lookup by name is done once per variant and kept in the definition. The level
            // decides the record's type, sprite at level 0 and model above, and the casts further
            // down rely on the same split.
            if (!def->records[vi]) {
                if (level == 0) {
                    def->records[vi] = ZnModelSetFindSprite(set->models, def->Name(vi));
                } else {
                    ZoneModel* m = ZnModelSetGetModel(set->models, def->Name(vi));
                    def->records[vi] = m;
                    def->impostorDistances[vi] =
                        m->viewDistance < e.fadeStart ? m->viewDistance : e.fadeStart;
                }
            }
            // A sprite the sprites section does not list has nothing to draw.
            if (!def->records[vi]) continue;

            // Filled in place but counted only at the end of the loop body. No path below skips
            // the rest, so a counted item is complete.
            ZoneItem& item = items[count];
            item = ZoneItem{};
            item.x = pos[0];
            item.y = pos[1];
            if (vflags & 0x40u) {
                item.z = cand.zone->altitude;
            } else if (set->terrain) {
                const float query[3] = {pos[0], pos[1], 0.0f};
                float z = 0.0f;
                item.z = TrnQueryAltitude(set->terrain, query, &z, nullptr) ? z : 0.0f;
            }
            item.level = static_cast<uint8_t>(e.level);
            item.variant = static_cast<uint8_t>(variant);
            item.timer = 1.5f;
            item.alpha = 1.0f;
            item.entry = &e;
            item.def = def;
            item.stamp = ZN_NONE;
            // Drawn even when the orientation ignores it, so the scale draw that follows keeps its
            // place in the sequence.
            const float angle = static_cast<float>(RandomGenFloatB(&gen)) * 6.2831855f;
            ZnOrient(set, pos[0], pos[1], angle, &normal, vflags, item.forward, item.up);
            float scale = 1.0f;
            if (level == 0) {
                item.slot = static_cast<const ZoneSprite*>(def->records[vi])->slot;
            } else {
                if (e.scaleSpread != 0.0f) {
                    // Doubling centres the scale on 1; flag 0x800 leaves it at 1 or below. With a
                    // spread of 0.2, a draw of 0.3 gives 0.92, or 0.86 under the flag. Results are
                    // rounded to steps of 0.004.
                    float u = static_cast<float>(RandomGenFloatB(&gen));
                    if (!(vflags & 0x800u)) u *= 2.0f;
                    scale = static_cast<float>(
                                MathRound(((u - 1.0f) * e.scaleSpread + 1.0f) * 250.0f)) *
                            0.004f;
                }
                const float d = std::sqrt((pos[0] - map->eye.x) * (pos[0] - map->eye.x) +
                                          (pos[1] - map->eye.y) * (pos[1] - map->eye.y));
                const float R = ZnLevelRadius(level);
                // Fades out between fadeStart and the level's radius: with 800 and 1000, a
                // distance of 950 gives 0.25. The first two cases also keep the divisor above zero
                // when both limits are equal.
                if (d >= R)
                    item.alpha = 0.0f;
                else if (d <= e.fadeStart)
                    item.alpha = 1.0f;
                else {
                    const float a = (R - d) / (R - e.fadeStart);
                    item.alpha = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
                }
                if (!collecting) {
                    const Vector3 at{item.x, item.y, item.z};
                    HModel model = ModelCreate(def->Name(vi), &at, (g & 1u) ? 64u : 0u, nullptr);
                    item.model = model;
                    // An item whose model could not be created is still counted and stored, and so
                    // keeps its point.
                    if (model) {
                        ModelSetRenderLayer(model, 8);
                        const Vector3 f{item.forward[0], item.forward[1], item.forward[2]};
                        const Vector3 u{item.up[0], item.up[1], item.up[2]};
                        ModelSetPosition(model, &at, &f, &u);
                        ModelSetScale(model, scale);
                        ModelSetImpostorDistance(model, def->impostorDistances[vi]);
                        ModelSetLod(model, MathRoundU(item.alpha * 255.0f));
                    }
                }
            }
            if (collecting && !already && !(vflags & 0x2u) && level != 0) {
                const ZoneModel* m = static_cast<const ZoneModel*>(def->records[vi]);
                const float radius = scale * m->radius;
                // The radius comes from the model's collision cylinder, so skipSizeless drops
                // models that have none.
                if (!(set->skipSizeless && radius == 0.0f)) {
                    ZnPlacement& pl = set->collect->AppendNew();
                    pl.name = def->Name(vi);
                    pl.x = item.x;
                    pl.y = item.y;
                    pl.z = item.z;
                    for (int j = 0; j < 3; ++j) {
                        pl.forward[j] = item.forward[j];
                        pl.up[j] = item.up[j];
                    }
                    pl.radius = radius;
                    pl.scale = scale;
                }
            }
            used[i] = 1;
            ++count;
        }
    }
    // Marked once the whole cell is done, and also when candidates yielded no item.
    if (collecting && !already) set->visited.emplace(key, 1u);
    if (count) ZnZoneMapStoreCell(map, level, cell, count, used, items);
}

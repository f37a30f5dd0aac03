// The "Zones" map chunk: the import of its expanded form into a Zones
// object and the bloat of its packed form into the expanded one. Both run
// six steps (header, definitions, sprites, zones, coverage, end) and stop
// at the first that fails; the bytes are read field by field.
#include <cmath>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Map/ZnTypes.h"

namespace {

// Coverage rectangles are cell numbers of 192 units; larger values cannot
// belong to any map.
constexpr int32_t kMaxCoverCell = 1 << 20;
constexpr float kMaxAltitude = 1000000.0f;

// Reads a section's tag byte and 32-bit length and leaves the reader on the first payload byte.
// The length is checked against the bytes left, but the caller's own counts decide how much is
// then read. A null size means the caller does not need the length.
bool pSection(ByteReader& r, uint32_t id, uint32_t* size) {
    const uint32_t tag = r.U8();
    const uint32_t n = r.U32();
    if (!r.Ok() || tag != id || n > r.Left()) return false;
    if (size) *size = n;
    return true;
}

bool pFinitePoints(const Array<Vector2>& p) {
    for (const Vector2& v : p)
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) return false;
    return true;
}

// A failed read ends the loop early, so out may hold fewer than n points, the last of them
// meaningless. Callers test r.Ok() before they use the points.
void pReadPoints(ByteReader& r, uint32_t n, Array<Vector2>* out) {
    out->Clear();
    for (uint32_t i = 0; i < n && r.Ok(); ++i) {
        const float x = r.F32();
        const float y = r.F32();
        out->Append(Vector2{x, y});
    }
}

// ---- Import -------------------------------------------------------------------------

struct ImportState {
    Zones* zones;
    ByteReader r;
    const char16_t** nameCursor;
    // The names handed out so far, in order across all definitions. Sprite records refer to a name
    // by its index here.
    Array<const char16_t*> taken;
};

// Returns the name under the cursor and moves the cursor past its terminator, or returns null when
// the list is absent or used up. The empty name that ends the list is not stepped over, so further
// calls keep returning null. The result points into the caller's list.
const char16_t* pTakeName(ImportState& s) {
    if (!s.nameCursor || !*s.nameCursor || **s.nameCursor == 0) return nullptr;
    const char16_t* name = *s.nameCursor;
    const char16_t* c = name;
    while (*c) ++c;
    *s.nameCursor = c + 1;
    return name;
}

bool pImportHeader(ImportState& s) {
    const uint32_t magic = s.r.U32();
    const uint32_t version = s.r.U32();
    return s.r.Ok() && magic == ZN_MAGIC && version == ZN_VERSION;
}

// Each definition stores its fields as separate arrays: seven with one element per model entry,
// then two with one element per variant. The arrays must be read in exactly this order. One name
// is taken from the map's list for each variant.
bool pImportDefs(ImportState& s) {
    ByteReader& r = s.r;
    if (!pSection(r, 1, nullptr)) return false;
    const uint32_t count = r.U32();
    if (!r.Ok()) return false;
    for (uint32_t d = 0; d < count; ++d) {
        // A model entry takes 25 bytes, six 4-byte fields and one pattern byte, and a variant
        // takes 8. The sum below is done in 64 bits, so huge counts cannot wrap around and pass
        // the test.
        const uint32_t id = r.U32(), m = r.U32(), v = r.U32();
        // Every array must fit in what is left before anything is taken.
        if (!r.Ok() || 25ull * m + 8ull * v > r.Left()) return false;
        Array<uint32_t> fadeBand, variantCount, flags;
        Array<float> radius, clearance, density, spread, weights;
        Array<uint8_t> pattern;
        for (uint32_t e = 0; e < m; ++e) fadeBand.Append(r.U32());
        for (uint32_t e = 0; e < m; ++e) radius.Append(r.F32());
        for (uint32_t e = 0; e < m; ++e) clearance.Append(r.F32());
        for (uint32_t e = 0; e < m; ++e) density.Append(r.F32());
        for (uint32_t e = 0; e < m; ++e) spread.Append(r.F32());
        for (uint32_t e = 0; e < m; ++e) pattern.Append(r.U8());
        for (uint32_t e = 0; e < m; ++e) variantCount.Append(r.U32());
        for (uint32_t k = 0; k < v; ++k) weights.Append(r.F32());
        for (uint32_t k = 0; k < v; ++k) flags.Append(r.U32());
        if (!r.Ok()) return false;
        // The test is written as a negated comparison so that a NaN radius is rejected as well.
        for (uint32_t e = 0; e < m; ++e)
            if (!(radius[e] <= 100000.0f)) {
                LogPrintfA(kLogError, "Zones: definition #%u has a bad model entry", id);
                return false;
            }
        Array<const char16_t*> names;
        for (uint32_t k = 0; k < v; ++k) {
            const char16_t* name = pTakeName(s);
            if (!name) {
                LogPrintfA(kLogError, "Zones: the map lists too few model names");
                return false;
            }
            names.Append(name);
            s.taken.Append(name);
        }
        // The initializers are positional and must follow the field order of ZnDefFields. Apart
        // from the names themselves, the pointers lead into arrays local to this turn of the loop
        // and are valid only until it ends.
        const ZnDefFields f{id,
                            m,
                            v,
                            fadeBand.Data(),
                            radius.Data(),
                            clearance.Data(),
                            density.Data(),
                            spread.Data(),
                            pattern.Data(),
                            variantCount.Data(),
                            weights.Data(),
                            flags.Data(),
                            names.Data()};
        if (!ZnDefCreate(&s.zones->defs, f)) return false;
    }
    return true;
}

// The section holds a count byte, then all the name indices, then the packed size codes. It
// depends on pImportDefs having filled s.taken.
bool pImportSprites(ImportState& s) {
    ByteReader& r = s.r;
    if (!pSection(r, 2, nullptr)) return false;
    const uint32_t n = r.U8();
    Array<const char16_t*> names;
    Array<uint32_t> sizes;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t index = r.U32();
        if (!r.Ok()) return false;
        if (index >= s.taken.Count()) {
            LogPrintfA(kLogError, "Zones: sprite name %u is not in the list", index);
            return false;
        }
        names.Append(s.taken[index]);
    }
    uint32_t byte = 0;
    for (uint32_t i = 0; i < n; ++i) {
        // Two sprites share a byte, the even one in the low four bits and the odd one in the high
        // four. With an odd count the last high half is ignored.
        if (i % 2 == 0) byte = r.U8();
        const uint32_t code = (i % 2 == 0) ? (byte & 15u) : (byte >> 4);
        // Codes step through sizes by doubling one side at a time: code 4 gives 32 by 32, code 5
        // gives 64 by 32, code 6 gives 64 by 64, and the largest, 15, gives 2048 by 1024.
        sizes.Append(8u << ((code + 1) / 2));
        sizes.Append(8u << (code / 2));
    }
    if (!r.Ok()) return false;
    ZnModelSetSetSprites(&s.zones->models, n, names.Data(),
                         reinterpret_cast<const uint32_t(*)[2]>(sizes.Data()));
    return true;
}

// A zone with too many or too few points is logged and left out while the import goes on; other
// bad values fail the whole chunk.
bool pImportZones(ImportState& s) {
    ByteReader& r = s.r;
    if (!pSection(r, 3, nullptr)) return false;
    const uint32_t count = r.U32();
    if (!r.Ok()) return false;
    ZoneSet* set = &s.zones->set;
    Array<Vector2> points;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t defId = r.U32();
        const uint32_t seed = r.U8();
        const float altitude = r.F32();
        const uint32_t n = r.U32();
        // The 20 bytes after the points are the coverage offset and the four rectangle values.
        if (!r.Ok() || 8ull * n + 20 > r.Left()) return false;
        if (n > ZN_MAX_POINTS) {
            LogPrintfA(kLogError, "Zone vertex count exceeded 100");
            // Skips the rest of the record so that the reader stands on the next zone.
            r.Skip(8ull * n + 20);
            continue;
        }
        pReadPoints(r, n, &points);
        // These are read before the point count is judged, since a zone that is left out must
        // still be consumed whole.
        const uint32_t offset = r.U32();
        int32_t rect[4];
        for (int32_t& v : rect) v = r.I32();
        if (!r.Ok()) return false;
        // Fewer than three points enclose nothing: such a zone is left out.
        if (n < 3) {
            LogPrintfA(kLogError, "Zones: zone %u has %u points, fewer than 3", i, n);
            continue;
        }
        if (!pFinitePoints(points) || !(std::fabs(altitude) <= kMaxAltitude)) {
            LogPrintfA(kLogError, "Zones: zone %u has a bad polygon", i);
            return false;
        }
        // Id 0 is accepted as a zone without a definition. Other ids must already have been
        // created by pImportDefs.
        if (defId != 0 && !ZnDefSetFind(&s.zones->defs, defId)) {
            LogPrintfA(kLogError, "Zones: zone %u names no definition (#%u)", i, defId);
            return false;
        }
        for (int32_t v : rect)
            if (v < -kMaxCoverCell || v > kMaxCoverCell) return false;
        // The bound on cell numbers keeps these differences far from overflow. An empty rectangle
        // is allowed, but the width must be a multiple of 4 because a raster byte covers four
        // cells of a row.
        if (rect[2] < rect[0] || rect[3] < rect[1] || (rect[2] - rect[0]) % 4 != 0) return false;
        const float rounded = static_cast<float>(MathRound(altitude));
        // ZN_NONE becomes offset 0, which together with an empty rectangle passes the range test
        // in pImportCoverage even if there are no coverage bytes.
        Zone* z = ZnZoneCreate(set, defId, n, points.Data(), seed, rounded,
                               offset == ZN_NONE ? 0u : offset, rect);
        ZnZonePlace(set, z);
    }
    ZnZoneSetTrim(set);
    return true;
}

bool pImportCoverage(ImportState& s) {
    uint32_t size = 0;
    if (!pSection(s.r, 4, &size)) return false;
    ZoneSet* set = &s.zones->set;
    set->coverage.Clear();
    set->coverage.Append(s.r.Take(size), size);
    // Every zone's raster must lie in the coverage bytes.
    for (const Zone* z : set->zones) {
        // pImportZones has ensured that neither difference is negative. A rectangle 8 cells wide
        // and 3 high needs 3 rows of 2 bytes, so at offset 10 the section must hold at least 16
        // bytes. The product can exceed 32 bits, hence the wider type.
        const uint64_t rows = static_cast<uint64_t>(z->coverageRect[3] - z->coverageRect[1]);
        const uint64_t row = static_cast<uint64_t>(z->coverageRect[2] - z->coverageRect[0]) / 4;
        if (z->coverageOffset + rows * row > size) {
            LogPrintfA(kLogError, "Zones: a coverage raster lies outside the coverage bytes");
            return false;
        }
    }
    return true;
}

// Only the tag and a length that fits are required; the payload and anything after it are not
// read.
bool pImportEnd(ImportState& s) { return pSection(s.r, 255, nullptr); }

// ---- Bloat --------------------------------------------------------------------------

struct BloatState {
    ByteReader r;
    Array<uint8_t>* out;
    // A scratch set that lives for one ZnBloat call. Zones and their coverage are gathered here
    // before being written out.
    ZoneSet* set;
    // Runs parallel to set->zones: entry i is the definition id of zone i.
    Array<uint32_t> defIds;
};

// The packed form keeps the version in one byte, the expanded form in four.
bool pBloatHeader(BloatState& s) {
    const uint32_t magic = s.r.U32();
    const uint32_t version = s.r.U8();
    if (!s.r.Ok() || magic != ZN_MAGIC || version != ZN_VERSION) return false;
    ByteWriter w(s.out);
    w.U32(ZN_MAGIC);
    w.U32(ZN_VERSION);
    return true;
}

// Fills in a section length once its payload is written. The length excludes its own 4 bytes: if
// out began empty, the first section has at = 9, and with no definitions it ends at 17, giving 17
// - 9 - 4 = 4. An offset is used because the array may move as it grows.
void pPatch(Array<uint8_t>* out, uint32_t at) {
    ByteStore32(out->Data() + at, out->Count() - at - 4);
}

bool pBloatDefs(BloatState& s) {
    ByteReader& r = s.r;
    const uint32_t tag = r.U8();
    // The packed length is passed over, since dropping the names makes the written section
    // shorter; pPatch sets the new one.
    r.U32();
    const uint32_t count = r.U32();
    if (!r.Ok() || tag != 1) return false;
    ByteWriter w(s.out);
    w.U8(1);
    const uint32_t at = s.out->Count();
    w.U32(0);
    w.U32(count);
    for (uint32_t d = 0; d < count; ++d) {
        const uint32_t id = r.U32();
        // The definition's name is not kept.
        while (r.Ok() && r.U16() != 0) {
        }
        const uint32_t m = r.U32(), v = r.U32();
        if (!r.Ok()) return false;
        // Past the name, both forms lay out the arrays identically, so they are copied as one
        // block of the size pImportDefs expects.
        const uint64_t bytes = 25ull * m + 8ull * v;
        if (bytes > r.Left()) return false;
        w.U32(id);
        w.U32(m);
        w.U32(v);
        w.Bytes(r.Take(static_cast<size_t>(bytes)), static_cast<size_t>(bytes));
    }
    pPatch(s.out, at);
    return true;
}

// Serves both the sprite section and the end section, which are the same in both forms. The tag is
// passed through unchecked; pSection compares it at import.
bool pBloatCopy(BloatState& s) {
    const uint32_t tag = s.r.U8();
    const uint32_t size = s.r.U32();
    if (!s.r.Ok() || size > s.r.Left()) return false;
    ByteWriter w(s.out);
    w.U8(tag);
    w.U32(size);
    w.Bytes(s.r.Take(size), size);
    return true;
}

// Works in two passes: first all packed zones are read into the scratch set, then they are written
// with the coverage offset and rectangle the packed records lack.
bool pBloatZones(BloatState& s) {
    ByteReader& r = s.r;
    const uint32_t tag = r.U8();
    r.U32();
    const uint32_t count = r.U32();
    if (!r.Ok() || tag != 3) return false;
    Array<Vector2> points;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t defId = r.U32();
        const uint32_t seed = r.U8();
        const uint32_t code = r.U16();
        const uint32_t n = r.U32();
        if (!r.Ok() || 8ull * n > r.Left()) return false;
        pReadPoints(r, n, &points);
        if (!r.Ok() || !pFinitePoints(points)) return false;
        // Spreads the 16-bit code over 50000 units in steps of 50000/65536: code 0 is -25000,
        // 32768 is 0 and 65535 is about 24999.24. The import later rounds the altitude to a whole
        // number.
        const float altitude = static_cast<float>(code) * 0.76293945f - 25000.0f;
        if (n > ZN_MAX_POINTS || n < 3) {
            // Written as read, without coverage; the import skips it.
            Zone* z = new Zone;
            z->seed = seed;
            z->altitude = altitude;
            z->pointCount = n;
            // Must be taken before the append, while the count is still the index of this zone's
            // first point.
            z->firstPoint = s.set->points.Count();
            if (n) s.set->points.Append(points.Data(), n);
            s.set->zones.Append(z);
        } else {
            // Definition id 0 is passed because this set holds no definitions; the real id goes to
            // defIds and is written from there.
            ZnZoneCreate(s.set, 0, n, points.Data(), seed, altitude, ZN_NONE, nullptr);
        }
        s.defIds.Append(defId);
    }
    ZnZoneSetTrim(s.set);
    ByteWriter w(s.out);
    w.U8(3);
    const uint32_t at = s.out->Count();
    w.U32(0);
    // The input count is written unchanged, which relies on each turn above having added exactly
    // one zone, skipped ones included. The pairing with defIds relies on it too.
    w.U32(count);
    for (uint32_t i = 0; i < s.set->zones.Count(); ++i) {
        const Zone* z = s.set->zones[i];
        w.U32(s.defIds[i]);
        w.U8(z->seed);
        w.F32(z->altitude);
        w.U32(z->pointCount);
        for (uint32_t k = 0; k < z->pointCount; ++k) {
            w.F32(s.set->points[z->firstPoint + k].x);
            w.F32(s.set->points[z->firstPoint + k].y);
        }
        w.U32(z->coverageOffset);
        for (int32_t v : z->coverageRect) w.U32(static_cast<uint32_t>(v));
    }
    pPatch(s.out, at);
    return true;
}

// Must run after pBloatZones, whose zones refer to these bytes by offset.
bool pBloatCoverage(BloatState& s) {
    ByteWriter w(s.out);
    w.U8(4);
    w.U32(s.set->coverage.Count());
    w.Bytes(s.set->coverage.Data(), s.set->coverage.Count());
    return true;
}

}  // namespace

// The caller owns the result and frees it with ZnDestroy. The name cursor stays where the last
// taken name left it, even on failure.
Zones* ZnImport(const MapRect* rect, uint32_t form, uint32_t size, const uint8_t* data,
                const char16_t** nameCursor) {
    ASSERTMSG(size == 0 || data != nullptr, "ZnApi: no data");
    Zones* zones = ZnCreate(rect, form);
    ImportState s{zones, ByteReader(data, size), nameCursor, {}};
    // The order matters beyond the byte layout: sprites index the names taken by the definitions,
    // zones look definitions up, and coverage is checked against the zones.
    bool (*const kSteps[])(ImportState&) = {pImportHeader, pImportDefs,     pImportSprites,
                                            pImportZones,  pImportCoverage, pImportEnd};
    for (auto step : kSteps)
        if (!step(s)) {
            ZnDestroy(zones);
            return nullptr;
        }
    // Reached only when every step has succeeded, so neither call sees a half-filled object.
    ZnAtlasBuild(zones);
    ZnZoneMapRefresh(&zones->map);
    return zones;
}

// On failure, bytes appended by the earlier steps remain in out, so the caller must not use them.
uint32_t ZnBloat(const MapRect* rect, uint32_t, uint32_t size, const uint8_t* data,
                 Array<uint8_t>* out) {
    ASSERTMSG(size == 0 || data != nullptr, "ZnApi: no data");
    ASSERTMSG(out != nullptr, "ZnApi: no output");
    ZoneSet set;
    ZnZoneSetConstruct(&set, rect, 0);
    BloatState s{ByteReader(data, size), out, &set, {}};
    bool (*const kSteps[])(BloatState&) = {pBloatHeader, pBloatDefs,     pBloatCopy,
                                           pBloatZones,  pBloatCoverage, pBloatCopy};
    // A failed step leaves the loop instead of returning, so that the scratch set is destroyed on
    // both paths.
    uint32_t ok = 1;
    for (auto step : kSteps)
        if (!step(s)) {
            ok = 0;
            break;
        }
    ZnZoneSetDestroy(&set);
    return ok;
}

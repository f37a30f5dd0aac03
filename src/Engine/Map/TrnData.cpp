/*
 * Turns packed terrain data into the expanded form, and builds a Terrain from the expanded form.
 * TrnDataBloat and TrnDataImport each run a table of steps through pRunSteps; the steps share one
 * ByteReader and pass results on in StepState. The header steps set the grid size that later steps
 * rely on, so the order of the tables matters. A failing step ends the run: the bloat then cuts
 * its output back, and the import destroys the terrain it had begun.
 */
#include "Engine/Map/TrnData.h"

#include <cmath>
#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Map/MapSection.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnBitStore.h"
#include "Engine/Map/TrnCodecHeight.h"
#include "Engine/Map/TrnTex.h"
#include "Engine/Map/TrnUpdate.h"

namespace {

// Bounds width times height, so the largest square grid is 4096 x 4096 cells.
constexpr uint32_t kMaxSamples = 0x1000000;
// A right angle in radians.
constexpr float kMaxSunAngle = 1.5707964f;

enum : uint32_t { kModeExpanded = MS_CHUNK_MODE_BLOATED, kModePacked = MS_CHUNK_MODE_STRIPPED };

// What the steps hand on to each other. The bloat works on out, the import on terrain, which stays
// null until pImportHeader has built it; TrnDataImport uses that to decide whether there is
// something to destroy.
struct StepState {
    Terrain* terrain = nullptr;
    uint32_t width = 0, height = 0;
    const float* rect = nullptr;
    uint32_t flags = 0;
    float sunAngle = 0;
    // An offset and not a pointer, since out may move when later steps append to it.
    uint32_t heightsOffset = 0;
    Array<uint8_t>* out = nullptr;
    float shiny[4] = {1.0f, 0.0f, 0.0f, 0.0f};  // normal scale, height, scale, strength
    bool haveShiny = false;
};

using Step = bool (*)(ByteReader* r, StepState* s);

// Sub-chunk headers: packed, one tag byte (always consumed); expanded, the
// tag and a u32 size whose body must fit.
bool pReadHeader(uint32_t mode, ByteReader* r, uint32_t tag, uint32_t* size) {
    // Packed data stores no lengths, so size comes back as 0 there and the steps derive body
    // lengths from the grid or the content.
    uint32_t length = 0;
    if (!MsChunkReadTag(mode, *r, tag, mode == kModePacked ? nullptr : &length)) return false;
    if (size) *size = length;
    return true;
}

// Expanded header; returns the size field's position.
uint32_t pWriteHeader(Array<uint8_t>* out, uint32_t tag, uint32_t size) {
    uint32_t at = 0;
    MsChunkWriteTag(kModeExpanded, tag, size, &at, *out);
    return at;
}

// Serves bodies whose length is known only once they are written, such as the shadows.
void pPatchSize(Array<uint8_t>* out, uint32_t pos) { MsChunkPatchLength(kModeExpanded, pos, *out); }

// ---- Bloat steps -------------------------------------------------------------

bool pBloatSignature(ByteReader* r, StepState* s) {
    uint32_t magic = r->U32();
    // The version is one byte in packed data but a u32 in the expanded form.
    uint32_t version = r->U8();
    if (!r->Ok() || magic != kTrnDataMagic || version != kTrnDataVersion) return false;
    ByteWriter w(s->out);
    w.U32(kTrnDataMagic);
    w.U32(kTrnDataVersion);
    return true;
}

bool pBloatHeader(ByteReader* r, StepState* s) {
    if (!pReadHeader(kModePacked, r, 0, nullptr)) return false;
    uint32_t word = r->U32();
    uint32_t sunCode = r->U8();
    uint32_t shadow = r->U16();
    uint32_t ambientCode = r->U8();
    uint32_t diffuseCode = r->U8();
    if (!r->Ok()) return false;
    // Bits 6..7 and 8..15 must hold these fixed values. The top byte is the width in 32-cell tiles
    // less one, so 3 gives 128 cells; the byte below it codes the height, and the low six bits the
    // view range in units of 3072.
    if (((word >> 6) & 3) != 2 || ((word >> 8) & 0xFF) != 96) return false;
    s->width = 32 * ((word >> 24) + 1);
    s->height = 32 * ((((word >> 16) & 0xFF) + 1) % 256);
    // The map's rectangle must be the grid's; a grid past the import's limit
    // would only be refused there.
    if (s->rect[2] - s->rect[0] != 96.0f * float(s->width) ||
        s->rect[3] - s->rect[1] != 96.0f * float(s->height)) {
        LogPrintfA(2, "Terrain: Chunk of %u x %u cells does not fit the map rectangle.", s->width,
                   s->height);
        return false;
    }
    if (uint64_t(s->width) * s->height > kMaxSamples) return false;
    // One step is about 0.00618 radians, so code 127 gives about 0.785. Code 255 gives about
    // 1.577, which is above the limit pImportHeader accepts.
    s->sunAngle = float(sunCode) * 282.74335f * 0.000021872265f;
    ByteWriter w(s->out);
    w.U8(0);
    // The body size: four 4-byte values, a 2-byte colour and two more floats make 16 + 2 + 8 = 26.
    w.U32(26);
    w.U32(s->width);
    w.U32(s->height);
    w.F32(float(word & 63) * 3072.0f);
    w.F32(s->sunAngle);
    w.U16(shadow);
    // The factor is 2 / 255, so codes 0..255 cover 0..2.
    w.F32(float(ambientCode) * 0.007843138f);
    w.F32(float(diffuseCode) * 0.007843138f);
    return true;
}

bool pBloatHeights(ByteReader* r, StepState* s) {
    if (!pReadHeader(kModePacked, r, 1, nullptr)) return false;
    pWriteHeader(s->out, 1, s->width * s->height * 4);
    // Taken after the header is written, so it marks the first height; pBloatIntensity reads from
    // here.
    s->heightsOffset = s->out->Count();
    const uint8_t* start = r->Data() + r->Pos();
    const uint8_t* pos = start;
    if (!TrnCodecHeightDecode(s->width, s->height, &pos, r->Data() + r->Size(), *s->out))
        return false;
    // The decoder worked on raw pointers, so the reader still has to be moved past the bytes it
    // used.
    return r->Skip(static_cast<size_t>(pos - start));
}

bool pBloatCopy(ByteReader* r, StepState* s, uint32_t tag, uint32_t bytes) {
    if (!pReadHeader(kModePacked, r, tag, nullptr)) return false;
    const uint8_t* body = r->Take(bytes);
    if (!r->Ok()) return false;
    pWriteHeader(s->out, tag, bytes);
    s->out->Append(body, bytes);
    return true;
}

bool pBloatTextureIds(ByteReader* r, StepState* s) {
    return pBloatCopy(r, s, 2, s->width * s->height);
}
bool pBloatCellBits(ByteReader* r, StepState* s) {
    // One byte holds the bits of four cells.
    return pBloatCopy(r, s, 3, s->width * s->height / 4);
}

// Widens n entries of b bits to one byte each. The count (8 bits) and b (3 bits) come first. An n
// of 0 takes a single byte and writes no sub-chunk.
bool pBloatList(ByteReader* r, StepState* s, uint32_t tag) {
    if (!pReadHeader(kModePacked, r, tag, nullptr)) return false;
    if (r->Left() < 1) return false;
    TrnBitStore bits;
    TrnBitStoreStart(&bits, r->Data() + r->Pos(), static_cast<uint32_t>(r->Left()));
    uint32_t n = TrnBitStoreRead(&bits, 8);
    if (n == 0) return r->Skip(1);
    uint32_t b = TrnBitStoreRead(&bits, 3);
    if (b == 0) {
        LogPrintfA(2, "Terrain: List of %u entries has entries of 0 bits.", n);
        return false;
    }
    // Rounds 11 + n * b bits up to whole bytes, as the final skip does: 5 entries of 3 bits are 26
    // bits, so 4 bytes. This must hold before entries are read.
    if (r->Left() < (n * b + 18) / 8) return false;
    ByteWriter w(s->out);
    w.U8(tag);
    // The body is the count byte followed by n entries.
    w.U32(n + 1);
    w.U8(n);
    for (uint32_t i = 0; i < n; ++i) w.U8(TrnBitStoreRead(&bits, b));
    return r->Skip((11 + n * b + 7) / 8);
}

bool pBloatPriorities(ByteReader* r, StepState* s) { return pBloatList(r, s, 4); }
bool pBloatFlags(ByteReader* r, StepState* s) { return pBloatList(r, s, 5); }

// Consumes no input: the intensity is computed from the heights and the sun angle, so both steps
// must have run. It is written at the place in the sequence where pImportIntensity expects tag 9.
bool pBloatIntensity(ByteReader*, StepState* s) {
    pWriteHeader(s->out, 9, s->width * s->height);
    const uint32_t size[2] = {s->width, s->height};
    const float light[3] = {std::cos(s->sunAngle), 0.0f, std::sin(s->sunAngle)};
    // The heights are copied out first: the intensity grows the same array.
    Array<uint8_t> heights;
    heights.Append(s->out->Data() + s->heightsOffset, s->width * s->height * 4);
    TrnTexBuildIntensity(size, light, heights.Data(), s->out);
    return true;
}

bool pBloatShadows(ByteReader* r, StepState* s) {
    // This byte is consumed whatever it holds. If it is not 7, the newly constructed set is
    // written as it is, so the output gets a shadow sub-chunk either way.
    uint32_t tag = r->U8();
    if (!r->Ok()) return false;
    TileShadowSet set;
    TileShadowSetConstruct(&set, s->width / 32, s->height / 32);
    if (tag == 7 && !TileShadowSetRead(&set, r)) return false;
    uint32_t pos = pWriteHeader(s->out, 7, 0);
    TileShadowSetWrite(&set, s->out);
    pPatchSize(s->out, pos);
    return true;
}

bool pBloatShiny(ByteReader* r, StepState* s) {
    // The sub-chunk is optional, so its tag is only peeked at and nothing is consumed when it is
    // missing. Tag 3 also marks the cell bits; the position in the sequence tells the two apart.
    if (r->Left() < 1 || r->Data()[r->Pos()] != 3) return true;
    r->Skip(1);
    // One byte and four floats, the layout pImportShiny reads.
    const uint8_t* body = r->Take(17);
    if (!r->Ok()) return false;
    pWriteHeader(s->out, 3, 17);
    s->out->Append(body, 17);
    return true;
}

bool pBloatEnd(ByteReader* r, StepState* s) {
    if (!pReadHeader(kModePacked, r, 255, nullptr)) return false;
    pWriteHeader(s->out, 255, 0);
    return true;
}

// ---- Import steps ------------------------------------------------------------

bool pImportSignature(ByteReader* r, StepState*) {
    uint32_t magic = r->U32();
    uint32_t version = r->U32();
    return r->Ok() && magic == kTrnDataMagic && version == kTrnDataVersion;
}

bool pImportHeader(ByteReader* r, StepState* s) {
    uint32_t size = 0;
    if (!pReadHeader(kModeExpanded, r, 0, &size)) return false;
    ByteReader body = r->Sub(size);
    uint32_t width = body.U32();
    uint32_t height = body.U32();
    float range = body.F32();
    float sunAngle = body.F32();
    uint32_t shadow = body.U16();
    float ambient = body.F32();
    float diffuse = body.F32();
    if (!body.Ok()) return false;
    // A grid without cells has no samples to rebuild its edges from.
    if (width == 0 || height == 0 || uint64_t(width) * height > kMaxSamples || width % 32 != 0 ||
        height % 32 != 0)
        return false;
    // The negated comparisons refuse NaN as well, which a plain range test such as range < 0 would
    // let through.
    if (!(range >= 0.0f) || !(sunAngle >= 0.0f) || !(sunAngle <= kMaxSunAngle)) return false;
    Terrain* t = TrnConstruct(s->rect, s->flags, width, height);
    s->terrain = t;
    s->width = width;
    s->height = height;
    TrnUpdateSetViewDistance(&t->update, range);
    // Ambient, like diffuse below, is raised to at least 0.01.
    TrnTexSetAmbient(&t->tex, ambient < 0.01f ? 0.01f : ambient);
    TrnTexSetSunAngle(&t->tex, sunAngle);
    TrnTexSetShadowColor565(&t->tex, shadow);
    TrnTexSetDiffuse(&t->tex, diffuse < 0.01f ? 0.01f : diffuse);
    return true;
}

// Reads samples tile after tile, 1024 to a tile, as floats or bytes depending on the size of T.
// The grid has one more column and row than the data, filled from the neighbouring samples: with
// 64 cells across, sample 64 repeats sample 63.
template <class T>
bool pImportGrid(ByteReader* r, StepState* s, uint32_t tag, MapCellGridOf<T>* grid) {
    uint32_t size = 0;
    if (!pReadHeader(kModeExpanded, r, tag, &size)) return false;
    ByteReader body = r->Sub(size);
    const uint32_t w = s->width, h = s->height;
    if (body.Left() < size_t(w) * h * sizeof(T)) return false;
    for (uint32_t ty = 0; ty < h / 32; ++ty)
        for (uint32_t tx = 0; tx < w / 32; ++tx) {
            // Steps by the grid's own tile count per row, which need not equal w / 32.
            T* page = grid->tiles[ty * grid->tilesAcross + tx];
            for (uint32_t i = 0; i < 1024; ++i) {
                if constexpr (sizeof(T) == 4)
                    page[i] = body.F32();
                else
                    page[i] = body.U8();
            }
        }
    for (uint32_t y = 0; y < h; ++y) *grid->Cell(w, y) = *grid->Cell(w - 1, y);
    // Must follow the column loop and run up to x = w: the corner (w, h) copies (w, h - 1), which
    // that loop has just filled.
    for (uint32_t x = 0; x <= w; ++x) *grid->Cell(x, h) = *grid->Cell(x, h - 1);
    return body.Ok();
}

bool pImportHeights(ByteReader* r, StepState* s) {
    if (!pImportGrid(r, s, 1, &s->terrain->map.heights)) return false;
    // Done after the import so that the ranges take in the copied edge samples too.
    TrnMapUpdateAllTileRanges(&s->terrain->map);
    return true;
}

bool pImportTextureIds(ByteReader* r, StepState* s) {
    return pImportGrid(r, s, 2, &s->terrain->map.textureIds);
}
bool pImportIntensity(ByteReader* r, StepState* s) {
    return pImportGrid(r, s, 9, &s->terrain->map.intensity);
}

bool pImportList(ByteReader* r, uint32_t tag, Array<uint8_t>* values) {
    uint32_t size = 0;
    if (!pReadHeader(kModeExpanded, r, tag, &size)) return false;
    ByteReader body = r->Sub(size);
    uint32_t n = body.U8();
    const uint8_t* list = body.Take(n);
    if (!body.Ok()) return false;
    values->Append(list, n);
    return true;
}

bool pImportPriorities(ByteReader* r, StepState* s) {
    Array<uint8_t> values;
    if (!pImportList(r, 4, &values)) return false;
    TrnMapSetTexturePriorities(&s->terrain->map, values.Count(), values.Data());
    return true;
}

bool pImportFlags(ByteReader* r, StepState* s) {
    Array<uint8_t> values;
    if (!pImportList(r, 5, &values)) return false;
    Array<uint32_t> flags;
    // Only the low seven bits are kept, so 0x85 becomes 5.
    for (uint8_t v : values) flags.Append(v & 127u);
    TerrainMap& m = s->terrain->map;
    TrnMapSetTextureFlags(&m, flags.Count(), flags.Data());
    // Every sample's texture id must name one of the terrain's textures.
    const uint32_t count = m.textureInfo.priorities.Count();
    for (uint32_t y = 0; y <= m.height; ++y)
        for (uint32_t x = 0; x <= m.width; ++x)
            if (*m.textureIds.Cell(x, y) >= count) {
                LogPrintfA(2, "Terrain: Texture id %u at (%u, %u) is not below the %u textures.",
                           *m.textureIds.Cell(x, y), x, y, count);
                return false;
            }
    return true;
}

bool pImportCellBits(ByteReader* r, StepState* s) {
    uint32_t size = 0;
    if (!pReadHeader(kModeExpanded, r, 3, &size)) return false;
    ByteReader body = r->Sub(size);
    return CellBitsMapRead(&s->terrain->map.cellBits, &body) != 0;
}

bool pImportShadows(ByteReader* r, StepState* s) {
    uint32_t size = 0;
    if (!pReadHeader(kModeExpanded, r, 7, &size)) return false;
    ByteReader body = r->Sub(size);
    return TileShadowSetRead(&s->terrain->map.shadows, &body) != 0;
}

bool pImportShiny(ByteReader* r, StepState* s) {
    size_t at = r->Pos();
    uint32_t size = 0;
    ByteReader probe = *r;
    // The tag is tried on a copy of the reader. When the sub-chunk is missing, r stays where it
    // was and pImportEnd reads the same header.
    if (!pReadHeader(kModeExpanded, &probe, 3, &size)) return r->Seek(at);
    *r = probe;
    ByteReader body = r->Sub(size);
    // The body's first byte is skipped; the four floats follow it.
    body.U8();
    s->shiny[0] = body.F32();
    s->shiny[1] = body.F32();
    s->shiny[2] = body.F32();
    s->shiny[3] = body.F32();
    if (!body.Ok()) return false;
    s->haveShiny = true;
    // The call takes the values in another order than the body stores them: strength, scale,
    // normal scale, height. The name is still null here; TrnDataImport may set it later.
    TrnTexSetShiny(&s->terrain->tex, nullptr, s->shiny[3], s->shiny[2], s->shiny[0], s->shiny[1]);
    return true;
}

bool pImportEnd(ByteReader* r, StepState*) { return pReadHeader(kModeExpanded, r, 255, nullptr); }

struct StepRow {
    Step step;
    float share;
};

// Each step runs inside its share of the progress range; a failed step ends
// the run (its range is still closed, so the caller's ranges stay balanced).
// The shares are weights: scaled by their sum, the run ends at the range's
// end and never past it (the import's add up to 1.04).
bool pRunSteps(const StepRow* rows, uint32_t count, ByteReader* r, StepState* s,
               MsProgress* progress) {
    float total = 0;
    for (uint32_t i = 0; i < count; ++i) total += rows[i].share;
    for (uint32_t i = 0; i < count; ++i) {
        // Progress is optional. The import's 0.1 becomes about 0.096 of the range; the bloat's
        // shares add up to 0.92, so its 0.1 becomes about 0.109.
        if (progress) MsProgressPush(progress, rows[i].share / total);
        bool ok = rows[i].step(r, s);
        if (progress) MsProgressPop(progress);
        if (!ok) return false;
    }
    return true;
}

// The steps follow the order of the packed stream. What they write comes out in the order in which
// kImportSteps reads it, so the two tables must change together.
const StepRow kBloatSteps[] = {
    {pBloatSignature, 0.04f}, {pBloatHeader, 0.1f},     {pBloatHeights, 0.1f},
    {pBloatTextureIds, 0.1f}, {pBloatPriorities, 0.1f}, {pBloatFlags, 0.1f},
    {pBloatCellBits, 0.1f},   {pBloatIntensity, 0.1f},  {pBloatShadows, 0.1f},
    {pBloatShiny, 0.04f},     {pBloatEnd, 0.04f},
};

const StepRow kImportSteps[] = {
    {pImportSignature, 0.04f}, {pImportHeader, 0.1f},     {pImportHeights, 0.1f},
    {pImportTextureIds, 0.1f}, {pImportPriorities, 0.1f}, {pImportFlags, 0.1f},
    {pImportCellBits, 0.1f},   {pImportIntensity, 0.12f}, {pImportShadows, 0.12f},
    {pImportShiny, 0.04f},     {pImportEnd, 0.12f},
};

}  // namespace

uint32_t TrnDataBloat(const float rect[4], uint32_t size, const uint8_t* data, MsProgress* progress,
                      Array<uint8_t>& out) {
    ASSERTMSG(size == 0 || data != nullptr, "TrnDataBloat");
    ASSERTMSG(rect != nullptr, "TrnDataBloat");
    StepState s;
    s.rect = rect;
    s.out = &out;
    uint32_t first = out.Count();
    ByteReader r(data, size);
    if (!pRunSteps(kBloatSteps, sizeof kBloatSteps / sizeof kBloatSteps[0], &r, &s, progress)) {
        // Removes what this call appended and keeps what was in out before.
        out.SetCount(first);
        return 0;
    }
    return 1;
}

Terrain* TrnDataImport(const float rect[4], uint32_t flags, uint32_t size, const uint8_t* data,
                       const char16_t* textureNames, MsProgress* progress) {
    // An empty chunk is damaged data, not a caller's mistake: it fails below.
    ASSERTMSG(rect != nullptr && (size == 0 || data != nullptr) && progress != nullptr,
              "TrnDataImport");
    StepState s;
    s.rect = rect;
    s.flags = flags;
    ByteReader r(data, size);
    if (!pRunSteps(kImportSteps, sizeof kImportSteps / sizeof kImportSteps[0], &r, &s, progress)) {
        if (s.terrain) TrnDestroy(s.terrain);
        LogPrintfA(2, "Terrain: Failed to import data.");
        return nullptr;
    }
    Terrain* t = s.terrain;
    const char16_t* names = textureNames;
    uint32_t count = 0;
    // The names are zero-terminated strings one after another, closed by an empty string. Null
    // means no names and a count of 0.
    if (names != nullptr) {
        // With this flag the first string is the shiny name and not part of the texture list. The
        // current numbers are passed back in, so those set by pImportShiny are kept.
        if ((flags & kTrnFlagShinyName) && *names) {
            TrnTexSetShiny(&t->tex, names, t->tex.shinyStrength, t->tex.shinyScale,
                           t->tex.shinyNScale, t->tex.shinyHeight);
            while (*names) ++names;
            ++names;
        }
        // Each round steps over one string and its terminator, so two names and the closing empty
        // string give a count of 2.
        for (const char16_t* p = names; *p; ++count) {
            while (*p) ++p;
            ++p;
        }
    }
    TrnTexSetTextureNames(&t->tex, names, count);
    LogPrintfA(0, "Terrain: %u x %u cells, %u textures.", t->width, t->height, count);
    return t;
}

// The Environment chunk (kind 9): shared tables of setting groups, the
// default environment, the zones, tag bindings and polygon outlines.
#include <cmath>
#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/Map/Env.h"

namespace {

constexpr float kTurn = 6.28318531f;
// One byte step is 1/256 of a turn, so a byte of 64 decodes to a quarter turn and 255 stops just
// short of a full one.
constexpr float kByteAngle = kTurn / 256.0f;
constexpr uint16_t kNoName = 0xFFFFu;

// One table of fixed-size entries (decoded only when referenced).
struct Table {
    // The entries pointer points into the chunk's own bytes, so the data passed to EnvChunkParse
    // must stay valid while the parser is in use. A count of 0 makes any later lookup in that
    // table fail.
    uint32_t count = 0;
    uint32_t size = 0;
    const uint8_t* entries = nullptr;
};

struct Parser {
    ByteReader r;
    Array<const char16_t*> names;
    Table tables[8];
    const char* failure = nullptr;

    // Only the first reason is kept, so the log names the original cause rather than a follow-on
    // error. It returns false so that callers can fail and leave in one statement.
    bool Fail(const char* why) {
        if (!failure) failure = why;
        return false;
    }
};

bool pSection(Parser& p, uint8_t id) {
    if (p.r.U8() != id || !p.r.Ok()) return p.Fail("section id");
    return true;
}

// The id doubles as the index into the eight tables, so callers must pass 0 to 7. The entries are
// checked to fit in the remaining bytes before their address is kept and the reader skips them,
// which lets pDecode index them later without another check against the chunk.
bool pTable(Parser& p, uint8_t id, uint32_t entrySize) {
    if (!pSection(p, id)) return false;
    const uint32_t count = p.r.U16();
    if (!p.r.Ok() || p.r.Left() < size_t(count) * entrySize) return p.Fail("table size");
    Table& t = p.tables[id];
    t.count = count;
    t.size = entrySize;
    t.entries = p.r.Cursor();
    p.r.Skip(size_t(count) * entrySize);
    return true;
}

// 0xFFFF means no texture and yields null. Otherwise the result is a pointer borrowed from the
// caller's name table, which pIntern later exchanges for a reference.
bool pName(Parser& p, uint16_t index, const char16_t** out) {
    if (index == kNoName) {
        *out = nullptr;
        return true;
    }
    if (index >= p.names.Count()) return p.Fail("name index");
    *out = p.names[index];
    return true;
}

// Dividing by 256 rather than 255 means the result never reaches 1: 128 gives 0.5 and 255 gives
// 0.99609375.
float pByte(uint8_t b) { return b / 256.0f; }

void pColour(ByteReader& r, uint8_t out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = r.U8();
}

// Decodes group g's entry into the settings (names not yet interned).
bool pDecode(Parser& p, uint32_t g, uint32_t index, EnvSettings* s, uint32_t skySize) {
    // The reader covers just one entry, so the fields read in each case must add up to the entry
    // size given to pTable. For group 0 that is 1 + 1 + 4 + 1 + 1 + 2 = 10 bytes. Changing a case
    // means changing its size as well.
    const Table& t = p.tables[g];
    if (index >= t.count) return p.Fail("table index");
    ByteReader r(t.entries + size_t(index) * t.size, t.size);
    switch (g) {
        case 0:
            s->cloudA = pByte(r.U8());
            s->cloudB = pByte(r.U8());
            s->cloudHeight = float(r.U32());
            // The byte maps to 1 up to about 15.94, in steps of 15/256.
            s->cloudTiling = 1.0f + r.U8() * 0.05859375f;
            s->cloudDrift = pByte(r.U8());
            return pName(p, r.U16(), &s->cloudTexture);
        case 1:
            for (float& f : s->postProc) f = pByte(r.U8());
            pColour(r, s->tintColour);
            return true;
        case 2:
            pColour(r, s->fogColour);
            s->fogStart = float(r.U32());
            s->fogEnd = float(r.U32());
            s->fogLow = float(r.I32());
            s->fogHigh = float(r.I32());
            return true;
        case 3:
            pColour(r, s->ambientColour);
            s->ambientIntensity = pByte(r.U8());
            pColour(r, s->sunColour);
            s->sunIntensity = pByte(r.U8());
            return true;
        case 4:
            return pName(p, r.U16(), &s->extraTexture);
        case 5: {
            s->skyA = pByte(r.U8());
            for (const char16_t*& n : s->skyTexture)
                if (!pName(p, r.U16(), &n)) return false;
            if (!pName(p, r.U16(), &s->sunTexture)) return false;
            s->skyC = pByte(r.U8());
            // The 16-bit value is an offset around zero: 0 gives -1, 32768 gives 0 and 65535 gives
            // just under 1.
            s->scrollU = r.U16() / 32768.0f - 1.0f;
            s->scrollV = r.U16() / 32768.0f - 1.0f;
            s->sunSize = pByte(r.U8());
            // The extra byte exists only in 16-byte entries; with 15-byte entries the field is set
            // to 0 instead of being read past the entry's end.
            s->skyB = skySize == 16 ? pByte(r.U8()) : 0.0f;
            return true;
        }
        case 6: {
            const uint32_t kind = r.U8();
            if (kind > 3) return p.Fail("water kind");
            s->waterKind = kind;
            // Only the low three flag bits are kept; higher ones are dropped without failing the
            // chunk.
            s->waterFlags = r.U32() & 7u;
            s->waterLevel = r.F32();
            for (float& f : s->waterValues) f = r.F32();
            for (uint8_t& b : s->waterColour1) b = r.U8();
            for (uint8_t& b : s->waterColour2) b = r.U8();
            for (const char16_t*& n : s->waterTexture)
                if (!pName(p, r.U16(), &n)) return false;
            return true;
        }
        default: {
            s->windAzimuth = r.U8() * kByteAngle;
            // Angles above a quarter turn wrap to negative ones, so 64 stays at +90 degrees, while
            // 192 becomes -90 and 255 about -1.4.
            float e = r.U8() * kByteAngle;
            if (e > kTurn / 4.0f) e -= kTurn;
            s->windElevation = e;
            s->gustStrength = pByte(r.U8());
            s->windSpeed = r.U8() * 3.90625f;
            return true;
        }
    }
}

// Eight table indices into the settings; the override mask names the
// groups whose index is not 0. Names get their references last.
bool pCompose(Parser& p, ByteReader& r, EnvSettings* s, uint32_t skySize) {
    static const uint32_t kBits[8] = {ENV_OVERRIDE_CLOUDS, ENV_OVERRIDE_POSTPROC, ENV_OVERRIDE_FOG,
                                      ENV_OVERRIDE_LIGHT,  ENV_OVERRIDE_EXTRA,    ENV_OVERRIDE_SKY,
                                      ENV_OVERRIDE_WATER,  ENV_OVERRIDE_WIND};
    uint16_t index[8];
    // All eight indices are read before any decoding, so the caller's reader has moved on by 16
    // bytes when a table lookup fails.
    for (uint16_t& i : index) i = r.U16();
    if (!r.Ok()) return p.Fail("indices");
    uint32_t mask = 0;
    for (uint32_t g = 0; g < 8; ++g) {
        // Index 0 is decoded like any other, so every table needs at least one entry. Indices {0,
        // 0, 2, 0, 0, 0, 0, 1} fill all groups but set only the fog and wind bits.
        if (!pDecode(p, g, index[g], s, skySize)) return false;
        if (index[g]) mask |= kBits[g];
    }
    s->overrideMask = mask;
    return true;
}

// Call this once, after pCompose has succeeded: until then the pointers still lead into the
// caller's name table, and a failed decode therefore has no references to give back. Absent names
// are passed on as null.
void pIntern(EnvSettings* s) {
    const char16_t** all[] = {&s->cloudTexture,    &s->extraTexture,   &s->skyTexture[0],
                              &s->skyTexture[1],   &s->skyTexture[2],  &s->sunTexture,
                              &s->waterTexture[0], &s->waterTexture[1]};
    for (const char16_t** n : all) *n = EnvNameAddRef(*n);
}

}  // namespace

// Sections are read in a fixed order, and ok stops the later ones after a failure. A false return
// does not undo earlier sections: zones and tags already appended stay in env, so the caller has
// to deal with them.
bool EnvChunkParse(EnvState* env, uint32_t size, const uint8_t* data, const char16_t* names) {
    ASSERT(env != nullptr);
    Parser p;
    p.r = ByteReader(data, size);
    // The name table: NUL-terminated strings, ended by an empty one.
    for (const char16_t* n = names; n && *n; n += StrLenW(n) + 1) p.names.Append(n);

    bool ok = true;
    uint32_t skySize = 15;
    if (size < 8 || p.r.U32() != ENV_CHUNK_MAGIC) {
        ok = p.Fail("header");
    } else {
        const uint32_t version = p.r.U32();
        // The low 16 bits must match the known version; any nonzero value in the high 16 bits
        // selects the longer sky entry.
        if ((version & 0xFFFFu) != ENV_CHUNK_VERSION) ok = p.Fail("version");
        if (version >> 16) skySize = 16;
    }
    // The 0 for table 5 is never used, because skySize takes its place in the loop below.
    static const uint32_t kSizes[8] = {10, 6, 19, 8, 2, 0, 57, 4};
    for (uint8_t id = 0; ok && id < 8; ++id) ok = pTable(p, id, id == 5 ? skySize : kSizes[id]);

    // Section 8: the default environment overrides every group.
    if (ok && (ok = pSection(p, 8))) {
        EnvSettings& def = env->defaultZone.settings;
        ok = pCompose(p, p.r, &def, skySize);
        // The elevation is a separate byte after the indices and belongs to no table, so zones get
        // it only by copying the default settings.
        def.sunElevation = p.r.U8() * kByteAngle;
        if (ok && !p.r.Ok()) ok = p.Fail("default environment");
        def.overrideMask = 0xFFFFFFFFu;
        if (ok)
            pIntern(&def);
        else
            def = EnvDefaultSettings();
    }

    // Section 9: zones, each a copy of the default composed from its indices.
    if (ok && (ok = pSection(p, 9))) {
        const uint32_t count = p.r.U16();
        // A zone takes 32 bytes: eight 16-bit indices, then four 32-bit values for the centre and
        // the two radii.
        if (!p.r.Ok() || p.r.Left() < size_t(count) * 32) ok = p.Fail("zone count");
        for (uint32_t i = 0; ok && i < count; ++i) {
            EnvZone* z = new EnvZone;
            z->settings = env->defaultZone.settings;
            z->index = int32_t(i);
            z->tag = nullptr;
            ok = pCompose(p, p.r, &z->settings, skySize);
            z->settings.centreX = float(p.r.I32());
            z->settings.centreY = float(p.r.I32());
            const float inner = float(p.r.U32()), outer = float(p.r.U32());
            // Radii are stored squared, so a radius of 100 is kept as 10000. The polygon pass
            // below writes the outer value in the same form.
            z->settings.inner = inner * inner;
            z->settings.outer = outer * outer;
            // The zone is deleted before it has taken name references or joined the list; once
            // appended, it is reached through env.
            if (!ok) {
                delete z;
                break;
            }
            pIntern(&z->settings);
            env->zones.Append(z);
        }
    }

    // Section 11: tag bindings.
    if (ok && (ok = pSection(p, 11))) {
        const uint32_t count = p.r.U16();
        if (!p.r.Ok() || p.r.Left() < size_t(count) * 5) ok = p.Fail("tag count");
        for (uint32_t i = 0; ok && i < count; ++i) {
            const uint32_t tag = p.r.U16();
            const uint32_t zone = p.r.U16();
            const uint32_t flags = p.r.U8();
            // The index is checked before it is used to reach a zone; 0xFFFF binds the default
            // zone and is stored as -1. If several tags name one zone, all stay in the tag list
            // but the zone points to the last.
            if (zone != 0xFFFFu && zone >= env->zones.Count()) {
                ok = p.Fail("tag zone index");
                break;
            }
            EnvTag* t = new EnvTag{tag, zone == 0xFFFFu ? -1 : int32_t(zone), flags};
            env->tags.Append(t);
            (zone == 0xFFFFu ? env->defaultZone : *env->zones[zone]).tag = t;
        }
    }

    // Section 12 (optional): polygon outlines, appended to their zones.
    if (ok && p.r.Left() && p.r.Cursor()[0] == 12) {
        p.r.U8();
        const uint32_t count = p.r.U16();
        if (!p.r.Ok()) ok = p.Fail("polygon count");
        Array<EnvZone*> touched;
        for (uint32_t i = 0; ok && i < count; ++i) {
            const uint32_t n = p.r.U8();
            const uint32_t zone = p.r.U16();
            if (!p.r.Ok() || p.r.Left() < size_t(n) * 8) {
                ok = p.Fail("polygon size");
            } else if (n == 0) {
                ok = p.Fail("empty polygon");
            } else if (zone >= env->zones.Count()) {
                ok = p.Fail("polygon zone index");
            } else {
                EnvZone* z = env->zones[zone];
                for (uint32_t k = 0; k < n; ++k) {
                    const float x = p.r.F32();
                    const float y = p.r.F32();
                    z->polygon.Append(Vector2{x, y});
                }
                touched.Append(z);
            }
        }
        // The centre is the mean of the vertices, and outer becomes the largest squared distance
        // from it, replacing the values read with the zone. A square from (0,0) to (2,2) gives
        // centre (1,1) and outer 2. Several outlines for one zone are joined into one list, and
        // repeating the work for it gives the same result.
        for (EnvZone* z : touched) {
            Vector2 c{0.0f, 0.0f};
            for (const Vector2& v : z->polygon) c.x += v.x, c.y += v.y;
            c.x /= float(z->polygon.Count());
            c.y /= float(z->polygon.Count());
            float far = 0.0f;
            for (const Vector2& v : z->polygon) {
                const float d = (v.x - c.x) * (v.x - c.x) + (v.y - c.y) * (v.y - c.y);
                if (d > far) far = d;
            }
            z->settings.centreX = c.x;
            z->settings.centreY = c.y;
            z->settings.outer = far;
        }
    }

    if (ok && (p.r.U8() != 255 || !p.r.Ok())) ok = p.Fail("end marker");
    if (!ok) LogPrintfA(2, "Environment chunk rejected: %s", p.failure ? p.failure : "damaged");
    return ok;
}

/*
 * Answers colour lookups for teams, dyes, items, guild capes and character skin or hair, mostly by
 * reading rows of the constant tables. Rows that callers need in another form, the team tints and
 * the packed 5-byte records, are converted once into a static cache, which pDerived refreshes when
 * the table revision changes. Plain words and flags come straight from the table rows. Packed
 * guild colours pass through ConstColorSplit and then ConstColorGetAdjust, whether they come from
 * an item or a cape. Out-of-range input either asserts or falls back to a fixed row, depending on
 * the function.
 */
#include "client/game/ConstColor.h"

#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "client/game/ConstTable.h"
#include "client/game/ConstTableRows.h"

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

// Rows kept in the forms the callers take, rebuilt when the tables change.
struct Derived {
    // Revision of the tables the arrays below were built from; pDerived compares it with the
    // current one on each call.
    uint32_t revision = 0;
    ConstTint team[CONST_TEAM_COLOR_LAST + 1];
    uint8_t hair[CONST_HAIR_COLOR_RECORDS * CONST_COLOR_RECORD_BYTES];
    uint8_t skin[CONST_SKIN_COLOR_RECORDS * CONST_COLOR_RECORD_BYTES];
    uint8_t dye[CONST_DYE_COLORS * CONST_DYE_VARIANTS * CONST_COLOR_RECORD_BYTES];
};

// Unpacks rows into consecutive 5-byte records: the four bytes of word 0, lowest first, then the
// low byte of word 1. Words 0x44332211 and 0x55 become 11 22 33 44 55. The buffer must hold rows x
// 5 bytes.
void pRecordBytes(ConstTableId table, uint32_t rows, uint8_t* out) {
    for (uint32_t r = 0; r < rows; ++r) {
        const uint32_t* w = ConstTableRow(table, r);
        for (uint32_t b = 0; b < 4; ++b) out[r * 5 + b] = static_cast<uint8_t>(w[0] >> (8 * b));
        out[r * 5 + 4] = static_cast<uint8_t>(w[1]);
    }
}

// The cache is static and refilled in place, so addresses handed out earlier stay valid, but what
// they point at changes after a table change.
const Derived& pDerived() {
    static Derived d;
    if (d.revision != IConst::ConstTableRevision()) {
        for (uint32_t t = 0; t <= CONST_TEAM_COLOR_LAST; ++t) {
            const uint32_t* w = ConstTableRow(CONST_TABLE_TEAM_COLOR, t);
            // Words 0 and 1 of a team row are the two ARGB colours, so the tint starts at word 2.
            d.team[t] = {ConstRowFloat(w, 2), ConstRowFloat(w, 3), ConstRowFloat(w, 4),
                         ConstRowFloat(w, 5), ConstRowFloat(w, 6)};
        }
        pRecordBytes(CONST_TABLE_HAIR_COLOR, CONST_HAIR_COLOR_RECORDS, d.hair);
        pRecordBytes(CONST_TABLE_SKIN_COLOR, CONST_SKIN_COLOR_RECORDS, d.skin);
        pRecordBytes(CONST_TABLE_DYE_ROW, CONST_DYE_COLORS * CONST_DYE_VARIANTS, d.dye);
        // Stored after all arrays are filled, so a matching revision means a complete rebuild.
        d.revision = IConst::ConstTableRevision();
    }
    return d;
}

uint32_t pTeam(uint32_t team) {
    ASSERTMSG(team != 0, "ConstColor: team colour 0");
    return team > CONST_TEAM_COLOR_LAST ? CONST_TEAM_COLOR_LAST : team;
}

// Finds a run of records through a group row that holds the count (word 0) and the index of the
// first record (word 1). Rows are ordered by group, then sex, then profession: group 1, sex 1,
// profession 5 is row (1 x 2 + 1) x 11 + 5 = 38. An empty run returns null with a count of 0, so
// callers must check the count before reading.
const uint8_t* pGroup(ConstTableId groups, const uint8_t* records, uint32_t group, uint32_t sex,
                      uint32_t profession, uint32_t* count) {
    ASSERT(count != nullptr);
    ASSERTMSG(group < 4 && sex < 2 && profession < 11, "ConstColor: colour group out of range");
    const uint32_t* row = ConstTableRow(groups, (group * 2 + sex) * 11 + profession);
    *count = row[0];
    return row[0] != 0 ? records + row[1] * CONST_COLOR_RECORD_BYTES : nullptr;
}

uint8_t pChannel(float v) {
    float scaled = v * 255.0f;
    // Written as a negated comparison so that NaN also ends up as 0. Both limits are tested before
    // the cast because converting a float outside the target's range is undefined.
    if (!(scaled > 0.0f)) return 0;
    if (scaled > 255.0f) return 255;
    // The cast truncates: 0.5 scales to 127.5 and gives 127.
    return static_cast<uint8_t>(scaled);
}

}  // namespace

uint32_t ConstColorGetTeamColor(uint32_t team) {
    return ConstTableRow(CONST_TABLE_TEAM_COLOR, pTeam(team))[0];
}

uint32_t ConstColorGetTeamColorLight(uint32_t team) {
    return ConstTableRow(CONST_TABLE_TEAM_COLOR, pTeam(team))[1];
}

const ConstTint* ConstColorGetTeamTint(uint32_t team) { return &pDerived().team[pTeam(team)]; }

void ConstColorHsvAdjust(int8_t hue, int8_t saturation, int8_t value, float* out) {
    ASSERT(out != nullptr);
    // Hue counts hundredths of a full turn, so adding 100 to a negative one gives the same angle:
    // -25 becomes 75, about 4.71 radians.
    int32_t h = hue < 0 ? hue + 100 : hue;
    out[0] = static_cast<float>(h) * 0.06283186f;
    // An adjustment of 0 gives the neutral factor 1, and -100 gives 0.
    out[1] = static_cast<float>(saturation) * 0.01f + 1.0f;
    out[2] = static_cast<float>(value) * 0.01f + 1.0f;
}

// The neutral record is 128, 64, 0, 64, 128: it yields brightness 0, contrast 1, hue 0, saturation
// 1 and value 1.
void ConstColorRecordToTint(const uint8_t* record, ConstTint* out) {
    ASSERT(record != nullptr && out != nullptr);
    out->brightness = (static_cast<float>(record[0]) - 128.0f) / 255.0f;
    out->contrast = static_cast<float>(record[1]) * 4.0f / 256.0f;
    out->hue = static_cast<float>(record[2]) * kTwoPi / 256.0f;
    out->saturation = static_cast<float>(record[3]) * 4.0f / 256.0f;
    out->value = static_cast<float>(record[4]) * 2.0f / 256.0f;
}

// A standard HSV to RGB conversion that reads only bytes 2 to 4 of the record. Bytes 0, 64, 0 give
// hue 0, saturation 1 and value 0.25, hence RGB 63, 0, 0.
void ConstColorDyeToRgb(const uint8_t* record, uint8_t* rgb) {
    ASSERT(record != nullptr && rgb != nullptr);
    float h = static_cast<float>(record[2]) / 255.0f;
    float s = static_cast<float>(record[3]) / 64.0f;
    if (s > 1.0f) s = 1.0f;
    // The offset lets the value reach 1.25, which is why the channels need the clamp in pChannel.
    float v = static_cast<float>(record[4]) / 255.0f + 0.25f;
    float sector = h * 6.0f;
    int32_t i = static_cast<int32_t>(std::floor(sector));
    float f = sector - static_cast<float>(i);
    float p = v * (1.0f - s), q = v * (1.0f - f * s), t = v * (1.0f - (1.0f - f) * s);
    float r, g, b;
    // Hue byte 255 gives sector 6 exactly; the modulo wraps it to case 0, the same red as hue byte
    // 0.
    switch (i % 6) {
        case 0:
            r = v, g = t, b = p;
            break;
        case 1:
            r = q, g = v, b = p;
            break;
        case 2:
            r = p, g = v, b = t;
            break;
        case 3:
            r = p, g = q, b = v;
            break;
        case 4:
            r = t, g = p, b = v;
            break;
        default:
            r = v, g = p, b = q;
            break;
    }
    rgb[0] = pChannel(r);
    rgb[1] = pChannel(g);
    rgb[2] = pChannel(b);
}

void ConstColorGetTint(uint32_t dye, ConstTint* out) {
    ASSERTMSG(dye < CONST_DYE_COLORS, "ConstColor: dye colour out of range");
    ASSERT(out != nullptr);
    const uint32_t* w = ConstTableRow(CONST_TABLE_DYE_TINT, dye);
    *out = {ConstRowFloat(w, 0), ConstRowFloat(w, 1), ConstRowFloat(w, 2), ConstRowFloat(w, 3),
            ConstRowFloat(w, 4)};
}

void ConstColorGetAdjust(const ConstColorShade* colour, ConstTint* out) {
    ASSERT(colour != nullptr && out != nullptr);
    ASSERTMSG(colour->colour < 16 && colour->shade < 16, "ConstColor: colour out of range");
    const uint32_t* w = ConstTableRow(CONST_TABLE_COLOR_ADJUST, colour->colour);
    float b0 = ConstRowFloat(w, 0), b15 = ConstRowFloat(w, 1);
    // Shade 0 gives the first brightness and shade 15 the second. With -0.3 and 0.3, shade 5 gives
    // -0.3 + 0.6 x 5 / 15 = -0.1.
    out->brightness = b0 + (b15 - b0) * static_cast<float>(colour->shade) / 15.0f;
    out->contrast = ConstRowFloat(w, 2);
    out->hue = ConstRowFloat(w, 3);
    out->saturation = ConstRowFloat(w, 4);
    out->value = ConstRowFloat(w, 5);
}

uint32_t ConstColorPack(const ConstColorShade* colour) {
    ASSERT(colour != nullptr);
    // Both parts must fit in four bits, or the shade would spill into the colour bits and
    // ConstColorSplit could not recover them. Colour 10 with shade 3 packs to 163.
    ASSERTMSG(colour->colour < 16 && colour->shade < 16, "ConstColor: colour out of range");
    return colour->colour << 4 | colour->shade;
}

ConstColorShade ConstColorSplit(uint32_t packed) {
    ASSERTMSG(packed < 256, "ConstColor: packed colour out of range");
    return {packed >> 4, packed & 15};
}

const uint8_t* ConstColorSkinGetColors(uint32_t group, uint32_t sex, uint32_t profession,
                                       uint32_t* count) {
    return pGroup(CONST_TABLE_SKIN_GROUP, pDerived().skin, group, sex, profession, count);
}

const uint8_t* ConstColorHairGetColors(uint32_t group, uint32_t sex, uint32_t profession,
                                       uint32_t* count) {
    return pGroup(CONST_TABLE_HAIR_GROUP, pDerived().hair, group, sex, profession, count);
}

const uint32_t* ConstColorHairGetFlag(uint32_t index) {
    ASSERTMSG(index < CONST_HAIR_COLOR_RECORDS, "ConstColor: hair colour out of range");
    // Word 2 lies behind the two words that hold the 5-byte record. The address points into the
    // table row itself, not into the cache.
    return &ConstTableRow(CONST_TABLE_HAIR_COLOR, index)[2];
}

const uint32_t* ConstColorSkinGetFlag(uint32_t index) {
    ASSERTMSG(index < CONST_SKIN_COLOR_RECORDS, "ConstColor: skin colour out of range");
    return &ConstTableRow(CONST_TABLE_SKIN_COLOR, index)[2];
}

uint32_t ConstItemColorIsDefault(uint32_t colour, uint32_t itemFlags) {
    // The item flag decides how the colour number is read, so the default differs: 0 for a packed
    // colour, 57400 otherwise.
    uint32_t def = (itemFlags & CONST_ITEM_COLOR_PACKED) ? 0u : CONST_ITEM_COLOR_DEFAULT;
    return colour == def ? 1u : 0u;
}

void ConstItemColorGetTint(uint32_t colour, uint32_t itemFlags, uint32_t dyeCount, ConstTint* out) {
    ASSERT(out != nullptr);
    (void)dyeCount;
    if (itemFlags & CONST_ITEM_COLOR_PACKED) {
        // Masking to the low byte keeps the value within the range ConstColorSplit asserts, so
        // higher bits in an item colour are ignored.
        ConstColorShade shade = ConstColorSplit(colour & 0xFF);
        ConstColorGetAdjust(&shade, out);
        return;
    }
    *out = {0.0f, 1.0f, 0.0f, 1.0f, 1.0f};
}

uint32_t ConstItemGetDyeColor(uint32_t index) {
    static constexpr uint32_t kDyes[8] = {9, 2, 3, 4, 5, 6, 7, 8};
    return index < 8 ? kDyes[index] : 0;
}

const uint8_t* ConstItemGetDyeColorRow(uint32_t dye, uint32_t variant) {
    ASSERTMSG(dye < CONST_DYE_COLORS && variant < CONST_DYE_VARIANTS,
              "ConstItem: dye colour out of range");
    // Variants of one dye lie next to each other: dye 2, variant 3 is record 103, at byte 515.
    return pDerived().dye + (dye * CONST_DYE_VARIANTS + variant) * CONST_COLOR_RECORD_BYTES;
}

uint32_t ConstItemGetDyeName(uint32_t dye) {
    ASSERTMSG(dye < CONST_DYE_COLORS, "ConstItem: dye colour out of range");
    return ConstTableRow(CONST_TABLE_DYE_NAME, dye)[0];
}

const uint32_t* ConstCapeGetShape(uint32_t shape) {
    // Unlike the dye lookups, the cape lookups replace an unknown index with row 0 instead of
    // asserting.
    return ConstTableRow(CONST_TABLE_CAPE_SHAPE, shape < 9 ? shape : 0);
}

uint32_t ConstCapeGetPattern(uint32_t pattern) {
    return ConstTableRow(CONST_TABLE_CAPE_PATTERN, pattern < 32 ? pattern : 0)[0];
}

const uint32_t* ConstCapeEmblemGetFile(uint32_t emblem) {
    return ConstTableRow(CONST_TABLE_CAPE_EMBLEM, emblem < CONST_CAPE_EMBLEMS ? emblem : 0);
}

uint32_t ConstCapeEmblemCount() { return CONST_CAPE_EMBLEMS; }

void ConstCapeGetColorTint(uint32_t packed, ConstTint* out) {
    // The value is not masked here as it is for items, so a packed colour of 256 or more trips the
    // assert in ConstColorSplit.
    ConstColorShade shade = ConstColorSplit(packed);
    ConstColorGetAdjust(&shade, out);
}

uint32_t ConstGuildGetPatternCount() { return 9; }

uint32_t ConstGuildGetVariantCount() { return 32; }

void ConstGuildGetServicePrice(uint32_t service, uint32_t* price, uint32_t* word) {
    static constexpr uint32_t kPrices[15] = {1000,   10000, 100000, 50000,  100000,
                                             100000, 25000, 50000,  100000, 10000,
                                             25000,  10000, 10000,  10000,  10000};
    ASSERTMSG(service < 15, "ConstGuild: service out of range");
    ASSERT(price != nullptr && word != nullptr);
    *price = kPrices[service];
    *word = 0;
}

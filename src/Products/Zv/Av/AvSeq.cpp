/*
 * Answers questions about animation ids and a model's sequences, holds the camera that views are
 * measured against, and formats log lines. Substitute ids come from fixed rows that are hashed
 * into a larger slot table on the first lookup, while the alias pairs are built straight from the
 * rows. AvSeqFind turns an id into a sequence index, and the duration and event queries accept
 * that index, -1 included. AvSetCamera overwrites one shared camera, so distances and directions
 * read later are those of its latest call.
 */
#include "Products/Zv/Av/AvSeq.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Random.h"
#include "Engine/frame/EncodedText.h"
#include "Engine/frame/TextApi.h"
#include "Engine/frame/TextDecode.h"
#include "Engine/model/MdlSeq.h"

namespace {

constexpr uint32_t N = AV_SEQ_NONE;
constexpr uint32_t kAlias = 0x9F04883F;

// N in a variant column means no such substitute, and N in the last column keeps the row out of
// the alias pairs. A new row also needs AV_SEQ_ROWS raised.
const AvSeqRow kRows[AV_SEQ_ROWS] = {
    {0x337C96C1, 0x3712868A, N, kAlias},
    {0x34D2901F, 0x337C96C1, 0x3712868A, kAlias},
    {0x30213BC4, 0x3001EFF5, N, kAlias},
    {0x3001DCFE, 0x337C96C1, 0x3712868A, kAlias},
    {0x33E47BF0, N, N, N},
    {0x3001EFF5, 0x338019B5, N, kAlias},
    {0x37128598, 0x3712868A, 0x33E46F23, N},
    {0x33E46E31, 0x33E46F23, N, N},
    {0x370D234D, 0x33E48D3C, N, N},
    {0x372F7BDC, 0x33E48DF5, N, N},
    {0x30022D0D, 0x3001CE8E, N, N},
    {0x3001CE8E, 0x3001EFF5, N, kAlias},
    {0x3011E7B1, 0x337C96C1, N, kAlias},
    {0x35B1C59C, 0x33E46F23, N, N},
    {0x365BD0E4, 0x365BEA51, 0x365BE353, kAlias},
    {0x37136D6F, 0x371386DC, 0x365BEA51, kAlias},
    {0x372D0C35, 0x372D25A2, 0x365BEA51, kAlias},
    {0x35A3BF31, 0x365BE353, 0x365BEA51, kAlias},
    {0x365BEA51, 0x37316AC3, 0x365BE353, kAlias},
    {0x371386DC, 0x365BEA51, 0x365BE353, kAlias},
    {0x372D25A2, 0x365BEA51, 0x365BE353, kAlias},
    {0x304ED229, 0x365BEA51, 0x365BE353, kAlias},
    {0x304FEF53, 0x365BEA51, 0x365BE353, kAlias},
    {0x37316AC3, 0x365BEA51, 0x365BE353, kAlias},
    {0x300025FB, 0x33E46F23, N, N},
    {0x33E48D3C, 0x33E46F23, N, N},
    {0x305EA15B, 0x30321B82, 0x3158BD67, kAlias},
    {0x34249693, 0x35731EB7, 0x305009BE, kAlias},
    {0x30398267, 0x305009BE, 0x337C96C1, kAlias},
    {0x3160244C, 0x30398267, 0x305009BE, kAlias},
    {0x305009BE, 0x3176ABA3, 0x337C96C1, kAlias},
    {0x3176ABA3, 0x305009BE, 0x337C96C1, kAlias},
    {0x3869A0D8, 0x3712868A, N, N},
    {0x37306E37, 0x305009BE, 0x337C96C1, kAlias},
    {0x30500FF1, 0x37306E37, 0x337C96C1, kAlias},
    {0x35621277, 0x35731EB7, 0x305009BE, kAlias},
    {0x30321B82, 0x3158BD67, 0x3712868A, kAlias},
    {0x3158BD67, 0x30321B82, 0x3712868A, kAlias},
    {0x36557AF2, 0x30321B82, 0x3158BD67, kAlias},
    {0x3719E6E0, 0x30321B82, 0x33E46F23, kAlias},
    {0x300F0B66, 0x3712868A, N, N},
    {0x3712868A, 0x33E46F23, N, N},
    {0x33D7112B, 0x300F0B66, 0x3712868A, N},
    {0x33E46F23, 0x3712868A, N, N},
    {0x370D243F, 0x33D7112B, N, N},
    {0x372F7CCE, 0x370D243F, N, N},
    {0x338019B5, N, N, N},
    {0x36FF1A97, 0x304FEF10, 0x33E46F23, kAlias},
    {0x304FEF10, 0x36FF1A97, 0x33E46F23, kAlias},
    {0x33E48DF5, 0x33E48D3C, 0x33E46F23, N},
    {0x36738A6D, 0x338019B5, N, N},
    {0x31B7057B, 0x300025FB, 0x33E46F23, N},
    {0x33BBD495, 0x300F0B66, 0x305009BE, kAlias},
    {0x337428C9, 0x365BE353, N, kAlias},
    {0x3712C1C2, 0x365BE353, N, kAlias},
    {0x372C6088, 0x365BE353, N, kAlias},
    {0x365BE353, 0x365BEA51, 0x337428C9, kAlias},
};

// Twice the smallest power of two above the row count.
constexpr uint32_t kSlots = 128;
// AvSeqBuildAliases walks this up to its terminating zero, so a letter added here adds one pair
// per aliased row.
const char kWeaponLetters[] = "bhwsutpd";

struct AvSeqTable {
    AvSeqRow slots[kSlots];
};

// Open addressing by the id's hash; built once, on first use.
const AvSeqTable& pTable() {
    static const AvSeqTable table = [] {
        AvSeqTable t;
        // N in the id marks a free slot, so the slots must be filled with it before the first row
        // goes in.
        for (AvSeqRow& s : t.slots) s = {N, N, N, N};
        for (const AvSeqRow& row : kRows) {
            uint32_t i = HashKeyU32(row.id) & (kSlots - 1);
            while (t.slots[i].id != N) i = (i + 1) & (kSlots - 1);
            t.slots[i] = row;
        }
        return t;
    }();
    return table;
}

// The defaults are unit vectors, so the directions are usable before the first AvSetCamera.
struct AvCamera {
    Vector3 eye{0.0f, 0.0f, 0.0f};
    Vector3 target{0.0f, 0.0f, 0.0f};
    Vector3 direction{1.0f, 0.0f, 0.0f};
    Vector2 forward2{1.0f, 0.0f};
};

AvCamera& pCamera() {
    static AvCamera camera;
    return camera;
}

}  // namespace

const AvSeqRow* AvSeqGetRows() { return kRows; }

uint32_t AvSeqGetVariant(uint32_t animationId, uint32_t variant) {
    ASSERTMSG(variant < 3, "Sequence variant out of range");
    if (variant == 0) return animationId;
    const AvSeqTable& t = pTable();
    // Probes in the same order as the build, wrapping at 128. The search ends because 57 rows
    // leave free slots. Variant 1 of 0x33E46F23 is 0x3712868A, and its variant 2 is AV_SEQ_NONE,
    // the same answer as for an id without a row.
    for (uint32_t i = HashKeyU32(animationId) & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
        const AvSeqRow& s = t.slots[i];
        if (s.id == N) return N;
        if (s.id == animationId) return variant == 1 ? s.variant1 : s.variant2;
    }
}

// Appends the letter as a base-23 digit in wrapping 32-bit arithmetic. The subtractions squeeze 26
// letters into digits 0 to 22, so some share one: 'j' and 'k' both give 9, 'q' and 'v' both 15,
// 'x' and 'z' both 21. The weapon letters have distinct digits; 'w', for example, is 22 - 2 = 20.
uint32_t AvSeqPrefixLetter(uint32_t animationId, char letter) {
    const uint32_t c = static_cast<uint8_t>(letter);
    const uint32_t digit = c - 97 - (c == 'v' ? 4 : 0) - (c >= 'z' ? 1 : 0) - (c == 'z' ? 1 : 0) -
                           (c >= 'v' ? 1 : 0) - (c >= 'k' ? 1 : 0);
    return 23u * animationId + digit - 0x20000000u;
}

// Appends to whatever the array already holds, two words per pair, so a row with an alias adds 16
// words.
void AvSeqBuildAliases(Array<uint32_t>* pairs) {
    for (const AvSeqRow& row : kRows) {
        if (row.alias == N) continue;
        for (uint32_t i = 0; kWeaponLetters[i]; ++i) {
            pairs->Append(AvSeqPrefixLetter(row.id, kWeaponLetters[i]));
            pairs->Append(row.alias);
        }
    }
}

void AvSeqRegisterAliases() {
    Array<uint32_t> pairs;
    AvSeqBuildAliases(&pairs);
    // The flat words are read as pairs, hence half the count; this relies on the array holding
    // nothing but whole pairs.
    ModelSetAnimationAliases(pairs.Count() / 2,
                             reinterpret_cast<const uint32_t(*)[2]>(pairs.Data()));
}

// Sequences sharing an id form one run starting at `first`. With first 10 and count 3, selector 5
// gives 10 + 4 % 3 = 11, so a given selector keeps picking the same one.
int32_t AvSeqFind(HModel model, uint32_t animationId, uint32_t selector) {
    uint32_t count = 0, first = 0;
    ModelFindSequence(model, animationId, &count, &first);
    if (count == 0) return -1;
    if (count == 1) return static_cast<int32_t>(first);
    if (selector == 0) return static_cast<int32_t>(first + RandomInt() % count);
    return static_cast<int32_t>(first + (selector - 1) % count);
}

float AvSeqDuration(HModel model, int32_t index) {
    if (index < 0) return 1.0f;
    ModelSequenceInfo info{};
    ModelGetSequenceInfo(model, static_cast<uint32_t>(index), &info);
    return info.duration;
}

// Takes the first match in stored order, without comparing times. Infinity lets a caller test
// elapsed time against the result without a special case, as it is never reached.
float AvSeqEventTime(HModel model, int32_t index, uint32_t eventId) {
    if (index < 0) return std::numeric_limits<float>::infinity();
    uint32_t count = 0;
    const MdlTag* events = ModelGetSequenceExtra(model, static_cast<uint32_t>(index), &count);
    for (uint32_t i = 0; i < count; ++i)
        if (events[i].value == eventId) return events[i].seconds;
    return std::numeric_limits<float>::infinity();
}

void AvSetCamera(const Vector3* eye, const Vector3* target) {
    AvCamera& c = pCamera();
    c.eye = *eye;
    c.target = *target;
    const Vector3 d{target->x - eye->x, target->y - eye->y, target->z - eye->z};
    float sq = d.x * d.x + d.y * d.y + d.z * d.z;
    // With eye and target at the same point there is no direction to scale, so the previous one
    // stays.
    if (sq > 0.0f) {
        MathFastRsqrt(&sq);
        c.direction = {d.x * sq, d.y * sq, d.z * sq};
    }
    float h = d.x * d.x + d.y * d.y;
    // Tested separately because a camera looking straight up or down has a direction but no
    // horizontal part; forward2 then keeps its last heading. An offset of (3, 4, 12) gives a
    // forward2 of about (0.6, 0.8).
    if (h > 0.0f) {
        MathFastRsqrt(&h);
        c.forward2 = {d.x * h, d.y * h};
    }
}

float AvCameraDistance(const Vector3* point) {
    const Vector3& e = pCamera().eye;
    const float sq = (point->x - e.x) * (point->x - e.x) + (point->y - e.y) * (point->y - e.y) +
                     (point->z - e.z) * (point->z - e.z);
    // A full root: the fade's 250-unit band needs more than the fast root's
    // accuracy (0.2 % is 10 units, a step of 10 in alpha).
    return std::sqrt(sq);
}

const Vector3* AvCameraGetEye() { return &pCamera().eye; }
const Vector2* AvCameraGetForward2() { return &pCamera().forward2; }
const Vector3* AvCameraGetDirection() { return &pCamera().direction; }

// Distances are multiples of `direction`, so tests that share one `best` must use the same
// direction vector.
uint32_t AvCylinderRayTest(const Vector2* centre, const Vector3* origin, float radius, float top,
                           float bottom, const Vector3* direction, float* best) {
    const Circle circle{centre->x, centre->y, radius};
    float t1 = 0.0f, t2 = 0.0f;
    if (!MathLineCircleIntersect(circle, Vector2{origin->x, origin->y},
                                 Vector2{direction->x, direction->y}, &t1, &t2))
        return 0;
    // A hit is dropped only when both crossings of the circle lie beyond the best so far.
    if (t1 > *best && t2 > *best) return 0;
    const float z1 = origin->z + t1 * direction->z, z2 = origin->z + t2 * direction->z;
    // z grows downward, so a smaller z is higher. With top -80 and bottom 0, crossings at -100 and
    // -90 both pass above and miss, while -100 and -50 count as a hit through the top. The
    // distance stored is still that of the nearer wall crossing, not of the cap.
    if (z1 <= top && z2 <= top) return 0;
    if (z1 >= bottom && z2 >= bottom) return 0;
    *best = t1 < t2 ? t1 : t2;
    return 1;
}

// Corrects by a single turn, enough for angles within three pi of zero: 3.5 becomes about -2.78,
// but 10 becomes about 3.72 and is still out of range.
void AvWrapAngle(float* angle) {
    if (*angle > 3.1415927f)
        *angle -= 6.2831855f;
    else if (*angle < -3.1415927f)
        *angle += 6.2831855f;
}

void AvLogPrintf(uint32_t level, const char* format, ...) {
    char text[257];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // Passed as an argument, not as the format, so percent signs in the finished text are not
    // interpreted again.
    LogPrintfA(level, "%s", text);
}

namespace {

constexpr uint32_t kLogTextId = 1864;

// The decoded log text, logged at the level carried as the request's word.
void pOnLogTextDecoded(uint32_t level, const char16_t* text) { LogPrintfW(level, u"%s", text); }

}  // namespace

void AvLogText(uint32_t level, uint32_t number, const char* format, ...) {
    char text[257];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    char16_t wide[257];
    uint32_t n = 0;
    // Widening through uint8_t keeps bytes from 0x80 up from being sign-extended where char is
    // signed: 0xE9 becomes 0x00E9, not 0xFFE9. `text` holds at most 256 characters, so the
    // terminator fits in `wide`.
    for (; text[n]; ++n) wide[n] = static_cast<char16_t>(static_cast<uint8_t>(text[n]));
    wide[n] = 0;
    // Tag 10 holds a nested text: the number names it.
    const EncodedText nested = TextEncodeId(number);
    const EncodedText message =
        TextEncodeFmt(kLogTextId, TEXT_PARAM_TEXT1, nested, TEXT_PARAM_STR2, wide, TEXT_PARAM_END);
    // The level travels as the request's word because the callback has no other access to it.
    TextRequestDecode(message, pOnLogTextDecoded, level);
}

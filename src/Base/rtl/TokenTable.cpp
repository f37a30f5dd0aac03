/*
 * Recognises known tokens through a hash table that ignores case, and holds colour helpers that
 * average bytes and convert between RGB and HSL. The constructor fills the table once and neither
 * lookup changes it; building and lookup agree because both hash through pHash, which cuts the
 * text at the same m_minLength. The colour functions keep no state.
 */
#include "Base/rtl/TokenTable.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/Str.h"

CTokenTable::CTokenTable(uint32_t count, const TokenPair* pairs) {
    if (count == 0) EdAssertFailed("count > 0", "TokenTable", 25);
    m_minLength = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t len = StrLenW(pairs[i].token);
        if (len < m_minLength) m_minLength = len;
    }
    if (m_minLength == 0) EdAssertFailed("An empty token", "TokenTable", 37);
    // At least half the slots stay empty, so every probe loop meets a null token and ends: 3
    // tokens give 8 slots and a mask of 7.
    uint32_t slots = 1;
    while (slots < 2 * count) slots <<= 1;
    m_mask = slots - 1;
    m_slots.GrowCount(slots, true);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t hash = pHash(pairs[i].token);
        uint32_t at = hash & m_mask;
        while (m_slots[at].token != nullptr) at = (at + 1) & m_mask;
        m_slots[at] = {pairs[i].token, pairs[i].value, hash, StrLenW(pairs[i].token)};
    }
}

uint32_t CTokenTable::pHash(const char16_t* text) const { return StrHashIW(text, m_minLength); }

uint32_t CTokenTable::Find(const char16_t* text, uint32_t* value) const {
    uint32_t hash = pHash(text);
    for (uint32_t at = hash & m_mask; m_slots[at].token != nullptr; at = (at + 1) & m_mask) {
        const Slot& slot = m_slots[at];
        if (slot.hash == hash && StrCmpIW(slot.token, text) == 0) {
            *value = slot.value;
            return 1;
        }
    }
    *value = 0xFFFFFFFFu;
    return 0;
}

uint32_t CTokenTable::Match(const char16_t** cursor, uint32_t* value) const {
    const char16_t* text = *cursor;
    uint32_t hash = pHash(text);
    for (uint32_t at = hash & m_mask; m_slots[at].token != nullptr; at = (at + 1) & m_mask) {
        const Slot& slot = m_slots[at];
        // Only slot.length characters are compared, so the text may run on: with the token "red",
        // a cursor at "Red5" moves on to "5".
        if (slot.hash == hash && StrCmpIW(slot.token, text, slot.length) == 0) {
            *value = slot.value;
            *cursor = text + slot.length;
            return 1;
        }
    }
    *value = 0xFFFFFFFFu;
    return 0;
}

// Truncating the average of the inverted bytes rounds the result up: 10 and 11 give 245 + 244 =
// 489, then 489 / 2 = 244, and 255 - 244 = 11.
void ColorAverage3(uint32_t n, const uint8_t* colours, uint8_t* out) {
    ASSERTMSG(n != 0, "No colours to average");
    for (uint32_t c = 0; c < 3; ++c) {
        uint32_t sum = 0;
        for (uint32_t i = 0; i < n; ++i) sum += 255u - colours[3 * i + c];
        uint32_t v = 255u - sum / n;
        out[c] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
}

namespace ITokenTable {

constexpr float kThird = 0.333333f;
constexpr float kTwoThirds = 0.666666f;

// One wrap of t is enough as long as the hue lies in 0 to 1, since the caller shifts it by a third
// at most.
float pChannel(float p, float q, float t) {
    if (t < 0)
        t += 1;
    else if (t > 1)
        t -= 1;
    float v;
    if (6 * t < 1)
        v = p + (q - p) * 6 * t;
    else if (2 * t < 1)
        v = q;
    else if (3 * t < 2)
        v = p + (q - p) * (kTwoThirds - t) * 6;
    else
        v = p;
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

}  // namespace ITokenTable

using namespace ITokenTable;

void ColorHslToRgb(float* r, float* g, float h, float s, float l, float* b) {
    if (s == 0) {
        *r = *g = *b = l;
        return;
    }
    float q = l < 0.5f ? (1 + s) * l : l + s - l * s;
    float p = 2 * l - q;
    *r = pChannel(p, q, h + kThird);
    *g = pChannel(p, q, h);
    *b = pChannel(p, q, h - kThird);
}

void ColorRgbToHsl(float* h, float* s, float r, float g, float b, float* l) {
    float mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
    float mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
    *l = (mx + mn) / 2;
    // Greys leave here, so d is nonzero below and, for channels from 0 to 1, neither saturation
    // divisor can be zero.
    if (mx == mn) {
        *h = *s = 0;
        return;
    }
    float d = mx - mn;
    *s = *l >= 0.5f ? d / (2 - mx - mn) : d / (mx + mn);
    // Each term carries the same half, which cancels in the differences below. For (1, 0, 0.5), dg
    // is 0.667 and db 0.583, so the hue is -0.083 and wraps to 0.917.
    float dr = ((mx - r) / 6 + d / 2) / d;
    float dg = ((mx - g) / 6 + d / 2) / d;
    float db = ((mx - b) / 6 + d / 2) / d;
    float hue;
    if (r == mx)
        hue = db - dg;
    else if (g == mx)
        hue = kThird + dr - db;
    else
        hue = kTwoThirds + dg - dr;
    if (hue < 0) hue += 1;
    if (hue > 1) hue -= 1;
    *h = hue;
}

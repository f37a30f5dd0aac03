/*
 * Keeps glyph records in one array that holds both hash slots and overflow, and reads, measures
 * and copies their run-length images. The first mask + 1 records are home slots picked by the low
 * bits of the code; displaced records are appended behind them and linked by index. The image
 * helpers each open a fresh reader at the record's offset, so no decoding state outlives a call.
 * Record pointers hold only until an insert, which may grow the array.
 */
#include "Engine/graphics/FntHash.h"

#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/FntRle.h"

namespace {

bool OpenGlyph(FntRleReader* r, const FntGlyph* g, const uint8_t* data, uint32_t size) {
    if (data == nullptr || g->dataOffset >= size) {
        LogPrintfA(2, "Glyph data offset %u is outside its range (%u bytes)", g->dataOffset, size);
        return false;
    }
    return FntRleOpen(r, data + g->dataOffset, data + size);
}

}  // namespace

void FntHashInit(FntHashTable* t) {
    t->records.Free();
    t->records.SetStep(4);
    t->mask = 2047;
}

void FntHashSetSize(FntHashTable* t, uint32_t n) {
    uint32_t p = 1;
    while (p < n && p < 0x80000000u) p <<= 1;
    // 1000 codes give 1024 slots and mask 1023; 0 or 1 gives mask 0, a single chain for all codes.
    t->mask = p - 1;
}

void FntHashInsert(FntHashTable* t, uint16_t code, const FntGlyph& g) {
    ASSERTMSG(code != 0, "glyph code 0 cannot be inserted");
    // The slots are created here on first use. Changing the mask later would send lookups to the
    // wrong slots.
    if (t->records.Empty()) t->records.GrowCount(t->mask + 1, true);
    const uint32_t slot = code & t->mask;
    if (t->records[slot].code != 0) {
        // Copied by value because Append may move the array, which is also why home is bound only
        // afterwards. With mask 2047, inserting 5 and then 2053 leaves 2053 in slot 5 and moves 5
        // to index 2048. The copy carries its own next, so the rest of the chain stays linked. A
        // repeated code keeps its older record behind the new one, where FntHashNext still visits
        // it.
        const FntGlyph old = t->records[slot];
        t->records.Append(old);
        t->records[slot].next = t->records.Count() - 1;
    }
    FntGlyph& home = t->records[slot];
    const uint32_t next = home.next;
    home = g;
    home.code = code;
    home.next = next;
}

FntGlyph* FntHashFind(FntHashTable* t, uint16_t code) {
    if (code == 0 || t->records.Empty()) return nullptr;
    uint32_t i = code & t->mask;
    for (;;) {
        FntGlyph& g = t->records[i];
        if (g.code == code) return &g;
        // 0 can mean the end because index 0 is a home slot, and links point only at appended
        // records.
        if (g.next == 0) return nullptr;
        i = g.next;
    }
}

FntGlyph* FntHashNext(FntHashTable* t, FntGlyph* prev, uint16_t* code) {
    uint32_t i = prev ? static_cast<uint32_t>(prev - t->records.Data()) + 1 : 0;
    for (; i < t->records.Count(); ++i) {
        if (t->records[i].code != 0) {
            if (code) *code = t->records[i].code;
            return &t->records[i];
        }
    }
    return nullptr;
}

uint32_t FntGlyphInit(FntGlyph* g, const uint8_t* rangeData, uint32_t rangeSize, uint32_t offset,
                      uint32_t rangeIndex) {
    // Stored before the image is opened, since OpenGlyph reads the offset from the record; a
    // failed call leaves it set.
    g->dataOffset = offset;
    g->rangeIndex = rangeIndex;
    FntRleReader r;
    if (!OpenGlyph(&r, g, rangeData, rangeSize) || !FntRleSkip(&r, UINT32_MAX)) return 0;
    return static_cast<uint32_t>(FntRleEnd(&r) - (rangeData + offset));
}

bool FntGlyphSize(const FntGlyph* g, uint32_t size[2], const uint8_t* rangeData,
                  uint32_t rangeSize) {
    FntRleReader r;
    if (!OpenGlyph(&r, g, rangeData, rangeSize)) return false;
    size[0] = r.width;
    // The blank rows above the image, r.top, are not included.
    size[1] = r.height;
    return true;
}

bool FntGlyphBlit(const FntGlyph* g, uint8_t* dst, const uint8_t* rangeData, uint32_t rangeSize,
                  uint32_t dstPitch, const uint32_t rect[4]) {
    FntRleReader r;
    if (!OpenGlyph(&r, g, rangeData, rangeSize)) return false;
    // Rows count from the line box top, as rect does, so the image starts at r.top.
    uint32_t x = 0, y = r.top;
    uint8_t v;
    uint32_t n;
    while (FntRleReadRun(&r, &v, &n)) {
        while (n != 0) {
            // A run may cross row ends: at x = 7 of width 10, a run of 8 is split into 3 and 5.
            const uint32_t take = n < r.width - x ? n : r.width - x;
            if (v != 0 && y >= rect[1] && y < rect[3]) {
                const uint32_t from = x > rect[0] ? x : rect[0];
                const uint32_t to = x + take < rect[2] ? x + take : rect[2];
                uint8_t* row = dst + (y - rect[1]) * dstPitch;
                for (uint32_t c = from; c < to; ++c)
                    if (row[c - rect[0]] < v) row[c - rect[0]] = v;
            }
            n -= take;
            x += take;
            if (x == r.width) {
                x = 0;
                ++y;
            }
        }
    }
    // On damage, the pixels decoded so far stay in dst.
    return !r.failed;
}

bool FntGlyphProfile(FntGlyph* g, const uint8_t* rangeData, uint32_t rangeSize,
                     const uint32_t lineBox[2], uint32_t threshold, uint32_t measure) {
    FntRleReader r;
    if (!OpenGlyph(&r, g, rangeData, rangeSize)) return false;
    if (!measure) {
        for (int b = 0; b < 4; ++b) {
            g->profileOffset[b] = 0;
            g->profileWidth[b] = r.width;
        }
        g->profileMeasured = 0;
        return true;
    }
    uint32_t minX[4], maxX[4];
    bool any[4] = {};
    // A band without ink keeps this minimum, which becomes its 0xFFFFFFFF offset with width 0.
    for (int b = 0; b < 4; ++b) minX[b] = 0xFFFFFFFFu, maxX[b] = 0;
    uint32_t x = 0, y = 0;
    uint8_t v;
    uint32_t n;
    while (FntRleReadRun(&r, &v, &n)) {
        while (n != 0) {
            const uint32_t take = n < r.width - x ? n : r.width - x;
            if (v >= threshold) {
                // A glyph taller than the line box (file data) stays in the last band.
                uint32_t band = lineBox[1] ? 4 * (r.top + y) / lineBox[1] : 3;
                if (band > 3) band = 3;
                if (x < minX[band]) minX[band] = x;
                if (x + take - 1 > maxX[band]) maxX[band] = x + take - 1;
                any[band] = true;
            }
            n -= take;
            x += take;
            if (x == r.width) {
                x = 0;
                ++y;
            }
        }
    }
    // The profile is written only after a full decode, so damaged data leaves the old one in
    // place.
    if (r.failed) return false;
    for (int b = 0; b < 4; ++b) {
        g->profileOffset[b] = minX[b];
        g->profileWidth[b] = any[b] ? maxX[b] - minX[b] + 1 : 0;
    }
    g->profileMeasured = 1;
    return true;
}

/*
 * Reads and writes bit fields, most significant bit first. The reader serves bits from a window
 * and tops it up from a lookahead word after each skip; the writer collects bits in one word and
 * stores it when full. A reader begins with TrnBitStoreStart, and a writer must end with
 * TrnBitStoreFlush or its last bits stay unstored.
 */
#include "Engine/Map/TrnBitStore.h"

#include "Base/rtl/EdAssert.h"

namespace {

// Loads up to 4 bytes, packed from the top of the word; returns their bits.
uint32_t pLoadWord(ByteReader* bytes, uint32_t* word) {
    uint32_t n = bytes->Left() < 4 ? static_cast<uint32_t>(bytes->Left()) : 4;
    uint32_t v = 0;
    // A short tail fills the word from the top: three bytes give 24 bits and eight zeros below.
    for (uint32_t i = 0; i < n; ++i) v |= uint32_t(bytes->U8()) << (24 - 8 * i);
    *word = v;
    return 8 * n;
}

}  // namespace

void TrnBitStoreStart(TrnBitStore* r, const uint8_t* data, uint32_t size) {
    r->bytes = ByteReader(data, size);
    r->lookahead = 0;
    r->lookaheadCount = 0;
    r->valid = pLoadWord(&r->bytes, &r->window);
}

uint32_t TrnBitStorePeek(const TrnBitStore* r, uint32_t n) {
    ASSERTMSG(n >= 1 && n <= 32, "TrnBitStore");
    // Shifting a 32-bit value by 32 is undefined, hence the separate case.
    return n == 32 ? r->window : r->window >> (32 - n);
}

void TrnBitStoreSkip(TrnBitStore* r, uint32_t n) {
    ASSERTMSG(n < 32, "TrnBitStore");
    if (n == 0) return;
    r->window <<= n;
    r->valid = r->valid > n ? r->valid - n : 0;
    uint32_t remaining = n;
    while (remaining != 0) {
        if (r->lookaheadCount == 0) {
            r->lookaheadCount = pLoadWord(&r->bytes, &r->lookahead);
            if (r->lookaheadCount == 0) break;
        }
        uint32_t take = remaining < r->lookaheadCount ? remaining : r->lookaheadCount;
        // Skipping 10 bits with 4 left in the lookahead places those 4 above a gap of 6, which the
        // next load fills.
        r->window |= (r->lookahead >> (32 - take)) << (remaining - take);
        r->lookahead = take == 32 ? 0 : r->lookahead << take;
        r->lookaheadCount -= take;
        r->valid += take;
        remaining -= take;
    }
}

uint32_t TrnBitStoreRead(TrnBitStore* r, uint32_t n) {
    uint32_t v = TrnBitStorePeek(r, n);
    TrnBitStoreSkip(r, n);
    return v;
}

void TrnBitStoreAlign(TrnBitStore* r) {
    // Data is loaded in whole bytes, so the unread bits modulo 8 are the rest of the current byte.
    if (r->valid != 0) TrnBitStoreSkip(r, (r->valid + r->lookaheadCount) % 8);
}

uint32_t TrnBitStoreConsumed(const TrnBitStore* r) {
    uint32_t loadedBits = 8 * static_cast<uint32_t>(r->bytes.Pos());
    // After 10 bits of an 8-byte input: (64 - 22 - 32 + 7) / 8 = 2.
    return (loadedBits - r->valid - r->lookaheadCount + 7) / 8;
}

void TrnBitStoreWriterStart(TrnBitStoreWriter* w, uint8_t* out, uint8_t* end) {
    w->position = out;
    w->end = end;
    w->freeBits = 32;
    w->word = 0;
}

namespace {

void pStoreBytes(TrnBitStoreWriter* w, uint32_t count) {
    for (uint32_t i = 0; i < count && w->position < w->end; ++i)
        *w->position++ = static_cast<uint8_t>(w->word >> (24 - 8 * i));
}

}  // namespace

void TrnBitStoreWrite(TrnBitStoreWriter* w, uint32_t value, uint32_t n) {
    ASSERTMSG(n < 32, "TrnBitStore");
    ASSERTMSG((value >> n) == 0, "TrnBitStore");
    if (n == 0) return;
    if (n <= w->freeBits) {
        w->word |= value << (w->freeBits - n);
        w->freeBits -= n;
    } else {
        // With 3 bits free and n = 10, the top 3 bits complete this word and the low 7 start the
        // next, leaving 25 free.
        uint32_t low = n - w->freeBits;
        w->word |= value >> low;
        w->freeBits = 0;
        pStoreBytes(w, 4);
        w->word = value << (32 - low);
        w->freeBits = 32 - low;
    }
    if (w->freeBits == 0) {
        pStoreBytes(w, 4);
        w->word = 0;
        w->freeBits = 32;
    }
}

void TrnBitStoreFlush(TrnBitStoreWriter* w) {
    // Rounds up to whole bytes, with zeros as padding: 10 used bits store 2 bytes.
    pStoreBytes(w, (32 - w->freeBits + 7) / 8);
    w->word = 0;
    w->freeBits = 32;
}

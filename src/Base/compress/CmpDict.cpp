// LZ77 coder of the compressed stream.

#include "Base/compress/CmpDict.h"

#include <cstring>

#include "Base/compress/CmpHuff.h"
#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/RtlMath.h"

namespace {

// --- Code tables -------------------------------------------------------------

constexpr uint8_t kLenBase[29] = {0,  1,  2,  3,  4,  5,  6,  7,  8,   10,  12,  14,  16,  20, 24,
                                  28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 255};
constexpr uint8_t kLenExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                   2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};

struct Tables {
    uint8_t lenCode[256];
    uint32_t classBase[62];
    uint8_t classExtra[62];
};

constexpr Tables MakeTables() {
    Tables t{};
    for (uint32_t c = 0; c < 29; ++c) {
        uint32_t end = (c == 28) ? 256 : (c == 27 ? 255 : kLenBase[c + 1]);
        for (uint32_t v = kLenBase[c]; v < end; ++v) t.lenCode[v] = static_cast<uint8_t>(c);
    }
    for (uint32_t k = 0; k < 62; ++k) {
        t.classBase[k] = k < 4 ? k : (2u + (k & 1)) << ((k >> 1) - 1);
        t.classExtra[k] = static_cast<uint8_t>(k < 4 ? 0 : (k >> 1) - 1);
    }
    return t;
}
constexpr Tables kTables = MakeTables();

constexpr uint32_t kWindowSize = 32768;
constexpr uint32_t kDictHeads = 0x40000;
constexpr uint32_t kDictEmpty = 0xFFFFFFFFu;
constexpr uint32_t kMaxWindowMatch = 258;
constexpr uint32_t kMaxDictMatch = 261;
constexpr uint32_t kWindowMin = 2;  // stored minimum window match length - 1
constexpr uint32_t kDictMin = 5;    // stored minimum dictionary match length - 1
constexpr uint32_t kBlockSymbols = 65536;
constexpr uint32_t kCheckEvery = 4096;

// Match-finder hashes: sums of the key-hash table's words over the bytes.
inline uint32_t Hash3(const uint8_t* p) {
    const uint32_t* t = g_hashTableT;
    return (t[p[0]] + t[p[1]] + t[p[2]]) & 0x7FFF;
}
inline uint32_t Hash6(const uint8_t* p) {
    const uint32_t* t = g_hashTableT;
    return (t[p[0]] + t[p[1]] + t[p[2]] + t[p[3]] + t[p[4]] + t[p[5]]) & 0x3FFFF;
}

// Number of equal bytes at a and b, from start up to limit.
inline uint32_t MatchLength(const uint8_t* a, const uint8_t* b, uint32_t start, uint32_t limit) {
    uint32_t len = start;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    while (len + 8 <= limit) {
        uint64_t x;
        uint64_t y;
        memcpy(&x, a + len, 8);
        memcpy(&y, b + len, 8);
        uint64_t diff = x ^ y;
        if (diff != 0) return len + static_cast<uint32_t>(__builtin_ctzll(diff) >> 3);
        len += 8;
    }
#endif
    while (len < limit && a[len] == b[len]) ++len;
    return len;
}

// --- Encoder -----------------------------------------------------------------

enum : uint32_t { kNone = 0, kWindow = 1, kDict = 2 };

struct Match {
    uint32_t length;  // 0 = none
    uint32_t kind;
    uint32_t where;  // window: D; dictionary: position
};

struct Encoder {
    CmpIoWriter* w;
    const uint8_t* src;
    uint32_t srcLength;
    const uint8_t* dict;
    uint32_t dictLength;
    bool useDict;

    // Earlier positions by window hash: sorted holds the positions of one
    // segment and the window before it, grouped by hash and ascending within
    // a group; bucket[h] is where group h starts (bucket[h + 1] its end) and
    // rank[p - segBase] the slot of a segment position p.
    uint32_t* sorted;
    uint32_t* rank;
    uint32_t* bucket;
    uint32_t* cursor;
    uint16_t* hashes;
    uint32_t segBase;
    uint32_t segEnd;
    uint32_t insertEnd;  // positions from here on have no 3 bytes after them
    uint32_t* dictHead;
    uint32_t* dictChain;

    uint16_t* syms;
    uint16_t* dists;
    int32_t* offsets;
    uint32_t symCount;
    uint32_t distCount;
    uint32_t offsetCount;
    uint32_t matches;
    uint32_t prevCheck;
    uint32_t litCounts[CMP_DICT_LITLEN_SYMBOLS_DICT];
    uint32_t distCounts[CMP_DICT_DIST_SYMBOLS];
    uint32_t offsetCounts[CMP_DICT_OFFSET_SYMBOLS];
    CmpHuffCode litCodes[CMP_DICT_LITLEN_SYMBOLS_DICT];
    CmpHuffCode distCodes[CMP_DICT_DIST_SYMBOLS];
    CmpHuffCode offsetCodes[CMP_DICT_OFFSET_SYMBOLS];

    int64_t predicted;  // P
    int64_t lastPos;
};

void ClearBlock(Encoder* e) {
    e->symCount = 0;
    e->distCount = 0;
    e->offsetCount = 0;
    e->matches = 0;
    e->prevCheck = 0;
    MemZero(e->litCounts, sizeof(e->litCounts));
    MemZero(e->distCounts, sizeof(e->distCounts));
    MemZero(e->offsetCounts, sizeof(e->offsetCounts));
}

void WriteBlock(Encoder* e) {
    CmpIoWriter* w = e->w;
    uint32_t litSymbols = e->useDict ? CMP_DICT_LITLEN_SYMBOLS_DICT : CMP_DICT_LITLEN_SYMBOLS;
    CmpHuffBuild(e->litCodes, litSymbols, e->litCounts, w);
    CmpHuffBuild(e->distCodes, CMP_DICT_DIST_SYMBOLS, e->distCounts, w);
    if (e->useDict) CmpHuffBuild(e->offsetCodes, CMP_DICT_OFFSET_SYMBOLS, e->offsetCounts, w);
    CmpIoWrite(w, (e->symCount + kCheckEvery - 1) / kCheckEvery - 1, 4);
    uint32_t di = 0;
    uint32_t oi = 0;
    for (uint32_t i = 0; i < e->symCount; ++i) {
        uint32_t s = e->syms[i];
        if (s < 256) {
            CmpHuffPut(e->litCodes, w, s);
        } else if (s < 512) {
            uint32_t v = s - 256;
            uint32_t c = kTables.lenCode[v];
            CmpHuffPut(e->litCodes, w, 256 + c);
            CmpIoWrite(w, v - kLenBase[c], kLenExtra[c]);
            uint32_t d = e->dists[di++];
            uint32_t dc = CmpDictClass(d);
            CmpHuffPut(e->distCodes, w, dc);
            CmpIoWrite(w, d - kTables.classBase[dc], kTables.classExtra[dc]);
        } else {
            uint32_t v = s - 512;
            uint32_t c = kTables.lenCode[v];
            CmpHuffPut(e->litCodes, w, 285 + c);
            CmpIoWrite(w, v - kLenBase[c], kLenExtra[c]);
            int32_t x = e->offsets[oi++];
            uint32_t os = CmpDictOffsetSymbol(x);
            uint32_t magnitude = x >= 1 ? static_cast<uint32_t>(x) : 0u - static_cast<uint32_t>(x);
            CmpHuffPut(e->offsetCodes, w, os);
            CmpIoWrite(w, magnitude - kTables.classBase[os >> 1], kTables.classExtra[os >> 1]);
        }
    }
    ClearBlock(e);
}

void AddSymbol(Encoder* e, uint32_t sym, bool isMatch) {
    e->syms[e->symCount++] = static_cast<uint16_t>(sym);
    if (isMatch) ++e->matches;
    if (e->symCount % kCheckEvery != 0) return;
    if (e->symCount == kBlockSymbols) {
        WriteBlock(e);
        return;
    }
    if (2 * e->matches - e->prevCheck >= 5120)
        WriteBlock(e);
    else
        e->prevCheck = e->matches;
}

void EmitLiteral(Encoder* e, uint8_t b) {
    e->litCounts[b]++;
    e->predicted += 1;
    AddSymbol(e, b, false);
}

void EmitWindow(Encoder* e, uint32_t length, uint32_t d) {
    uint32_t v = length - (kWindowMin + 1);
    e->litCounts[256 + kTables.lenCode[v]]++;
    e->distCounts[CmpDictClass(d)]++;
    e->dists[e->distCount++] = static_cast<uint16_t>(d);
    e->predicted += length;
    AddSymbol(e, 256 + v, true);
}

void EmitDict(Encoder* e, uint32_t length, uint32_t pos) {
    uint32_t v = length - (kDictMin + 1);
    int64_t offset = static_cast<int64_t>(pos) - e->predicted;
    ASSERT(offset >= -0x7FFFFFFFLL && offset <= 0x7FFFFFFFLL);
    int32_t x = static_cast<int32_t>(offset);
    e->litCounts[285 + kTables.lenCode[v]]++;
    e->offsetCounts[CmpDictOffsetSymbol(x)]++;
    e->offsets[e->offsetCount++] = x;
    int64_t apart = static_cast<int64_t>(pos) - e->lastPos;
    if (apart < 0) apart = -apart;
    if (apart <= kMaxDictMatch)
        e->predicted = static_cast<int64_t>(pos) + length;
    else
        e->predicted += length;
    e->lastPos = pos;
    AddSymbol(e, 512 + v, true);
}

constexpr uint32_t kHashCount = 0x8000;
constexpr uint32_t kSegment = 0x20000;

// Groups the positions of [base - window, base + kSegment) by hash. A
// position enters the window's hash chain once it has 3 bytes after it, and
// the chain of position p lists the earlier ones of the same hash, latest
// first: exactly the group's slots below rank[p], walked downwards.
void BuildSegment(Encoder* e, uint32_t base) {
    uint32_t lo = base > kWindowSize ? base - kWindowSize : 0;
    uint32_t hi = e->insertEnd;
    if (hi > base && hi - base > kSegment) hi = base + kSegment;
    if (hi < lo) hi = lo;
    uint32_t* bucket = e->bucket;
    MemZero(bucket, (kHashCount + 1) * sizeof(uint32_t));
    const uint8_t* src = e->src;
    const uint32_t* t = g_hashTableT;
    uint16_t* hashes = e->hashes;
    if (lo < hi) {
        // Hash3 as a running sum: one table word in and one out per step.
        uint32_t sum = t[src[lo]] + t[src[lo + 1]] + t[src[lo + 2]];
        for (uint32_t q = lo;;) {
            uint32_t h = sum & (kHashCount - 1);
            hashes[q - lo] = static_cast<uint16_t>(h);
            bucket[h + 1]++;
            if (++q == hi) break;
            sum += t[src[q + 2]] - t[src[q - 1]];
        }
    }
    for (uint32_t h = 0; h < kHashCount; ++h) bucket[h + 1] += bucket[h];
    // bucket[h] now starts group h; fill the groups in ascending order.
    uint32_t* cursor = e->cursor;
    MemCopy(cursor, bucket, kHashCount * sizeof(uint32_t));
    for (uint32_t q = lo; q < hi; ++q) {
        uint32_t slot = cursor[hashes[q - lo]]++;
        e->sorted[slot] = q;
        if (q >= base) e->rank[q - base] = slot;
    }
    e->segBase = base;
    e->segEnd = base + kSegment;
}

// The longest match at p among the candidates the walk visits (the latest
// of equal ones), or none. Only matches longer than floor are reported:
// with floor <= 9 the walk visits the same candidates as with no floor,
// since it gives up on the same test (a match above 9 found or not).
Match SearchWindow(Encoder* e, uint32_t p, uint32_t floor) {
    ASSERT(floor >= kWindowMin && floor <= 9);
    const uint8_t* src = e->src;
    uint32_t srcLength = e->srcLength;
    uint32_t best = floor;
    uint32_t bestD = 0;
    if (p + best >= srcLength) return {0, kNone, 0};
    if (p >= e->segEnd) BuildSegment(e, p);
    uint32_t limit = srcLength - p < kMaxWindowMatch ? srcLength - p : kMaxWindowMatch;
    const uint8_t* here = src + p;
    uint32_t h = Hash3(here);
    // A position without 3 bytes after it is in no group; every position of
    // its group is earlier.
    uint32_t slot = p < e->insertEnd ? e->rank[p - e->segBase] : e->bucket[h + 1];
    uint32_t stop = e->bucket[h];
    const uint32_t* sorted = e->sorted;
    uint32_t visited = 0;
    if (limit >= 8) {
        // A candidate can only raise best when its bytes 0 .. best all agree,
        // so eight bytes that end at best are compared first (from 0 while
        // best is below 7, under a mask): few candidates pass, and the walk
        // seldom branches the wrong way. best < limit keeps the loads inside
        // the source. Candidates go in batches of 64, the step at which the
        // walk may give up.
        uint32_t tail = best < 7 ? 0 : best - 7;
        uint64_t mask = best < 7 ? ~0ull >> (8 * (7 - best)) : ~0ull;
        uint64_t want = ByteLoad64(here + tail) & mask;
        for (;;) {
            uint32_t batch = slot - stop < 64 ? slot - stop : 64;
            uint32_t batchStop = slot - batch;
            bool done = batch < 64;
            while (slot != batchStop) {
                uint32_t cand = sorted[--slot];
                if (p - cand > kWindowSize) {
                    done = true;
                    break;
                }
                const uint8_t* there = src + cand;
                if ((ByteLoad64(there + tail) & mask) != want) continue;
                uint32_t len = MatchLength(there, here, 0, limit);
                if (len > best) {
                    best = len;
                    bestD = p - cand - 1;
                    if (len >= limit) {
                        done = true;
                        break;
                    }
                    tail = best < 7 ? 0 : best - 7;
                    mask = best < 7 ? ~0ull >> (8 * (7 - best)) : ~0ull;
                    want = ByteLoad64(here + tail) & mask;
                }
            }
            visited += 64;
            if (done || best > 9 || visited >= 256) break;
        }
    } else {
        while (slot != stop) {
            uint32_t cand = sorted[--slot];
            if (p - cand > kWindowSize || p + best >= srcLength) break;
            const uint8_t* there = src + cand;
            if (there[best] == here[best] && there[0] == here[0] && there[1] == here[1] &&
                there[2] == here[2]) {
                uint32_t len = MatchLength(there, here, 3, limit);
                if (len > best) {
                    best = len;
                    bestD = p - cand - 1;
                    if (len >= kMaxWindowMatch) break;
                }
            }
            ++visited;
            if (visited % 64 == 0 && (best > 9 || visited >= 256)) break;
        }
    }
    if (best <= floor) return {0, kNone, 0};
    return {best, kWindow, bestD};
}

Match SearchDict(const Encoder* e, uint32_t p) {
    const uint8_t* src = e->src;
    uint32_t srcLength = e->srcLength;
    uint32_t best = kDictMin;
    uint32_t bestPos = 0;
    if (p + best >= srcLength || e->dictHead == nullptr) return {0, kNone, 0};
    uint32_t skipAt = e->dictLength < srcLength ? e->dictLength : srcLength;
    uint32_t srcLimit = srcLength - p < kMaxDictMatch ? srcLength - p : kMaxDictMatch;
    const uint8_t* here = src + p;
    uint32_t cand = e->dictHead[Hash6(here)];
    uint32_t visited = 0;
    while (cand != kDictEmpty) {
        if (p + best >= srcLength) break;
        if (cand + best < skipAt) {
            const uint8_t* there = e->dict + cand;
            if (there[best] == here[best] && memcmp(there, here, 6) == 0) {
                uint32_t limit = e->dictLength - cand < srcLimit ? e->dictLength - cand : srcLimit;
                uint32_t len = MatchLength(there, here, 6, limit);
                if (len > best) {
                    best = len;
                    bestPos = cand;
                    if (len >= kMaxDictMatch) break;
                }
            }
        }
        ++visited;
        if (visited % 64 == 0 && (best > 12 || visited >= 256)) break;
        cand = e->dictChain[cand];
    }
    if (best <= kDictMin) return {0, kNone, 0};
    return {best, kDict, bestPos};
}

void Encode(CmpIoWriter* w, const uint8_t* src, uint32_t srcLength, const uint8_t* dict,
            uint32_t dictLength, bool useDict) {
    CmpIoWrite(w, kWindowMin, 4);
    if (useDict) CmpIoWrite(w, kDictMin, 4);

    Encoder* e = static_cast<Encoder*>(ALLOCZERO(sizeof(Encoder)));
    e->w = w;
    e->src = src;
    e->srcLength = srcLength;
    e->dict = dict;
    e->dictLength = dictLength;
    e->useDict = useDict;
    // The block never holds more symbols than there are source bytes.
    uint32_t symbolRoom = srcLength < kBlockSymbols ? srcLength : kBlockSymbols;
    e->syms = static_cast<uint16_t*>(ALLOC(symbolRoom * sizeof(uint16_t) + 2));
    e->dists = static_cast<uint16_t*>(ALLOC(symbolRoom * sizeof(uint16_t) + 2));
    e->insertEnd = srcLength > 3 ? srcLength - 3 : 0;
    // One block for the position lists: a segment and the window before it
    // hold at most srcLength positions.
    uint32_t segmentRoom = srcLength < kSegment ? srcLength : kSegment;
    uint32_t listRoom = srcLength < kSegment + kWindowSize ? srcLength : kSegment + kWindowSize;
    uint32_t* lists = static_cast<uint32_t*>(
        ALLOC((listRoom + segmentRoom + 2 * kHashCount + 1) * sizeof(uint32_t) +
              listRoom * sizeof(uint16_t)));
    e->sorted = lists;
    e->rank = e->sorted + listRoom;
    e->bucket = e->rank + segmentRoom;
    e->cursor = e->bucket + kHashCount + 1;
    e->hashes = reinterpret_cast<uint16_t*>(e->cursor + kHashCount);
    e->segBase = 0;
    e->segEnd = 0;
    if (useDict) {
        e->offsets = static_cast<int32_t*>(ALLOC(symbolRoom * sizeof(int32_t) + 4));
        // Positions whose 6 bytes and the one after lie in the dictionary; a
        // shorter dictionary can never give a match of 6 bytes.
        if (dictLength >= 7) {
            e->dictHead = static_cast<uint32_t*>(ALLOC(kDictHeads * sizeof(uint32_t)));
            e->dictChain = static_cast<uint32_t*>(ALLOC(dictLength * sizeof(uint32_t)));
            for (uint32_t i = 0; i < kDictHeads; ++i) e->dictHead[i] = kDictEmpty;
            for (uint32_t i = 0; i + 7 <= dictLength; ++i) {
                uint32_t h = Hash6(dict + i);
                e->dictChain[i] = e->dictHead[h];
                e->dictHead[h] = i;
            }
        }
    }
    ClearBlock(e);

    Match pending = {0, kNone, 0};
    uint32_t p = 0;
    while (p < srcLength) {
        // A full output cannot become a coded form any more; stop early.
        if (w->dropped) break;
        // A match that does not beat the pending one is dropped anyway, so
        // the search may skip those up to the length that changes its walk.
        uint32_t floor = pending.length < kWindowMin ? kWindowMin
                         : pending.length > 9        ? 9
                                                     : pending.length;
        Match found = SearchWindow(e, p, floor);
        if (useDict) {
            Match inDict = SearchDict(e, p);
            if (inDict.length > found.length) found = inDict;
        }
        if (pending.length != 0 && pending.length >= found.length) {
            if (pending.kind == kWindow)
                EmitWindow(e, pending.length, pending.where);
            else
                EmitDict(e, pending.length, pending.where);
            p += pending.length - 1;
            pending = {0, kNone, 0};
        } else {
            if (pending.length != 0)
                EmitLiteral(e, src[p - 1]);
            else if (found.length == 0)
                EmitLiteral(e, src[p]);
            pending = found;
            ++p;
        }
    }
    if (e->symCount > 0 && !w->dropped) WriteBlock(e);

    MemFree(e->dictChain);
    MemFree(e->dictHead);
    MemFree(e->offsets);
    MemFree(e->sorted);
    MemFree(e->dists);
    MemFree(e->syms);
    MemFree(e);
}

// --- Decoder -----------------------------------------------------------------

// Entries of the per-block lookup tables of the fast loop: the bits a symbol
// takes with its extra bits (bits 0-7), the extra-bit count (8-12), a kind
// flag and the value (the literal byte, the match length base including the
// minimum, or the distance base) in bits 16-31.
constexpr uint32_t kFastLiteral = 1u << 14;
constexpr uint32_t kFastSlow = 1u << 15;  // long code or a symbol the checked step handles

struct DecodeTables {
    CmpHuffDecTable lit;
    CmpHuffDecTable dist;
    CmpHuffDecTable offset;
};

// The fast loop looks symbols up with a fixed number of bits; longer codes
// take the slow way. Distance codes are seldom long, so their table is
// smaller and quicker to fill per block.
constexpr uint32_t kFastLitBits = CMP_HUFF_ROOT_BITS;
constexpr uint32_t kFastDistBits = 10;

struct FastTables {
    uint32_t lit[1u << kFastLitBits];
    uint32_t dist[1u << kFastDistBits];
    // Entries by symbol before the code length is added.
    uint32_t litValues[CMP_DICT_LITLEN_SYMBOLS];
    uint32_t distValues[30];
};

void InitFastValues(FastTables* f, uint32_t windowMin) {
    for (uint32_t sym = 0; sym < 256; ++sym) f->litValues[sym] = (sym << 16) | kFastLiteral;
    for (uint32_t c = 0; c < 29; ++c)
        f->litValues[256 + c] =
            ((kLenBase[c] + windowMin) << 16) | (kLenExtra[c] << 8) | kLenExtra[c];
    for (uint32_t dc = 0; dc < 30; ++dc)
        f->distValues[dc] =
            (kTables.classBase[dc] << 16) | (kTables.classExtra[dc] << 8) | kTables.classExtra[dc];
}

// Derives the fast-loop entries from the code lengths of a block.
void BuildFastTables(FastTables* f, const DecodeTables* t) {
    CmpHuffFillLookup(&t->lit, f->lit, kFastLitBits, f->litValues, CMP_DICT_LITLEN_SYMBOLS,
                      kFastSlow);
    CmpHuffFillLookup(&t->dist, f->dist, kFastDistBits, f->distValues, 30, kFastSlow);
}

// Copies length bytes from dist bytes back; overlapping copies repeat the
// recent bytes as a forward byte-by-byte copy would. room is the space left
// in the output from to on (at least length).
inline void CopyBack(uint8_t* to, uint32_t dist, uint32_t length, uint32_t room) {
    const uint8_t* from = to - dist;
    if (dist >= 16 && length + 16 <= room) {
        // Whole 16-byte steps; the last may write past the match into output
        // that later symbols overwrite.
        uint8_t* stop = to + length;
        do {
            memcpy(to, from, 16);
            to += 16;
            from += 16;
        } while (to < stop);
    } else if (dist >= 8 && length + 8 <= room) {
        // Whole 8-byte steps; the last may write past the match into output
        // that later symbols overwrite.
        uint8_t* stop = to + length;
        do {
            memcpy(to, from, 8);
            to += 8;
            from += 8;
        } while (to < stop);
    } else if (dist == 1) {
        memset(to, from[0], length);
    } else if (length > 16 && length + 8 <= room) {
        // A short period (2 to 7): the first bytes one by one up to a
        // multiple of the period of at least 8, then 8-byte steps that copy
        // from that far back, where every byte is already written.
        static constexpr uint8_t kReach[8] = {0, 8, 8, 9, 8, 10, 12, 14};
        uint32_t reach = kReach[dist];
        for (uint32_t i = 0; i < reach; ++i) to[i] = from[i];
        uint8_t* stop = to + length;
        uint8_t* at = to + reach;
        do {
            ByteStore64(at, ByteLoad64(at - reach));
            at += 8;
        } while (at < stop);
    } else if (dist >= length) {
        memcpy(to, from, length);
    } else {
        for (uint32_t i = 0; i < length; ++i) to[i] = from[i];
    }
}

// Room the fast loop needs per step: output for the longest match and the
// copy's overrun, input for three 8-byte refills.
constexpr uint32_t kFastOutRoom = 512;
constexpr uint32_t kFastInRoom = 32;

template <bool kWithDict>
uint32_t Decode(uint8_t* dest, uint32_t destLength, CmpIoReader* r, const uint8_t* dict,
                uint32_t dictLength) {
    uint32_t windowMin = CmpIoRead(r, 4) + 1;
    uint32_t dictMin = kWithDict ? CmpIoRead(r, 4) + 1 : 0;
    uint32_t litSymbols = kWithDict ? CMP_DICT_LITLEN_SYMBOLS_DICT : CMP_DICT_LITLEN_SYMBOLS;
    int64_t nearBound = static_cast<int64_t>(dictMin) + 255;  // L1 + 256

    // The tables live on the stack: the decoder runs often on short inputs.
    DecodeTables tables;
    DecodeTables* t = &tables;
    CmpHuffDecInit(&t->lit);
    CmpHuffDecInit(&t->dist);
    CmpHuffDecInit(&t->offset);
    const CmpHuffDecTable* lit = &t->lit;
    const CmpHuffDecTable* dst = &t->dist;
    const CmpHuffDecTable* off = &t->offset;
    FastTables fast;
    InitFastValues(&fast, windowMin);
    const uint32_t* litFast = fast.lit;
    const uint32_t* distFast = fast.dist;

    uint32_t ok = 1;
    uint32_t out = 0;
    int64_t predicted = 0;
    int64_t lastPos = 0;
    while (out < destLength && ok) {
        CmpHuffRead(&t->lit, r);
        CmpHuffRead(&t->dist, r);
        if (kWithDict) CmpHuffRead(&t->offset, r);
        uint32_t budget = (CmpIoRead(r, 4) + 1) * kCheckEvery;
        BuildFastTables(&fast, t);

        // The symbol loop works on a local copy of the reader so that output
        // stores cannot force it back to memory; it refills only before a
        // field, not after every one.
        CmpIoReader in = *r;
        auto refill = [&]() { pCmpIoRefill(&in); };
        // Takes n bits (0 to 31); at least n bits must be held.
        auto take = [&](uint32_t n) {
            uint32_t v = static_cast<uint32_t>((in.bits >> (63 - n)) >> 1);
            in.bits <<= n;
            in.count -= n;
            return v;
        };
        auto decode = [&](const CmpHuffDecTable* table) {
            refill();
            uint32_t length;
            uint32_t symbol = CmpHuffLookup(table, CmpIoPeek32(&in), &length);
            in.bits <<= length;
            in.count -= length;
            return symbol;
        };

        while (budget != 0 && out < destLength) {
            // Fast loop: far enough from both ends that no step needs a
            // bounds check on input or output. It stops before any symbol
            // it leaves to the checked step below. The reader lives in
            // locals here so that output stores cannot force it to memory.
            if (budget >= 3 && destLength - out >= kFastOutRoom &&
                static_cast<size_t>(in.end - in.cursor) >= kFastInRoom) {
                uint64_t bits = in.bits;
                uint32_t count = in.count;
                const uint8_t* cursor = in.cursor;
                const uint8_t* cursorLimit = in.end - kFastInRoom;
                uint32_t outLimit = destLength - kFastOutRoom;
                // Tops the bits up to at least 33 from two whole words at
                // once, without a branch. The bits below the count then hold
                // the stream's next bits, which a later top-up (here or in
                // the checked refill) ORs in again unchanged.
                auto refillFast = [&]() {
                    uint64_t s = ByteLoad64(cursor);
                    s = (s << 32) | (s >> 32);
                    bits |= (s >> (count >> 1)) >> ((count + 1) >> 1);
                    uint32_t words = (64 - count) >> 5;
                    cursor += 4 * words;
                    count += 32 * words;
                };
                // The same with one shift, once bits were taken since the
                // last top-up (the count is below 64).
                auto refillTaken = [&]() {
                    uint64_t s = ByteLoad64(cursor);
                    s = (s << 32) | (s >> 32);
                    bits |= s >> count;
                    uint32_t words = (64 - count) >> 5;
                    cursor += 4 * words;
                    count += 32 * words;
                };
                // Takes a fast entry's bits (at least one) and returns its value plus the
                // extra bits, the low ones of the bits taken.
                auto takeEntry = [&](uint32_t e) {
                    uint64_t taken = bits;
                    uint32_t n = e & 0xFF;
                    bits <<= n;
                    count -= n;
                    uint32_t extra =
                        static_cast<uint32_t>(taken >> (64 - n)) & ((1u << ((e >> 8) & 31)) - 1);
                    return (e >> 16) + extra;
                };
                // Fast-table index from the top bits (shift = 64 - table bits).
                auto peek = [&](uint32_t shift) { return static_cast<uint32_t>(bits >> shift); };
                constexpr uint32_t litShift = 64 - kFastLitBits;
                constexpr uint32_t distShift = 64 - kFastDistBits;
                refillFast();
                uint32_t e = litFast[peek(litShift)];
                // Looks the next entry up and refills after at least one
                // bit was taken. With a whole lookup's bits still held the
                // lookup need not wait for the refill, and both proceed
                // together; otherwise it is made again after it.
                auto lookupAndRefill = [&]() {
                    uint32_t held = count;
                    e = litFast[peek(litShift)];
                    refillTaken();
                    if (__builtin_expect(held < kFastLitBits, 0)) e = litFast[peek(litShift)];
                };
                while (budget >= 3 && out <= outLimit && cursor <= cursorLimit) {
                    if (e & kFastLiteral) {
                        // Up to three literals from the 33 bits held: a root
                        // code takes at most 11.
                        bits <<= e & 0xFF;
                        count -= e & 0xFF;
                        dest[out++] = static_cast<uint8_t>(e >> 16);
                        --budget;
                        if (kWithDict) predicted += 1;
                        e = litFast[peek(litShift)];
                        if (e & kFastLiteral) {
                            bits <<= e & 0xFF;
                            count -= e & 0xFF;
                            dest[out++] = static_cast<uint8_t>(e >> 16);
                            --budget;
                            if (kWithDict) predicted += 1;
                            e = litFast[peek(litShift)];
                            if (e & kFastLiteral) {
                                bits <<= e & 0xFF;
                                count -= e & 0xFF;
                                dest[out++] = static_cast<uint8_t>(e >> 16);
                                --budget;
                                if (kWithDict) predicted += 1;
                                lookupAndRefill();
                                continue;
                            }
                        }
                        // The entry was looked up with 11 bits at hand, so
                        // it stands; refill for its extra bits.
                        refillTaken();
                        continue;
                    }
                    if (e & kFastSlow) break;
                    --budget;
                    uint32_t length = takeEntry(e);
                    // At least 17 bits are left for the distance code's
                    // lookup; the refill beside it only fills in bits below.
                    uint32_t de = distFast[peek(distShift)];
                    refillTaken();
                    uint32_t d;
                    if (!(de & kFastSlow)) {
                        d = takeEntry(de);
                        lookupAndRefill();
                    } else {
                        uint32_t codeLength;
                        uint32_t dc =
                            CmpHuffLookup(dst, static_cast<uint32_t>(bits >> 32), &codeLength);
                        if (dc >= 30) {
                            ok = 0;
                            break;
                        }
                        bits <<= codeLength;
                        count -= codeLength;
                        refillFast();
                        uint32_t n = kTables.classExtra[dc];
                        d = kTables.classBase[dc] + static_cast<uint32_t>((bits >> (63 - n)) >> 1);
                        bits <<= n;
                        count -= n;
                        refillFast();
                        e = litFast[peek(litShift)];
                    }
                    if (d >= out) {
                        ok = 0;
                        break;
                    }
                    // The next entry was looked up before the copy so that
                    // both proceed together.
                    uint8_t* to = dest + out;
                    if (d >= 15) {
                        // Nearly all matches: one 16-byte step, which covers
                        // most lengths; the rest go on from there.
                        memcpy(to, to - d - 1, 16);
                        for (uint8_t* at = to + 16; at < to + length; at += 16)
                            memcpy(at, at - d - 1, 16);
                    } else if (d >= 7 && length <= 8) {
                        ByteStore64(to, ByteLoad64(to - d - 1));
                    } else {
                        CopyBack(to, d + 1, length, destLength - out);
                    }
                    out += length;
                    if (kWithDict) predicted += length;
                }
                in.bits = bits;
                in.count = count;
                in.cursor = cursor;
            }
            if (!ok || budget == 0 || out >= destLength) break;

            // Checked step: one symbol (or two literals) with every bound
            // tested; it also takes the symbols the fast loop leaves.
            --budget;
            uint32_t sym = decode(lit);
            if (sym < 256) {
                dest[out++] = static_cast<uint8_t>(sym);
                if (kWithDict) predicted += 1;
                // A second literal from the bits already held: after a
                // refill at least 32 are, and a root code takes at most 11.
                if (budget != 0 && out < destLength) {
                    uint32_t entry = lit->root[CmpIoPeek32(&in) >> (32 - lit->rootBits)];
                    uint32_t length = entry & 0xFF;
                    if (entry < (256u << 8) && length <= in.count) {
                        --budget;
                        in.bits <<= length;
                        in.count -= length;
                        dest[out++] = static_cast<uint8_t>(entry >> 8);
                        if (kWithDict) predicted += 1;
                    }
                }
                continue;
            }
            if (sym >= litSymbols) {  // also the damaged-code result
                ok = 0;
                break;
            }
            bool isWindow = sym < CMP_DICT_LITLEN_SYMBOLS;
            uint32_t c = isWindow ? sym - 256 : sym - CMP_DICT_LITLEN_SYMBOLS;
            refill();
            uint32_t v = kLenBase[c] + take(kLenExtra[c]);
            uint32_t length = v + (isWindow ? windowMin : dictMin);
            if (isWindow) {
                uint32_t dc = decode(dst);
                if (dc >= 30) {
                    ok = 0;
                    break;
                }
                refill();
                uint32_t d = kTables.classBase[dc] + take(kTables.classExtra[dc]);
                uint32_t room = destLength - out;
                if (length > room || d >= out) {
                    ok = 0;
                    break;
                }
                CopyBack(dest + out, d + 1, length, room);
                out += length;
                if (kWithDict) predicted += length;
            } else {
                uint32_t os = decode(off);
                if (os >= CMP_DICT_OFFSET_SYMBOLS) {
                    ok = 0;
                    break;
                }
                uint32_t cls = os >> 1;
                refill();
                int64_t magnitude =
                    static_cast<int64_t>(kTables.classBase[cls]) + take(kTables.classExtra[cls]);
                int64_t pos = predicted + ((os & 1) ? -magnitude : magnitude);
                if (length > destLength - out || pos < 0 ||
                    pos + length > static_cast<int64_t>(dictLength)) {
                    ok = 0;
                    break;
                }
                memcpy(dest + out, dict + pos, length);
                out += length;
                int64_t apart = pos - lastPos;
                if (apart < 0) apart = -apart;
                predicted = apart <= nearBound ? pos + length : predicted + length;
                lastPos = pos;
            }
        }
        refill();
        *r = in;
    }
    CmpHuffDecFree(&t->lit);
    CmpHuffDecFree(&t->dist);
    CmpHuffDecFree(&t->offset);
    return ok;
}

}  // namespace

uint32_t CmpDictLengthCode(uint32_t v) {
    ASSERT(v < 256);
    return kTables.lenCode[v];
}
uint32_t CmpDictLengthBase(uint32_t code) {
    ASSERT(code < 29);
    return kLenBase[code];
}
uint32_t CmpDictLengthExtra(uint32_t code) {
    ASSERT(code < 29);
    return kLenExtra[code];
}

uint32_t CmpDictClass(uint32_t m) {
    if (m < 4) return m;
    uint32_t h = MathHighBit(m);
    return 2 * h + ((m >> (h - 1)) & 1);
}
uint32_t CmpDictClassBase(uint32_t cls) {
    ASSERT(cls < 62);
    return kTables.classBase[cls];
}
uint32_t CmpDictClassExtra(uint32_t cls) {
    ASSERT(cls < 62);
    return kTables.classExtra[cls];
}

uint32_t CmpDictOffsetSymbol(int32_t x) {
    if (x >= 1) return 2 * CmpDictClass(static_cast<uint32_t>(x));
    return 2 * CmpDictClass(0u - static_cast<uint32_t>(x)) + 1;
}

void CmpDictEncode(CmpIoWriter* writer, const uint8_t* src, uint32_t srcLength) {
    Encode(writer, src, srcLength, nullptr, 0, false);
}

void CmpDictEncodeDict(CmpIoWriter* writer, const uint8_t* src, uint32_t srcLength,
                       const uint8_t* dict, uint32_t dictLength) {
    Encode(writer, src, srcLength, dict, dictLength, true);
}

uint32_t CmpDictDecode(uint8_t* dest, uint32_t destLength, CmpIoReader* reader) {
    return Decode<false>(dest, destLength, reader, nullptr, 0);
}

uint32_t CmpDictDecodeDict(uint8_t* dest, uint32_t destLength, CmpIoReader* reader,
                           const uint8_t* dict, uint32_t dictLength) {
    return Decode<true>(dest, destLength, reader, dict, dictLength);
}

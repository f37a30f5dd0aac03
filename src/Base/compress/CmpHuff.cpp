// Canonical prefix codes of the compressed stream.

#include "Base/compress/CmpHuff.h"

#include <algorithm>
#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Mem.h"

namespace {

constexpr uint32_t kUnfilled = 0xFE;  // root entry not reached by any code yet
constexpr uint32_t kLong = 0xFF;
constexpr uint32_t kMaxDepth = 48;

// Byte values by length of the fixed run-byte code; the rest have length 16.
struct FixedRow {
    uint32_t length;
    uint8_t values[16];
    uint32_t count;
};
constexpr FixedRow kFixedRows[] = {
    {3, {8, 9, 10}, 3},
    {4, {0, 7, 11, 12}, 4},
    {5, {6, 41, 42, 224}, 4},
    {6, {4, 5, 32, 40, 43, 44, 64, 74}, 8},
    {7, {3, 13, 37, 38, 39, 72, 73}, 7},
    {8, {36, 71, 75, 76, 105, 106}, 6},
    {9, {35, 70, 96, 99, 103, 104, 136, 137, 160, 232}, 10},
    {10, {1, 2, 45, 67, 68, 69, 101, 102, 128, 135, 138, 168, 169, 192, 201, 233}, 16},
    {11, {14, 77, 100, 107, 108, 132, 133, 139, 164, 165, 170, 200, 229}, 13},
    {12, {131, 134, 166, 167, 199, 202, 231}, 7},
    {13, {34, 46, 140, 196, 228, 230}, 6},
    {14, {78, 109, 198, 236}, 4},
    {15, {15, 16, 17, 141, 171, 172, 204, 234}, 8},
};

struct Fixed {
    uint8_t lengths[256];
    uint8_t codes[256];
    uint16_t sorted[256];
    CmpHuffDecTable table;
};

constexpr uint8_t kAbsent = 0xFF;  // symbol left out of a read table

uint32_t AssignDecode(CmpHuffDecTable* t, const uint32_t* lengthCounts);

// Orders the symbols 0 .. n-1 by (length, symbol) into sorted, leaving out
// absent ones; lengthCounts[len] holds how many have each length.
void SortSymbols(uint16_t* sorted, const uint8_t* lengths, uint32_t n,
                 const uint32_t* lengthCounts) {
    // Indexed by length or kAbsent: absent symbols all land in the slot
    // after the present ones, which exists whenever one is absent; no
    // branch on absence.
    uint32_t start[256];
    uint32_t sum = 0;
    for (uint32_t len = 0; len <= CMP_HUFF_MAX_LENGTH; ++len) {
        start[len] = sum;
        sum += lengthCounts[len];
    }
    start[kAbsent] = sum;
    for (uint32_t s = 0; s < n; ++s) {
        uint32_t len = lengths[s];
        sorted[start[len]] = static_cast<uint16_t>(s);
        start[len] += len != kAbsent;
    }
}

void Clear(CmpHuffDecTable* t) {
    t->rootBits = 8;
    MemZero(t->root, 256 * sizeof(uint32_t));
    t->rangeCount = 0;
    t->symbols = 0;
}

// Canonical code values for lengths[0 .. n-1] (0 = no code unless it is the
// only symbol).
void AssignCodes(CmpHuffCode* codes, uint32_t n) {
    uint32_t value = 0;
    for (uint32_t len = 0; len <= CMP_HUFF_MAX_LENGTH; ++len) {
        if (len > 0) value = 2 * value + 1;
        for (uint32_t s = 0; s < n; ++s) {
            if (codes[s].length == len && len > 0) codes[s].code = value--;
        }
    }
}

Fixed BuildFixed() {
    Fixed f{};
    for (uint32_t b = 0; b < 256; ++b) f.lengths[b] = 16;
    for (const FixedRow& row : kFixedRows) {
        for (uint32_t i = 0; i < row.count; ++i)
            f.lengths[row.values[i]] = static_cast<uint8_t>(row.length);
    }
    CmpHuffCode codes[256];
    for (uint32_t b = 0; b < 256; ++b) codes[b] = {f.lengths[b], 0};
    AssignCodes(codes, 256);
    uint32_t lengthCounts[CMP_HUFF_MAX_LENGTH + 1] = {};
    for (uint32_t b = 0; b < 256; ++b) {
        ASSERT(codes[b].code < 256);
        f.codes[b] = static_cast<uint8_t>(codes[b].code);
        lengthCounts[f.lengths[b]]++;
    }
    SortSymbols(f.sorted, f.lengths, 256, lengthCounts);
    f.table.sorted = f.sorted;
    f.table.lengths = f.lengths;
    f.table.capacity = 256;
    uint32_t ok = AssignDecode(&f.table, lengthCounts);
    ASSERT(ok);
    return f;
}

const Fixed& GetFixed() {
    static const Fixed s_fixed = BuildFixed();
    return s_fixed;
}

void Reserve(CmpHuffDecTable* t, uint32_t n) {
    if (n <= t->capacity) return;
    uint32_t cap = std::max<uint32_t>(n, 512);
    MemFree(t->sorted);
    MemFree(t->lengths);
    t->sorted = static_cast<uint16_t*>(ALLOC(cap * sizeof(uint16_t)));
    t->lengths = static_cast<uint8_t*>(ALLOC(cap));
    t->capacity = cap;
}

// Fills the root table and the ranges from t->sorted, which holds the symbols
// ordered by (length, symbol), lengthCounts[len] of each length. Returns 0
// (table cleared) when the lengths over-fill the code space.
uint32_t AssignDecode(CmpHuffDecTable* t, const uint32_t* lengthCounts) {
    // Code space used, in units of 2^-31 (a lone length-0 code fills it all).
    uint64_t used = 0;
    uint32_t maxLength = 0;
    for (uint32_t len = 0; len <= CMP_HUFF_MAX_LENGTH; ++len) {
        used += static_cast<uint64_t>(lengthCounts[len]) << (CMP_HUFF_MAX_LENGTH - len);
        if (lengthCounts[len] != 0) maxLength = len;
    }
    if (used > (1ull << CMP_HUFF_MAX_LENGTH)) {
        Clear(t);
        return 0;
    }
    bool complete = used == (1ull << CMP_HUFF_MAX_LENGTH);
    uint32_t symbols = 0;
    for (uint32_t len = 0; len <= CMP_HUFF_MAX_LENGTH; ++len) symbols += lengthCounts[len];
    uint32_t rootBits = maxLength < 8 ? 8 : maxLength;
    if (rootBits > CMP_HUFF_ROOT_BITS) rootBits = CMP_HUFF_ROOT_BITS;
    uint32_t rootSize = 1u << rootBits;
    t->rootBits = rootBits;
    t->rangeCount = 0;
    // A complete code writes every root entry; otherwise mark them unfilled.
    if (!complete) memset(t->root, static_cast<int>(kUnfilled), rootSize * sizeof(uint32_t));
    uint8_t longPrefix[256] = {};  // 8-bit prefixes that lead to codes above 8 bits
    uint32_t value = 0;
    uint32_t index = 0;
    for (uint32_t len = 0; len <= maxLength; ++len) {
        if (len > 0) value = 2 * value + 1;
        uint32_t count = lengthCounts[len];
        uint32_t first = index;
        for (uint32_t k = 0; k < count; ++k, ++index) {
            if (value >= (1u << len)) {
                Clear(t);
                return 0;
            }
            uint32_t symbol = t->sorted[index];
            if (len <= rootBits) {
                uint32_t span = 1u << (rootBits - len);
                uint32_t* e = t->root + (value << (rootBits - len));
                uint32_t entry = (symbol << 8) | len;
                for (uint32_t i = 0; i < span; ++i) e[i] = entry;
            } else {
                t->root[value >> (len - rootBits)] = kLong;
            }
            if (len > 8) longPrefix[value >> (len - 8)] = 1;
            --value;
        }
        if (len > rootBits && count > 0) {
            CmpHuffRange& r = t->ranges[t->rangeCount++];
            r.threshold = (value + 1) << (32 - len);
            r.lastIndex = index - 1;
            r.firstIndex = first;
            r.length = len;
        }
    }
    // Bits under a prefix of long codes that no code reaches are damaged data;
    // bits that no code reaches at all decode as symbol 0 without reading.
    if (!complete) {
        for (uint32_t i = 0; i < rootSize; ++i) {
            if ((t->root[i] & 0xFF) == kUnfilled)
                t->root[i] = longPrefix[i >> (rootBits - 8)] ? kLong : 0;
        }
    }
    t->symbols = symbols;
    return 1;
}

struct Node {
    uint32_t weight;
    uint32_t child;  // index of the first of two children, or kNoChild
};
constexpr uint32_t kNoChild = 0xFFFFFFFFu;

}  // namespace

const uint8_t* CmpHuffFixedLengths() { return GetFixed().lengths; }

const uint8_t* CmpHuffFixedCodes() { return GetFixed().codes; }

void CmpHuffBuild(CmpHuffCode* codes, uint32_t alphabetSize, const uint32_t* counts,
                  CmpIoWriter* writer) {
    ASSERT(alphabetSize <= 65535);
    uint32_t n = 0;
    uint32_t m = 0;
    for (uint32_t s = 0; s < alphabetSize; ++s) {
        codes[s] = {0, 0};
        if (counts[s] != 0) {
            n = s + 1;
            ++m;
        }
    }

    if (m >= 2) {
        // Symbols by decreasing count, equal counts by increasing symbol.
        uint32_t* order = static_cast<uint32_t*>(ALLOC(n * sizeof(uint32_t)));
        for (uint32_t s = 0; s < n; ++s) order[s] = s;
        std::sort(order, order + n, [counts](uint32_t a, uint32_t b) {
            return counts[a] != counts[b] ? counts[a] > counts[b] : a < b;
        });

        // Two-queue merge in one array: leaves come in increasing count order
        // (order read backwards), merged nodes are appended behind them.
        uint32_t total = 2 * m - 1;
        Node* nodes = static_cast<Node*>(ALLOC(total * sizeof(Node)));
        uint32_t nodeCount = 0;
        uint32_t leavesLeft = m;
        uint32_t consumed = 0;
        auto appendLeaf = [&]() {
            uint32_t s = order[--leavesLeft];
            nodes[nodeCount++] = {counts[s], kNoChild};
        };
        appendLeaf();
        appendLeaf();
        while (nodeCount < total) {
            if (nodeCount - consumed < 2) {
                appendLeaf();
            } else if (leavesLeft == 0 || nodes[consumed].weight + nodes[consumed + 1].weight <
                                              counts[order[leavesLeft - 1]]) {
                // Weights sum to at most the block's symbol count, far below 2^32.
                nodes[nodeCount++] = {nodes[consumed].weight + nodes[consumed + 1].weight,
                                      consumed};
                consumed += 2;
            } else {
                appendLeaf();
            }
        }

        // Depths from the root down: children always precede their parent.
        uint32_t* depth = static_cast<uint32_t*>(ALLOC(total * sizeof(uint32_t)));
        int32_t lengthCount[kMaxDepth + 1] = {};
        depth[total - 1] = 0;
        for (uint32_t i = total; i-- > 0;) {
            if (nodes[i].child != kNoChild) {
                depth[nodes[i].child] = depth[i] + 1;
                depth[nodes[i].child + 1] = depth[i] + 1;
            } else {
                ASSERT(depth[i] > 0 && depth[i] < kMaxDepth);
                lengthCount[depth[i]]++;
            }
        }

        // Limit the lengths to 31 bits by moving pairs of deep leaves up.
        for (uint32_t len = kMaxDepth; len > CMP_HUFF_MAX_LENGTH; --len) {
            while (lengthCount[len] > 0) {
                uint32_t j = len - 2;
                while (lengthCount[j] == 0) {
                    ASSERT(j > 1);
                    --j;
                }
                lengthCount[len] -= 2;
                lengthCount[len - 1] += 1;
                lengthCount[j + 1] += 2;
                lengthCount[j] -= 1;
            }
        }

        uint32_t next = 0;
        for (uint32_t len = 1; len <= CMP_HUFF_MAX_LENGTH; ++len) {
            for (int32_t k = 0; k < lengthCount[len]; ++k) codes[order[next++]].length = len;
        }
        ASSERT(next == m);
        MemFree(depth);
        MemFree(nodes);
        MemFree(order);
        AssignCodes(codes, n);
    }

    if (writer == nullptr) return;
    CmpIoWrite(writer, n, 16);
    if (n == 0) return;
    const Fixed& fixed = GetFixed();
    uint32_t run = 0;
    for (uint32_t i = n - 1; i >= 1; --i) {
        if (codes[i].length == codes[i - 1].length && run < 7) {
            ++run;
        } else {
            uint32_t r = (run << 5) | codes[i].length;
            CmpIoWrite(writer, fixed.codes[r], fixed.lengths[r]);
            run = 0;
        }
    }
    uint32_t r = (run << 5) | codes[0].length;
    CmpIoWrite(writer, fixed.codes[r], fixed.lengths[r]);
}

void CmpHuffDecInit(CmpHuffDecTable* table) {
    Clear(table);
    table->sorted = nullptr;
    table->lengths = nullptr;
    table->capacity = 0;
}

void CmpHuffDecFree(CmpHuffDecTable* table) {
    MemFree(table->sorted);
    MemFree(table->lengths);
    CmpHuffDecInit(table);
}

uint32_t CmpHuffRead(CmpHuffDecTable* table, CmpIoReader* reader) {
    const CmpHuffDecTable& fixed = GetFixed().table;
    uint32_t n = CmpIoRead(reader, 16);
    uint32_t lengthCounts[CMP_HUFF_MAX_LENGTH + 1] = {};
    Reserve(table, n);
    uint8_t* lengths = table->lengths;

    // Runs of code lengths from symbol n - 1 down to 0, read through a local
    // copy of the reader that stores cannot force back to memory.
    CmpIoReader in = *reader;
    uint32_t left = n;
    uint32_t added = 0;
    while (left > 0) {
        uint32_t r = CmpHuffGet(&fixed, &in);  // the fixed code is complete
        uint32_t run = (r >> 5) + 1;
        uint32_t len = r & 31;
        if (run > left) {
            *reader = in;
            Clear(table);
            return 0;
        }
        uint8_t mark = (len == 0 && n >= 2) ? kAbsent : static_cast<uint8_t>(len);
        if (left >= 8) {
            // Eight bytes at once; those below the run are written again by
            // the runs that follow.
            ByteStore64(lengths + left - 8, mark * 0x0101010101010101ull);
            left -= run;
        } else {
            for (uint32_t k = 0; k < run; ++k) lengths[--left] = mark;
        }
        if (mark != kAbsent) {
            lengthCounts[len] += run;
            added += run;
        }
    }
    *reader = in;
    if (n > 0 && added == 0) {
        lengths[n - 1] = 0;
        lengthCounts[0] = 1;
    }

    SortSymbols(table->sorted, lengths, n, lengthCounts);
    return AssignDecode(table, lengthCounts);
}

void CmpHuffFillLookup(const CmpHuffDecTable* table, uint32_t* entries, uint32_t bits,
                       const uint32_t* values, uint32_t valueCount, uint32_t slow) {
    ASSERT(bits >= 1 && bits <= CMP_HUFF_ROOT_BITS);
    // Code values are handed out downwards from all ones in sorted order, so
    // the codes of an accepted table take the top of the index space one
    // after another and the rest lies below them.
    uint32_t pos = 1u << bits;
    for (uint32_t i = 0; i < table->symbols; ++i) {
        uint32_t symbol = table->sorted[i];
        uint32_t len = table->lengths[symbol];
        if (len == 0 || len > bits) break;
        uint32_t span = 1u << (bits - len);
        uint32_t entry = symbol < valueCount ? values[symbol] + len : slow;
        pos -= span;
        uint32_t* e = entries + pos;
        for (uint32_t k = 0; k < span; ++k) e[k] = entry;
    }
    for (uint32_t k = 0; k < pos; ++k) entries[k] = slow;
}

uint32_t CmpHuffLookupLong(const CmpHuffDecTable* table, uint32_t window, uint32_t* length) {
    for (uint32_t i = 0; i < table->rangeCount; ++i) {
        const CmpHuffRange& r = table->ranges[i];
        if (window >= r.threshold) {
            uint32_t back = (window - r.threshold) >> (32 - r.length);
            if (back > r.lastIndex - r.firstIndex) break;
            *length = r.length;
            return table->sorted[r.lastIndex - back];
        }
    }
    *length = 0;
    return CMP_HUFF_CORRUPT;
}

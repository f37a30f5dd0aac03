/*
 * Builds the 65537-byte table that turns an RGB 565 colour into a palette index, and tests
 * palettes for alpha. Run lists the opaque entries by cell of a coarse grid, gives a single entry
 * to cells left empty, then looks up each of the 65536 colours in the list of its own cell. The
 * steps share m_cells, m_nodes and m_squares, so their order is fixed: distances need the squares,
 * and filling needs all insertions done. The result is a MemAlloc block that the caller hands back
 * through ImgPalFreeInverse.
 */
#include "Engine/graphics/Img/ImgPal.h"

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"

namespace {

constexpr uint32_t kCellsPerAxis = 15;
constexpr uint32_t kCells = kCellsPerAxis * kCellsPerAxis * kCellsPerAxis;  // 3375
// An entry enters at most 2 cells per axis, so 8 in all, and filling adds at most one node to a
// cell; the node pool cannot outgrow this sum.
constexpr uint32_t kMaxNodes = 8 * 256 + kCells;                            // 5423
constexpr uint32_t kNone = 0xFFFFFFFFu;

inline uint32_t pAlpha(uint32_t c) { return c >> 24; }
inline uint32_t pRed(uint32_t c) { return (c >> 16) & 255; }
inline uint32_t pGreen(uint32_t c) { return (c >> 8) & 255; }
inline uint32_t pBlue(uint32_t c) { return c & 255; }

// Cell k takes the values 16k + 8 to 16k + 23, and the clamps stretch the first and last cell to
// the ends of the range: 23 gives 0, 24 gives 1, 255 gives 14.
inline uint32_t pCellOf(uint32_t value) {
    int32_t k = int32_t((value + 8) >> 4) - 1;
    if (k < 0) k = 0;
    if (k > 14) k = 14;
    return uint32_t(k);
}

inline uint32_t pCellIndex(uint32_t r, uint32_t g, uint32_t b) { return r * 225 + g * 15 + b; }

// (a - b)^2 for every pair of components, at a * 256 + b: the same for every
// palette, so it is built once for the process.
struct SquareTable {
    SquareTable() {
        // The unsigned difference may wrap, but its square is still right modulo 2^32: 0 - 1
        // squared gives 1.
        for (uint32_t a = 0; a < 256; ++a)
            for (uint32_t b = 0; b < 256; ++b) values[a * 256 + b] = (a - b) * (a - b);
    }
    uint32_t values[65536];
};

}  // namespace

// Cell grid over the colour cube: each cell lists the opaque entries that lie
// in or next to it; a query compares only the entries of its own cell.
class CImgPalMatcher {
public:
    CImgPalMatcher(const uint32_t palette[256], ImgPalInverse* table)
        : m_palette(palette), m_table(table) {}

    void Run() {
        pImgPalMatcherInit();
        pImgPalMatcherInitSquares();
        pImgPalMatcherInsertAll();
        pImgPalMatcherFillEmpty();
        pImgPalMatcherBuildTable();
        m_nodes.Free();
    }

private:
    struct Node {
        uint32_t entry;  // palette index
        uint32_t next;   // next node of the cell, or kNone
    };

    void pImgPalMatcherInit() {
        m_nodes.Reserve(kMaxNodes);
        for (uint32_t& head : m_cells) head = kNone;
    }

    void pImgPalMatcherInitSquares() {
        static const SquareTable table;
        m_squares = table.values;
    }

    // Prepending makes a list run from the newest entry to the oldest, and the tie rule in
    // pImgPalMatcherBuildTable counts on that order.
    void pImgPalMatcherAddToCell(uint32_t cell, uint32_t entry) {
        ASSERT(m_nodes.Count() < kMaxNodes);
        m_nodes.Append(Node{entry, m_cells[cell]});
        m_cells[cell] = m_nodes.Count() - 1;
    }

    void pImgPalMatcherInsert(uint32_t entry) {
        uint32_t c = m_palette[entry];
        uint32_t lo[3], hi[3];
        const uint32_t comps[3] = {pRed(c), pGreen(c), pBlue(c)};
        for (int i = 0; i < 3; ++i) {
            // Cell k receives the components 16k to 16k + 31, which for an inner cell is 8 more on
            // both sides than it is queried for. Component 40 has n = 2 and goes into cells 1 and
            // 2; 0 to 15 and 240 to 255 go into one cell.
            uint32_t n = comps[i] >> 4;
            lo[i] = n == 0 ? 0 : n - 1;
            hi[i] = n == 15 ? 14 : n;
        }
        for (uint32_t r = lo[0]; r <= hi[0]; ++r)
            for (uint32_t g = lo[1]; g <= hi[1]; ++g)
                for (uint32_t b = lo[2]; b <= hi[2]; ++b)
                    pImgPalMatcherAddToCell(pCellIndex(r, g, b), entry);
    }

    void pImgPalMatcherInsertAll() {
        for (uint32_t i = 0; i < 256; ++i)
            if (pAlpha(m_palette[i]) >= 128) pImgPalMatcherInsert(i);
    }

    static uint32_t pImgPalCellCenter(uint32_t k) { return 16 * k + 16; }

    uint32_t pDistance(uint32_t r, uint32_t g, uint32_t b, uint32_t entry) const {
        uint32_t c = m_palette[entry];
        return m_squares[r * 256 + pRed(c)] + m_squares[g * 256 + pGreen(c)] +
               m_squares[b * 256 + pBlue(c)];
    }

    // Every colour of an empty cell gets the one entry closest to the cell's centre. Entries are
    // walked upwards here, so the highest index wins a tie. With no opaque entry the cells stay at
    // kNone.
    void pImgPalMatcherFillEmpty() {
        for (uint32_t cell = kCells; cell-- > 0;) {
            if (m_cells[cell] != kNone) continue;
            uint32_t r = pImgPalCellCenter(cell / 225), g = pImgPalCellCenter(cell / 15 % 15),
                     b = pImgPalCellCenter(cell % 15);
            uint32_t best = kNone, bestDist = 0;
            for (uint32_t i = 0; i < 256; ++i) {
                if (pAlpha(m_palette[i]) < 128) continue;
                uint32_t d = pDistance(r, g, b, i);
                if (best == kNone || d <= bestDist) {
                    best = i;
                    bestDist = d;
                }
            }
            if (best != kNone) pImgPalMatcherAddToCell(cell, best);
        }
    }

    void pImgPalMatcherBuildTable() {
        // Entry 65536: the first entry with the lowest alpha.
        uint32_t lowest = 0;
        for (uint32_t i = 1; i < 256; ++i)
            if (pAlpha(m_palette[i]) < pAlpha(m_palette[lowest])) lowest = i;

        for (uint32_t v = 0; v < 65536; ++v) {
            uint32_t r5 = v >> 11, g6 = (v >> 5) & 63, b5 = v & 31;
            uint32_t r = r5 << 3 | r5 >> 2, g = g6 << 2 | g6 >> 4, b = b5 << 3 | b5 >> 2;
            uint32_t best = kNone, bestDist = 0;
            // Lists run from high to low index, so <= lets the lowest index win a tie: in a cell
            // that lists equal entries 3 and 7, the table gets 3.
            for (uint32_t n = m_cells[pCellIndex(pCellOf(r), pCellOf(g), pCellOf(b))]; n != kNone;
                 n = m_nodes[n].next) {
                uint32_t d = pDistance(r, g, b, m_nodes[n].entry);
                if (best == kNone || d <= bestDist) {
                    best = m_nodes[n].entry;
                    bestDist = d;
                }
            }
            // Without any opaque entry no colour has a match: use the transparent entry.
            m_table[v] = uint8_t(best != kNone ? best : lowest);
        }
        m_table[65536] = uint8_t(lowest);
    }

    const uint32_t* m_palette;
    ImgPalInverse* m_table;
    uint32_t m_cells[kCells];
    Array<Node> m_nodes;
    const uint32_t* m_squares = nullptr;
};

ImgPalInverse* ImgPalCreateInverse(const uint32_t palette[256]) {
    auto* table =
        static_cast<ImgPalInverse*>(MemAlloc(IMG_PAL_INVERSE_BYTES, 0, "ImgPal", __LINE__));
    CImgPalMatcher matcher(palette, table);
    matcher.Run();
    return table;
}

void ImgPalFreeInverse(ImgPalInverse* inverse) {
    ASSERTMSG(inverse, "ImgPal: no inverse to free");
    MemFree(inverse);
}

// Stricter than the matcher's threshold of 128: an entry with alpha 200 takes part in matching as
// opaque, yet makes this return 1.
uint32_t ImgPalHasAlpha(const uint32_t palette[256]) {
    for (uint32_t i = 0; i < 256; ++i)
        if (pAlpha(palette[i]) < 255) return 1;
    return 0;
}

// HTEX and HTTX textures: probe, decoder and encoder.

#include "Engine/graphics/Img/ImgHtex.h"

#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/Img/ImgCalc.h"
#include "Engine/graphics/Img/ImgDxt.h"

namespace {

// Same order as the format ids from DXT1 to DXTN, so a tag's index plus IMG_FORMAT_DXT1 is the
// format, and the encoder subtracts to get back.
constexpr char kTags[8][4] = {{'D', 'X', 'T', '1'}, {'D', 'X', 'T', '2'}, {'D', 'X', 'T', '3'},
                              {'D', 'X', 'T', '4'}, {'D', 'X', 'T', '5'}, {'D', 'X', 'T', 'A'},
                              {'D', 'X', 'T', 'L'}, {'D', 'X', 'T', 'N'}};

// Words of a block and which parts it has: the first part (alpha, or the
// brightness block of DXTL) and the colour part.
struct Layout {
    uint32_t words;
    bool first;
    bool colour;
};

// DXTN takes the last line as well: it has a first part, but neither alpha predicate below accepts
// it, so its first words travel raw.
Layout pLayout(ImgFormat format) {
    if (format == IMG_FORMAT_DXT1) return {2, false, true};
    if (format == IMG_FORMAT_DXTA) return {2, true, false};
    return {4, true, true};
}

bool pExplicitAlpha(ImgFormat f) { return f == IMG_FORMAT_DXT2 || f == IMG_FORMAT_DXT3; }
bool pInterpAlpha(ImgFormat f) {
    return f == IMG_FORMAT_DXT4 || f == IMG_FORMAT_DXT5 || f == IMG_FORMAT_DXTA ||
           f == IMG_FORMAT_DXTL;
}

// Levels of the full chain: until both sides shifted by the count are 0.
uint32_t pChainLength(uint32_t w, uint32_t h) {
    // A 256 by 64 image gives 9, the longer side deciding. The limit of 32 keeps the shift defined
    // for sides that use the top bit.
    uint32_t n = 0;
    while (n < 32 && ((w >> n) | (h >> n))) ++n;
    return n;
}

// Counted in blocks: 0, 1, 30 and 31 of each group of 32 are border lines. On a side of 64 blocks
// that makes 8 lines, leaving 56 inner ones.
bool pBorderLine(uint32_t v) {
    uint32_t m = v % 32;
    return m < 2 || m >= 30;
}

bool pMirrorLevel(ImgFormat format, uint32_t w, uint32_t h) {
    return pExplicitAlpha(format) && w == 256 && h == 256;
}

// 64 * 64 - 56 * 56 = 4096 - 3136 = 960. It has to follow pBorderLine if that rule changes.
constexpr uint32_t kMirrorBlocks = 960;  // border blocks of a 64x64-block level

// One bit per block.
class CBlockBits {
public:
    // The passes take a set bit as "already handled", so each level must start from words that are
    // zero.
    void Reset(uint32_t blocks) {
        m_words.Clear();
        m_words.GrowCount((blocks + 31) / 32, true);
    }
    bool Get(uint32_t i) const { return (m_words[i / 32] >> (i % 32)) & 1; }
    void Set(uint32_t i) { m_words[i / 32] |= 1u << (i % 32); }

private:
    Array<uint32_t> m_words;
};

// Reads the stream of a chunk MSB first; bits past the chunk's whole words read as 0.
class CBitReader {
public:
    explicit CBitReader(ByteReader payload) : m_payload(payload) {}
    // A new word is fetched only when its first bit is needed, which lets WordsUsed tell where the
    // raw words begin.
    uint32_t Read(uint32_t n) {
        uint32_t v = 0;
        for (uint32_t i = 0; i < n; ++i, ++m_pos) {
            // A failed reader gives 0 words from then on.
            if (m_pos % 32 == 0) m_word = m_payload.U32();
            v = v << 1 | ((m_word >> (31 - m_pos % 32)) & 1);
        }
        return v;
    }
    // Code 1 is a run of 1, code 01 a run of 18, and 00 with four more bits a run of 2 to 17. For
    // example 001111 gives 17 - 15 = 2 and 000000 gives 17.
    uint32_t Length() {
        if (Read(1)) return 1;
        if (Read(1)) return 18;
        return 17 - Read(4);
    }
    // With three classes the codes are 0, 10 and 11 for classes 0, 1 and 2; with two classes a
    // single bit is enough.
    uint32_t Class(bool threeClass) {
        if (!Read(1)) return 0;
        return threeClass ? 1 + Read(1) : 1;
    }
    // Words the stream touched.
    uint64_t WordsUsed() const { return (m_pos + 31) / 32; }

private:
    ByteReader m_payload;
    uint32_t m_word = 0;
    uint64_t m_pos = 0;
};

// Runs one pass of the decoder over the blocks not in test.
template <class Apply>
void pDecodePass(CBitReader& rd, const CBlockBits& test, uint32_t blocks, bool threeClass,
                 Apply apply) {
    // Runs count only the blocks not in test, so a run may stretch across handled ones. The
    // position moves forward only, which is why apply may set the current block's bit in test
    // itself. A run longer than the blocks left is cut off, and an exhausted stream reads as runs
    // of 17 in class 0, so the loop still ends.
    uint32_t pos = 0;
    while (pos < blocks && test.Get(pos)) ++pos;
    while (pos < blocks) {
        uint32_t len = rd.Length();
        uint32_t cls = rd.Class(threeClass);
        while (len > 0 && pos < blocks) {
            if (cls) apply(pos, cls);
            --len;
            ++pos;
            while (pos < blocks && test.Get(pos)) ++pos;
        }
    }
}

// The offset is computed in 64 bits so that large levels do not wrap.
inline uint8_t* pWord(uint8_t* level, uint32_t block, uint32_t blockWords, uint32_t k) {
    return level + (uint64_t(block) * blockWords + k) * 4;
}

// Block (bx, by) rebuilt from block (sx, sy), mirrored left-right and/or top-bottom.
void pMirrorBlock(uint8_t* dst, const uint8_t* src, bool flipX, bool flipY) {
    // Works only for explicit alpha: 16 fields of 4 bits, followed by the colour pair and 16
    // indices of 2 bits. With flipX alone, the texel in column 0 takes the field of column 3. The
    // colour pair is copied as it is, because moving texels does not change the palette.
    uint64_t alpha = uint64_t(ByteLoad32(src)) | uint64_t(ByteLoad32(src + 4)) << 32;
    uint32_t idx = ByteLoad32(src + 12), outIdx = 0;
    uint64_t outAlpha = 0;
    for (uint32_t r = 0; r < 4; ++r)
        for (uint32_t c = 0; c < 4; ++c) {
            uint32_t sr = flipY ? 3 - r : r, sc = flipX ? 3 - c : c;
            outAlpha |= ((alpha >> (4 * (4 * sr + sc))) & 15) << (4 * (4 * r + c));
            outIdx |= ((idx >> (2 * (4 * sr + sc))) & 3) << (2 * (4 * r + c));
        }
    ByteStore32(dst, uint32_t(outAlpha));
    ByteStore32(dst + 4, uint32_t(outAlpha >> 32));
    ByteStore32(dst + 8, ByteLoad32(src + 8));
    ByteStore32(dst + 12, outIdx);
}

// Decodes the level from a chunk's flags and a reader over its payload.
void pDecodeLevel(uint32_t flags, const ByteReader& payload, ImgFormat format, uint32_t w,
                  uint32_t h, uint8_t* dst, CBlockBits& doneA, CBlockBits& doneB) {
    const uint32_t bw = (w + 3) / 4, blocks = bw * ((h + 3) / 4);
    const Layout L = pLayout(format);
    // The colour part is the last two words: word 0 for DXT1, word 2 for blocks of four words.
    // DXTA gets 0 too, but its colour branches are skipped.
    const uint32_t colourAt = L.words - 2;
    // doneA marks blocks whose first part needs no raw words, doneB those whose colour part needs
    // none. The encoder must set the same bits in the same order of passes, or the two sides
    // disagree on which block a run or raw word belongs to.
    doneA.Reset(blocks);
    doneB.Reset(blocks);
    // Without flags there is no stream at all and the payload starts directly with raw words.
    CBitReader rd(flags ? payload : ByteReader());

    // Border blocks are marked before any pass, so neither the runs nor the raw words mention
    // them; they are filled in at the end.
    const bool mirror = (flags & IMG_HTEX_MIRROR) && pMirrorLevel(format, w, h);
    if (mirror)
        for (uint32_t i = 0; i < blocks; ++i)
            if (pBorderLine(i % bw) || pBorderLine(i / bw)) {
                doneA.Set(i);
                doneB.Set(i);
            }
    if ((flags & IMG_HTEX_TRANSPARENT) && format == IMG_FORMAT_DXT1)
        pDecodePass(rd, doneB, blocks, false, [&](uint32_t i, uint32_t) {
            // The first colour 0xFFFE is below the second, 0xFFFF, which selects DXT1's
            // three-colour mode, where index 3 is transparent. The second word sets index 3 for
            // the 16 texels.
            ByteStore32(pWord(dst, i, L.words, 0), 0xFFFFFFFEu);
            ByteStore32(pWord(dst, i, L.words, 1), 0xFFFFFFFFu);
            doneA.Set(i);
            doneB.Set(i);
        });
    if ((flags & IMG_HTEX_ALPHA4) && pExplicitAlpha(format)) {
        uint32_t nibble = rd.Read(4);
        pDecodePass(rd, doneB, blocks, true, [&](uint32_t i, uint32_t cls) {
            // Class 1 means alpha 0 and class 2 the common nibble in 16 copies: 0xA becomes
            // 0xAAAAAAAA. Only doneA is set, since the block's colours are still to come.
            uint32_t v = cls == 2 ? nibble * 0x11111111u : 0;
            ByteStore32(pWord(dst, i, L.words, 0), v);
            ByteStore32(pWord(dst, i, L.words, 1), v);
            doneA.Set(i);
        });
    }
    if ((flags & IMG_HTEX_ALPHA8) && pInterpAlpha(format)) {
        uint32_t value = rd.Read(8);
        pDecodePass(rd, doneB, blocks, true, [&](uint32_t i, uint32_t cls) {
            // Multiplying by 257 puts the value in both end points, for example 0x80 gives 0x8080.
            // The indices are 0, so the 16 texels take the first end point.
            ByteStore32(pWord(dst, i, L.words, 0), cls == 2 ? value * 257 : 0);
            ByteStore32(pWord(dst, i, L.words, 1), 0);
            doneA.Set(i);
        });
    }
    if ((flags & IMG_HTEX_SOLID) && L.colour) {
        // The colour is stored without alpha; the block is built once and copied to the blocks of
        // class 1.
        uint32_t rgb = rd.Read(24), solid[2];
        ImgDxtEncodeSolidBlock(solid, 0xFF000000u | rgb, format == IMG_FORMAT_DXT1);
        pDecodePass(rd, doneB, blocks, false, [&](uint32_t i, uint32_t) {
            ByteStore32(pWord(dst, i, L.words, colourAt), solid[0]);
            ByteStore32(pWord(dst, i, L.words, colourAt + 1), solid[1]);
            doneB.Set(i);
        });
    }

    // Raw words after those the stream touched; reads past the chunk give 0.
    ByteReader raw = payload;
    // The raw words start on the next whole word after the stream: 33 bits read means that 2 words
    // are skipped.
    raw.Skip(flags ? 4 * rd.WordsUsed() : 0);
    auto next = [&]() { return raw.U32(); };
    if (L.first)
        for (uint32_t i = 0; i < blocks; ++i)
            if (!doneA.Get(i)) {
                ByteStore32(pWord(dst, i, L.words, 0), next());
                ByteStore32(pWord(dst, i, L.words, 1), next());
            }
    if (L.colour) {
        // The raw colour parts are split: first the colour pairs of the remaining blocks, then
        // their index words. The first parts above come in pairs per block instead. pEncodeLevel
        // appends in this order.
        for (uint32_t i = 0; i < blocks; ++i)
            if (!doneB.Get(i)) ByteStore32(pWord(dst, i, L.words, colourAt), next());
        for (uint32_t i = 0; i < blocks; ++i)
            if (!doneB.Get(i)) ByteStore32(pWord(dst, i, L.words, colourAt + 1), next());
    }

    // Has to run last, because it copies from inner blocks that the passes and raw words have just
    // completed. The fixed 64 and 4 hold because pMirrorLevel admits only 256 by 256 levels with
    // blocks of four words.
    if (mirror)
        for (uint32_t by = 0; by < 64; ++by)
            for (uint32_t bx = 0; bx < 64; ++bx) {
                bool fx = pBorderLine(bx), fy = pBorderLine(by);
                if (!fx && !fy) continue;
                // The XOR reflects across the edge of the border: 0 and 1 take from 3 and 2, 30
                // and 31 from 29 and 28. An axis that is not on a border line keeps its
                // coordinate.
                uint32_t sx = fx ? bx ^ 3 : bx, sy = fy ? by ^ 3 : by;
                ASSERTMSG(!pBorderLine(sx) && !pBorderLine(sy),
                          "ImgHtex: mirror source is a border block");
                pMirrorBlock(pWord(dst, by * 64 + bx, 4, 0), pWord(dst, sy * 64 + sx, 4, 0), fx,
                             fy);
            }
}

// ---- Encoder ----

class CBitWriter {
public:
    // Clears the caller's array, so the same one can serve level after level.
    explicit CBitWriter(Array<uint32_t>* words) : m_words(words) { m_words->Clear(); }
    void Write(uint32_t value, uint32_t n) {
        for (uint32_t i = n; i-- > 0; ++m_pos) {
            // A word is appended only when its first bit is written. The count therefore equals
            // what CBitReader::WordsUsed gives after reading the same bits.
            if (m_pos % 32 == 0) m_words->Append(0u);
            if ((value >> i) & 1) m_words->Last() |= 1u << (31 - m_pos % 32);
        }
    }

private:
    Array<uint32_t>* m_words;
    uint64_t m_pos = 0;
};

// These costs must agree with the codes written in pRuns and read by CBitReader, because pTryPass
// decides by them.
inline uint32_t pLengthBits(uint32_t len) { return len == 1 ? 1 : len == 18 ? 2 : 6; }
inline uint32_t pClassBits(uint32_t cls, bool threeClass) { return threeClass && cls ? 2 : 1; }

// Forms the runs of a pass over the blocks not in test; returns their cost in
// bits, and writes them when a writer is given.
uint64_t pRuns(const Array<uint8_t>& cls, const CBlockBits& test, uint32_t blocks, bool threeClass,
               CBitWriter* out) {
    uint64_t cost = 0;
    uint32_t runClass = 0, runLen = 0;
    // Ends the open run, if there is one. Called without a writer it only adds up the cost, so the
    // estimate and the output come from the same run splitting.
    auto flush = [&]() {
        if (!runLen) return;
        cost += pLengthBits(runLen) + pClassBits(runClass, threeClass);
        if (out) {
            if (runLen == 1)
                out->Write(1, 1);
            else if (runLen == 18)
                out->Write(1, 2);
            else
                out->Write(17 - runLen, 6);
            if (runClass == 0)
                out->Write(0, 1);
            else if (threeClass)
                out->Write(runClass == 1 ? 2 : 3, 2);
            else
                out->Write(1, 1);
        }
        runLen = 0;
    };
    for (uint32_t i = 0; i < blocks; ++i) {
        if (test.Get(i)) continue;
        // A run closes when the class changes or at 18 blocks, the longest code. 40 equal blocks
        // become runs of 18, 18 and 4.
        if (runLen && (cls[i] != runClass || runLen == 18)) flush();
        runClass = cls[i];
        ++runLen;
    }
    flush();
    return cost;
}

// Decides whether a pass pays and, if so, writes it and marks its blocks.
template <class Mark>
bool pTryPass(const Array<uint8_t>& cls, const CBlockBits& test, uint32_t blocks, bool threeClass,
              uint32_t value, uint32_t valueBits, CBitWriter& out, Mark mark) {
    // Each block taken saves two raw words, 64 bits. The pass is refused unless it costs fewer
    // bits than that, which also refuses it when no block qualifies. As this holds for each pass,
    // the stream cannot outgrow the words it replaces, even rounded up to whole words;
    // ImgHtexEncode sizes its buffer on that.
    uint64_t taken = 0;
    for (uint32_t i = 0; i < blocks; ++i)
        if (!test.Get(i) && cls[i]) ++taken;
    uint64_t cost = valueBits + pRuns(cls, test, blocks, threeClass, nullptr);
    if (cost >= 64 * taken) return false;
    out.Write(value, valueBits);
    pRuns(cls, test, blocks, threeClass, &out);
    // Marks come after the second pRuns, because mark may change test and both calls must see the
    // same blocks.
    for (uint32_t i = 0; i < blocks; ++i)
        if (!test.Get(i) && cls[i]) mark(i);
    return true;
}

// Common value of a class-2 run: the first value whose count rises above all others.
struct CMostFrequent {
    uint32_t counts[256] = {};
    uint32_t best = 0, bestCount = 0;
    // On a tie the value that reached the count first stays: 5, 7, 7, 5 leaves 7. With nothing
    // added, best remains 0.
    void Add(uint32_t v) {
        if (++counts[v] > bestCount) {
            bestCount = counts[v];
            best = v;
        }
    }
};

// Encodes one level; returns the chunk's flags. stream and raw receive the words.
uint32_t pEncodeLevel(const uint8_t* level, ImgFormat format, uint32_t w, uint32_t h,
                      bool mirrorPass, Array<uint32_t>* stream, Array<uint32_t>* raw) {
    const uint32_t bw = (w + 3) / 4, blocks = bw * ((h + 3) / 4);
    const Layout L = pLayout(format);
    const uint32_t colourAt = L.words - 2;
    // Word k of block i, addressed as pWord does for the decoder.
    auto word = [&](uint32_t i, uint32_t k) {
        return ByteLoad32(level + (uint64_t(i) * L.words + k) * 4);
    };
    CBlockBits doneA, doneB;
    doneA.Reset(blocks);
    doneB.Reset(blocks);
    Array<uint8_t> cls;
    cls.GrowCount(blocks, true);
    CBitWriter out(stream);
    uint32_t flags = 0;
    auto markA = [&](uint32_t i) { doneA.Set(i); };
    auto markB = [&](uint32_t i) { doneB.Set(i); };
    auto markAB = [&](uint32_t i) {
        doneA.Set(i);
        doneB.Set(i);
    };

    // The border's own content is dropped here; after decoding it shows the reflected inner
    // blocks, whatever it held before.
    if (mirrorPass) {
        flags |= IMG_HTEX_MIRROR;
        for (uint32_t i = 0; i < blocks; ++i)
            if (pBorderLine(i % bw) || pBorderLine(i / bw)) markAB(i);
    }
    if (format == IMG_FORMAT_DXT1) {
        for (uint32_t i = 0; i < blocks; ++i) {
            uint32_t e = word(i, 0);
            // Index 3 for the 16 texels, with the first colour not above the second, is a fully
            // transparent block. Its colour pair is not kept, since the decoder writes a fixed
            // one.
            cls[i] = word(i, 1) == 0xFFFFFFFFu && (e & 0xFFFF) <= (e >> 16);
        }
        if (pTryPass(cls, doneB, blocks, false, 0, 0, out, markAB)) flags |= IMG_HTEX_TRANSPARENT;
    }
    if (pExplicitAlpha(format)) {
        CMostFrequent common;
        for (uint32_t i = 0; i < blocks; ++i) {
            uint32_t a0 = word(i, 0), a1 = word(i, 1), nib = a0 & 15;
            // Comparing with the repeated low nibble checks 16 texels at once: 0x77777777 in both
            // words passes, 0x77777778 does not.
            bool constant = a0 == a1 && a0 == nib * 0x11111111u;
            cls[i] = constant ? 3 : 0;  // provisional: constant
            // Zero has a class of its own, so it must not compete for the common value. Mirrored
            // blocks are left out because the pass skips them.
            if (constant && nib && !doneB.Get(i)) common.Add(nib);
        }
        for (uint32_t i = 0; i < blocks; ++i) {
            uint32_t nib = word(i, 0) & 15;
            // A constant block with some other value falls back to class 0 and is stored raw.
            cls[i] = cls[i] ? (nib == 0 ? 1 : nib == common.best ? 2 : 0) : 0;
        }
        if (pTryPass(cls, doneB, blocks, true, common.best, 4, out, markA))
            flags |= IMG_HTEX_ALPHA4;
    }
    if (pInterpAlpha(format)) {
        // The 48 bits of 3-bit indices begin in the upper half of word 0, so word 1 starts in the
        // middle of an index. Entry k is what word 1 looks like when the 16 indices are k.
        static const uint32_t kUniform[8] = {0x00000000u, 0x24924924u, 0x49249249u, 0x6DB6DB6Du,
                                             0x92492492u, 0xB6DB6DB6u, 0xDB6DB6DBu, 0xFFFFFFFFu};
        CMostFrequent common;
        Array<uint8_t> values;
        values.GrowCount(blocks, true);
        for (uint32_t i = 0; i < blocks; ++i) {
            uint32_t a0 = word(i, 0), a1 = word(i, 1);
            // Bit 8 of word 1 is index bit 24, a multiple of 3, so the 16 bits from there must
            // equal the first 16. For index 1 both are 0x9249.
            bool constant = std::find(kUniform, kUniform + 8, a1) != kUniform + 8 &&
                            ((a1 >> 8) & 0xFFFF) == a0 >> 16;
            cls[i] = 0;
            if (!constant) continue;
            uint32_t table[8];
            ImgDxtAlphaTable(table, a0 & 255, (a0 >> 8) & 255);
            // As the indices are equal, the first one gives the block's value. Decoding rebuilds
            // that value from equal end points, not the original bytes.
            values[i] = uint8_t(table[(a0 >> 16) & 7]);
            cls[i] = 3;
            if (values[i] && !doneB.Get(i)) common.Add(values[i]);
        }
        for (uint32_t i = 0; i < blocks; ++i)
            cls[i] = cls[i] ? (values[i] == 0 ? 1 : values[i] == common.best ? 2 : 0) : 0;
        if (pTryPass(cls, doneB, blocks, true, common.best, 8, out, markA))
            flags |= IMG_HTEX_ALPHA8;
    }
    if (L.colour) {
        // Candidates: blocks with one opaque colour everywhere.
        Array<uint32_t> colours;
        Array<uint32_t> shown;
        shown.GrowCount(blocks, true);
        for (uint32_t i = 0; i < blocks; ++i) {
            cls[i] = 0;
            uint32_t idx = word(i, colourAt + 1);
            // The multiples of 0x55555555 that fit in 32 bits are exactly the four words whose
            // 2-bit fields are equal, so one remainder finds blocks with a single index.
            if (doneB.Get(i) || idx % 0x55555555u != 0) continue;
            uint32_t table[4];
            ImgDxtColorTable(table, word(i, colourAt), true);
            uint32_t c = table[idx & 3];
            // Rejects an index that stands for transparency, as the stored 24 bits cannot express
            // it.
            if ((c >> 24) != 255) continue;
            shown[i] = c & 0xFFFFFF;
            cls[i] = 1;
            colours.Append(c & 0xFFFFFF);
        }
        if (colours.Count()) {
            // Sorting places equal colours next to each other, so the longest stretch is the most
            // frequent. On a tie the numerically smallest colour wins.
            std::sort(colours.begin(), colours.end());
            uint32_t common = colours[0], bestCount = 0;
            for (uint32_t i = 0; i < colours.Count();) {
                uint32_t j = i;
                while (j < colours.Count() && colours[j] == colours[i]) ++j;
                if (j - i > bestCount) {
                    bestCount = j - i;
                    common = colours[i];
                }
                i = j;
            }
            for (uint32_t i = 0; i < blocks; ++i) cls[i] = cls[i] && shown[i] == common;
            // The stored colour must rebuild to itself.
            uint32_t stable = common;
            bool isStable = false;
            // Each round encodes the colour, reads it back and continues with the result, until a
            // round returns its input. If 16 rounds do not get there, the pass is left out and the
            // blocks stay raw.
            for (uint32_t iter = 0; iter < 16 && !isStable; ++iter) {
                uint32_t block[2], table[4];
                ImgDxtEncodeSolidBlock(block, 0xFF000000u | stable, format == IMG_FORMAT_DXT1);
                ImgDxtColorTable(table, block[0], true);
                uint32_t c = table[block[1] & 3] & 0xFFFFFF;
                isStable = c == stable;
                stable = c;
            }
            if (isStable && pTryPass(cls, doneB, blocks, false, stable, 24, out, markB))
                flags |= IMG_HTEX_SOLID;
        }
    }

    // Whatever no pass took is stored unchanged, in the order in which pDecodeLevel reads it.
    raw->Clear();
    if (L.first)
        for (uint32_t i = 0; i < blocks; ++i)
            if (!doneA.Get(i)) {
                raw->Append(word(i, 0));
                raw->Append(word(i, 1));
            }
    if (L.colour) {
        for (uint32_t i = 0; i < blocks; ++i)
            if (!doneB.Get(i)) raw->Append(word(i, colourAt));
        for (uint32_t i = 0; i < blocks; ++i)
            if (!doneB.Get(i)) raw->Append(word(i, colourAt + 1));
    }
    return flags;
}

}  // namespace

uint32_t ImgHtexProbe(const uint8_t* data, uint32_t size, ImgFormat* format, ImgSize* imgSize,
                      uint32_t* levels) {
    // 20 bytes are the 12-byte file header plus one chunk header of 8. The outputs are written
    // only on success.
    if (!data || size < 20) return 0;
    ByteReader r(data, size);
    const uint32_t magic = r.U32();
    uint8_t tag[4];
    r.Bytes(tag, 4);
    const uint32_t w = r.U16(), h = r.U16();
    if (!r.Ok() || (magic != IMG_HTEX_MAGIC && magic != IMG_HTTX_MAGIC)) return 0;
    ImgFormat f = IMG_FORMAT_NONE;
    for (uint32_t i = 0; i < 8; ++i)
        if (tag[0] == uint8_t(kTags[i][0]) && tag[1] == uint8_t(kTags[i][1]) &&
            tag[2] == uint8_t(kTags[i][2]) && tag[3] == uint8_t(kTags[i][3]))
            f = IMG_FORMAT_DXT1 + i;
    if (f == IMG_FORMAT_NONE) return 0;
    // An empty image has nothing to decode into.
    if (w == 0 || h == 0) return 0;
    const uint32_t chain = pChainLength(w, h);
    uint32_t n = 0;
    for (;;) {
        // Stops after the full chain or at the end of the data, whichever comes first, so an image
        // may hold fewer levels than its size allows.
        if (n == chain) break;
        // The chunk's size counts its 8-byte header.
        const uint32_t chunk = r.U32(), flags = r.U32();
        // A chunk needs at least one byte beyond its header, and only the five low flag bits may
        // be set.
        if (!r.Ok() || chunk < 9 || flags > 31) return 0;
        ByteReader payload = r.Sub(chunk - 8);
        if (!r.Ok()) return 0;
        // Every block that is not a mirrored border takes at least a sixth of a
        // bit (a run of 18 blocks costs 3 bits); a chunk too small for its level
        // cannot come from the encoder.
        uint32_t lw = ImgCalcLevelSide(w, n), lh = ImgCalcLevelSide(h, n);
        uint64_t blocks = uint64_t((lw + 3) / 4) * ((lh + 3) / 4);
        if ((flags & IMG_HTEX_MIRROR) && pMirrorLevel(f, lw, lh)) blocks -= kMirrorBlocks;
        // A payload of 4 bytes can account for at most 4 * 8 * 6 = 192 blocks. Without this bound
        // a tiny file could announce a huge image.
        if (uint64_t(payload.Size()) * 8 * 6 < blocks) return 0;
        ++n;
        if (r.AtEnd()) break;
    }
    *format = f;
    imgSize->width = w;
    imgSize->height = h;
    *levels = n;
    return 1;
}

void ImgHtexDecode(const uint8_t* data, uint32_t size, ImgFormat format, const ImgSize* imgSize,
                   uint32_t levels, uint8_t** levelTable, const uint32_t* palette) {
    ASSERTMSG(!palette, "ImgHtex: block formats have no palette");
    ASSERTMSG(format >= IMG_FORMAT_DXT1 && format <= IMG_FORMAT_DXTN,
              "ImgHtex: not a block format");
    uint32_t w = imgSize->width, h = imgSize->height;
    CBlockBits doneA, doneB;
    // The chunks were checked by ImgHtexProbe.
    ByteReader r(data, size);
    // Passes over magic, tag, width and height, which the caller supplies again as format and
    // imgSize.
    r.Skip(12);
    for (uint32_t level = 0; level < levels; ++level) {
        const uint32_t chunk = r.U32(), flags = r.U32();
        // A size below 9 would wrap in the subtraction; asking for an impossible length makes the
        // reader fail instead, which the assertion reports.
        const ByteReader payload = r.Sub(chunk >= 9 ? chunk - 8 : ~0ull);
        ASSERTMSG(r.Ok(), "ImgHtex: chunk outside the data");
        pDecodeLevel(flags, payload, format, w, h, levelTable[level], doneA, doneB);
        w = w > 1 ? w >> 1 : 1;
        h = h > 1 ? h >> 1 : 1;
    }
}

uint32_t ImgHtexEncode(uint8_t* const* levelTable, ImgFormat format, const ImgSize* imgSize,
                       uint32_t levels, uint32_t magic, Array<uint8_t>* out) {
    if (format >= IMG_FORMAT_COUNT || !(ImgFormatGetFlags(format) & IMG_FMT_BLOCK)) return 0;
    // The header stores each side in 16 bits, and the probe rejects empty images.
    if (imgSize->width >= 65536 || imgSize->height >= 65536 || imgSize->width == 0 ||
        imgSize->height == 0 || levels == 0)
        return 0;
    // With the present format table the block flag already limits ids to this range. The test
    // guards kTags against a block format added outside it.
    if (format < IMG_FORMAT_DXT1 || format > IMG_FORMAT_DXTN) {
        ASSERTMSG(false, "ImgHtex: unknown block format");
        return 0;
    }
    const Layout L = pLayout(format);
    // Upper bound: the header plus, for each level, its raw blocks and 8 bytes of chunk header.
    // The buffer is made this large once, written through p, and cut to the real length at the
    // end.
    uint64_t worst = 12;
    for (uint32_t i = 0; i < levels; ++i) {
        uint64_t bw = (ImgCalcLevelSide(imgSize->width, i) + 3) / 4,
                 bh = (ImgCalcLevelSide(imgSize->height, i) + 3) / 4;
        worst += bw * bh * L.words * 4 + 8;
    }
    if (worst >= MEM_SIZE_LIMIT / 2) return 0;
    out->Clear();
    out->GrowCount(uint32_t(worst));
    uint8_t* p = out->Data();
    ByteStore32(p, magic);
    for (uint32_t k = 0; k < 4; ++k) p[4 + k] = uint8_t(kTags[format - IMG_FORMAT_DXT1][k]);
    p[8] = uint8_t(imgSize->width);
    p[9] = uint8_t(imgSize->width >> 8);
    p[10] = uint8_t(imgSize->height);
    p[11] = uint8_t(imgSize->height >> 8);
    uint64_t at = 12;
    Array<uint32_t> stream, raw;
    uint32_t w = imgSize->width, h = imgSize->height;
    for (uint32_t level = 0; level < levels; ++level) {
        // Only HTTX files mirror, and only in level 0. The flag is stored in the chunk, so the
        // decoder does not need the magic.
        bool mirror = magic == IMG_HTTX_MAGIC && level == 0 && pMirrorLevel(format, w, h);
        uint32_t flags = pEncodeLevel(levelTable[level], format, w, h, mirror, &stream, &raw);
        uint64_t chunk = 8 + 4 * uint64_t(stream.Count() + raw.Count());
        uint64_t levelBytes = uint64_t((w + 3) / 4) * ((h + 3) / 4) * L.words * 4;
        // Follows from the rule in pTryPass; the writes below have no other bounds check.
        ASSERTMSG(chunk <= levelBytes + 8, "ImgHtex: chunk larger than its level");
        ByteStore32(p + at, uint32_t(chunk));
        ByteStore32(p + at + 4, flags);
        at += 8;
        for (uint32_t v : stream) {
            ByteStore32(p + at, v);
            at += 4;
        }
        for (uint32_t v : raw) {
            ByteStore32(p + at, v);
            at += 4;
        }
        w = w > 1 ? w >> 1 : 1;
        h = h > 1 ? h >> 1 : 1;
    }
    out->SetCount(uint32_t(at));
    return 1;
}

// The unnamed parameter is a palette slot that block formats do not use. With this magic no level
// is mirrored.
uint32_t ImgHtexWrite(uint8_t* const* levelTable, const uint32_t*, ImgFormat format,
                      const ImgSize* imgSize, uint32_t levels, Array<uint8_t>* out) {
    return ImgHtexEncode(levelTable, format, imgSize, levels, IMG_HTEX_MAGIC, out);
}

// Differs from ImgHtexWrite only in the magic, which allows mirroring of a 256 by 256 level 0 in
// DXT2 or DXT3.
uint32_t ImgHttxWrite(uint8_t* const* levelTable, const uint32_t*, ImgFormat format,
                      const ImgSize* imgSize, uint32_t levels, Array<uint8_t>* out) {
    return ImgHtexEncode(levelTable, format, imgSize, levels, IMG_HTTX_MAGIC, out);
}

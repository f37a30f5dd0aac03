/*
 * Lays out images and cubes as single heap blocks, and checks or changes blocks laid out that way.
 * The allocators add up the sizes in 64 bits, refuse what exceeds the limit, and let pFillTable
 * write the addresses; the validators derive the same layout again and compare it through
 * pTableExact. Neither format nor dimensions are stored in the block, so callers must pass
 * matching values each time. The null word behind the last level address is what marks the level
 * count. Because levels lie smallest first, ImgImageSetLevels can often add or drop large levels
 * at the block's end without moving pixels.
 */
#include "Engine/graphics/Img/ImgMem.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Engine/graphics/Img/ImgCalc.h"

namespace {

// A table word is a pointer, so table sizes and level offsets differ between 32-bit and 64-bit
// builds.
constexpr uint32_t kWord = sizeof(ImgImage);

// Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8.
inline uint64_t pRound4(uint64_t v) { return (v + 3) & ~uint64_t(3); }
inline uint64_t pRoundWord(uint64_t v) { return (v + kWord - 1) & ~uint64_t(kWord - 1); }

// Bytes of the levels, each rounded up to 4; beyond the block limit the sum
// only needs to stay above it, so one oversized level answers just above the
// limit (a value that cannot wrap when the table's bytes are added).
uint64_t pLevelsBytes(ImgFormat format, const ImgSize* size, uint32_t levels) {
    uint64_t total = 0;
    for (uint32_t i = 0; i < levels; ++i) {
        uint64_t bytes = ImgCalcLevelBytes(format, size, i);
        if (bytes > IMG_MAX_BLOCK_BYTES) return IMG_MAX_BLOCK_BYTES + 1;
        total += pRound4(bytes);
    }
    return total;
}

// Writes a level table of tableWords words for levels laid out from start.
void pFillTable(ImgImage* table, uint32_t tableWords, uint8_t* start, ImgFormat format,
                const ImgSize* size, uint32_t levels) {
    // Walks from the last level to level 0. Levels 0 to 2 of 64, 16 and 4 bytes get the offsets
    // 20, 4 and 0 from start.
    uint8_t* p = start;
    for (uint32_t i = levels; i-- > 0;) {
        table[i] = p;
        p += pRound4(ImgCalcLevelBytes(format, size, i));
    }
    // The spare words must be null: ImgImageSetLevels counts levels up to the first null, and
    // pTableExact rejects anything else there.
    for (uint32_t i = levels; i < tableWords; ++i) table[i] = nullptr;
}

bool pSizeOk(const ImgSize* size) { return size->width != 0 && size->height != 0; }

// Checks that a level table of tableWords words describes levels laid out from start.
bool pTableExact(ImgImage* table, uint32_t tableWords, const uint8_t* start, ImgFormat format,
                 const ImgSize* size, uint32_t levels) {
    // Repeats the walk of pFillTable, so a change to the order or rounding in one must be made in
    // the other.
    const uint8_t* p = start;
    for (uint32_t i = levels; i-- > 0;) {
        if (table[i] != p) return false;
        p += pRound4(ImgCalcLevelBytes(format, size, i));
    }
    for (uint32_t i = levels; i < tableWords; ++i)
        if (table[i] != nullptr) return false;
    return true;
}

}  // namespace

ImgImage* ImgImageAlloc(ImgFormat format, const ImgSize* size, uint32_t levels,
                        uint8_t** outPalette) {
    ASSERTMSG(format < IMG_FORMAT_COUNT, "ImgMem: bad format");
    // A palette is laid out only if the caller asks for it and the format has one.
    // ImgImageValidate needs the same answer through hasPalette, because the palette shifts the
    // levels by 1024 bytes.
    bool palette = outPalette && (ImgFormatGetFlags(format) & IMG_FMT_PALETTE);
    // Cleared before any refusal, so the caller never keeps a stale palette address.
    if (outPalette) *outPalette = nullptr;
    if (!pSizeOk(size)) return nullptr;
    levels = ImgCalcNormalizeLevels(size, levels);
    ASSERTMSG(levels != 0, "ImgMem: no levels");
    uint32_t tableWords = ImgMemTableWords(levels);
    // For 3 levels the table has 12 words, 96 bytes with 64-bit pointers; a palette raises the
    // head to 1120 bytes.
    uint64_t head = uint64_t(tableWords) * kWord + (palette ? IMG_PALETTE_BYTES : 0);
    uint64_t total = head + pLevelsBytes(format, size, levels);
    // This check also keeps the casts to 32 bits below from losing anything.
    if (total > IMG_MAX_BLOCK_BYTES) return nullptr;
    uint8_t* block =
        static_cast<uint8_t*>(MemAlloc(static_cast<uint32_t>(total), 0, "ImgMem", __LINE__));
    ImgImage* table = reinterpret_cast<ImgImage*>(block);
    pFillTable(table, tableWords, block + head, format, size, levels);
    if (palette) *outPalette = block + uint64_t(tableWords) * kWord;
    return table;
}

// Each face carries its own level table, and its levels follow that table directly. With 64-bit
// pointers, 3 levels of 84 bytes in total give 96 + 84 = 180, rounded to 184 per face, so the
// block takes 6 * 184 + 48 = 1152 bytes.
ImgImage** ImgCubeAlloc(ImgFormat format, const ImgSize* size, uint32_t levels) {
    ASSERTMSG(format < IMG_FORMAT_COUNT, "ImgMem: bad format");
    ASSERTMSG(!(ImgFormatGetFlags(format) & IMG_FMT_PALETTE), "ImgMem: palettized cube");
    if (!pSizeOk(size)) return nullptr;
    levels = ImgCalcNormalizeLevels(size, levels);
    ASSERTMSG(levels != 0, "ImgMem: no levels");
    uint32_t tableWords = ImgMemTableWords(levels);
    // Faces stay aligned to the word size so that each face's table is aligned.
    uint64_t faceBytes =
        pRoundWord(uint64_t(tableWords) * kWord + pLevelsBytes(format, size, levels));
    uint64_t total = 6 * faceBytes + 6 * kWord;
    if (total > IMG_MAX_BLOCK_BYTES) return nullptr;
    uint8_t* block =
        static_cast<uint8_t*>(MemAlloc(static_cast<uint32_t>(total), 0, "ImgMem", __LINE__));
    ImgImage** faces = reinterpret_cast<ImgImage**>(block);
    for (uint32_t f = 0; f < 6; ++f) {
        uint8_t* face = block + 6 * kWord + f * faceBytes;
        faces[f] = reinterpret_cast<ImgImage*>(face);
        pFillTable(faces[f], tableWords, face + uint64_t(tableWords) * kWord, format, size, levels);
    }
    return faces;
}

// First tries to resize the block where it stands and rewrite its table, then falls back to a new
// block and a copy. The size belongs to the new level 0: going from 2 levels at 2x2 to 3 levels
// takes 4x4. The small levels then keep their addresses and only their table indices shift.
ImgImage* ImgImageSetLevels(ImgImage* image, ImgFormat format, const ImgSize* size,
                            uint32_t levels) {
    ASSERTMSG(format < IMG_FORMAT_COUNT, "ImgMem: bad format");
    ASSERTMSG(!(ImgFormatGetFlags(format) & IMG_FMT_PALETTE), "ImgMem: palettized image");
    if (!pSizeOk(size)) return nullptr;
    uint32_t n = ImgCalcNormalizeLevels(size, levels);
    ASSERTMSG(n != 0, "ImgMem: no levels");
    // Relies on the null word that ends the table.
    uint32_t c = 0;
    while (image[c] != nullptr) ++c;
    ASSERTMSG(c != 0, "ImgMem: empty image");
    if (n == c) return image;

    uint8_t* block = reinterpret_cast<uint8_t*>(image);
    uint64_t newLevels = pLevelsBytes(format, size, n);
    // Without a palette the smallest level starts right behind the table, so its offset gives the
    // table's length.
    uint32_t oldTableWords = static_cast<uint32_t>((image[c - 1] - block) / kWord);
    // The table needs n addresses and one null. A 12-word table therefore holds up to 11 levels
    // without moving the pixels.
    if (oldTableWords >= n + 1) {
        // Keeps the old table length, which may differ from ImgMemTableWords(n); this is why the
        // validators measure the table instead of computing it.
        uint64_t total = uint64_t(oldTableWords) * kWord + newLevels;
        // A heap that keeps a shrunk block at its old size would leave a block that no longer
        // validates; such a block is moved instead.
        if (total <= IMG_MAX_BLOCK_BYTES &&
            MemRealloc(block, static_cast<uint32_t>(total), MEM_FLAG_INPLACE, "ImgMem", __LINE__) &&
            MemSize(block) <= total + 4096) {
            pFillTable(image, oldTableWords, block + uint64_t(oldTableWords) * kWord, format, size,
                       n);
            return image;
        }
    }

    // The old block is still whole here, so a refusal can return null and leave it with the
    // caller.
    ImgImage* fresh = ImgImageAlloc(format, size, n, nullptr);
    if (!fresh) return nullptr;
    uint32_t oldSize = MemSize(block);
    // Levels are matched from the small end. Going from 2 to 3 levels copies old 0 to new 1 and
    // old 1 to new 2; going from 3 to 2 copies old 1 to new 0 and old 2 to new 1. Levels added at
    // the large end receive no pixels here.
    uint32_t common = n < c ? n : c;
    for (uint32_t k = 0; k < common; ++k) {
        // Growing: new level (n - c + k) from old k; shrinking: new k from old (c - n + k).
        uint32_t oldIndex = n > c ? k : k + (c - n);
        uint32_t newIndex = n > c ? k + (n - c) : k;
        // The old level reaches to the next larger level, or to the block's end for level 0.
        const uint8_t* oldEnd = oldIndex ? image[oldIndex - 1] : block + oldSize;
        uint64_t span = static_cast<uint64_t>(oldEnd - image[oldIndex]);
        // The copy is cut to the smaller of both lengths, so a size that does not match the old
        // chain cannot read or write past a level.
        uint64_t bytes = ImgCalcLevelBytes(format, size, newIndex);
        MemCopy(fresh[newIndex], image[oldIndex],
                static_cast<uint32_t>(bytes < span ? bytes : span));
    }
    MemFree(block);
    return fresh;
}

// Measures the table from the smallest level's address, then demands that block size and addresses
// agree with it. The image must be the start of a heap block, because MemSize is asked about it.
uint32_t ImgImageValidate(ImgImage* image, ImgFormat format, const ImgSize* size, uint32_t levels,
                          uint32_t hasPalette) {
    ASSERTMSG(format < IMG_FORMAT_COUNT, "ImgMem: bad format");
    if (!image || !pSizeOk(size)) return 0;
    levels = ImgCalcNormalizeLevels(size, levels);
    bool palette = hasPalette && (ImgFormatGetFlags(format) & IMG_FMT_PALETTE);
    const uint8_t* block = reinterpret_cast<const uint8_t*>(image);
    uint64_t s = MemSize(block);
    // Ensures that the table entry read next, and a null behind the last level, lie inside the
    // block.
    if (s <= uint64_t(levels) * kWord + kWord) return 0;
    uintptr_t smallest = reinterpret_cast<uintptr_t>(image[levels - 1]);
    uintptr_t base = reinterpret_cast<uintptr_t>(block);
    uint64_t pal = palette ? IMG_PALETTE_BYTES : 0;
    // The address comes from the block under test, so it is range-checked as an integer before any
    // pointer is formed from it.
    if (smallest < base + pal || smallest - base > s) return 0;
    uint64_t tableWords = (smallest - base - pal) / kWord;
    // Equality is refused too, since the word for the closing null would be missing.
    if (tableWords <= levels) return 0;
    uint64_t expected = tableWords * kWord + pal + pLevelsBytes(format, size, levels);
    // The heap may report more than was asked for, so up to 4096 extra bytes are accepted.
    if (s < expected || s > expected + 4096) return 0;
    // Also catches an offset the division rounded down: with 8-byte words an offset of 100 gives
    // 12 words, but the levels would then have to start at 96.
    return pTableExact(image, static_cast<uint32_t>(tableWords), block + tableWords * kWord + pal,
                       format, size, levels)
               ? 1
               : 0;
}

uint32_t ImgCubeValidate(ImgImage** cube, ImgFormat format, const ImgSize* size, uint32_t levels) {
    ASSERTMSG(format < IMG_FORMAT_COUNT, "ImgMem: bad format");
    ASSERTMSG(!(ImgFormatGetFlags(format) & IMG_FMT_PALETTE), "ImgMem: palettized cube");
    if (!cube || !pSizeOk(size)) return 0;
    levels = ImgCalcNormalizeLevels(size, levels);
    const uint8_t* block = reinterpret_cast<const uint8_t*>(cube);
    uintptr_t base = reinterpret_cast<uintptr_t>(block);
    uint64_t s = MemSize(block);
    // Seven words are the six face addresses and one closing null, on top of the first face's
    // level addresses.
    if (s <= uint64_t(levels) * kWord + 7 * kWord) return 0;
    uintptr_t face0 = reinterpret_cast<uintptr_t>(cube[0]);
    // The first face address must be exact before it is followed to read the level table.
    if (face0 != base + 6 * kWord) return 0;
    ImgImage* table0 = cube[0];
    uintptr_t smallest = reinterpret_cast<uintptr_t>(table0[levels - 1]);
    if (smallest < face0 || smallest - base > s) return 0;
    // Measured on the first face only; the loop below holds all six faces to the same table
    // length.
    uint64_t tableWords = (smallest - face0) / kWord;
    if (tableWords <= levels) return 0;
    uint64_t faceBytes = pRoundWord(tableWords * kWord + pLevelsBytes(format, size, levels));
    uint64_t expected = 6 * faceBytes + 6 * kWord;
    if (s < expected || s > expected + 4096) return 0;
    for (uint32_t f = 0; f < 6; ++f) {
        const uint8_t* face = block + 6 * kWord + f * faceBytes;
        // Each face address is compared before its table is read.
        if (reinterpret_cast<const uint8_t*>(cube[f]) != face) return 0;
        if (!pTableExact(cube[f], static_cast<uint32_t>(tableWords), face + tableWords * kWord,
                         format, size, levels))
            return 0;
    }
    return 1;
}

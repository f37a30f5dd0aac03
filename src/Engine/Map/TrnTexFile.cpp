/*
 * Turns a terrain texture file into the images of a TrnTexture and, on the first load of a plain
 * source, rewrites the file in the prepared layout. TrnTextureCreate stores the name and calls
 * TrnTextureLoad, which looks for the trailer, runs TrnTextureBloat and writes the result back
 * when there is none, then decodes both images through pDecodeDxt3. A failure on the way ends in
 * pSolidImages, so the record gets white images instead of none. The record owns its image blocks
 * until they are freed or handed over.
 */
#include "Engine/Map/TrnTexFile.h"

#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Riff.h"
#include "Base/rtl/Str.h"
#include "Engine/graphics/GrImage.h"
#include "Engine/graphics/Img/ImgCalc.h"
#include "Engine/graphics/Img/ImgFmt.h"

namespace {

constexpr uint32_t kDxt3 = IMG_FORMAT_DXT3;
constexpr uint32_t kTrailerBytes = 12;

// Transition tile t: the quadrant codes of its pieces (0x8000 = the turned
// copy); 0xFFFF = no second piece.
constexpr uint16_t kTilePieces[16][2] = {
    {0x8000, 0}, {0x8003, 0xFFFF}, {1, 0xFFFF}, {0x8000, 0xFFFF}, {0x8001, 0xFFFF}, {2, 0xFFFF},
    {0x8001, 1}, {2, 1},           {3, 0xFFFF}, {0x8003, 3},      {0x8002, 0xFFFF}, {0x8000, 3},
    {0, 0xFFFF}, {0, 0x8003},      {0, 1},      {0x8002, 2}};

// An image block starts with the table of pointers to its levels, so the block pointer is itself
// read as that table. One MemFree of the block releases the table and the levels together.
uint8_t** pLevels(uint8_t* image) { return reinterpret_cast<uint8_t**>(image); }

uint8_t* pAlloc(uint32_t side, uint32_t levels) {
    const uint32_t size[2] = {side, side};
    return GrImageAlloc(kDxt3, size, levels, nullptr);
}

uint32_t pLevelBytes(uint32_t side, uint32_t level) {
    const ImgSize size{side, side};
    return uint32_t(ImgCalcLevelBytes(IMG_FORMAT_DXT3, &size, level));
}

// Writes 16-byte DXT3 blocks: eight alpha bytes of 0xFF make the texels opaque, colour 0 is white,
// colour 1 is black, and the zero indices pick colour 0 for the whole block.
void pFillSolid(uint8_t* image, uint32_t side, uint32_t levels) {
    for (uint32_t l = 0; l < levels; ++l) {
        uint8_t* p = pLevels(image)[l];
        const uint32_t bytes = pLevelBytes(side, l);
        for (uint32_t at = 0; at < bytes; at += 16) {
            std::memset(p + at, 0xFF, 8);
            ByteStore16(p + at + 8, 0xFFFF);
            ByteStore16(p + at + 10, 0);
            ByteStore32(p + at + 12, 0);
        }
    }
}

// Both pointers are cleared so that a later load or destroy does not free the same blocks twice.
void pFreeImages(TrnTexture* t) {
    MemFree(t->tiles);
    MemFree(t->full);
    t->tiles = t->full = nullptr;
}

void pSolidImages(TrnTexture* t) {
    pFreeImages(t);
    t->tiles = pAlloc(128, 4);
    pFillSolid(t->tiles, 128, 4);
    t->full = pAlloc(256, 9);
    pFillSolid(t->full, 256, 9);
    t->averageColor = 0xFFFF;
}

// One DXT3 block turned by 180 degrees: its 16 texels in reverse order.
void pTurnBlock(const uint8_t* s, uint8_t* d) {
    // Alpha keeps two texels per byte, so the eight bytes swap end for end and each swaps its
    // nibbles: texel 0, the low nibble of byte 0, becomes texel 15, the high nibble of byte 7.
    for (uint32_t i = 0; i < 8; ++i) {
        uint8_t a = s[7 - i];
        d[i] = uint8_t(a << 4 | a >> 4);
    }
    std::memcpy(d + 8, s + 8, 4);
    // The colour indices take one byte per row and two bits per texel, so the rows reverse and so
    // do the four fields in each: 0xE4 becomes 0x1B. The endpoint colours copied above do not
    // depend on position.
    for (uint32_t r = 0; r < 4; ++r) {
        uint8_t v = s[12 + 3 - r];
        d[12 + r] = uint8_t((v & 3) << 6 | ((v >> 2) & 3) << 4 | ((v >> 4) & 3) << 2 | v >> 6);
    }
}

// Level l of a (128 >> l)-wide image, blocks row-major, into tile order.
void pToTileOrder(const uint8_t* src, uint8_t* dst, uint32_t level) {
    // bs is the side of a tile in 4-texel blocks, 8 at level 0 and 1 at level 3. Level 4 would
    // shift it to 0 and copy nothing.
    const uint32_t bs = 8 >> level, across = 4 * bs;
    for (uint32_t t = 0; t < 16; ++t)
        for (uint32_t y = 0; y < bs; ++y)
            for (uint32_t x = 0; x < bs; ++x) {
                // At level 0 the first block of tile 5 is read from (1 * 8 + 0) * 32 + 1 * 8 = 264
                // and lands at block 5 * 64 = 320 of dst, because the 64 blocks of a tile are
                // stored together.
                uint32_t from = ((t / 4) * bs + y) * across + (t % 4) * bs + x;
                std::memcpy(dst, src + 16 * from, 16);
                dst += 16;
            }
}

// Repeating the top bits at the bottom maps the full range onto the full range: 31 becomes 248 | 7
// = 255.
uint32_t pExpand5(uint32_t v) { return v << 3 | v >> 2; }
uint32_t pExpand6(uint32_t v) { return v << 2 | v >> 4; }

// Texel 0's colour of a DXT3 block, back in RGB565.
uint16_t pAverageColor(const uint8_t* block) {
    const uint32_t c[2] = {ByteLoad16(block + 8), ByteLoad16(block + 10)};
    uint32_t ch[2][3];
    for (uint32_t i = 0; i < 2; ++i) {
        ch[i][0] = pExpand5(c[i] >> 11);
        ch[i][1] = pExpand6((c[i] >> 5) & 63);
        ch[i][2] = pExpand5(c[i] & 31);
    }
    uint32_t idx = ByteLoad32(block + 12) & 3, p[3];
    for (uint32_t k = 0; k < 3; ++k) {
        const uint32_t a = ch[0][k], b = ch[1][k];
        // DXT3 has the four-colour palette whichever endpoint is larger, so the endpoints need no
        // comparison. The + 1 rounds the thirds.
        const uint32_t palette[4] = {a, b, (2 * a + b + 1) / 3, (a + 2 * b + 1) / 3};
        p[k] = palette[idx];
    }
    // Undoes the expansion with rounding: 255 gives (255 - 7 + 4) / 8 = 31 for red and blue, and
    // (255 - 3 + 2) / 4 = 63 for green.
    uint32_t r5 = (p[0] - (p[0] >> 5) + 4) / 8, g6 = (p[1] - (p[1] >> 6) + 2) / 4,
             b5 = (p[2] - (p[2] >> 5) + 4) / 8;
    return uint16_t(r5 << 11 | g6 << 5 | b5);
}

// Decodes data as a DXT3 image of the side with at least `levels` levels
// into a new block of exactly that many levels.
uint8_t* pDecodeDxt3(const uint8_t* data, uint32_t size, uint32_t side, uint32_t levels) {
    uint8_t* image = nullptr;
    uint32_t format = 0, dims[2] = {}, count = 0;
    if (!GrImageDecode(size, data, &image, nullptr, &format, dims, &count)) return nullptr;
    uint8_t* out = nullptr;
    // Format and side must match exactly, while surplus levels are accepted and dropped. On a
    // mismatch out stays null and the decoded image is still freed.
    if (format == kDxt3 && dims[0] == side && dims[1] == side && count >= levels) {
        out = pAlloc(side, levels);
        for (uint32_t l = 0; l < levels; ++l)
            std::memcpy(pLevels(out)[l], pLevels(image)[l], pLevelBytes(side, l));
    }
    MemFree(image);
    return out;
}

void pNameText(const char16_t* name, char16_t out[64]) { TrnTextureFormatName(name, out); }

// The trailer of a bloated texture: the length of its leading image; false
// when the data carries no such trailer.
bool pReadTrailer(const uint8_t* data, uint32_t size, uint32_t* leading) {
    if (data == nullptr || size < kTrailerBytes) return false;
    ByteReader r(data + size - kTrailerBytes, kTrailerBytes);
    const uint32_t length = r.U32(), marker = r.U32(), tag = r.U32();
    // The length must fit in front of the trailer, so callers can subtract both from size without
    // wrapping: for 100 bytes the longest accepted image is 88.
    if (!r.Ok() || tag != kTrnTextureTag || marker != 0 || length > size - kTrailerBytes)
        return false;
    *leading = length;
    return true;
}

}  // namespace

void TrnTextureFormatName(const char16_t* name, char16_t out[64]) {
    out[0] = 0;
    if (name == nullptr) return;
    FileId id = FileNameToId(name);
    if (id != 0) {
        char16_t buffer[12];
        StrPrintfW(buffer, 12, u"%#08x", unsigned(id));
        StrCopyW(out, buffer, 64);
    } else {
        StrCopyW(out, name, 64);
    }
}

// Judges by the trailer alone. Data with a valid trailer but unusable chunks is therefore not
// bloated again; TrnTextureLoad gives it the white images.
uint32_t TrnTextureIsBloated(const uint8_t* data, uint32_t size) {
    uint32_t leading = 0;
    return pReadTrailer(data, size, &leading) ? 1 : 0;
}

uint32_t TrnTextureBloat(const uint8_t* data, uint32_t size, Array<uint8_t>* out) {
    // Asking for one level admits sources without smaller levels.
    uint8_t* full = pDecodeDxt3(data, size, 256, 1);
    if (full == nullptr) return 0;
    // The decoder gave one level: widen to the full chain and rebuild it.
    uint8_t* chain = pAlloc(256, 9);
    std::memcpy(pLevels(chain)[0], pLevels(full)[0], pLevelBytes(256, 0));
    MemFree(full);
    full = chain;
    GrImageGenerateMips(full, nullptr, kDxt3, 256, 256, 1, 0, 0);
    const uint32_t fullSize[2] = {256, 256};
    Array<uint8_t> encoded;
    if (!GrImageSaveMemory(&encoded, u"x.httx", full, nullptr, kDxt3, fullSize, 9)) {
        MemFree(full);
        return 0;
    }
    // out may already hold bytes, so leading counts this image only, and a later failure can cut
    // back to start.
    const uint32_t start = out->Count();
    out->Append(encoded.Data(), encoded.Count());
    const uint32_t leading = out->Count() - start;

    // The 64 x 64 chain from level 2, and its copy with each quadrant turned.
    uint8_t* small = pAlloc(64, 7);
    uint8_t* turned = pAlloc(64, 7);
    for (uint32_t l = 0; l < 7; ++l)
        std::memcpy(pLevels(small)[l], pLevels(full)[l + 2], pLevelBytes(64, l));
    const uint8_t* s0 = pLevels(small)[0];
    uint8_t* t0 = pLevels(turned)[0];
    for (uint32_t q = 0; q < 4; ++q)
        for (uint32_t r = 0; r < 8; ++r)
            for (uint32_t c = 0; c < 8; ++c) {
                // A quadrant is 8 x 8 blocks. Mirroring the block position and turning the block
                // itself together give the 180 degree turn: in quadrant 1, block 8 moves to 7 * 16
                // + 8 + 7 = 127.
                uint32_t qx = (q & 1) * 8, qy = (q >> 1) * 8;
                uint32_t from = (qy + r) * 16 + qx + c, to = (qy + 7 - r) * 16 + qx + 7 - c;
                pTurnBlock(s0 + 16 * from, t0 + 16 * to);
            }
    // The smaller levels are rebuilt from level 0 because below 8 x 8 a quadrant is smaller than
    // one block and cannot be turned blockwise.
    GrImageGenerateMips(turned, nullptr, kDxt3, 64, 64, 1, 0, 0);

    uint8_t* tiles = pAlloc(128, 8);
    const uint32_t tilesSize[2] = {128, 128}, smallSize[2] = {64, 64};
    for (uint32_t t = 0; t < 16; ++t) {
        const uint32_t pos[2] = {32 * (t % 4), 32 * (t / 4)};
        for (uint32_t piece = 0; piece < 2; ++piece) {
            uint16_t code = kTilePieces[t][piece];
            if (code == 0xFFFF) break;
            // The low two bits pick the quadrant and the top bit the source image. Tile 13, at
            // (32, 96), takes quadrant 0 of small and then quadrant 3 of turned.
            const uint32_t q = code & 3;
            const uint32_t rect[4] = {(q & 1) * 32, (q >> 1) * 32, 32, 32};
            pGrImageBlt(tiles, nullptr, kDxt3, pos, tilesSize, (code & 0x8000) ? turned : small,
                        nullptr, kDxt3, rect, smallSize, 4, piece);
        }
    }
    // Four levels are kept because a 32 x 32 tile has shrunk to a single 4 x 4 block at level 3.
    uint8_t* ordered = pAlloc(128, 4);
    for (uint32_t l = 0; l < 4; ++l) pToTileOrder(pLevels(tiles)[l], pLevels(ordered)[l], l);
    Array<uint8_t> dds;
    bool ok = GrImageSaveMemory(&dds, u"x.dds", ordered, nullptr, kDxt3, tilesSize, 4);
    if (ok) {
        HRiff riff = RiffCreate(7);
        Array<uint8_t>* chunk = RiffBeginChunk(riff, 1);
        chunk->Append(dds.Data(), dds.Count());
        RiffEndChunk(riff, 1);
        chunk = RiffBeginChunk(riff, 2);
        uint8_t colour[2];
        // Level 8 is 1 x 1, so its first texel stands for the average of the whole image.
        ByteStore16(colour, pAverageColor(pLevels(full)[8]));
        chunk->Append(colour, 2);
        RiffEndChunk(riff, 2);
        RiffWrite(riff, *out);
        HandleClose(riff);
        uint8_t trailer[kTrailerBytes];
        ByteStore32(trailer, leading);
        ByteStore32(trailer + 4, 0);
        ByteStore32(trailer + 8, kTrnTextureTag);
        out->Append(trailer, kTrailerBytes);
    } else {
        out->SetCount(start);
    }
    MemFree(ordered);
    MemFree(tiles);
    MemFree(turned);
    MemFree(small);
    MemFree(full);
    return ok ? 1 : 0;
}

uint32_t TrnTextureLoad(TrnTexture* t, HFile file) {
    if (file == nullptr) {
        pSolidImages(t);
        return 0;
    }
    // Every lock is matched by an unlock, data or not.
    uint32_t size = 0;
    const uint8_t* data = static_cast<const uint8_t*>(FileLockData(file, &size));
    bool locked = true;
    if (data != nullptr && !TrnTextureIsBloated(data, size)) {
        char16_t text[64];
        pNameText(t->name.Empty() ? nullptr : t->name.Data(), text);
        LogPrintfW(1, u"Bloating terrain texture: '%s'", text);
        Array<uint8_t> bloated{ArrayStep{256}};
        uint32_t ok = TrnTextureBloat(data, size, &bloated);
        // The lock is given up before the file is written, and data is cleared because the pointer
        // belonged to that lock. If bloating or writing fails it stays null, and pReadTrailer then
        // refuses it.
        FileUnlockData(file, data);
        data = nullptr;
        locked = false;
        if (ok && FileWrite(file, bloated.Data(), bloated.Count())) {
            data = static_cast<const uint8_t*>(FileLockData(file, &size));
            locked = true;
        }
    }
    uint32_t result = 0;
    uint32_t leading = 0;
    if (pReadTrailer(data, size, &leading)) {
        // The riff borrows the locked bytes, so it is closed before the file is unlocked. With
        // size 1000 and leading 700 it covers 1000 - 12 - 700 = 288 bytes from offset 700.
        HRiff riff = RiffOpen(RIFF_FLAG_BORROWED, size - kTrailerBytes - leading, data + leading);
        if (riff != nullptr) {
            uint32_t tileBytes = 0, colourBytes = 0;
            const uint8_t* tileData = RiffLockChunk(riff, 1, &tileBytes);
            const uint8_t* colour = RiffLockChunk(riff, 2, &colourBytes);
            uint8_t* tiles = tileData ? pDecodeDxt3(tileData, tileBytes, 128, 4) : nullptr;
            // The average colour chunk is one u16.
            ByteReader c(colour, colourBytes);
            const uint16_t average = c.U16();
            uint8_t* full = nullptr;
            // The colour chunk must be exactly two bytes, and the large image is decoded only once
            // the tiles and the colour have passed.
            if (tiles != nullptr && c.Ok() && c.AtEnd()) full = pDecodeDxt3(data, leading, 256, 9);
            if (full != nullptr) {
                pFreeImages(t);
                t->tiles = tiles;
                t->full = full;
                t->averageColor = average;
                result = 1;
            } else {
                MemFree(tiles);
            }
            if (tileData) RiffUnlockChunk(riff, 1);
            if (colour) RiffUnlockChunk(riff, 2);
            HandleClose(riff);
        }
    }
    if (locked) FileUnlockData(file, data);
    if (!result) pSolidImages(t);
    return result;
}

void TrnTextureCreate(TrnTexture* t, const char16_t* name, HFile file) {
    // The name is stored before loading because TrnTextureLoad logs it from the record.
    t->name.Clear();
    if (name != nullptr) {
        for (const char16_t* p = name; *p; ++p) t->name.Append(*p);
        t->name.Append(u'\0');
    }
    if (!TrnTextureLoad(t, file)) {
        char16_t text[64];
        pNameText(name, text);
        LogPrintfW(2, u"Terrain texture '%s' failed to load.Solid texture substituted.", text);
    }
}

void TrnTextureCreateSolid(TrnTexture* t) {
    t->name.Clear();
    for (const char16_t* p = u"SolidWhite"; *p; ++p) t->name.Append(*p);
    t->name.Append(u'\0');
    pSolidImages(t);
}

// Frees what the record holds but not the record itself, which the caller deletes.
void TrnTextureDestroy(TrnTexture* t) {
    pFreeImages(t);
    t->name.Free();
}

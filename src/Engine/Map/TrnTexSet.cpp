// The map's terrain texture set, the atlas that holds every texture, the
// per-chunk corner order and the choice of each cell's texture layers.

#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnTex.h"
#include "Engine/Map/TrnTexFile.h"
#include "Engine/graphics/GrImage.h"
#include "Engine/graphics/GrTexProc.h"
#include "Engine/graphics/Img/ImgCalc.h"
#include "Engine/graphics/Img/ImgFmt.h"

namespace {

// Layer codes of a corner mask (quadrant | 0x8000 turned; 0xFFFF none).
constexpr uint16_t kMaskCodes[16][2] = {
    {0x8000, 0}, {0x8003, 0xFFFF}, {1, 0xFFFF}, {0x8000, 0xFFFF}, {0x8001, 0xFFFF}, {2, 0xFFFF},
    {0x8001, 1}, {2, 1},           {3, 0xFFFF}, {0x8003, 3},      {0x8002, 0xFFFF}, {0x8000, 3},
    {0, 0xFFFF}, {0, 0x8003},      {0, 1},      {0x8002, 2}};

// Ids past the end of the list take its last priority: with priorities {5, 7}, id 9 gets 7. With
// no list every texture ranks 0, so cells get one layer without transitions.
uint8_t pPriority(const Terrain* t, uint8_t id) {
    const Array<uint8_t>& p = t->map.textureInfo.priorities;
    if (p.Empty()) return 0;
    return p[id < p.Count() ? id : p.Count() - 1];
}

// Packs the id in bits 0 to 15, the quadrant in bits 16 and 17 and the turn in bit 31: code 0x8003
// with id 5 gives 0x80030005.
uint32_t pLayerWord(uint16_t code, uint32_t id) {
    return (code & 3u) << 16 | ((code & 0x8000) ? 0x80000000u : 0u) | (id & 0xFFFF);
}

void pPutPair(uint8_t* v, float u, float w) {
    std::memcpy(v, &u, 4);
    std::memcpy(v + 4, &w, 4);
}

}  // namespace

// Must run before textures are added, since it drops the old atlas texture and resets the cursor
// to the first slot.
void TrnTexAtlasCreate(TrnTexAtlas* a, uint32_t count) {
    ASSERTMSG(count <= kTrnMaxTextures, "TrnTexAtlas");
    HandleCloseSafe(a->texture);
    *a = TrnTexAtlas();
    // The extra slot is the blank one. Five textures need 6 slots, rounded up to 8, which gives k
    // = 3, 4 columns and 2 rows, a 1024 x 512 atlas.
    uint32_t slots = 1;
    while (slots < count + 1) slots <<= 1;
    uint32_t k = 0;
    while ((1u << k) < slots) ++k;
    a->columns = 1u << (k - k / 2);
    a->rows = 1u << (k / 2);
    const uint32_t size[2] = {a->columns * 256, a->rows * 256};
    a->texture = GrTextureCreateEmpty(IMG_FORMAT_DXT3, size, 6, 0x350);
    a->slotU = 1.0f / float(a->columns);
    a->slotV = 1.0f / float(a->rows);
    a->texelU = 1.0f / float(size[0]);
    a->texelV = 1.0f / float(size[1]);
    // A quadrant is 128 texels wide. Taking 17 off and starting 8.5 texels in leaves 111 texels
    // with an equal margin on both sides, which keeps filtering away from the neighbouring
    // quadrant.
    a->quadSizeU = a->slotU / 2 - 17 * a->texelU;
    a->quadSizeV = a->slotV / 2 - 17 * a->texelV;
    for (uint32_t q = 0; q < 4; ++q) {
        a->quadOffset[q][0] = ((q & 1) ? a->slotU / 2 : 0.0f) + 8.5f * a->texelU;
        a->quadOffset[q][1] = ((q >> 1) ? a->slotV / 2 : 0.0f) + 8.5f * a->texelV;
    }
    // Slot 0: transparent mid grey.
    TrnTexture blank;
    const uint32_t fullSize[2] = {256, 256};
    blank.full = GrImageAlloc(IMG_FORMAT_DXT3, fullSize, 9, nullptr);
    for (uint32_t l = 0; l < 9; ++l) {
        const ImgSize sz{256, 256};
        uint8_t* p = reinterpret_cast<uint8_t**>(blank.full)[l];
        for (uint64_t at = 0; at < ImgCalcLevelBytes(IMG_FORMAT_DXT3, &sz, l); at += 16) {
            // Zero alpha makes the block transparent, and with equal endpoints the zero indices
            // give the one colour.
            std::memset(p + at, 0, 8);
            ByteStore16(p + at + 8, 0x8410);
            ByteStore16(p + at + 10, 0x8410);
            ByteStore32(p + at + 12, 0);
        }
    }
    // Adding the blank first claims slot 0 and moves the cursor, so the listed textures start at
    // slot 1.
    TrnTexAtlasAddTexture(a, &blank);
    a->blankU = blank.atlasU;
    a->blankV = blank.atlasV;
    // Empty layers sample around the middle of the slot, far from the textures next to it.
    a->blankCenterU = a->blankU + a->slotU / 2;
    a->blankCenterV = a->blankV + a->slotV / 2;
    TrnTextureDestroy(&blank);
}

// Fills the atlas row by row. The caller must not add more textures than there are slots.
void TrnTexAtlasAddTexture(TrnTexAtlas* a, TrnTexture* texture) {
    ASSERTMSG(a->column < a->columns && a->row < a->rows, "TrnTexAtlas");
    // The position is set even when there is no image to copy, so the texture coordinates of the
    // record stay valid.
    texture->atlasU = a->cursorU;
    texture->atlasV = a->cursorV;
    if (texture->full != nullptr && a->texture != nullptr) {
        const uint32_t size[2] = {256, 256};
        HGrTexture image = GrTextureCreate(texture->full, IMG_FORMAT_DXT3, size, 9, 3);
        texture->full = nullptr;  // the texture took it over
        const uint32_t at[2] = {a->column * 256, a->row * 256};
        if (image != nullptr) {
            GrTextureCopy(a->texture, image, at, 0);
            HandleClose(image);
        }
    }
    ++a->column;
    a->cursorU += a->slotU;
    // At the end of a row the cursor returns to the left edge and moves down one slot; column and
    // row advance in step with cursorU and cursorV.
    if (a->column == a->columns) {
        a->column = 0;
        a->cursorU = 0;
        ++a->row;
        a->cursorV += a->slotV;
    }
}

// Searches the records, not the texture list, so a name given several times is compared once.
TrnTexture* TrnTexFindTexture(TrnTexState* state, const char16_t* name) {
    for (TrnTexture* r : state->records)
        if (!r->name.Empty() && StrCmpIW(r->name.Data(), name) == 0) return r;
    return nullptr;
}

// names holds count strings one after another, each with its own terminator. textures and colors
// get one entry per listed name, so a texture id indexes both, while records owns each distinct
// texture once.
void TrnTexSetTextures(TrnTexState* state, uint32_t count, const char16_t* names) {
    if (count > kTrnMaxTextures) {
        LogPrintfA(2, "Terrain: %u textures, only the first %u are used.", count, kTrnMaxTextures);
        count = kTrnMaxTextures;
    }
    // A record hands its full image to the atlas it joins, so records of an
    // earlier list (and atlas) cannot fill a new one: every list loads afresh.
    for (TrnTexture* r : state->records) {
        TrnTextureDestroy(r);
        delete r;
    }
    state->records.Clear();
    state->textures.Clear();
    state->colors.Clear();
    if (count == 0) {
        TrnTexAtlasCreate(&state->atlas, 1);
        TrnTexture* solid = new TrnTexture;
        TrnTextureCreateSolid(solid);
        state->records.Append(solid);
        state->textures.Append(solid);
        TrnTexAtlasAddTexture(&state->atlas, solid);
        state->colors.Append(solid->averageColor);
        return;
    }
    TrnTexAtlasCreate(&state->atlas, count);
    const char16_t* p = names;
    for (uint32_t i = 0; i < count; ++i) {
        const char16_t* name = p;
        while (*p) ++p;
        // Steps over the terminator to the start of the next name.
        ++p;
        // A name met earlier in the list shares that record and its slot.
        TrnTexture* record = TrnTexFindTexture(state, name);
        // The shared record is not appended to records again, otherwise the loop that deletes the
        // old list would delete it twice.
        if (record != nullptr) {
            state->textures.Append(record);
            state->colors.Append(record->averageColor);
            continue;
        }
        // Read and write where possible, so that the bloated form is written back.
        uint32_t error = 0;
        HFile file = FileOpen(name, 1, &error);
        if (file != nullptr) {
            // The first handle is given up only when the second open succeeds; otherwise the
            // texture loads through the first one.
            HFile rw = FileOpen(name, 3, &error);
            if (rw != nullptr) {
                HandleClose(file);
                file = rw;
            }
        }
        record = new TrnTexture;
        // A null file still gives a white record, so the list keeps its length and later ids do
        // not shift.
        TrnTextureCreate(record, name, file);
        if (file != nullptr) HandleClose(file);
        state->records.Append(record);
        state->textures.Append(record);
        TrnTexAtlasAddTexture(&state->atlas, record);
        state->colors.Append(record->averageColor);
    }
}

// Corners are numbered with bit 0 for right and bit 1 for bottom. The cell also reads column x + 1
// and row y + 1, so the id grid has to reach one past the last cell.
void TrnTexGetCell(const Terrain* t, uint32_t x, uint32_t y, uint8_t ids[4],
                   uint32_t* orientation) {
    const MapCellGridBytes& g = t->map.textureIds;
    ids[0] = *g.Cell(x, y);
    ids[1] = *g.Cell(x + 1, y);
    ids[2] = *g.Cell(x, y + 1);
    ids[3] = *g.Cell(x + 1, y + 1);
    const CellBitsMap& cb = t->map.cellBits;
    uint32_t o = 0;
    if (cb.width >= 4 && y < cb.height) {
        // One entry serves four cells with two bits each: x = 6 reads entry 1 of its row, shifted
        // down by 4. Cells outside the stored bits keep orientation 0.
        uint32_t at = y * (cb.width / 4) + x / 4;
        if (at < cb.bits.Count()) o = (cb.bits[at] >> (2 * (x % 4))) & 3;
    }
    *orientation = o;
}

// Keeps the order of one chunk and returns at once when the same chunk is asked for again. The key
// is the chunk position alone, so the kept order holds only while ids and priorities stay the
// same.
void TrnTexBuildCornerOrder(TrnTexState* state, const Terrain* t, uint32_t cx, uint32_t cy) {
    if (state->cornerChunk[0] == cx && state->cornerChunk[1] == cy) return;
    static const uint8_t kPairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    for (uint32_t j = 0; j < 32; ++j)
        for (uint32_t i = 0; i < 32; ++i) {
            uint8_t ids[4];
            uint32_t o;
            TrnTexGetCell(t, 32 * cx + i, 32 * cy + j, ids, &o);
            uint8_t prio[4], corner[4];
            for (uint8_t k = 0; k < 4; ++k) {
                prio[k] = pPriority(t, ids[k]);
                corner[k] = k;
            }
            // The six compare-and-swap steps sort the four corners by rising priority, carrying
            // the corner numbers along.
            for (const auto& pr : kPairs)
                if (prio[pr[0]] > prio[pr[1]]) {
                    std::swap(prio[pr[0]], prio[pr[1]]);
                    std::swap(corner[pr[0]], corner[pr[1]]);
                }
            // Two bits per place, lowest priority in the low bits: the order 3, 1, 0, 2 packs to 3
            // + 4 + 0 + 128 = 0x87.
            state->cornerOrder[32 * j + i] =
                uint8_t(corner[0] | corner[1] << 2 | corner[2] << 4 | corner[3] << 6);
        }
    state->cornerChunk[0] = cx;
    state->cornerChunk[1] = cy;
}

// Seeding from the position makes a chunk draw the same random quadrants each time it is written,
// provided its cells are visited in the same order.
void TrnTexSeedChunk(TrnTexState* state, uint32_t cx, uint32_t cy) {
    RandomGenSeed(&state->random, (cx << 16) ^ cy);
}

void TrnTexSelectLayers(TrnTexState* state, const Terrain* t, const uint8_t ids[4], uint8_t order,
                        uint32_t orientation, uint32_t layers[3]) {
    uint8_t sid[4], sprio[4], scorner[4];
    for (uint32_t k = 0; k < 4; ++k) {
        scorner[k] = (order >> (2 * k)) & 3;
        sid[k] = ids[scorner[k]];
        sprio[k] = pPriority(t, sid[k]);
    }
    // Drawn even when the cell has a fixed orientation, so each cell uses one number and a change
    // to one cell does not disturb the following ones.
    const uint32_t r = RandomGenNext(&state->random);
    const uint32_t o = orientation != 0 ? orientation : (r & 3);
    layers[0] = o << 16 | sid[0];
    layers[1] = layers[2] = kTrnEmptyLayer;
    // Counts the corners that share the lowest priority. The base layer covers them all with the
    // first one's texture, even where their ids differ, and a cell of one priority needs nothing
    // more.
    uint32_t k = 1;
    while (k < 4 && sprio[k] == sprio[0]) ++k;
    if (k == 4) return;
    uint32_t n = 1;
    // A group's layers; past three the extra layers are dropped.
    auto emit = [&](uint32_t mask, uint32_t id) {
        for (uint16_t code : kMaskCodes[mask]) {
            if (code == 0xFFFF) break;
            if (n < 3) layers[n++] = pLayerWord(code, id);
        }
    };
    // Corners of equal priority form a group drawn with the id of its first corner. If corners 2
    // and 3 rank above 0 and 1, the mask is 4 | 8 = 12, whose single code is quadrant 0.
    uint32_t groupId = sid[k], groupPrio = sprio[k], mask = 1u << scorner[k];
    for (uint32_t j = k + 1; j < 4; ++j) {
        if (sprio[j] != groupPrio) {
            emit(mask, groupId);
            groupId = sid[j];
            groupPrio = sprio[j];
            mask = 0;
        }
        mask |= 1u << scorner[j];
    }
    // The loop emits a group only when the priority changes, so the last one is emitted here.
    emit(mask, groupId);
}

// Fills three coordinate pairs in each of the cell's four 56-byte vertices, at bytes 24, 32 and
// 40, and leaves the other bytes alone.
void TrnTexCellLayers(TrnTexState* state, const Terrain* t, const uint8_t ids[4], uint8_t order,
                      uint32_t orientation, uint8_t* vertices) {
    uint32_t layers[3];
    TrnTexSelectLayers(state, t, ids, order, orientation, layers);
    const TrnTexAtlas& a = state->atlas;
    for (uint32_t l = 0; l < 3; ++l) {
        float u[4], v[4];
        if (layers[l] == kTrnEmptyLayer) {
            for (uint32_t c = 0; c < 4; ++c) {
                // An unused layer still gets coordinates, a square one texel wide inside the
                // transparent slot, so it adds nothing to the ground.
                u[c] = a.blankCenterU + ((c & 1) ? a.texelU : 0.0f);
                v[c] = a.blankCenterV + ((c >> 1) ? a.texelV : 0.0f);
            }
        } else {
            uint32_t id = layers[l] & 0xFFFF;
            if (state->textures.Empty()) return;
            // Ids beyond the list use its last texture, the same clamping as in pPriority.
            if (id >= state->textures.Count()) id = state->textures.Count() - 1;
            const TrnTexture* tex = state->textures[id];
            const uint32_t q = (layers[l] >> 16) & 3;
            const float uA = tex->atlasU + a.quadOffset[q][0],
                        vA = tex->atlasV + a.quadOffset[q][1];
            const float uB = uA + a.quadSizeU, vB = vA + a.quadSizeV;
            const bool turned = (layers[l] & 0x80000000u) != 0;
            for (uint32_t c = 0; c < 4; ++c) {
                // Turning swaps both axes: corner 0 takes (uB, vB) instead of (uA, vA), which is a
                // 180 degree turn.
                const bool right = (c & 1) != turned, bottom = (c >> 1) != turned;
                u[c] = right ? uB : uA;
                v[c] = bottom ? vB : vA;
            }
        }
        // Layer 1 of corner 2 goes to byte 56 * 2 + 24 + 8 = 144 of the cell.
        for (uint32_t c = 0; c < 4; ++c) pPutPair(vertices + 56 * c + 24 + 8 * l, u[c], v[c]);
    }
}

// vertices must hold 32 * 32 cells of four vertices, 229376 bytes.
void TrnTexWriteChunkLayers(TrnTexState* state, const Terrain* t, uint32_t cx, uint32_t cy,
                            uint8_t* vertices) {
    TrnTexBuildCornerOrder(state, t, cx, cy);
    // Seeding comes right before the row-by-row walk because each cell draws from the shared
    // generator in turn.
    TrnTexSeedChunk(state, cx, cy);
    for (uint32_t j = 0; j < 32; ++j)
        for (uint32_t i = 0; i < 32; ++i) {
            uint8_t ids[4];
            uint32_t o;
            TrnTexGetCell(t, 32 * cx + i, 32 * cy + j, ids, &o);
            TrnTexCellLayers(state, t, ids, state->cornerOrder[32 * j + i], o,
                             vertices + 56 * 4 * (32 * j + i));
        }
}

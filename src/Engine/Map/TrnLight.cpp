// Light maps of the terrain chunks: the lookup of a chunk's light texture.

#include "Base/rtl/EdAssert.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnTex.h"

HGrTexture TrnTexGetLightTexture(Terrain* terrain, const uint32_t sample[2], uint32_t* level) {
    ASSERTMSG(terrain != nullptr, "TrnTex");
    ASSERTMSG(terrain->zero == 0, "TrnTex");
    ASSERTMSG(sample[0] <= terrain->width && sample[1] <= terrain->height, "TrnTex");
    if (level != nullptr) *level = 0;
    TrnChunkSet* set = &terrain->chunks;
    if (set->chunksAcross == 0 || set->chunksDown == 0) return nullptr;
    uint32_t cx = sample[0] / 32, cy = sample[1] / 32;
    if (cx >= set->chunksAcross) cx = set->chunksAcross - 1;
    if (cy >= set->chunksDown) cy = set->chunksDown - 1;
    TrnChunk* chunk = set->grid[cy * set->chunksAcross + cx];
    if (chunk == nullptr) return nullptr;
    if (level != nullptr) *level = chunk->textureRing;
    HHandle h = chunk->handles[kTrnSlotLightTexture];
    return h != nullptr ? HandleDuplicate(h) : nullptr;
}

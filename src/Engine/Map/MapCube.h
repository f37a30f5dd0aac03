#pragma once
// Cube map samples: environment cube textures sampled at points of the map
// ("CubeMap" chunk). Shiny terrain asks for the sample nearest to a point,
// composite characters for the character lighting cube.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Engine/Map/MapChunk.h"

constexpr uint32_t MAP_CUBE_MAGIC = 0x45425543u;  // "CUBE"
constexpr uint32_t MAP_CUBE_VERSION = 2;

struct CubeMapSample {
    float x, y, z;
    HHandle texture;
    uint32_t flags;  // bit 0: the character lighting cube
};

struct CubeMapSet {
    Array<CubeMapSample> samples{ArrayStep{12}};
    HHandle defaultCube;  // grey cube, made on first use
};

CubeMapSet* CubeMapCreate();
// A set from the chunk, or null when any part is damaged (an image that does
// not decode becomes a white cube and is logged).
CubeMapSet* CubeMapImport(uint32_t size, const uint8_t* data, const char16_t* deps);
void CubeMapFree(CubeMapSet* set);
// The nearest sample's texture (borrowed), or the grey default cube.
HHandle CubeMapGetNearest(CubeMapSet* set, const float point[3]);
// Kind 1: a new handle of sample 0's texture when it is the character cube; else 0.
HHandle CubeMapGetCharacter(const CubeMapSet* set, uint32_t kind);

void MapCubeChunkCreate(const float extent[2], uint32_t form, uint32_t stage, MsProgress*, Map*);
void MapCubeChunkFree(uint32_t stage, Map*);
uint32_t MapCubeChunkImport(uint32_t stage, const char16_t* name, uint32_t form, uint32_t size,
                            const uint8_t* data, const char16_t* deps, MsProgress*, Map*);

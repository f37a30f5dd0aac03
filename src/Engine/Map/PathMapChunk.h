#pragma once
// The Path kind's handlers of the map chunk table: the map's PathContext is
// imported from the expanded chunk, or made as a placeholder without planes
// (one seed point at the origin) for a map without the chunk.

#include <cstdint>

#include "Engine/Map/MapChunk.h"

void PathChunkCreate(const float extent[2], uint32_t form, uint32_t stage, MsProgress* progress,
                     Map* map);
void PathChunkFree(uint32_t stage, Map* map);
uint32_t PathChunkImport(uint32_t stage, const char16_t* mapName, uint32_t form, uint32_t size,
                         const uint8_t* data, const char16_t* deps, MsProgress* progress, Map* map);
uint32_t PathChunkBloat(uint32_t stage, uint32_t form, uint32_t size, const uint8_t* data,
                        const char16_t* deps, MapBloatContext* context, MsProgress* progress,
                        Array<uint8_t>* out);

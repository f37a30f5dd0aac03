#pragma once
// The bridge to the outside path-finding library "PathEngine.dll": a map
// whose "PathEngine" chunk gives the library a navigation mesh answers its
// altitude, straight-move and path queries through the library; without the
// library (every host build) or without a mesh the map keeps its own path
// data. The library is loaded from the program's folder by full path and
// entered through its export ordinal 1, which takes the error handler and
// returns the root interface object; the objects it hands out are used by
// the positions of their virtual operations (this-call convention).
//
//   PeObject* pe = PeImport(data, size);   // null: the library refused the mesh
//   if (PeHasMesh(pe)) PeFindPath(pe, from, to, 32, &n, points);
//   PeDestroy(pe);

#include <cstdint>

#include "Engine/Map/MapChunk.h"
#include "Engine/Map/Path.h"

struct PeObject;
struct PeErrorHandler;

// The library's file name, looked for beside the program.
constexpr const char* PE_LIBRARY_NAME = "PathEngine.dll";

// A bridge without a mesh (the library loaded when it is there).
PeObject* PeCreate();
// A bridge with the chunk's bytes as its mesh; null when the library does
// not accept them. Without the library, or without data, a bridge without a
// mesh.
PeObject* PeImport(const uint8_t* data, uint32_t size);
// Releases the mesh, the library's objects and the library; null is ignored.
void PeDestroy(PeObject* pe);

uint32_t PeHasMesh(const PeObject* pe);
// The mesh's altitude (z down) under the point: 1, or 0 with altitude 0 when
// the point is not within reach of the mesh.
uint32_t PeQueryAltitude(PeObject* pe, const float point[2], float* altitude);
// The library's path, up to capacity points {x, y, 0, none}.
void PeFindPath(PeObject* pe, const float from[2], const float to[2], uint32_t capacity,
                uint32_t* count, PathPoint* out);
// A straight move that slides once along the first obstacle (flags
// nonzero: stops there): one or two points.
void PeTraceMove(PeObject* pe, const float start[2], const float move[2], uint32_t flags,
                 uint32_t capacity, uint32_t* count, PathPoint* out);

// The "PathEngine" row of the map chunk table.
void PeChunkCreate(const float extent[2], uint32_t form, uint32_t stage, MsProgress*, Map* map);
void PeChunkFree(uint32_t stage, Map* map);
uint32_t PeChunkImport(uint32_t stage, const char16_t* name, uint32_t form, uint32_t size,
                       const uint8_t* data, const char16_t* deps, MsProgress*, Map* map);
uint32_t PeChunkBloat(uint32_t stage, uint32_t form, uint32_t size, const uint8_t* data,
                      const char16_t* deps, MapBloatContext*, MsProgress*, Array<uint8_t>* out);

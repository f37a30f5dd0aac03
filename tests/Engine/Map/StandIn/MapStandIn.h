#pragma once
// The recording terrain and zones that this test program links in place of
// the real ones (TrnZnRecorder.cpp defines the terrain's and the zones'
// functions the map calls). Each call is logged by name; a test may give
// the answers: altitudes, rays, decals, drawn models and height samples.
// Without answers the ground is flat at height 0 and the zones are empty.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/Map/TrnMap.h"

struct MapStandIn {
    struct Grid {
        float rect[4];
        uint32_t flags;
        uint32_t size;
        std::vector<uint8_t> data;
        std::vector<std::u16string> names;
        // Flat samples (0) over the rectangle, in 96-unit cells.
        MapCellGrid heights;
        MapCellGridBytes ids;
        std::vector<float> heightPages;
        std::vector<uint8_t> idPages;
    };
    std::vector<Grid*> terrains;
    std::vector<void*> zones;
    std::vector<std::string> calls;
    std::vector<std::pair<void*, void*>> attached;  // zones, terrain
    uint32_t prefs[3] = {0, 2, 3};
    bool failImport = false;
    HHandle quad = nullptr;  // drawn by the terrain's main pass when set
    // Answers in place of flat ground.
    uint32_t (*altitude)(const float query[3], float* altitude, Vector3* normal) = nullptr;
    uint32_t (*ray)(const Vector3* origin, const Vector3* direction, float* distance) = nullptr;
    // The terrain's models of a pass, in place of the quad.
    void (*draw)(uint32_t reflected, Array<HHandle>* models) = nullptr;
    // Ground decals: a circle's {x, y, radius} (3 values) or a quadrilateral's
    // four corners {x, y} (8 values).
    void (*decal)(const float* values, uint32_t count, bool circle, HHandle* geometry,
                  uint32_t* hash, uint32_t* changed) = nullptr;
    // Height samples in place of the flat grid.
    const MapCellGrid* heights = nullptr;
};

// Makes grid a w x h-cell grid of zero samples over pages (one page a tile,
// the extra sample column and row in tiles of their own).
void MapStandInFlatGrid(MapCellGrid* grid, std::vector<float>* pages, uint32_t w, uint32_t h);

// The recorder's state.
MapStandIn& MapStandInGet();
// A fresh state; the terrains and zones still alive are counted first.
void MapStandInReset(size_t* terrainsLeft, size_t* zonesLeft);

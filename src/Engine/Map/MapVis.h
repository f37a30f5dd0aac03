#pragma once
// Map visibility: once a frame, which cells of the map around the camera the
// terrain leaves in sight. A window of 272 x 272 cells (192 units square,
// 2 x 2 height samples each) follows the camera in steps of 3072 units and
// holds each cell's lowest and highest terrain z; rays cast from the eye over
// these heights to the window's border (a horizon sweep) mark the cells
// seen. The result is published as bit arrays for two layers (0 the ground,
// 1 the water: cells where the line of sight has come down to the water
// level) at five resolutions, 272 >> level cells a side, each row
// ceil(n / 32) words, bit c of a row (word c / 32, bit c % 32) = cell c.
// Heights are z values growing downward. One map at a time: the state is
// module-wide.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"

constexpr uint32_t MAP_VIS_CELLS = 272;
constexpr uint32_t MAP_VIS_LEVELS = 5;

// The frame step: changed = 1 when the heights were reread or the sweep
// redone; waterVisible = 1 when any cell of layer 1 is set.
void MapVisUpdate(float cameraX, float cameraY, float cameraZ, float waterLevelZ, uint32_t* changed,
                  uint32_t* waterVisible);
// The words of a layer (< 2) at a level (< 5), valid until the next update.
const uint32_t* MapVisGetBits(uint32_t layer, uint32_t level);
// The number of words of a level's array.
uint32_t MapVisGetWordCount(uint32_t level);
// Every cell of every level visible.
void MapVisSetAllVisible();
// 1 when any cell of the layer is set.
uint32_t MapVisAnyVisible(uint32_t layer);
// Forgets the cached heights and the sweep (before a map loads): the next
// update rereads and resweeps; the height bias returns to 240.
void MapVisReset();
// The amount a cell's top is raised by (the map's visibility data sets it).
void MapVisSetHeightBias(float bias);
// Flips the use of the map's precomputed visibility data, and resets.
void MapVisToggleVisData();
// ---- Debug view (map preference 0)

// Rebuilds the debug picture: the window's terrain seen from above, 256 x 256
// RGB 565 (one pixel a cell), water blue, the cells hidden in the ground layer
// shaded at level 0 and again at level 4, shown as a texture on a flat quad.
void MapVisDebugDraw();
// Appends the debug picture's model (when built) to a list of models to draw.
void MapVisDebugAddTexture(Array<HHandle>* models);
// Appends the model of the cell boxes around the eye (green: seen, red: not,
// blue: the eye's cell), and their number since the last draw.
void MapVisDebugAddLines(Array<HHandle>* models);
uint32_t MapVisDebugGetBoxCount();
// The picture's pixels (256 x 256, rows from the window's top), or null.
const uint16_t* MapVisDebugGetPixels();
// Closes the debug models (the map unloads).
void MapVisDebugRelease();

// Frees the module's state (process end, tests).
void MapVisShutdown();

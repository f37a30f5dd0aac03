#pragma once
// The compass's map markers: how strongly a marker shows by its distance from
// the middle, and whether its explored cell lets it show.

#include <cstdint>

// The marker's alpha at r (fraction of the side from the middle, before the
// rim clamp): faint under the player, 158 across the middle, stronger at the rim.
uint32_t CompassMarkerAlpha(float r, bool highlighted);

// Whether the explored-cell bits mark grid point (gx, gy) (cells of 32 grid
// units, gridWidth x gridHeight cells, 32 bits a word). A point outside the
// cell grid or past the bits counts as unexplored: no other cell is read.
bool CompassMarkerCellExplored(float gx, float gy, uint32_t gridWidth, uint32_t gridHeight,
                               const uint32_t* bits, uint32_t wordCount);

// Marker flags: value 2 may show on the compass, value 1 shows on unexplored cells too.
constexpr uint32_t COMPASS_MARKER_ON_COMPASS = 2, COMPASS_MARKER_ALWAYS = 1;
// The visibility of a marker with these flags whose cell is (or is not) explored;
// a revealed map (CompassIsLocalMapMode), or an empty explored grid, shows every allowed marker.
bool CompassMarkerVisible(uint32_t flags, bool revealed, uint32_t gridWidth, bool cellExplored);

#pragma once
// The performance overlay's screen-space copy of the engine's perf graphs,
// shared by both Direct3D back ends: the layout of a graph for a back-buffer
// size (grid, value labels, legend, toggles), its sweeping series, graph
// selection and the toggle keys. The back ends only create the label
// textures from the text lines kept here and issue the draw calls.
//
//   PerfHudGraph* g = new PerfHudGraph;
//   PerfHudGraphDescribe(g, id, title, n, names, colours, range, count, toggles, mask);
//   PerfHudSample(g, samples);                  // record 30
//   if (PerfHudLayout(g, width, height)) draw(g->lines, g->series, g->quads);

#include <cstdint>
#include <string>
#include <vector>

// Pre-transformed vertices: position and colour (20 bytes), and with one
// texture coordinate set (28 bytes).
struct PerfHudVertex {
    float x, y, z, rhw;
    uint32_t color;
};
struct PerfHudTexVertex {
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(PerfHudVertex) == 20 && sizeof(PerfHudTexVertex) == 28, "vertex sizes");

// The label sets, one texture each.
enum : uint32_t {
    PERFHUD_TITLES = 0,   // title, "Legend", "Toggles"
    PERFHUD_VALUES = 1,   // the ten value labels
    PERFHUD_SERIES = 2,   // one line per series
    PERFHUD_TOGGLES = 3,  // one line per toggle (graphs with toggles only)
    PERFHUD_LABEL_SETS = 4,
};

constexpr uint32_t kPerfHudTextWidth = 128;
constexpr uint32_t kPerfHudLineHeight = 16;
// The overlay's columns beside the graph.
constexpr uint32_t kPerfHudSideWidth = 192;

struct PerfHudGraph {
    uint32_t id = 0;
    uint32_t width = 0;  // back buffer of the last layout
    uint32_t height = 0;
    uint32_t dirty = 1;
    float rect[4] = {};  // left, bottom, right, top
    float range[2] = {};
    uint32_t seriesCount = 0;
    std::vector<uint32_t> colours;
    uint32_t toggleCount = 0;
    uint32_t toggleMask = 0;
    std::vector<std::vector<PerfHudVertex>> series;
    uint32_t cursor = 0;
    std::vector<PerfHudVertex> lines;  // a line list
    std::vector<std::u16string> text[PERFHUD_LABEL_SETS];
    std::vector<PerfHudTexVertex> quads[PERFHUD_LABEL_SETS];  // triangle lists
    void* textures[PERFHUD_LABEL_SETS] = {};                  // the back end's
};

// The overlay of one device: graphs indexed by perf-graph id (slot 0 empty).
struct PerfHud {
    uint32_t current = 0;
    std::vector<PerfHudGraph*> graphs = {nullptr};
    uint32_t enabled = 1;
};

// Stores the description of callback slot 21; the value labels follow the
// range. At most 32 toggles are kept.
void PerfHudGraphDescribe(PerfHudGraph* graph, uint32_t id, const char16_t* title,
                          uint32_t seriesCount, const char16_t* const* seriesNames,
                          const uint32_t* colours, const float range[2], uint32_t toggleCount,
                          const char16_t* const* toggleNames, uint32_t toggleMask);
// The value label of step k (1..10): "%0.0f" for ranges that are whole tens.
std::u16string PerfHudValueLabel(const float range[2], uint32_t k);
// One sample per series at the cursor; the cursor then advances and wraps.
void PerfHudSample(PerfHudGraph* graph, const float* samples);
// Lays the graph out for the back buffer when its size changed or the graph
// is dirty. False when the buffer is too small to hold the overlay (narrower
// than the side columns plus two points, or too low for the title row):
// nothing is laid out and the caller draws nothing.
bool PerfHudLayout(PerfHudGraph* graph, uint32_t width, uint32_t height);
// Texture height of n label lines: 16 n rounded up to a power of two.
uint32_t PerfHudTextHeight(uint32_t lines);

// Steps the current index forward or backward to the next slot with a graph.
void PerfHudSelect(PerfHud* hud, bool forward);
// The toggle bit of a character typed with Alt ('0'..'9', 'a'..'z'), or -1.
int32_t PerfHudToggleBit(uint32_t ch);
// Alt+character: flips the current graph's toggle; true when the mask changed
// (the caller hands it to the engine).
bool PerfHudToggle(PerfHud* hud, uint32_t ch);
// Takes the graph out of the overlay (release notice); the caller frees it.
PerfHudGraph* PerfHudRemove(PerfHud* hud, uint32_t id);

#pragma once
// The engine's side of the performance overlay for the back ends' overlay
// tests: one graph (kGraph) with two series and a toggle, answered through
// the callback slots, and what the back end told the engine.

#include <cstdint>
#include <utility>
#include <vector>

inline constexpr uint32_t kGraph = 5;
inline const char16_t* const kSeries[2] = {u"Frame", u"Smooth"};
inline const uint32_t kColours[2] = {0xFFFF0000u, 0xFF00FF00u};
inline const char16_t* const kToggles[1] = {u"Fog"};

struct RecOverlayEngine {
    uint32_t seriesCount = 2;
    std::vector<std::pair<uint32_t, uint32_t>> resident;  // (type, id)
    std::vector<std::pair<uint32_t, uint32_t>> masks;     // (graph, mask)
};
inline RecOverlayEngine g_engine;

inline void fInfo(uint32_t id, const char16_t** title, uint32_t* seriesCount,
                  const char16_t* const** names, const uint32_t** colours, float range[2],
                  uint32_t* toggleCount, const char16_t* const** toggles, uint32_t* mask) {
    *seriesCount = id == kGraph ? g_engine.seriesCount : 0;
    *toggleCount = id == kGraph ? 1 : 0;
    if (id != kGraph) return;
    *title = u"Frame Time (ms)";
    *names = kSeries;
    *colours = kColours;
    range[0] = 0;
    range[1] = 100;
    *toggles = kToggles;
    *mask = 0;
}
inline void fResident(uint32_t, uint32_t type, uint32_t id) {
    g_engine.resident.push_back({type, id});
}
inline void fMask(uint32_t graph, uint32_t mask) { g_engine.masks.push_back({graph, mask}); }

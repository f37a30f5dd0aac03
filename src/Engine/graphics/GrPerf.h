#pragma once
// Performance counters and graphs. Eighteen frame counters run as totals
// since start-up; every frame end takes a snapshot, and the history keeps
// the newest snapshot that is at least one second old and every newer one,
// so that a counter can be read per frame, for the last frame, or over the
// last second. Perf graphs describe named series with colours and a value
// range; each sample goes to the back end's overlay as record 30, which
// points at the graph's one sample array (f32, one value per series).
//
//   HGrPerfGraph g = GrPerfGraphCreate(u"Draws", 1, names, colours, range, 0, nullptr);
//   GrPerfGraphAddSample(g, values);   // queued on the default device
//   GrPerfGetCounter(GR_COUNTER_FRAMES, GR_PERF_LAST_SECOND);

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Engine/graphics/GrId.h"

using HGrPerfGraph = HHandle;

enum : uint32_t {
    GR_COUNTER_DRAW_CALLS = 0,
    GR_COUNTER_TRIANGLES = 1,  // the model render queue's counters: 1 and 10 to 13
    GR_COUNTER_FRAMES = 4,
    GR_COUNTER_LIGHTS = 5,
    GR_COUNTER_VERTICES = 10,
    GR_COUNTER_PARTS = 11,         // parts considered
    GR_COUNTER_PARTS_QUEUED = 12,  // parts filed into a bucket
    GR_COUNTER_TRANSFORMS = 13,    // texture transforms plus transform slots
    GR_COUNTERS = 18,
};

// Counter read modes.
enum : uint32_t {
    GR_PERF_PER_FRAME = 0,    // average per frame over the last second
    GR_PERF_THIS_FRAME = 1,   // added since the last frame end
    GR_PERF_LAST_FRAME = 2,   // the last completed frame
    GR_PERF_LAST_SECOND = 3,  // the last second or a little more
    GR_PERF_TOTAL = 4,        // the total at the last frame end
    GR_PERF_MODES = 5,
};

class GrPerfGraph : public GrIdObject {
public:
    GrPerfGraph();
    ~GrPerfGraph() override;

    char16_t* name = nullptr;
    uint32_t seriesCount = 0;
    Array<char16_t*> seriesNames;
    Array<uint32_t> colours;
    float range[2] = {};
    Array<char16_t*> labels;
    uint32_t backEndValue = 0xFFFFFFFFu;
    Array<float> sample;
};

// Back-end counters only (2, 6, 7, 14, 15, 16, 17); callback slot 20.
void GrPerfAddCounter(uint32_t counter, uint32_t amount);
// The engine's own additions (any counter below 18).
void GrPerfAdd(uint32_t counter, uint32_t amount);
uint32_t GrPerfGetCounter(uint32_t counter, uint32_t mode);
// End-of-frame hook: counts the frame and takes a snapshot.
void GrPerfFrameEnd();

HGrPerfGraph GrPerfGraphCreate(const char16_t* name, uint32_t n, const char16_t* const* seriesNames,
                               const uint32_t* colours, const float range[2], uint32_t labelCount,
                               const char16_t* const* labels);
// The same without a handle (reference count 0; the caller takes one).
GrPerfGraph* GrPerfGraphNew(const char16_t* name, uint32_t n, const char16_t* const* seriesNames,
                            const uint32_t* colours, const float range[2], uint32_t labelCount,
                            const char16_t* const* labels);
void GrPerfGraphAddSample(HGrPerfGraph graph, const float* values);
void GrPerfGraphAddSampleTo(GrPerfGraph* graph, const float* values);

// Callback slots 21 and 22.
void DdiPerfGraphGetInfo(uint32_t graphId, const char16_t** name, uint32_t* seriesCount,
                         const char16_t* const** seriesNames, const uint32_t** colours,
                         float range[2], uint32_t* labelCount, const char16_t* const** labels,
                         uint32_t* backEndValue);
void DdiPerfGraphSetValue(uint32_t graphId, uint32_t value);

// Module state: counters and the snapshot history, started at TimeGetMs.
void GrPerfInit();
void GrPerfShutdown();

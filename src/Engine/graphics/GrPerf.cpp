/*
 * Running counters accumulate in one module-wide state, and each frame end appends a copy of them
 * to a history of about a second. Readings are differences between those copies, or between the
 * live counters and the newest copy, so nothing is reset between frames. Graphs are separate from
 * the counters: each owns its texts and one current sample per series, and adding a sample also
 * queues a record for the default device. The back end reads a graph's description by id and can
 * store one value in it.
 */
#include "Engine/graphics/GrPerf.h"

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Time.h"
#include "Base/rtl/Str.h"
#include "Engine/graphics/GrDdi.h"
#include "Engine/graphics/GrDev.h"

namespace {

constexpr uint32_t kMaxLabels = 32;
constexpr int32_t kWindowMs = 1000;

// The counters are running totals at a frame end, not amounts for that frame.
struct Snapshot {
    uint32_t counters[GR_COUNTERS];
    uint32_t time;
};

struct GrPerfState {
    bool ready = false;
    uint32_t counters[GR_COUNTERS] = {};
    Array<Snapshot> history;  // oldest first
};

// The first use seeds the history with an all-zero snapshot, so the newest and oldest entries
// exist before any frame has ended. Clearing the ready flag makes the next use seed again.
GrPerfState& pState() {
    static GrPerfState s;
    if (!s.ready) {
        s.ready = true;
        Snapshot& first = s.history.AppendNew();
        for (auto& c : first.counters) c = 0;
        first.time = TimeGetMs();
    }
    return s;
}

bool pBackEndCounter(uint32_t counter) {
    switch (counter) {
        case 2:
        case 6:
        case 7:
        case 14:
        case 15:
        case 16:
        case 17:
            return true;
        default:
            return false;
    }
}

// A null text stays null, so a missing name still takes up its place and later entries keep their
// index.
char16_t* pDup(const char16_t* s) { return s ? StrDupW(s) : nullptr; }

}  // namespace

void GrPerfAddCounter(uint32_t counter, uint32_t amount) {
    ASSERTMSG(pBackEndCounter(counter), "counter not open to the back end");
    pState().counters[counter] += amount;
}

void GrPerfAdd(uint32_t counter, uint32_t amount) {
    ASSERTMSG(counter < GR_COUNTERS, "counter out of range");
    pState().counters[counter] += amount;
}

uint32_t GrPerfGetCounter(uint32_t counter, uint32_t mode) {
    ASSERTMSG(counter < GR_COUNTERS, "counter out of range");
    ASSERTMSG(mode < GR_PERF_MODES, "counter mode out of range");
    GrPerfState& s = pState();
    const Snapshot& newest = s.history.Last();
    // With only the seed snapshot, previous is the newest itself and the last-frame reading is 0.
    const Snapshot& previous = s.history.Count() > 1 ? s.history[s.history.Count() - 2] : newest;
    const Snapshot& oldest = s.history[0];
    switch (mode) {
        case GR_PERF_PER_FRAME: {
            // Unsigned subtraction keeps the difference right even if a counter wrapped once
            // within the window.
            uint32_t w = newest.counters[counter] - oldest.counters[counter];
            uint32_t f = newest.counters[GR_COUNTER_FRAMES] - oldest.counters[GR_COUNTER_FRAMES];
            ASSERTMSG(f != 0, "no frame end in the window");
            // Adding half the divisor rounds to nearest: 10 events over 4 frames give (10 + 2) / 4
            // = 3.
            return (w + f / 2) / f;
        }
        case GR_PERF_THIS_FRAME:
            return s.counters[counter] - newest.counters[counter];
        case GR_PERF_LAST_FRAME:
            return newest.counters[counter] - previous.counters[counter];
        case GR_PERF_LAST_SECOND:
            return newest.counters[counter] - oldest.counters[counter];
        default:
            // The total stands as of the last frame end; work counted since then is not included.
            return newest.counters[counter];
    }
}

void GrPerfFrameEnd() {
    GrPerfState& s = pState();
    // The frame counter goes up before the copy is taken, so the frame difference between two
    // snapshots is the number of frames that ended between them.
    s.counters[GR_COUNTER_FRAMES] += 1;
    ASSERTMSG(s.counters[GR_COUNTER_FRAMES] == s.history.Last().counters[GR_COUNTER_FRAMES] + 1,
              "one snapshot per frame");
    // Trimming looks at the second entry, so the oldest one kept spans the full window. With
    // snapshots at 0, 400 and 1010 ms and a new one at 1450, the entry at 0 goes because 400 is
    // 1050 ms old; 1010 is only 440 ms old, so 400 stays as the oldest. The signed difference also
    // survives a wrap of the millisecond clock.
    Snapshot snap;
    for (uint32_t i = 0; i < GR_COUNTERS; ++i) snap.counters[i] = s.counters[i];
    snap.time = TimeGetMs();
    s.history.Append(snap);
    // Keep the newest snapshot that is at least a second old, and every newer one.
    while (s.history.Count() > 1 &&
           static_cast<int32_t>(snap.time - s.history[1].time) >= kWindowMs)
        s.history.RemoveOrdered(0);
}

GrPerfGraph::GrPerfGraph() : GrIdObject(GR_ID_PERF_GRAPH) {}

GrPerfGraph::~GrPerfGraph() {
    MemFree(name);
    for (char16_t* n : seriesNames) MemFree(n);
    for (char16_t* l : labels) MemFree(l);
}

GrPerfGraph* GrPerfGraphNew(const char16_t* name, uint32_t n, const char16_t* const* seriesNames,
                            const uint32_t* colours, const float range[2], uint32_t labelCount,
                            const char16_t* const* labels) {
    ASSERTMSG(name != nullptr && n >= 1 && seriesNames != nullptr && colours != nullptr,
              "graph needs a name and series");
    ASSERTMSG(labelCount <= kMaxLabels, "too many graph labels");
    // The same conditions are tested again so that bad arguments yield null wherever the
    // assertions let execution continue.
    if (name == nullptr || n == 0 || seriesNames == nullptr || colours == nullptr ||
        labelCount > kMaxLabels)
        return nullptr;
    auto* g = new GrPerfGraph;
    g->name = pDup(name);
    g->seriesCount = n;
    for (uint32_t i = 0; i < n; ++i) {
        g->seriesNames.Append(pDup(seriesNames[i]));
        g->colours.Append(colours[i]);
    }
    if (range) {
        g->range[0] = range[0];
        g->range[1] = range[1];
    }
    for (uint32_t i = 0; i < labelCount; ++i) g->labels.Append(pDup(labels[i]));
    g->sample.GrowCount(n, true);
    return g;
}

HGrPerfGraph GrPerfGraphCreate(const char16_t* name, uint32_t n, const char16_t* const* seriesNames,
                               const uint32_t* colours, const float range[2], uint32_t labelCount,
                               const char16_t* const* labels) {
    GrPerfGraph* g = GrPerfGraphNew(name, n, seriesNames, colours, range, labelCount, labels);
    if (g == nullptr) return nullptr;
    return HandleCreate(g, "HGrPerfGraph", HANDLE_KEY_GRPERFGRAPH, nullptr, nullptr);
}

// Expects one value per series. The sample is stored even when there is no default device; only
// the record is skipped then.
void GrPerfGraphAddSampleTo(GrPerfGraph* graph, const float* values) {
    ASSERT(graph != nullptr && values != nullptr);
    for (uint32_t i = 0; i < graph->seriesCount; ++i) graph->sample[i] = values[i];
    uint32_t deviceId = GrDevGetDefaultId();
    if (deviceId == GR_ID_NONE) return;
    ByteWriter w(GrDevQueueAlloc(deviceId, 2, kDdiSizePerfSample), kDdiSizePerfSample);
    w.U32(kDdiSizePerfSample);
    w.U32(DDI_OP_PERF_SAMPLE);
    w.U32(graph->Id());
    // The record carries the array's address, not the values, so the array must stay in place
    // until the record has been read.
    DdiPutPtr(w, graph->sample.Data());
}

void GrPerfGraphAddSample(HGrPerfGraph graph, const float* values) {
    GrPerfGraphAddSampleTo(static_cast<GrPerfGraph*>(GrIdLookupHandle(GR_ID_PERF_GRAPH, graph)),
                           values);
}

// Every output is optional. An unknown id sets just the two counts to 0 and leaves the other
// outputs untouched, so callers must check the counts first. The returned pointers refer to the
// graph's own storage and last no longer than the graph.
void DdiPerfGraphGetInfo(uint32_t graphId, const char16_t** name, uint32_t* seriesCount,
                         const char16_t* const** seriesNames, const uint32_t** colours,
                         float range[2], uint32_t* labelCount, const char16_t* const** labels,
                         uint32_t* backEndValue) {
    auto* g = static_cast<GrPerfGraph*>(GrIdFind(GR_ID_PERF_GRAPH, graphId));
    if (g == nullptr) {
        if (seriesCount) *seriesCount = 0;
        if (labelCount) *labelCount = 0;
        return;
    }
    if (name) *name = g->name;
    if (seriesCount) *seriesCount = g->seriesCount;
    if (seriesNames) *seriesNames = g->seriesNames.Data();
    if (colours) *colours = g->colours.Data();
    if (range) {
        range[0] = g->range[0];
        range[1] = g->range[1];
    }
    if (labelCount) *labelCount = g->labels.Count();
    if (labels) *labels = g->labels.Data();
    if (backEndValue) *backEndValue = g->backEndValue;
}

void DdiPerfGraphSetValue(uint32_t graphId, uint32_t value) {
    static_cast<GrPerfGraph*>(GrIdLookup(GR_ID_PERF_GRAPH, graphId))->backEndValue = value;
}

void GrPerfInit() { pState(); }

// The counters must return to zero along with the history, because the next seed snapshot is zero
// and the frame-end check expects the live frame count to be exactly one ahead of it.
void GrPerfShutdown() {
    GrPerfState& s = pState();
    s.history.Free();
    for (auto& c : s.counters) c = 0;
    s.ready = false;
}

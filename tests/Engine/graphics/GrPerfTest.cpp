#include "GrTestUtil.h"

namespace {

using GrPerfTest = GrTest;

TEST_F(GrPerfTest, BeforeAnyFrameEnd) {
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_FRAMES, GR_PERF_LAST_FRAME), 0u);
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_FRAMES, GR_PERF_LAST_SECOND), 0u);
    EXPECT_DEATH(GrPerfGetCounter(GR_COUNTER_FRAMES, GR_PERF_PER_FRAME), "no frame end");
    EXPECT_DEATH(GrPerfAddCounter(GR_COUNTER_FRAMES, 1), "not open to the back end");
    EXPECT_DEATH(GrPerfGetCounter(18, 0), "counter out of range");
    EXPECT_DEATH(GrPerfGetCounter(0, 5), "mode out of range");
}

TEST_F(GrPerfTest, CounterModesWithFrameEndsEvery400Ms) {
    // Frame ends at 400, 800, ... ms after start-up; each frame adds 2 draws
    // (counter 2, through the back end's slot) and the tenth adds 5 more.
    for (uint32_t frame = 1; frame <= 10; ++frame) {
        GrTestClockMs() += 400;
        GrPerfAddCounter(2, frame == 10 ? 7 : 2);
        GrPerfFrameEnd();
        if (frame == 3) {
            // The start-up snapshot (1200 ms old) is the newest one at least a second old.
            EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_FRAMES, GR_PERF_LAST_SECOND), 3u);
        }
    }
    // At the tenth: oldest kept is frame 7 (1200 ms old; frame 8 is only 800 ms old).
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_FRAMES, GR_PERF_LAST_SECOND), 3u);
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_FRAMES, GR_PERF_TOTAL), 10u);
    EXPECT_EQ(GrPerfGetCounter(2, GR_PERF_LAST_FRAME), 7u);
    EXPECT_EQ(GrPerfGetCounter(2, GR_PERF_LAST_SECOND), 11u);  // 2 + 2 + 7
    EXPECT_EQ(GrPerfGetCounter(2, GR_PERF_PER_FRAME), 4u);     // (11 + 1) / 3
    EXPECT_EQ(GrPerfGetCounter(2, GR_PERF_THIS_FRAME), 0u);
    GrPerfAddCounter(16, 9);
    EXPECT_EQ(GrPerfGetCounter(16, GR_PERF_THIS_FRAME), 9u);
    EXPECT_EQ(GrPerfGetCounter(16, GR_PERF_TOTAL), 0u);
}

TEST_F(GrPerfTest, GraphsAndTheirSamples) {
    HGrDevice d = Create();
    const char16_t* series[2] = {u"A", u"B"};
    const uint32_t colours[2] = {0xFF0000FFu, 0xFF00FF00u};
    const float range[2] = {0.0f, 10.0f};
    const char16_t* toggles[1] = {u"Wire"};
    HGrPerfGraph g = GrPerfGraphCreate(u"Draws", 2, series, colours, range, 1, toggles);
    ASSERT_NE(g, nullptr);
    auto* graph = static_cast<GrPerfGraph*>(GrIdLookupHandle(GR_ID_PERF_GRAPH, g));
    uint32_t id = graph->Id();
    const float first[2] = {1.0f, 2.0f}, second[2] = {3.0f, 4.0f};
    GrPerfGraphAddSample(g, first);
    GrPerfGraphAddSample(g, second);
    Rec().records.clear();
    GrDevSubmit(GrDevResolve(d));
    auto samples = RecOfOp(DDI_OP_PERF_SAMPLE);
    ASSERT_EQ(samples.size(), 2u);
    // Both records point at the graph's one sample array: the back end sees
    // the second values twice.
    EXPECT_EQ(samples[0].bytes, samples[1].bytes);
    EXPECT_EQ(Word(samples[0], 8), id);
    ByteReader r(samples[0].bytes.data() + 12, kDdiPtrBytes);
    EXPECT_EQ(DdiGetPtr(r), reinterpret_cast<uintptr_t>(graph->sample.Data()));
    EXPECT_EQ(RecTakeTrace().find("v0=1"), std::string::npos);

    // Slot 21 describes the graph; slot 22 keeps the overlay's toggle mask.
    const char16_t* name = nullptr;
    uint32_t n = 0, labelCount = 0, mask = 0;
    const char16_t* const* names = nullptr;
    const char16_t* const* labels = nullptr;
    const uint32_t* cols = nullptr;
    float rg[2] = {};
    DdiPerfGraphGetInfo(id, &name, &n, &names, &cols, rg, &labelCount, &labels, &mask);
    EXPECT_EQ(std::u16string(name), u"Draws");
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(std::u16string(names[1]), u"B");
    EXPECT_EQ(cols[0], 0xFF0000FFu);
    EXPECT_EQ(rg[1], 10.0f);
    EXPECT_EQ(labelCount, 1u);
    EXPECT_EQ(std::u16string(labels[0]), u"Wire");
    EXPECT_EQ(mask, 0xFFFFFFFFu);
    DdiPerfGraphSetValue(id, 5);
    DdiPerfGraphGetInfo(id, nullptr, &n, nullptr, nullptr, nullptr, &labelCount, nullptr, &mask);
    EXPECT_EQ(mask, 5u);
    // The back end reported the graph resident; its release tells it to drop it.
    EXPECT_TRUE(GrIdIsResident(GrDevGetDefaultId(), GR_ID_PERF_GRAPH, id));
    HandleClose(g);
    n = labelCount = 9;
    DdiPerfGraphGetInfo(id, nullptr, &n, nullptr, nullptr, nullptr, &labelCount, nullptr, nullptr);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(labelCount, 0u);
    Rec().records.clear();
    GrDevSubmit(GrDevResolve(d));
    auto dropped = RecOfOp(DDI_OP_RELEASE_ID);
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(Word(dropped[0], 8), uint32_t(GR_ID_PERF_GRAPH));
    EXPECT_EQ(Word(dropped[0], 12), id);
    EXPECT_DEATH(GrPerfGraphCreate(u"x", 0, series, colours, range, 0, nullptr), "needs a name");
}

}  // namespace

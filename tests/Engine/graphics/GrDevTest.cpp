/*
 * Drives the device front end and checks what a recording back end received. Device calls append
 * size-prefixed records to a device's queues, GrDevSubmit hands the queues over in order, and
 * Rec() keeps each record for comparison. RecCfg(n) scripts the answers of back end n, so that
 * failures, lost devices and adapter choices can be staged. The recorder's state is shared, so a
 * test that counts records or calls clears it, or takes the trace, just before the step it
 * measures.
 */
#include "Engine/graphics/GrTex2d.h"
#include "GrMatTestMaterial.h"
#include "GrTestUtil.h"

namespace {

using GrDevTest = GrTest;

// Word 0 of a record is its size and the word at offset 4 its opcode, so offset 8 is the first
// payload word.
uint32_t MarkerOf(const RecRecord& r) { return Word(r, 8); }

// A record {12, 14, marker} appended straight to a queue.
void Queue(uint32_t deviceId, uint32_t queue, uint32_t marker) {
    // Only offsets 4 and 8 are stored below; the leading size word comes from the allocator, which
    // is given the 12.
    uint8_t* p = GrDevQueueAlloc(deviceId, queue, 12);
    ByteStore32(p + 4, DDI_OP_PERF_OVERLAY);
    ByteStore32(p + 8, marker);
}

// Reading also drains: the clear drops records of all opcodes, so a second call sees only what was
// submitted after the first.
std::vector<uint32_t> Markers() {
    std::vector<uint32_t> m;
    for (auto& r : RecOfOp(DDI_OP_PERF_OVERLAY)) m.push_back(MarkerOf(r));
    Rec().records.clear();
    return m;
}

// The calls run first and the recorded stream is checked afterwards, so the order of the case
// table must follow the order of the calls.
TEST_F(GrDevTest, RecordBytesOfEachCommand) {
    // Records that carry pointers grow with the platform: a create record of 12 + P bytes is 16
    // with 4-byte pointers and 20 with 8-byte ones.
    constexpr uint32_t P = kDdiPtrBytes;
    HGrDevice d = Create();
    const uint32_t texSize[2] = {4, 4};
    HGrTexture th = GrTextureCreateRenderTarget(texSize, 1);
    const uint32_t texId = GrTextureGetId(th);
    const GrColor red = 0xFFFF0000;
    const uint32_t hot[2] = {3, 4};
    const float planes[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    const float vp[4] = {0.0f, 0.25f, 0.5f, 1.0f};
    const uint32_t size[2] = {1, 1};
    uint32_t pixel = 0;

    GrDevSetClipPlanes(d, 0, nullptr);
    // Each plane adds four floats to a 16-byte record, so two planes give 16 + 2 * 16 = 48 bytes
    // and none gives 16.
    GrDevSetClipPlanes(d, 2, planes);
    GrDevSetFog(d, &red, 1.0f, 2.0f);
    GrDevSetFogHeight(d, 3.0f, 4.0f);
    GrDevSetViewport(d, vp);
    GrDevClear(d, 3, &red);
    GrDevEndScene(d);
    GrDevCopyBackBuffer(d, th);
    GrDevSetCursor(d, th, hot);
    GrDevClearDeviceFlags(d, 0x1000);
    EXPECT_EQ(GrDevGetWindow(d), uintptr_t(0x1234));
    GrDevImeCommand(d, 1, 2, 3);
    GrDevSetDebugMode(d, 1);
    GrDevReset(d);
    GrDevReadPixels(d, IMG_FORMAT_ARGB8888, size, &pixel);
    GrDevSetRenderTarget(d, th, 1);
    GrDevSetRenderTarget(d, nullptr, 1);
    GrDevEndFrame(d);
    // Closed before the checks so that the destroy record is in the list as its last case.
    Close(d);

    struct Case {
        uint32_t op, size;
    } cases[] = {
        {DDI_OP_CREATE_DEVICE, 12 + P},
        {DDI_OP_CLIP_PLANES, 16},
        {DDI_OP_CLIP_PLANES, 48},
        {DDI_OP_FOG, 24},
        {DDI_OP_FOG_HEIGHT, 20},
        {DDI_OP_VIEWPORT, 28},
        {DDI_OP_APPLY_SETTINGS, 12},
        {DDI_OP_CLEAR, 16},
        {DDI_OP_COPY_BACK_BUFFER, 12},
        {DDI_OP_SET_CURSOR, 20},
        {DDI_OP_CLEAR_DEVICE_FLAGS, 12},
        {DDI_OP_GET_WINDOW, 8 + P},
        {DDI_OP_IME, 20},
        {DDI_OP_PERF_OVERLAY, 12},
        {DDI_OP_RESET, 8},
        {DDI_OP_READ_PIXELS, 20 + 2 * P},
        {DDI_OP_RENDER_TARGET, 16},
        {DDI_OP_RENDER_TARGET, 16},
        {DDI_OP_PERF_SAMPLE, 12 + P},
        {DDI_OP_PRESENT, 12},
        {DDI_OP_DESTROY_DEVICE, 8},
    };
    // A copy, so the walk does not depend on what happens to the recorder later.
    std::vector<RecRecord> seen = Rec().records;
    size_t at = 0;
    // The cases are matched as a subsequence: records with other opcodes in between are skipped,
    // but a case found out of order runs the search to the end and fails.
    for (const Case& c : cases) {
        while (at < seen.size() && seen[at].opcode != c.op) ++at;
        // This has to stop the test, since the next checks index seen[at].
        ASSERT_LT(at, seen.size()) << "op " << c.op;
        EXPECT_EQ(seen[at].bytes.size(), c.size) << "op " << c.op;
        EXPECT_EQ(Word(seen[at], 0), c.size) << "op " << c.op;
        // Stepping past the match makes a repeated opcode need a second record; without it both
        // clip plane cases would meet the same 16-byte one.
        ++at;
    }
    auto clip = RecOfOp(DDI_OP_CLIP_PLANES);
    EXPECT_EQ(Word(clip[0], 8), 0u);  // applyNow: no frame yet
    EXPECT_EQ(Word(clip[0], 12), 0u);
    EXPECT_EQ(Word(clip[1], 12), 2u);
    // Planes start at offset 16 and the first fills 16 to 31, so offset 32 holds the first float
    // of the second plane, 5.
    EXPECT_EQ(FWord(clip[1], 16 + 4 * 4), 5.0f);
    auto fog = RecOfOp(DDI_OP_FOG)[0];
    EXPECT_EQ(Word(fog, 8), 0xFFFF0000u);
    EXPECT_EQ(FWord(fog, 12), 1.0f);
    EXPECT_EQ(FWord(fog, 16), 2.0f);
    auto height = RecOfOp(DDI_OP_FOG_HEIGHT)[0];
    EXPECT_EQ(FWord(height, 8), 3.0f);
    EXPECT_EQ(FWord(height, 12), 4.0f);
    auto view = RecOfOp(DDI_OP_VIEWPORT)[0];
    EXPECT_EQ(FWord(view, 12), 0.25f);  // bottom
    EXPECT_EQ(FWord(view, 20), 1.0f);   // top
    auto clear = RecOfOp(DDI_OP_CLEAR)[0];
    EXPECT_EQ(Word(clear, 8), 3u);
    EXPECT_EQ(Word(clear, 12), 0xFFFF0000u);
    auto cursor = RecOfOp(DDI_OP_SET_CURSOR)[0];
    EXPECT_EQ(Word(cursor, 8), texId);
    EXPECT_EQ(Word(cursor, 12), 3u);
    EXPECT_EQ(Word(cursor, 16), 4u);
    EXPECT_EQ(Word(RecOfOp(DDI_OP_COPY_BACK_BUFFER)[0], 8), texId);
    auto ime = RecOfOp(DDI_OP_IME)[0];
    EXPECT_EQ(Word(ime, 8), 1u);
    EXPECT_EQ(Word(ime, 16), 3u);
    EXPECT_EQ(Word(RecOfOp(DDI_OP_PERF_OVERLAY)[0], 8), 1u);
    auto rt = RecOfOp(DDI_OP_RENDER_TARGET);
    EXPECT_EQ(Word(rt[0], 8), texId);
    // A null texture, meaning the back buffer, travels as an id of all ones.
    EXPECT_EQ(Word(rt[1], 8), 0xFFFFFFFFu);
    auto rp = RecOfOp(DDI_OP_READ_PIXELS)[0];
    // The first of the record's two pointers sits between the header and the format, which moves
    // the format to 8 + P.
    EXPECT_EQ(Word(rp, 8 + P), uint32_t(IMG_FORMAT_ARGB8888));
    auto create = RecOfOp(DDI_OP_CREATE_DEVICE)[0];
    // The adapter word is at offset 8, so the callback table's address begins at 12 and is read at
    // pointer width.
    ByteReader r(create.bytes.data() + 12, P);
    EXPECT_EQ(DdiGetPtr(r), reinterpret_cast<uintptr_t>(&GrDdiCallbackTable()));
    HandleClose(th);
}

// Queues run in index order whatever order they were filled in, and records within one queue keep
// their order of arrival.
TEST_F(GrDevTest, SubmitRunsQueuesInOrderAndEmptySubmitCallsNothing) {
    HGrDevice d = Create();
    GrDevice* dev = GrDevResolve(d);
    Rec().records.clear();
    Rec().callsPerEntry.clear();
    EXPECT_TRUE(GrDevSubmit(dev));
    // An empty queue costs no back end call, so a submit with nothing queued leaves the call list
    // empty and still succeeds.
    EXPECT_TRUE(Rec().callsPerEntry.empty());
    Queue(dev->Id(), 2, 20);
    Queue(dev->Id(), 1, 10);
    Queue(dev->Id(), 0, 0);
    Queue(dev->Id(), 2, 21);
    EXPECT_TRUE(GrDevSubmit(dev));
    EXPECT_EQ(Markers(), (std::vector<uint32_t>{0, 10, 20, 21}));
    // Four records but three calls: both records of queue 2 are handed over together.
    EXPECT_EQ(Rec().callsPerEntry.size(), 3u);
}

// The onRecord hook runs inside the back end's call, which lets the test append while a given
// queue is being executed.
TEST_F(GrDevTest, RecordsAppendedDuringASubmit) {
    HGrDevice d = Create();
    GrDevice* dev = GrDevResolve(d);
    uint32_t id = dev->Id();
    // While queue 0 runs: the builders' queue 2 runs later in the same submit,
    // and queue 0 named explicitly moves to queue 1.
    Rec().records.clear();
    Queue(id, 0, 1);
    Queue(id, 2, 3);
    bool added = false;
    RecCfg(3).onRecord = [&](uint32_t, uint32_t op) {
        // The appended records have the same opcode and would enter the hook again; the flag
        // limits it to one round of additions.
        if (op != DDI_OP_PERF_OVERLAY || added) return;
        added = true;
        EXPECT_EQ(dev->submitState, 0u);
        Queue(id, 2, 100);  // builder's queue while 0 runs: same submit
        Queue(id, 0, 101);  // the running queue: goes to queue 1
    };
    GrDevSubmit(dev);
    // Queue 0 runs {1}, queue 1 then holds the redirected {101}, and queue 2 has {3, 100} by the
    // time its turn comes.
    EXPECT_EQ(Markers(), (std::vector<uint32_t>{1, 101, 3, 100}));
    // While queue 2 runs, the builders' records wait for the next submit.
    added = false;
    Queue(id, 2, 5);
    RecCfg(3).onRecord = [&](uint32_t, uint32_t op) {
        if (op != DDI_OP_PERF_OVERLAY || added) return;
        added = true;
        EXPECT_EQ(dev->submitState, 2u);
        GrDevAppend(dev, 12);  // lands in queue 0
        // Writing at fixed offsets from Data() relies on queue 0 being empty before the append, so
        // that the new record is its first.
        ByteStore32(dev->queues[0].Data() + 4, DDI_OP_PERF_OVERLAY);
        ByteStore32(dev->queues[0].Data() + 8, 200);
    };
    GrDevSubmit(dev);
    EXPECT_EQ(Markers(), (std::vector<uint32_t>{5}));
    // The hook refers to this test's locals and must not be left installed after they are gone.
    RecCfg(3).onRecord = nullptr;
    Queue(id, 2, 6);
    GrDevSubmit(dev);
    // 200 was left in queue 0 by the previous submit, so it runs ahead of the 6 in queue 2.
    EXPECT_EQ(Markers(), (std::vector<uint32_t>{200, 6}));
}

// Each queue's answer replaces the one before, so a failure in an early queue is hidden by a later
// queue that succeeds.
TEST_F(GrDevTest, SubmitResultIsTheLastNonEmptyQueue) {
    HGrDevice d = Create();
    GrDevice* dev = GrDevResolve(d);
    // Eight bytes is a record with no payload: just the size and the opcode.
    uint8_t* p = GrDevQueueAlloc(dev->Id(), 0, 8);
    ByteStore32(p + 4, DDI_OP_UNUSED_19);  // answered 9
    EXPECT_FALSE(GrDevSubmit(dev));
    p = GrDevQueueAlloc(dev->Id(), 0, 8);
    ByteStore32(p + 4, DDI_OP_UNUSED_19);
    Queue(dev->Id(), 1, 1);  // succeeds last
    EXPECT_TRUE(GrDevSubmit(dev));
    // A submitted queue is emptied even when its records were answered with a failure.
    EXPECT_EQ(dev->queues[0].Count(), 0u);
    EXPECT_GE(dev->queues[0].Capacity(), 8u);  // capacity kept
    // A lost device (2) and a driver error (3) read as success.
    RecCfg(3).lost = true;
    GrDevClearDeviceFlags(d, 0x1000);
    // The trace proves that the back end really answered 2, so the lost state was reached and not
    // skipped.
    EXPECT_EQ(RecTakeTrace().find("-> 2") != std::string::npos, true);
    RecCfg(3).lost = false;
    RecCfg(3).driverError = true;
    const uint32_t texSize[2] = {4, 4};
    HGrTexture th = GrTextureCreateRenderTarget(texSize, 1);
    GrDevSetRenderTarget(d, th, 1);
    EXPECT_TRUE(GrDevEndScene(d));
    GrDevSetRenderTarget(d, nullptr, 1);
    HandleClose(th);
}

// The record carries the id of the material's description, not of the material itself, in a single
// payload word.
TEST_F(GrDevTest, PrecachingAMaterialSendsItsDescription) {
    GrMatInternInit();
    HGrDevice d = Create();
    HGrMaterial m = GrTestMaterial(7, 1);
    Rec().records.clear();
    EXPECT_TRUE(GrDevPrecacheMaterial(d, m));
    const auto records = RecOfOp(DDI_OP_PRECACHE);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].bytes.size(), 12u);
    EXPECT_EQ(Word(records[0], 8), GrMaterialResolve(m)->description->Id());
    // The answer is the back end's: no program (7) or a lost device (2) is false.
    struct Case {
        uint32_t status;
        bool lost, result;
    } cases[] = {{7, false, false}, {0, true, false}, {0, false, true}};
    for (const Case& c : cases) {
        RecCfg(3).precacheStatus = c.status;
        RecCfg(3).lost = c.lost;
        // Both failures come back as false here, unlike a plain submit, where a lost device reads
        // as success.
        EXPECT_EQ(GrDevPrecacheMaterial(d, m), c.result) << c.status << c.lost;
    }
    RecCfg(3).precacheStatus = 0;
    RecCfg(3).lost = false;
    Close(d);
    // Without a device nothing is prepared ("no device"): false, not a fault.
    EXPECT_FALSE(GrDevPrecacheMaterial(nullptr, m));
    // The material is let go before the table it was interned in is shut down.
    HandleClose(m);
    GrMatInternShutdown();
}

// Back end 3 is asked first and taken if it qualifies; otherwise back end 2 is asked too, and is
// used whatever it answers.
TEST_F(GrDevTest, BackEndChoiceIsCached) {
    struct Case {
        bool dx9Library;
        uint32_t dx9Flags;
        uint32_t dx8Flags;
        uint32_t expected;
    } cases[] = {
        {true, 0x100000, 0, 3},  {true, 0x100000 | 0x8000, 0, 2},  // reference device
        {true, 0, 0, 2},                                           // no vertex shaders
        {false, 0x100000, 0, 2},                                   // no Direct3D 9
        {false, 0, 0x8000, 2},                                     // neither qualifies: still 2
    };
    for (const Case& c : cases) {
        // The reset comes before the configuration, as it would otherwise undo the flags set for
        // this case.
        RecReset();
        RecCfg(3).library = c.dx9Library;
        RecCfg(3).adapterFlags = c.dx9Flags;
        RecCfg(2).adapterFlags = c.dx8Flags;
        HGrDevice d = GrDevCreate(0, 0, nullptr);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(GrDevGetBackEnd(d), c.expected);
        // A null handle reads the choice already made, here the same as the device's.
        EXPECT_EQ(GrDevGetBackEnd(nullptr), c.expected);
        size_t queries = RecOfOp(DDI_OP_QUERY_ADAPTER).size();
        // A qualifying back end 3 ends the search after one query; the other cases need a second
        // query to back end 2.
        EXPECT_EQ(queries, c.expected == 3 ? 1u : 2u);
        // The query record: {28, 26, adapter 0, capacity 0, null, flags, null}.
        auto q = RecOfOp(DDI_OP_QUERY_ADAPTER)[0];
        // Sixteen bytes of header, adapter and capacity, then three pointers.
        EXPECT_EQ(q.bytes.size(), 16u + 3 * kDdiPtrBytes);
        // The query goes out before a device exists, hence device id 0.
        EXPECT_EQ(q.deviceId, 0u);
        EXPECT_EQ(q.backEnd, 3u);
        // A second device asks nothing.
        HGrDevice d2 = GrDevCreate(0, 0, nullptr);
        EXPECT_EQ(RecOfOp(DDI_OP_QUERY_ADAPTER).size(), queries);
        EXPECT_EQ(GrDevGetBackEnd(d2), c.expected);
        HandleClose(d2);
        HandleClose(d);
        // Each case needs a fresh choice: the 3 kept from the first case would fail the second,
        // which expects 2.
        GrDevShutdown();
    }
}

// Creation has two steps from the back end's view, so a refused create record is still followed by
// a destroy record for the same device id.
TEST_F(GrDevTest, FailedCreationDestroysTheDevice) {
    for (uint32_t status : {4u, 5u}) {
        RecReset();
        RecCfg(3).createStatus = status;
        EXPECT_EQ(GrDevCreate(3, 0, nullptr), nullptr);
        EXPECT_EQ(RecTakeTrace(), "3:1 op12 adapter=0 -> " + std::to_string(status) + " | 3:1 op5");
        EXPECT_FALSE(GrDevExists());
    }
    RecReset();
    EXPECT_EQ(GrDevCreate(3, 2, nullptr), nullptr);  // no such adapter
    EXPECT_EQ(GrDevGetDefaultId(), 0xFFFFFFFFu);
    // The calls above named back end 3 outright, yet after the failures a null handle reads 4 and
    // not 3.
    EXPECT_EQ(GrDevGetBackEnd(nullptr), 4u);
}

// The first device created becomes the default and later ones do not replace it. Closing it
// promotes no other device, so b has to be named explicitly.
TEST_F(GrDevTest, DestroyingTheDefaultLeavesNoDefault) {
    HGrDevice a = Create();
    HGrDevice b = Create();
    EXPECT_EQ(GrDevGetDefaultId(), GrDevResolve(a)->Id());
    Close(a);
    EXPECT_FALSE(GrDevExists());
    EXPECT_EQ(GrDevGetDefaultId(), 0xFFFFFFFFu);
    GrDevSetDefault(b);
    EXPECT_EQ(GrDevGetDefaultId(), GrDevResolve(b)->Id());
}

TEST_F(GrDevTest, TemplateCopiesSettingsModeAndName) {
    HGrDevice a = Create();
    GrDevSetModeSetting(a, GR_MODE_WINDOWED, GR_SET_WIDTH, 640);
    GrDevSelectMode(a, GR_MODE_WINDOWED);
    GrDevSetName(a, u"Zarvane");
    // The template is read at creation, so its settings, mode and name are all given before this
    // call.
    HGrDevice b = GrDevCreate(3, 0, a);
    ASSERT_NE(b, nullptr);
    // This device was not made through Create(), so it is added to the fixture's list by hand.
    m_devices.push_back(b);
    GrDevice* db = GrDevResolve(b);
    EXPECT_EQ(db->currentMode, uint32_t(GR_MODE_WINDOWED));
    EXPECT_EQ(db->settings[GR_MODE_WINDOWED][GR_SET_WIDTH], 640u);
    EXPECT_STREQ(DdiDeviceGetName(db->Id()), "Zarvane");
    EXPECT_STREQ(DdiDeviceGetName(GrDevResolve(a)->Id()), "Zarvane");
}

// The average and the residual persist between calls, so the five results depend on their order. A
// normal frame pays out one eighth of the residual; a bypassed long frame pays out all of it.
TEST_F(GrDevTest, FrameTimeSmoothing) {
    // avg starts at 0.03, residual at 0 (hand-computed):
    // 0.02: avg 0.02875, result 0.02875, residual -0.00875
    // 0.04: avg 0.03015625, result 0.03015625 - 0.00109375 = 0.0290625, residual 0.0021875
    // 0.30: bypass: 0.3 + 0.0021875, residual 0
    // 0.02: avg 0.03015625 + (0.02 - 0.03015625) / 8 = 0.02888671875, residual -0.00888671875
    // 0.25: bypass: 0.25 - 0.00888671875 = 0.24111328125
    EXPECT_NEAR(GrDevSmoothFrameTime(0.02f), 0.02875, 1e-6);
    EXPECT_NEAR(GrDevSmoothFrameTime(0.04f), 0.0290625, 1e-6);
    // By now the inputs sum to 0.02 + 0.04 + 0.30 = 0.36, and so do the outputs, 0.02875 +
    // 0.0290625 + 0.3021875: smoothing shifts time between frames without losing it.
    EXPECT_NEAR(GrDevSmoothFrameTime(0.30f), 0.3021875, 1e-6);
    EXPECT_NEAR(GrDevSmoothFrameTime(0.02f), 0.02888671875, 1e-6);
    EXPECT_NEAR(GrDevSmoothFrameTime(0.25f), 0.24111328125, 1e-6);
}

TEST_F(GrDevTest, EndFrameWithoutDrawingPresentsAndSamples) {
    HGrDevice d = Create();
    GrDevice* dev = GrDevResolve(d);
    // Drops the trace of the creation, so the next one starts at the frame.
    RecTakeTrace();
    GrDevEndFrame(d);
    // The first frame measures from 0: the whole clock (5000 ms), not averaged.
    EXPECT_FLOAT_EQ(dev->timingGraph->sample[0], 5000.0f);
    EXPECT_FLOAT_EQ(dev->timingGraph->sample[1], 5000.0f);
    // A first frame applies the settings by itself, then sends the timing sample, then presents.
    EXPECT_EQ(RecTakeTrace(),
              "3:1 op17 mask=ffffffff mode=3 0x0x0 name=Untitled | 3:1 op30 graph=1 v0=5000 | 3:1 "
              "op15 0");
    EXPECT_EQ(dev->frameBegun, 0u);
    EXPECT_EQ(dev->sceneOpen, 0u);
    // Sending the sample by id marks the graph as held by this device.
    EXPECT_TRUE(GrIdIsResident(dev->Id(), GR_ID_PERF_GRAPH, 1));
    // A reset reported by the back end rides on the next present.
    GrTestClockMs() += 16;
    GrDevReset(d);
    EXPECT_EQ(GrDevGetResetCount(d), 2u);  // the back end's report and the reset itself
    GrDevEndFrame(d);
    // The clock moved 16 ms since the last frame, which is the sample. The present carries 1 for
    // the reset.
    EXPECT_EQ(RecTakeTrace(), "3:1 op13 | 3:1 op30 graph=1 v0=16 | 3:1 op15 1");
    GrDevEndFrame(d);
    // The reset flag is used up by one present and the next carries 0 again.
    EXPECT_NE(RecTakeTrace().find("op15 0"), std::string::npos);
}

TEST_F(GrDevTest, ReadPixelsConverter) {
    // A null source clears exactly the destination: 4 x 2 ARGB 8888 = 32 bytes.
    uint8_t buf[40];
    // The filler is non-zero, so cleared bytes stand out and the last 8 bytes act as a guard
    // against writing past the image.
    std::memset(buf, 0xAB, sizeof(buf));
    const uint32_t dstSize[2] = {4, 2};
    const uint32_t srcSize[2] = {4, 2};
    GrDevReadPixelsConvert(buf, IMG_FORMAT_ARGB8888, dstSize, nullptr, IMG_FORMAT_ARGB8888, srcSize,
                           16);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(buf[i], 0) << i;
    for (int i = 32; i < 40; ++i) EXPECT_EQ(buf[i], 0xAB) << i;
    // A source larger than the destination: the overlap is copied.
    uint32_t src[3 * 3];
    for (uint32_t i = 0; i < 9; ++i) src[i] = 0xFF000000u | i;
    // The fifth word lies past the 2 x 2 image and must survive.
    uint32_t dst[2 * 2 + 1] = {0, 0, 0, 0, 0xCDCDCDCDu};
    const uint32_t small[2] = {2, 2};
    const uint32_t big[2] = {3, 3};
    // The source pitch is 12 bytes, three pixels, so destination row 1 starts at source pixel 3
    // and not at pixel 2.
    GrDevReadPixelsConvert(dst, IMG_FORMAT_ARGB8888, small, src, IMG_FORMAT_ARGB8888, big, 12);
    EXPECT_EQ(dst[0], 0xFF000000u);
    EXPECT_EQ(dst[1], 0xFF000001u);
    EXPECT_EQ(dst[2], 0xFF000003u);
    EXPECT_EQ(dst[3], 0xFF000004u);
    EXPECT_EQ(dst[4], 0xCDCDCDCDu);
    // Through the back end: its 4 x 2 back buffer with two pixels given, the
    // rest black.
    HGrDevice d = Create();
    Rec().backBufferPixels = {1, 2, 3, 4, 5, 6, 7, 8};
    uint32_t shot[8];
    std::memset(shot, 0x5A, sizeof(shot));
    GrDevReadPixels(d, IMG_FORMAT_ARGB8888, dstSize, shot);
    // The pixels are given as bytes, lowest first: 1, 2, 3, 4 read as a little-endian word give
    // 0x04030201.
    EXPECT_EQ(shot[0], 0x04030201u);
    EXPECT_EQ(shot[1], 0x08070605u);
    for (int i = 2; i < 8; ++i) EXPECT_EQ(shot[i], 0u) << i;
    // With no back buffer read.
    RecCfg(3).readNull = true;
    uint32_t pixels[8];
    std::memset(pixels, 0x5A, sizeof(pixels));
    GrDevReadPixels(d, IMG_FORMAT_ARGB8888, dstSize, pixels);
    // A failed read clears the caller's buffer, leaving none of the 0x5A filler.
    for (uint32_t p : pixels) EXPECT_EQ(p, 0u);
}

// Each death statement runs in a child process, so what it changes does not reach the statements
// after it.
TEST_F(GrDevTest, CallerMisuseIsFatal) {
    HGrDevice d = Create();
    EXPECT_DEATH(GrDevSetDebugMode(d, 6), "debug mode");
    // Queues are numbered 0 to 2, which makes 3 the first index refused.
    EXPECT_DEATH(GrDevQueueAlloc(1, 3, 8), "queue index");
    EXPECT_DEATH(GrDevSetRenderTarget(d, nullptr, 0), "back buffer without depth");
    // The clear opens a scene, and an IME command is refused until that scene has ended.
    EXPECT_DEATH(
        {
            GrDevClear(d, 1, nullptr);
            GrDevImeCommand(d, 0, 0, 0);
        },
        "scene open");
    uint32_t px = 0;
    const uint32_t size[2] = {1, 1};
    // Block-compressed formats have no separate pixels to convert to, so they are refused as a
    // destination.
    EXPECT_DEATH(GrDevReadPixels(d, IMG_FORMAT_DXT1, size, &px), "block-compressed");
}

}  // namespace

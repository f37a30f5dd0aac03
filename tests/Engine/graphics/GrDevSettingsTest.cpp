/*
 * Checks how device settings, fog and viewport state travel from the GrDev calls to a recording
 * back end. Settings are stored per mode, and changes that concern the current mode gather as bits
 * in pendingChanges until GrDevApplySettings or the start of a frame sends them as record 17. The
 * DdiDevice calls play the back end's side of the same store. Results are read from a text trace
 * or from the bytes of single records; both accumulate, so a test drains them before the step it
 * measures.
 */
#include "GrTestUtil.h"

namespace {

using GrSettingsTest = GrTest;

// A new device starts with every bit pending, so its first record 17 carries the full mask.
TEST_F(GrSettingsTest, NewDeviceDefaults) {
    HGrDevice d = Create();
    GrDevice* dev = GrDevResolve(d);
    EXPECT_EQ(dev->pendingChanges, 0xFFFFFFFFu);
    for (uint32_t mode = 0; mode < 3; ++mode)
        EXPECT_EQ(GrDevGetModeSetting(d, mode, GR_SET_SHADER_QUALITY), 3u);
    // No mode selected: every setting reads 0, and the mode is 3.
    for (uint32_t id = 0; id < GR_SETTINGS; ++id) EXPECT_EQ(GrDevGetSetting(d, id), 0u) << id;
    EXPECT_EQ(GrDevGetMode(d), uint32_t(GR_MODE_NONE));
    // The quality query still answers 3 with no mode selected, unlike the plain setting reads
    // above, which give 0.
    EXPECT_EQ(GrDevGetShaderQuality(dev->Id()), 3u);
    // The back end reported its capabilities after creating the device.
    EXPECT_EQ(GrDevGetModeSetting(d, GR_MODE_WINDOWED, GR_SET_DEVICE_FLAGS), 0x181000u);
}

TEST_F(GrSettingsTest, PendingBitsFollowTheCurrentMode) {
    HGrDevice d = Create();
    GrDevice* dev = GrDevResolve(d);
    // Selecting and applying once clears the initial full mask; without that, the single bits
    // below could not be told apart.
    GrDevSelectMode(d, GR_MODE_WINDOWED);
    ASSERT_TRUE(GrDevApplySettings(d));
    EXPECT_EQ(dev->pendingChanges, 0u);
    GrDevSelectMode(d, GR_MODE_WINDOWED);  // unchanged: nothing pending
    EXPECT_EQ(dev->pendingChanges, 0u);
    struct Case {
        uint32_t mode, id, bit;
    } cases[] = {
        {GR_MODE_WINDOWED, 0, 0x1},     {GR_MODE_WINDOWED, 5, 0x100},
        {GR_MODE_WINDOWED, 7, 0x400},   {GR_MODE_WINDOWED, 15, 0x800},
        {GR_MODE_WINDOWED, 11, 0x2000}, {GR_MODE_WINDOWED, 14, 0x20000},
        {GR_MODE_WINDOWED, 16, 0},      {GR_MODE_WINDOWED, 23, 0},
        {GR_MODE_FULLSCREEN, 10, 0},
    };
    // The bits are not 1 << id: id 15 gives 0x800 and id 14 gives 0x20000. Ids 16 and 23 mark
    // nothing, nor does a setting of a mode other than the current one: id 10 gives 0 for full
    // screen here, but 0x2000 for windowed below.
    for (const Case& c : cases) {
        dev->pendingChanges = 0;
        GrDevSetModeSetting(d, c.mode, c.id, 7);
        EXPECT_EQ(dev->pendingChanges, c.bit) << c.id;
        EXPECT_EQ(GrDevGetModeSetting(d, c.mode, c.id) == 7u, true) << c.id;  // stored either way
        dev->pendingChanges = 0;
    }
    // The back end's own reports mark pending only when asked to.
    DdiDeviceSetSetting(dev->Id(), GR_MODE_WINDOWED, 10, 800, 0);
    EXPECT_EQ(dev->pendingChanges, 0u);
    DdiDeviceSetSetting(dev->Id(), GR_MODE_WINDOWED, 10, 1024, 1);
    EXPECT_EQ(dev->pendingChanges, 0x2000u);
    DdiDeviceSetSetting(dev->Id(), GR_MODE_WINDOWED, 21, 5, 1);  // the back end may set 16 to 23
    uint32_t v = 0;
    EXPECT_TRUE(DdiDeviceGetSetting(dev->Id(), 21, &v));
    EXPECT_EQ(v, 5u);
    // The read can be refused: id 21 is readable through this call, id 1 is not.
    EXPECT_FALSE(DdiDeviceGetSetting(dev->Id(), 1, &v));
    dev->pendingChanges = 0;
    // The last argument decides whether a mode switch marks changes: 0 leaves the mask alone, 1
    // sets every bit.
    DdiDeviceSelectMode(dev->Id(), GR_MODE_FULLSCREEN, 0);
    EXPECT_EQ(dev->pendingChanges, 0u);
    uint32_t mode = 9;
    EXPECT_TRUE(DdiDeviceGetMode(dev->Id(), &mode));
    EXPECT_EQ(mode, uint32_t(GR_MODE_FULLSCREEN));
    DdiDeviceSelectMode(dev->Id(), GR_MODE_WINDOWED, 1);
    EXPECT_EQ(dev->pendingChanges, 0xFFFFFFFFu);
    // Id 21 was accepted from the back end above, but the same id set through GrDev is fatal.
    EXPECT_DEATH(GrDevSetModeSetting(d, GR_MODE_WINDOWED, 21, 1), "not settable");
}

TEST_F(GrSettingsTest, ApplyNowDuringAFrameOtherwisePending) {
    HGrDevice d = Create();
    GrDevice* dev = GrDevResolve(d);
    const GrColor grey = 0xFF808080;
    // Before the first frame: applyNow 0, sent ahead of the first record 17.
    GrDevSetFog(d, &grey, 10.0f, 100.0f);
    RecTakeTrace();
    // The clear opens the frame, which sends the waiting fog first and then the pending settings.
    GrDevClear(d, 2, nullptr);
    std::string trace = RecTakeTrace();
    // Cutting at record 17 proves that fog is the one record before it. Its words are the colour,
    // 10.0 and 100.0 as float bits (41200000, 42c80000) and applyNow 0.
    EXPECT_EQ(trace.substr(0, trace.find(" | 3:1 op17")), "3:1 op9 ff808080 41200000 42c80000 0");
    EXPECT_NE(trace.find("op17 mask=ffffffff"), std::string::npos);
    EXPECT_EQ(dev->pendingChanges, 0u);
    // During a frame: applyNow 1 and nothing pending.
    const float all[4] = {0, 0, 1, 1};
    GrDevSetViewport(d, all);
    GrDevSetFogHeight(d, 1.0f, 2.0f);
    EXPECT_EQ(dev->pendingChanges, 0u);
    GrDevEndFrame(d);
    // applyNow follows the floats: four of them at bytes 8 to 20 put it at 24, two at 8 and 12 put
    // it at 16.
    EXPECT_EQ(Word(RecOfOp(DDI_OP_VIEWPORT)[0], 24), 1u);
    EXPECT_EQ(Word(RecOfOp(DDI_OP_FOG_HEIGHT)[0], 16), 1u);
    // After the frame: pending bits 0x40 (fog), 0x2 (clip planes), 0x40000 (viewport).
    GrDevSetFogHeight(d, 1.0f, 2.0f);
    GrDevSetClipPlanes(d, 0, nullptr);
    GrDevSetViewport(d, all);
    EXPECT_EQ(dev->pendingChanges, 0x40042u);
    const float wide[4] = {0, 0, 1.5f, 1};
    // Viewport edges are fractions of the target, so 1.5 is out of range and fatal.
    EXPECT_DEATH(GrDevSetViewport(d, wide), "viewport outside");
}

TEST_F(GrSettingsTest, FogStack) {
    HGrDevice d = Create();
    const GrColor c1 = 1, c2 = 2;
    GrDevSetFog(d, &c1, 1.0f, 2.0f);
    GrDevSetFogHeight(d, 3.0f, 4.0f);
    // The push saves both the fog and its height. Only the fog changes afterwards, yet the pop
    // sends both again.
    GrDevPushFog(d);
    GrDevSetFog(d, &c2, 5.0f, 6.0f);
    // Flushes everything up to the second fog, so that after the clear only the pop's records
    // remain.
    GrDevSubmit(GrDevResolve(d));
    Rec().records.clear();
    GrDevPopFog(d);
    GrDevEndScene(d);
    auto fog = RecOfOp(DDI_OP_FOG);
    auto height = RecOfOp(DDI_OP_FOG_HEIGHT);
    ASSERT_EQ(fog.size(), 1u);
    ASSERT_EQ(height.size(), 1u);
    EXPECT_EQ(Word(fog[0], 8), 1u);
    EXPECT_EQ(FWord(fog[0], 12), 1.0f);
    EXPECT_EQ(FWord(height[0], 8), 3.0f);  // low
    EXPECT_EQ(FWord(height[0], 12), 4.0f);
    // The base entry cannot be popped, so pops must not outnumber pushes.
    EXPECT_DEATH(GrDevPopFog(d), "fog stack holds one entry");
}

TEST_F(GrSettingsTest, DisplayModeFallback) {
    HGrDevice d = Create();
    GrDevice* dev = GrDevResolve(d);
    // The adapter takes nothing above 800 x 600 x 16.
    RecCfg(3).acceptMode = [](uint32_t w, uint32_t h, uint32_t bits) {
        // The limit is on the pixel count: 1024 x 768 = 786432 exceeds 480000 at either depth,
        // while 800 x 600 just fits and fails only at 32 bits.
        return w * h <= 800 * 600 && bits <= 16;
    };
    const RecMode tries[] = {{1024, 768, 32, 0},
                             {1024, 768, 16, 0},
                             {800, 600, 32, 0},
                             {800, 600, 16, 0},
                             {640, 480, 16, 0}};
    GrDevSelectMode(d, GR_MODE_FULLSCREEN);
    const RecMode* chosen = nullptr;
    RecTakeTrace();
    // Tries run from most to least wanted and stop at the first success, so 640 x 480 is never
    // sent.
    for (const RecMode& m : tries) {
        GrDevSetModeSetting(d, GR_MODE_FULLSCREEN, GR_SET_WIDTH, m.width);
        GrDevSetModeSetting(d, GR_MODE_FULLSCREEN, GR_SET_HEIGHT, m.height);
        GrDevSetModeSetting(d, GR_MODE_FULLSCREEN, GR_SET_BITS, m.bits);
        if (GrDevApplySettings(d)) {
            chosen = &m;
            break;
        }
        EXPECT_EQ(dev->pendingChanges, 0xFFFFFFFFu);  // a failure keeps every bit
    }
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->width, 800u);
    EXPECT_EQ(chosen->bits, 16u);
    EXPECT_EQ(dev->pendingChanges, 0u);
    // Failures end in "-> 1" and the accepted mode has no suffix. The mask stays full throughout
    // because no earlier apply succeeded.
    EXPECT_EQ(RecTakeTrace(),
              "3:1 op17 mask=ffffffff mode=0 1024x768x32 name=Untitled -> 1 | "
              "3:1 op17 mask=ffffffff mode=0 1024x768x16 name=Untitled -> 1 | "
              "3:1 op17 mask=ffffffff mode=0 800x600x32 name=Untitled -> 1 | "
              "3:1 op17 mask=ffffffff mode=0 800x600x16 name=Untitled");
    // Later changes send only their bits; the title travels as bit 0x10000.
    GrDevSetName(d, u"Zv");
    // The refresh rate is bit 0x800, which with the title's 0x10000 gives the mask 10800.
    GrDevSetModeSetting(d, GR_MODE_FULLSCREEN, GR_SET_REFRESH, 60);
    EXPECT_TRUE(GrDevApplySettings(d));
    EXPECT_EQ(RecTakeTrace(), "3:1 op17 mask=10800 mode=0 800x600x16 name=Zv");
}

TEST_F(GrSettingsTest, AdapterQueriesWithoutADevice) {
    RecCfg(3).modes = {{640, 480, 24, 60}, {1024, 768, 24, 75}};
    char16_t desc[4] = {u'x', u'x', u'x', u'x'};
    uint32_t flags = 7, vmem = 7;
    // Four characters just hold "Rec" and its terminator. The outputs start as x and 7 so that a
    // value left unwritten would show.
    EXPECT_TRUE(GrDevQueryAdapter(3, 0, 4, desc, &flags, &vmem));
    EXPECT_EQ(std::u16string(desc), u"Rec");
    EXPECT_EQ(flags, uint32_t(DDI_ADAPTER_VERTEX_SHADERS));
    EXPECT_EQ(vmem, 64u << 20);
    EXPECT_FALSE(GrDevQueryAdapter(3, 1, 4, desc, &flags, &vmem));
    EXPECT_EQ(desc[0], 0);  // cleared first
    EXPECT_EQ(flags, 0u);
    EXPECT_TRUE(GrDevQueryAdapter(3, 0, 0, nullptr, nullptr, nullptr));  // only checks the adapter
    uint32_t w, h, b, r;
    EXPECT_TRUE(GrDevEnumDisplayMode(3, 0, 1, &w, &h, &b, &r));
    EXPECT_EQ(w, 1024u);
    EXPECT_EQ(r, 75u);
    // Index 2 is past the two configured modes: the call returns false and zeroes the width.
    EXPECT_FALSE(GrDevEnumDisplayMode(3, 0, 2, &w, &h, &b, &r));
    EXPECT_EQ(w, 0u);
    auto q = RecOfOp(DDI_OP_ENUM_MODE)[0];
    // The record holds four output pointers after 16 bytes, so its size depends on the pointer
    // width. Its device id is 0 because no device exists.
    EXPECT_EQ(q.bytes.size(), 16u + 4 * kDdiPtrBytes);
    EXPECT_EQ(q.deviceId, 0u);
    // Unlike the adapter query, which accepts null outputs, this call is fatal when one is
    // missing.
    EXPECT_DEATH(GrDevEnumDisplayMode(3, 0, 0, &w, nullptr, &b, &r), "outputs required");
}

}  // namespace

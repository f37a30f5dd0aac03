// The frame system driver: frame-time smoothing, the order of the frame pass,
// the unusable screen, handler registration, the device steps on the
// recording device, and what the render cache and the content layers draw
// through the graphics table.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Prop.h"
#include "Engine/frame/FrCache.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "FrDrawTestUtil.h"
#include "FrInputTestUtil.h"
#include "FrRecDevice.h"
#include "LogCapture.h"
#include "client/core/EvtApi.h"

namespace {

uint32_t g_screen[2] = {800, 600};
FrRecDevice g_driverDevice;

// The recording device, started on first use (also in a death test's child).
HHandle Device() {
    return g_driverDevice.Device() ? g_driverDevice.Device() : g_driverDevice.Start();
}
std::vector<std::string> g_seen;  // messages seen by the watcher procedures

void pScreen(uint32_t* w, uint32_t* h) {
    *w = g_screen[0];
    *h = g_screen[1];
}

class DriverTest : public testing::Test {
protected:
    void SetUp() override {
        FakeInstall();
        g_seen.clear();
        // Large enough for one frame unit per pixel (at least 792 x 536, a
        // diagonal of 1280 or more).
        g_screen[0] = 1280;
        g_screen[1] = 1024;
        m_old = PropGetCurrent();
        m_prop = PropCreate(PROP_FLAG_INTERACTIVE | PROP_FLAG_EMPTY);
        PropSetCurrent(m_prop);
        m_ctx = new EvtContext;
        PropSet(PROP_SLOT_EVENT, m_ctx);
        FrDriverSteps steps{};
        steps.getScreenSize = pScreen;
        FrSetDriverSteps(&steps);
        m_log = LogQueueOpen(0);
    }
    void TearDown() override {
        FrShutdown();
        g_driverDevice.Stop();
        LogQueueClose(m_log);
        EXPECT_EQ(FakeLive(), 0) << "graphics handles left";
        EXPECT_EQ(FakeCacheRefs(), 0u);
        PropSet(PROP_SLOT_EVENT, nullptr);
        delete m_ctx;
        PropSetCurrent(m_old);
        PropDestroy(m_prop);
        FrSetDriverSteps(nullptr);
    }
    void Send(uint32_t type, const void* data, uint32_t size) {
        EvtDispatch(&m_ctx->handlers, EVT_MODE_LIVE, type, size, data, nullptr);
    }
    void Time(uint32_t ms) { Send(1, &ms, 4); }
    void Draw() {
        uint32_t param = 1;
        Send(2, &param, 4);
    }
    void ScreenSize(uint32_t w, uint32_t h) {
        uint32_t d[2] = {w, h};
        Send(32, d, 8);
    }
    std::string TakeLog() { return LogCaptureTake(m_log); }

    PropContext* m_old = nullptr;
    PropContext* m_prop = nullptr;
    EvtContext* m_ctx = nullptr;
    LogQueueRec* m_log = nullptr;
};

TEST_F(DriverTest, FrameTimeSmoothingFirstEventAndHitch) {
    FrInitialize(Device());
    // Expected values from an independent computation (Python, doubles):
    // A = 0.03, C = 0; raw < 0.25: A += (raw - A) / 8, r = A + C / 8, C += raw - r;
    // raw >= 0.25: r = C + raw, C = 0.
    struct Row {
        uint32_t ms;
        double smoothed;
    } rows[] = {
        {0, 0.02625},          // first event: still advances
        {16, 0.0216875},       //
        {16, 0.01985546875},   //
        {400, 0.36420703125},  // the hitch: 0.4 plus the remainder so far
        {16, 0.02286669921875},
    };
    for (const Row& r : rows) {
        Time(r.ms);
        EXPECT_NEAR(FrGetFrameTime(), r.smoothed, 1e-6) << r.ms;
        EXPECT_NEAR(FrGetRawFrameTime(), r.ms * 0.001, 1e-6);
    }
}

uint32_t WatchProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_FRAME_START:
        case FR_MSG_TIME_TICK:
        case FR_MSG_FRAME_END:
            g_seen.push_back(std::to_string(msg->msgId));
            break;
        case FR_MSG_UPDATE:
            g_seen.push_back("61:" + std::to_string(*reinterpret_cast<float*>(w)));
            FakeCall("61");
            break;
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

FrameId Watcher() {
    FrameId f = FrCreate(0, 0, 1, WatchProc, 0, nullptr);
    for (uint32_t m : {FR_MSG_FRAME_START, FR_MSG_TIME_TICK, FR_MSG_UPDATE, FR_MSG_FRAME_END})
        FrSubscribe(f, m);
    return f;
}

TEST_F(DriverTest, DrawPassRunsItsStepsInOrderAndClearsAfterAResize) {
    FrInitialize(Device());
    EXPECT_EQ(GrDevResolve(EvtGrGetDevice()), GrDevResolve(Device()));  // bound to the events
    Watcher();
    // The device steps of each drawn frame: a clear to black only after a
    // resize, then the present that ends the frame.
    auto steps = [] {
        std::vector<uint32_t> out;
        for (uint32_t op : FrRecDevice::TakeOps()) {
            if (op == DDI_OP_CLEAR || op == DDI_OP_PRESENT) out.push_back(op);
        }
        return out;
    };
    const std::vector<uint32_t> present = {DDI_OP_PRESENT};
    const std::vector<uint32_t> clearThenPresent = {DDI_OP_CLEAR, DDI_OP_PRESENT};
    steps();
    Draw();  // no positive frame time yet: nothing at all
    EXPECT_EQ(FakeCalls(), "");
    EXPECT_TRUE(steps().empty());
    EXPECT_TRUE(g_seen.empty());
    Time(16);
    Draw();
    // The root's frame viewport (the whole screen), then the closing reset.
    EXPECT_EQ(FakeCalls(), "61 vp(0,0,1,1) vp(0,0,1,1)");
    EXPECT_EQ(steps(), present);
    ScreenSize(1024, 768);
    Time(16);
    Draw();
    // The resize re-lays out and clears to black before drawing.
    EXPECT_EQ(FakeCalls(), "61 vp(0,0,1,1) vp(0,0,1,1)");
    std::vector<RecRecord> clears = RecOfOp(DDI_OP_CLEAR);
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(ByteLoad32(clears[0].bytes.data() + 8), 2u);            // flags 2: the depth buffer
    EXPECT_EQ(ByteLoad32(clears[0].bytes.data() + 12), 0xFF000000u);  // opaque black
    EXPECT_EQ(steps(), clearThenPresent);
    Draw();
    EXPECT_EQ(FakeCalls(), "61 vp(0,0,1,1) vp(0,0,1,1)");
    EXPECT_EQ(steps(), present);
    // A run of the event loop within the same millisecond sends 0: no frame.
    const size_t seen = g_seen.size();
    uint32_t none = 0;
    Send(2, &none, 4);
    EXPECT_EQ(FakeCalls(), "");
    EXPECT_TRUE(steps().empty());
    EXPECT_EQ(g_seen.size(), seen);
    ASSERT_GE(g_seen.size(), 4u);
    EXPECT_EQ(g_seen[0], "55");
    EXPECT_EQ(g_seen[1], "54");
    EXPECT_EQ(g_seen[3], "62");
}

TEST_F(DriverTest, UnusableScreenAccumulatesTimeForTheFirstUsableFrame) {
    g_screen[0] = 0;
    FrInitialize(Device());
    // The interface scale falls back to 1024 x 768 until a usable size arrives.
    EXPECT_FLOAT_EQ(FrRectGetScreen().width, 1024);
    Watcher();
    FakeCalls();
    for (int i = 0; i < 3; ++i) {
        Time(400);  // 0.4 s each (hitches pass through unsmoothed)
        Draw();
    }
    EXPECT_EQ(FakeCalls(), "");
    EXPECT_EQ(g_seen, (std::vector<std::string>{"55", "54", "55", "54", "55", "54"}));
    g_seen.clear();
    ScreenSize(640, 480);
    // Below 792 x 536 pixels the interface keeps 792 x 594 units (640 / k,
    // 480 / k with k = min(640 / 792, 480 / 536)).
    EXPECT_FLOAT_EQ(FrRectGetScreen().width, 792);
    EXPECT_FLOAT_EQ(FrRectGetScreen().height, 594);
    Time(16);
    Draw();
    // The accumulated 1.2 s, not this frame's time.
    ASSERT_EQ(g_seen.size(), 4u);  // 55 54 61 62
    EXPECT_EQ(g_seen[2], "61:" + std::to_string(1.2f));
    g_seen.clear();
    Time(16);
    Draw();
    EXPECT_NE(g_seen[2], "61:" + std::to_string(1.2f));
    // A screen that turns unusable drops what it had accumulated.
    ScreenSize(0, 0);
    Time(400);
    Draw();
    ScreenSize(0, 0);
    ScreenSize(640, 480);
    g_seen.clear();
    Time(16);
    Draw();
    ASSERT_EQ(g_seen.size(), 4u);  // 55 54 61 62
    EXPECT_NE(g_seen[2], "61:" + std::to_string(0.4f));
}

TEST_F(DriverTest, HandlersAreRegisteredOnceForTheirEventTypes) {
    FrInitialize(Device());
    const uint32_t types[] = {1,  2,  3,  5,  11, 10, 12, 13, 14, 15, 16, 17,
                              18, 20, 21, 24, 25, 26, 23, 27, 28, 30, 32};
    std::vector<uint32_t> counts(EVT_TYPES, 0);
    for (uint32_t t = 0; t < EVT_TYPES; ++t) counts[t] = m_ctx->handlers.lists[t].CountElements();
    std::vector<uint32_t> expected(EVT_TYPES, 0);
    for (uint32_t t : types) expected[t] = 1;
    EXPECT_EQ(counts, expected);
}

TEST_F(DriverTest, InputLanguageAndPlatformEventsBecomeBroadcasts) {
    FrInitialize(Device());
    static std::vector<std::string> seen;
    seen.clear();
    FrameProc proc = [](FrameMsg* msg, FrWord w, FrWord l) -> uint32_t {
        if (msg->msgId == FR_MSG_INPUT_LANGUAGE_CHANGED) {
            auto* p = reinterpret_cast<uint32_t*>(w);
            seen.push_back("56:" + std::to_string(p[0]) + ">" + std::to_string(p[1]));
        } else if (msg->msgId == FR_MSG_PLATFORM_EVENT) {
            auto* p = reinterpret_cast<FrPlatformEventMsg*>(w);
            seen.push_back("60:" + std::to_string(p->words[2]) + ":" +
                           std::to_string(*static_cast<const uint32_t*>(p->rest)));
        }
        return FrDefProc(msg, w, l);
    };
    FrameId f = FrCreate(0, 0, 1, proc, 0, nullptr);
    FrSubscribe(f, FR_MSG_INPUT_LANGUAGE_CHANGED);
    FrSubscribe(f, FR_MSG_PLATFORM_EVENT);
    GrDevSetModeSetting(nullptr, 0, 5, 1);
    uint32_t lang[3] = {0, 0, 3};
    Send(14, lang, 12);
    // Language 3 with word 0 switches mode 0's setting 2 on (it read 0) and 5 off.
    EXPECT_EQ(GrDevGetModeSetting(nullptr, 0, 2), 1u);
    EXPECT_EQ(GrDevGetModeSetting(nullptr, 0, 5), 0u);
    GrDevSetModeSetting(nullptr, 0, 5, 1);
    Send(14, lang, 12);  // unchanged: no broadcast; setting 2 already on: 5 stays
    EXPECT_EQ(GrDevGetModeSetting(nullptr, 0, 5), 1u);
    uint32_t ev[4] = {7, 8, 9, 42};
    Send(30, ev, 16);
    EXPECT_EQ(seen, (std::vector<std::string>{"56:0>3", "60:9:42"}));
}

TEST_F(DriverTest, MouseKeyAndInputLanguageEventsReachTheRouting) {
    FrInitialize(Device());
    FrameId box = FrCreate(0, 0, 0, InputProc, 0, nullptr);
    FrSetPosition(box, FrPoint{100, 75}, FrSize{200, 150});
    FrRectUpdateAll();
    FrTrace().clear();
    auto mouse = [&](uint32_t type, uint32_t button, uint32_t held) {
        FrMouseEvent e{button, 0, 150 / 1280.0f, 150 / 1024.0f, held, 0};
        Send(type, &e, sizeof(e));
    };
    mouse(26, 0, 0);  // move
    mouse(24, 0, 1);  // press
    mouse(27, 0, 0);  // release
    std::string b = std::to_string(box);
    EXPECT_EQ(FrTraceJoin(), b + ":29:=1 " + b + ":36:b0o1h0@50,75 " + b + ":28:b0o1h1@50,75 " + b +
                                 ":41:n5 " + b + ":38:b0o1h0@50,75");
    FrSetFocus(box);
    uint32_t key[3] = {65, 0, FR_MOD_SHIFT}, ch[3] = {'A', 0, FR_MOD_SHIFT};
    Send(20, key, 12);
    Send(3, ch, 12);
    Send(21, key, 12);
    EXPECT_EQ(FrTraceJoin(),
              b + ":25:=1 " + b + ":24:a65r0m4 " + b + ":3:c65r0 " + b + ":26:a65r0m4");
    uint32_t lang[3] = {0, 0, 0x412};
    Send(14, lang, 12);
    EXPECT_EQ(FrKeyGetInputLanguage(), 0x412u);
    // Hidden under the still cursor: it loses the focus at once, and the next
    // drawn frame moves the mouse-over frame.
    FrShow(box, 0);
    EXPECT_EQ(FrTraceJoin(), b + ":25:=0");
    Time(16);
    Draw();
    EXPECT_EQ(FrTraceJoin(), b + ":29:=0");
    EXPECT_EQ(FrGetMouseOver(), FrGetRoot());
}

TEST(DriverDeathTest, MalformedEventsAndDoubleStartAreFatal) {
    EXPECT_DEATH(
        {
            FakeInstall();
            PropContext* p = PropCreate(PROP_FLAG_INTERACTIVE | PROP_FLAG_EMPTY);
            PropSetCurrent(p);
            auto* ctx = new EvtContext;
            PropSet(PROP_SLOT_EVENT, ctx);
            FrInitialize(Device());
            FrInitialize(Device());
        },
        "already initialized");
    EXPECT_DEATH(
        {
            FakeInstall();
            PropContext* p = PropCreate(PROP_FLAG_INTERACTIVE | PROP_FLAG_EMPTY);
            PropSetCurrent(p);
            auto* ctx = new EvtContext;
            PropSet(PROP_SLOT_EVENT, ctx);
            FrInitialize(Device());
            uint16_t ms = 5;
            EvtDispatch(&ctx->handlers, EVT_MODE_LIVE, 1, 2, &ms, nullptr);
        },
        "Time event data must be 4 bytes");
}

}  // namespace

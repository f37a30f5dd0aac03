// The download status indicator: the latency light from the game server's
// pings, the tip's parts, and the download icon following pending files,
// the byte count and the enable switch.

#include <gtest/gtest.h>

#include <string>

#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Gm/GmDownload.h"
#include "client/net/DnApi.h"
#include "client/net/DnTrack.h"
#include "client/net/GcAccount.h"

namespace {

FcProgress g_dnRecord{};

class GmDownloadTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        TimeSetContextTime(100000, TimeSecondsToFileTime(730900800));
        g_dnRecord = FcProgress{};
        DnHooks h{};
        h.now = [] { return 1000u; };
        h.update = [] { return 0u; };
        h.getProgress = [](FcProgress* p) {
            *p = g_dnRecord;
            return uint32_t(FC_STATE_CONNECTED);
        };
        h.archiveSetAutoCommit = [](uint32_t) {};
        DnSetHooks(&h);
        DnSetEnabled(true);
        DnStatEnable(1);
        GcClearPing();
    }
    void TearDown() override {
        FrDestroyChildren(m_parent);
        DnStatEnable(1);
        GcClearPing();
        DnStateShutdown();
        DnSetHooks(nullptr);
        ControlTextTest::TearDown();
    }
    static void Tick(FrameId f, float seconds) {
        FrMsgSendTop(f, FR_MSG_TIME_TICK, reinterpret_cast<FrWord>(&seconds), 0);
    }
    static void Second(FrameId f) {
        FrTimerMsg t{0, 1.0f};
        FrMsgSendTop(f, FR_MSG_TIMER, reinterpret_cast<FrWord>(&t), 0);
    }
};

TEST_F(GmDownloadTest, LightFollowsTheLatestPing) {
    const uint32_t rules[][3] = {{0, 0, DN_STAT_LIGHT_NONE},
                                 {1, 0, 0},
                                 {249, 900, 0},
                                 {250, 0, 1},
                                 {749, 10, 1},
                                 {750, 10, 2}};
    for (const auto& r : rules) EXPECT_EQ(DnStatLight(r[0], r[1]), r[2]) << r[0];
    // Through the game server client's ping samples, read once a second.
    const FrameId f = Make(DnStat, 0, 16, 16);
    EXPECT_EQ(DnStatGetLight(f), DN_STAT_LIGHT_NONE);
    const uint32_t pings[][2] = {{250, 1}, {750, 2}, {100, 0}};
    for (const auto& p : pings) {
        GcAddPing(p[0]);
        Second(f);
        EXPECT_EQ(DnStatGetLight(f), p[1]) << p[0];
    }
}

TEST_F(GmDownloadTest, TipPartsInOrder) {
    const std::u16string frames = TextEncodeFmt(47357, TEXT_PARAM_NUM1, 60u, TEXT_PARAM_END);
    // No latency, no server, no bytes: the frame counter alone.
    EXPECT_EQ(std::u16string(DnStatTipText(60, 0, 0, nullptr, 0)), frames);
    // 999 KB gives 47336; every part after the first follows two texts 2.
    std::u16string all = frames;
    for (const EncodedText part :
         {TextEncodeFmt(47339, TEXT_PARAM_NUM1, 120u, TEXT_PARAM_NUM2, 90u, TEXT_PARAM_END),
          TextEncodeFmt(47338, TEXT_PARAM_STR1, u"127.0.0.1", TEXT_PARAM_END),
          TextEncodeFmt(47336, TEXT_PARAM_NUM1, 999u, TEXT_PARAM_END)}) {
        const std::u16string p = part;
        all = TextConcat(TextConcat(TextConcat(all.c_str(), TextEncodeId(2)), TextEncodeId(2)),
                         p.c_str());
    }
    EXPECT_EQ(std::u16string(DnStatTipText(60, 120, 90, u"127.0.0.1", 999 * 1024 + 1023)), all);
    // 1 000 KB: 47337 with 1 and 0.
    const std::u16string mb =
        TextEncodeFmt(47337, TEXT_PARAM_NUM1, 1u, TEXT_PARAM_NUM2, 0u, TEXT_PARAM_END);
    const std::u16string expect = TextConcat(
        TextConcat(TextConcat(frames.c_str(), TextEncodeId(2)), TextEncodeId(2)), mb.c_str());
    EXPECT_EQ(std::u16string(DnStatTipText(60, 0, 0, nullptr, 1000 * 1024)), expect);
}

TEST_F(GmDownloadTest, IconShowsWhileFilesArriveAndHidesWhenDisabledOrIdle) {
    const FrameId f = Make(DnStat, 0, 16, 16);
    const FrameId icon = FrGetChild(f, DN_STAT_CHILD_ICON);
    ASSERT_NE(icon, 0u);
    Tick(f, 0.1f);
    EXPECT_FALSE(DnStatIconShown(f));
    // Pending files without bytes arriving keep the icon on.
    g_dnRecord.recordsCreated = 3;
    for (int i = 0; i < 10; ++i) Tick(f, 1.0f);
    EXPECT_TRUE(DnStatIconShown(f));
    EXPECT_TRUE(FrIsVisible(icon));
    // Disabled: hidden at the next tick.
    DnStatEnable(0);
    Tick(f, 0.1f);
    EXPECT_FALSE(DnStatIconShown(f));
    EXPECT_FALSE(FrIsVisible(icon));
    // Enabled again; the files are done and bytes stop: on for 3 seconds, then off.
    DnStatEnable(1);
    Tick(f, 0.1f);
    EXPECT_TRUE(DnStatIconShown(f));
    g_dnRecord.filesDone = 3;
    g_dnRecord.bytesReceived = 5000;
    Tick(f, 0.1f);
    EXPECT_TRUE(DnStatIconShown(f));
    Tick(f, 2.5f);
    EXPECT_TRUE(DnStatIconShown(f));
    Tick(f, 1.0f);
    EXPECT_FALSE(DnStatIconShown(f));
}

}  // namespace

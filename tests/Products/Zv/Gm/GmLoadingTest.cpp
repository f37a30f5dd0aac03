// The loading screen: the status texts by tracker state and byte count,
// the loading image table, the progress writes held to one per 200 ms and
// to changed figures, and the files line hidden where it would overlap.

#include <gtest/gtest.h>

#include <string>

#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Gm/GmLoading.h"
#include "client/net/DnApi.h"
#include "client/net/DnTrack.h"

namespace {

std::u16string pLdText(EncodedText t) { return t ? std::u16string(t) : u"(none)"; }

FcProgress g_ldRecord{};
uint32_t g_ldRequests = 0;

class GmLoadingTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        TimeSetContextTime(100000, TimeSecondsToFileTime(730900800));
        g_ldRecord = FcProgress{};
        g_ldRecord.recordsCreated = 10;
        g_ldRecord.filesDone = 2;
        g_ldRequests = 0;
        DnHooks h{};
        h.now = [] { return TimeGetMs(); };
        h.update = [] { return 0u; };
        h.getProgress = [](FcProgress* p) {
            *p = g_ldRecord;
            return uint32_t(FC_STATE_CONNECTED);
        };
        h.requestFiles = [](const uint32_t*, uint32_t, uint32_t) { return ++g_ldRequests; };
        h.cancelRequest = [](uint32_t) {};
        h.getRequestState = [](uint32_t) { return 0u; };
        h.archiveSetAutoCommit = [](uint32_t) {};
        DnSetHooks(&h);
        DnSetEnabled(true);
    }
    void TearDown() override {
        FrDestroyChildren(m_parent);
        DnStateShutdown();
        DnSetHooks(nullptr);
        ControlTextTest::TearDown();
    }
    FrameId Open(float w, float h) {
        static const uint32_t args[3] = {0, 0, 0};
        return Make(LdFrame, 0, w, h, reinterpret_cast<FrWord>(args));
    }
    static void Tick(FrameId f, uint32_t ms) {
        TimeAdvance(ms);
        const float dt = ms / 1000.0f;
        FrMsgSendTop(f, FR_MSG_TIME_TICK, reinterpret_cast<FrWord>(&dt), 0);
    }
    static std::u16string Status(FrameId f) {
        Array<char16_t> t;
        CtlTextGet(FrGetChild(f, LD_CHILD_STATUS), &t);
        return t.Count() ? std::u16string(t.Data()) : u"";
    }
};

TEST_F(GmLoadingTest, StatusTextByStateAndBytes) {
    // Rate 1536 bytes/s rounds to (1536 + 512) / 1024 = 2 KB/s.
    const struct {
        uint32_t state, bytes, rate;
        std::u16string expected;
    } cases[] = {
        {DN_PHASE_CONNECTING, 0, 0, TextEncodeId(680)},
        // Below 1000 KB: text 681 with the KB and the rate; 999 KB and 1023
        // bytes (0 KB). 1023 KB lies past 1000 and shows 682 with 1 and 0.
        {DN_PHASE_DOWNLOADING, 999 * 1024 + 1023, 1536,
         TextEncodeFmt(681, TEXT_PARAM_NUM1, 999u, TEXT_PARAM_NUM2, 2u, TEXT_PARAM_END)},
        {DN_PHASE_DOWNLOADING, 1023, 0,
         TextEncodeFmt(681, TEXT_PARAM_NUM1, 0u, TEXT_PARAM_NUM2, 0u, TEXT_PARAM_END)},
        {DN_PHASE_DOWNLOADING, 1023 * 1024, 1536,
         TextEncodeFmt(682, TEXT_PARAM_NUM1, 1u, TEXT_PARAM_NUM2, 0u, TEXT_PARAM_NUM3, 2u,
                       TEXT_PARAM_END)},
        // 1 000 KB: 682 with 1 and 0; 12 345 KB: 682 with 12 and 3.
        {DN_PHASE_DOWNLOADING, 1000 * 1024, 1536,
         TextEncodeFmt(682, TEXT_PARAM_NUM1, 1u, TEXT_PARAM_NUM2, 0u, TEXT_PARAM_NUM3, 2u,
                       TEXT_PARAM_END)},
        {DN_PHASE_DOWNLOADING, 12345 * 1024 + 1023, 511,
         TextEncodeFmt(682, TEXT_PARAM_NUM1, 12u, TEXT_PARAM_NUM2, 3u, TEXT_PARAM_NUM3, 0u,
                       TEXT_PARAM_END)},
        {DN_PHASE_FINISHING, 0, 0, TextEncodeId(683)},
        {DN_PHASE_DONE, 0, 0, TextEncodeId(684)},
        {DN_PHASE_FAILED, 0, 0, TextEncodeId(685)},
        // States the tracker never reports have no text of their own.
        {1, 0, 0, u"(none)"},
        {6, 0, 0, u"(none)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pLdText(LdStatusText(c.state, c.bytes, c.rate)), c.expected) << c.state;
    EXPECT_EQ(pLdText(LdFilesText(-1)), pLdText(TextEncodeId(1)));
    EXPECT_EQ(pLdText(LdFilesText(7)),
              pLdText(TextEncodeFmt(686, TEXT_PARAM_NUM1, 7u, TEXT_PARAM_END)));
}

TEST_F(GmLoadingTest, LoadingImageByRowWord) {
    const uint32_t cases[][2] = {{0, 134761},  {5, 134763},  {12, 205497}, {21, 293929},
                                 {26, 369352}, {27, 134761}, {500, 134761}};
    for (const auto& c : cases) EXPECT_EQ(LdLoadingImageFile(c[0]), c[1]) << c[0];
}

TEST_F(GmLoadingTest, ProgressIsWrittenAtMostEvery200MsAndOnlyWhenItChanged) {
    const FrameId f = Open(1024, 768);
    EXPECT_TRUE(LdIsOpen());
    EXPECT_EQ(Status(f), std::u16string(TextEncodeId(680)));
    g_ldRecord.bytesReceived = 10 * 1024;
    Tick(f, 16);
    const std::u16string first = Status(f);
    EXPECT_NE(first, std::u16string(TextEncodeId(680)));
    // Figures that change within 200 ms are not written.
    g_ldRecord.bytesReceived = 20 * 1024;
    Tick(f, 100);
    EXPECT_EQ(Status(f), first);
    Tick(f, 120);
    const std::u16string second = Status(f);
    EXPECT_NE(second, first);
    // Unchanged figures write nothing however long it has been: with the
    // front end off the tracker reports the same figures (done) each time.
    DnSetEnabled(false);
    Tick(f, 300);
    EXPECT_EQ(Status(f), std::u16string(TextEncodeId(684)));
    const std::u16string stale = TextEncodeId(2);
    CtlTextSetText(FrGetChild(f, LD_CHILD_STATUS), stale.c_str());
    Tick(f, 300);
    Tick(f, 300);
    EXPECT_EQ(Status(f), stale);
    // Finished: no more updates, though the figures move again.
    DnSetEnabled(true);
    FrSendMsg(f, LD_MSG_FINISH, 0, 0);
    g_ldRecord.bytesReceived = 40 * 1024;
    Tick(f, 500);
    EXPECT_EQ(Status(f), stale);
    FrDestroy(f);
    EXPECT_FALSE(LdIsOpen());
}

TEST_F(GmLoadingTest, NarrowScreenHidesTheFilesLineAndTheBandFollowsTheHeight) {
    Strings({u"", u"", u"Receiving the data of the map", u"99"});
    const FrameId f = Open(1000, 768);
    CtlTextSetText(FrGetChild(f, LD_CHILD_STATUS), TextEncodeId(2));
    CtlTextSetText(FrGetChild(f, LD_CHILD_FILES), TextEncodeId(3));
    Decode();
    FrRectUpdateAll();
    EXPECT_TRUE(FrIsVisible(FrGetChild(f, LD_CHILD_FILES)));
    FrPoint p{};
    FrSize s{};
    FrGetGeometry(FrGetChild(f, LD_CHILD_BAND), &p, &s, nullptr, nullptr);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
    EXPECT_NEAR(s.height, 768.0f * 125.0f / 960.0f, 0.01f);
    EXPECT_FLOAT_EQ(s.width, 1000.0f);
    FrGetGeometry(FrGetChild(f, LD_CHILD_PROGRESS), &p, &s, nullptr, nullptr);
    EXPECT_NEAR(p.x + s.width / 2, 500.0f, 0.5f);
    EXPECT_LE(s.width, 800.0f);
    // 200 wide: the bar is at most 160, the status line alone fills it.
    FrSetPosition(f, FrPoint{0, 0}, FrSize{200, 768});
    FrRectUpdateAll();
    EXPECT_FALSE(FrIsVisible(FrGetChild(f, LD_CHILD_FILES)));
}

}  // namespace

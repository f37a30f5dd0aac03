// The loading screen and the quest log on the real Direct3D 9 device under
// Wine's virtual display: the loading image over the screen, the band along
// its lower edge and the progress bar full or empty as the download tracker
// reports; the quest log with two quests, the newest selected and its
// abandon button drawn. Frames are read back at their end.

#include "UiWineRootFixture_win.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "Engine/Controls/CtlProgress.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/TextApi.h"
#include "Base/rtl/Time.h"
#include "Products/Zv/Gm/GmLoading.h"
#include "Products/Zv/Gm/GmQuest.h"
#include "Products/Zv/Ui/Controls/UiCtlProgress.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/ZvGame.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliQuest.h"
#include "client/game/CharMsg.h"
#include "client/game/MsCli.h"
#include "client/net/DnApi.h"
#include "client/net/DnTrack.h"

namespace {

class GmStatusWineTest : public UiWineRootTest {
public:
    static uint32_t At(float x, float y) { return Pixel(x, y); }
    static std::vector<uint8_t> Solid(uint32_t colour) {
        return Tga([colour](uint32_t, uint32_t) { return colour; });
    }
};

uint32_t pStatusWatcher(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_FRAME_END) {
        GmStatusWineTest::ReadBackFrame();
        return 0;
    }
    return FrDefProc(msg, w, l);
}

::testing::AssertionResult pStatusNear(uint32_t got, uint32_t want, int tolerance = 10) {
    for (int shift : {16, 8, 0})
        if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > tolerance)
            return ::testing::AssertionFailure()
                   << std::hex << "got 0x" << got << " want 0x" << want;
    return ::testing::AssertionSuccess();
}

// The loading image (map 0's row: image 0), the band, and the bar's strips.
constexpr uint32_t kImage = 0xFF2050A0u, kBand = 0xFF30A040u, kStrip = 0xFFE0C020u;

void pStatusDnHooks() {
    DnHooks h{};
    h.now = [] { return TimeGetMs(); };
    h.update = [] { return 0u; };
    h.getProgress = [](FcProgress* p) {
        *p = FcProgress{};
        return uint32_t(FC_STATE_DONE);
    };
    h.requestFiles = [](const uint32_t*, uint32_t, uint32_t) { return 1u; };
    h.cancelRequest = [](uint32_t) {};
    h.getRequestState = [](uint32_t) { return uint32_t(FC_STATE_DONE); };
    h.archiveSetAutoCommit = [](uint32_t) {};
    DnSetHooks(&h);
    // Off, the tracker reports 100 % unless held (then 0 %).
    DnSetEnabled(false);
}

TEST_F(GmStatusWineTest, LoadingScreenShowsItsImageBandAndProgress) {
    UiStartHooks hooks{};
    hooks.firstFrameDrawn = [] {};
    std::vector<std::pair<FileId, std::vector<uint8_t>>> files = {
        {FileId(134761), Solid(kImage)}, {FileId(LD_FILE_BAND), Solid(kBand)}};
    for (uint32_t f = UI_FILE_PROGRESS_COLOR_0; f < UI_FILE_PROGRESS_COLOR_0 + 4; ++f)
        files.push_back({FileId(f), Solid(kStrip)});
    ASSERT_NO_FATAL_FAILURE(Start(hooks, files));
    pStatusDnHooks();
    const FrameId watcher = FrCreate(m_root, 0, 61, pStatusWatcher, 0, nullptr);
    FrSubscribe(watcher, FR_MSG_FRAME_END);
    const FrSize screen = FrRectGetScreen();
    uint32_t mids[2] = {};
    for (uint32_t held : {0u, 1u}) {
        const uint32_t args[3] = {0, 0, held};
        const FrameId ld = FrCreate(m_root, FRAME_STYLE_FILL_PARENT, 0, LdFrame,
                                    reinterpret_cast<FrWord>(args), nullptr);
        ASSERT_NE(ld, 0u);
        for (uint32_t i = 0; i < 30; ++i) DrawFrame();
        ASSERT_GT(Frames(), 0u);
        const FrameId bar = FrGetChild(ld, LD_CHILD_PROGRESS);
        EXPECT_EQ(CtlProgressGetValue(bar), held ? 0u : 100u);
        // The image above the band, the band in the lower-left corner.
        EXPECT_TRUE(pStatusNear(At(screen.width / 2, screen.height * 0.6f), kImage)) << held;
        EXPECT_TRUE(pStatusNear(At(screen.width * 0.03f, screen.height * 0.02f), kBand)) << held;
        // The bar's middle: the strip's colour when full, not when empty.
        FrPoint p{};
        FrSize s{};
        FrGetGeometry(bar, &p, &s, nullptr, nullptr);
        ASSERT_GT(s.width, 0.0f);
        mids[held] = At(p.x + s.width * 0.5f, p.y + s.height * 0.5f);
        FrDestroy(ld);
        EXPECT_FALSE(LdIsOpen());
    }
    // The full bar shows the strip's hue (red over green over blue, as 224,
    // 192, 32) where the empty one does not.
    const int r = int(mids[0] >> 16 & 0xFF), g = int(mids[0] >> 8 & 0xFF), b = int(mids[0] & 0xFF);
    EXPECT_GT(r, 3 * b) << std::hex << mids[0];
    EXPECT_NEAR(double(g) / double(r > 0 ? r : 1), 192.0 / 224.0, 0.1) << std::hex << mids[0];
    EXPECT_FALSE(pStatusNear(mids[0], mids[1], 20)) << std::hex << mids[0] << " " << mids[1];
    FrDestroy(watcher);
    DnSetEnabled(true);
    DnStateShutdown();
    DnSetHooks(nullptr);
}

void pStatusNoSend(const uintptr_t*, uint32_t) {}

TEST_F(GmStatusWineTest, QuestLogShowsTwoQuestsWithTheNewestSelected) {
    constexpr uint32_t kButton = 0xFF8040C0u;
    UiStartHooks hooks{};
    hooks.firstFrameDrawn = [] {};
    // The abandon button wears the small button set.
    ASSERT_NO_FATAL_FAILURE(
        Start(hooks, {{FileId(UI_FILE_BTN_SMALL_UP), Solid(kButton)},
                      {FileId(UI_FILE_BTN_SMALL_DISABLED), Solid(0xFF102030u)}}));
    const FrameId watcher = FrCreate(m_root, 0, 61, pStatusWatcher, 0, nullptr);
    FrSubscribe(watcher, FR_MSG_FRAME_END);
    CharMsgSetSender(pStatusNoSend);
    GameSetBroadcast(ZvGameBroadcast);
    MsCliInstance outpost{};
    outpost.mapId = 1;
    MsCliSetInstance(&outpost);
    const float none = std::numeric_limits<float>::infinity();
    const CharCliQuest first{11,
                             0,
                             u"",
                             TextEncodeId(2),
                             u"",
                             CHAR_QUEST_NO_MAP,
                             {none, none, 0, 0},
                             CHAR_QUEST_NO_MAP,
                             nullptr,
                             nullptr};
    CharCliQuestSet(&first);
    const FrSize screen = FrRectGetScreen();
    const FrameId log = FrCreate(m_root, 0, 62, QuestLog, 0, nullptr);
    FrSetPosition(log, FrPoint{0, 0}, screen);
    // The second quest arrives while the log is open and is selected.
    const CharCliQuest second{12,
                              0,
                              u"",
                              TextEncodeId(3),
                              u"",
                              CHAR_QUEST_NO_MAP,
                              {none, none, 0, 0},
                              CHAR_QUEST_NO_MAP,
                              nullptr,
                              nullptr};
    CharCliQuestSet(&second);
    for (uint32_t i = 0; i < 20; ++i) DrawFrame();
    ASSERT_GT(Frames(), 0u);
    FrameId list = 0, page = 0;
    FrSendMsg(FrGetChild(log, QUEST_LOG_LIST), CTLVIEW_GETCONTENT, 0,
              reinterpret_cast<FrWord>(&list));
    FrSendMsg(FrGetChild(log, QUEST_LOG_PAGE), CTLVIEW_GETCONTENT, 0,
              reinterpret_cast<FrWord>(&page));
    ASSERT_NE(list, 0u);
    QuestGroupKey key;
    ASSERT_TRUE(QuestListClassify(QuestLogItem{QUEST_ITEM_QUEST, 11}, &key));
    const FrameId entries = FrGetChild(FrGetChild(FrGetChild(list, 0), key.key), 1);
    EXPECT_NE(FrGetChild(entries, 11 + 0x80000000u), 0u);
    EXPECT_NE(FrGetChild(entries, 12 + 0x80000000u), 0u);
    QuestLogItem shown{QUEST_ITEM_NONE, 0};
    ASSERT_NE(page, 0u);
    FrSendMsg(page, QUEST_PAGE_GET_ITEM, reinterpret_cast<FrWord>(&shown), 0);
    EXPECT_EQ(shown.id, 12u);
    EXPECT_EQ(CharCliQuestGetActive(), 12u);
    // The abandon button is drawn in its skin's colour.
    const FrameId button = FrGetChild(log, QUEST_LOG_ABANDON);
    ASSERT_TRUE(FrIsVisible(button));
    EXPECT_TRUE(FrIsEnabled(button));
    FrPoint p{};
    FrSize s{};
    FrGetGeometry(button, &p, &s, nullptr, nullptr);
    ASSERT_GT(s.width, 0.0f);
    EXPECT_TRUE(pStatusNear(At(p.x + s.width / 2, p.y + s.height / 2), kButton, 40))
        << p.x << "," << p.y << " " << s.width << "x" << s.height;
    FrDestroy(log);
    FrDestroy(watcher);
    CharCliQuestShutdown();
    GameSetBroadcast(nullptr);
    CharMsgSetSender(nullptr);
    MsCliShutdown();
}

}  // namespace

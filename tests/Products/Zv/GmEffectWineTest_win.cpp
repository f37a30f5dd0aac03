// The effect monitor on the real Direct3D 9 device under Wine's virtual
// display: an effect that the character client reports as the receive side
// does shows its skill picture in the monitor's first cell once its pop-in
// has played, lies dimmed to a quarter once its duration has run out, and
// goes when the effect ends.
// Frames are read back at their end, before they are shown.

#include "UiWineRootFixture_win.h"

#include <cstdlib>
#include <vector>

#include "ConstTableFixture.h"
#include "Products/Zv/Gm/HelpGuideHistory.h"
#include "Products/Zv/Sk/GmCtlSkImage.h"
#include "Products/Zv/Sk/GmEffect.h"
#include "Products/Zv/ZvGame.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliEffect.h"
#include "client/game/ConstTable.h"

namespace {

class GmEffectWineTest : public UiWineRootTest {
public:
    static uint32_t PixelUnits(float x, float y) { return Pixel(x, y); }
    static std::vector<uint8_t> Solid(uint32_t colour) {
        return Tga([colour](uint32_t, uint32_t) { return colour; });
    }
};
constexpr uint32_t kEffectAgent = 7, kEffectSkill = 11, kEffectFile = 70011;
// The skill's picture, opaque (0xAARRGGBB): (60, 200, 120).
constexpr uint32_t kEffectPicture = 0xFF3CC878u;
constexpr float kEffectCell = 52;

uint32_t pEffectWatcherProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_FRAME_END) {
        GmEffectWineTest::ReadBackFrame();
        return 0;
    }
    return FrDefProc(msg, w, l);
}

int pEffectChannel(uint32_t c, int shift) { return int((c >> shift) & 0xFF); }

::testing::AssertionResult pEffectNear(uint32_t got, int r, int g, int b, int tolerance = 8) {
    const int gr = pEffectChannel(got, 16), gg = pEffectChannel(got, 8),
              gb = pEffectChannel(got, 0);
    if (std::abs(gr - r) <= tolerance && std::abs(gg - g) <= tolerance &&
        std::abs(gb - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got " << gr << "," << gg << "," << gb << " want " << r << "," << g << "," << b;
}

TEST_F(GmEffectWineTest, AnEffectShowsItsPictureThenDimsWhenItsTimeIsOut) {
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};  // the watcher reads every frame
    const std::vector<std::pair<FileId, std::vector<uint8_t>>> files = {
        {FileId(kEffectFile), Solid(kEffectPicture)},
        {FileId(GM_SK_IMAGE_DEFAULT_FILE), Solid(0xFF000000u)},
        {FileId(GM_SK_IMAGE_BORDER_FILE), Solid(0)}};
    ASSERT_NO_FATAL_FAILURE(Start(h, files));
    const FrameId watcher = FrCreate(m_root, 0, 61, pEffectWatcherProc, 0, nullptr);
    FrSubscribe(watcher, FR_MSG_FRAME_END);
    TableChunk skills = ZeroTable("SKIL", 40, 3410);
    skills.words[kEffectSkill * 40 + 35] = kEffectFile;
    const std::vector<uint8_t> table = MakeTableFile({skills});
    ASSERT_EQ(ConstTableLoad(table.data(), uint32_t(table.size())), 1u);
    HelpGuideHistoryCreate();
    // The character client's reports reach the frames as the program sends them.
    GameSetBroadcast(ZvGameBroadcast);

    // The monitor along the top left of the screen, its first cell in the corner,
    // over an opaque black backdrop (the default skill picture) that draws the
    // ground afresh every frame as the world would.
    const FrSize screen = FrRectGetScreen();
    const FrameId ground = FrCreate(m_root, 0, 73, GmCtlSkImageProc, 0, nullptr);
    ASSERT_NE(ground, 0u);
    FrSetPosition(ground, {0, screen.height - 4 * kEffectCell}, {4 * kEffectCell, 4 * kEffectCell});
    const FrameId monitor =
        FrCreate(m_root, GM_EFFECT_STYLE_KEEP_SIZE, 74, GmEffectProc, 0, u"Effects");
    ASSERT_NE(monitor, 0u);
    FrSetPosition(monitor, {0, screen.height - kEffectCell}, {4 * kEffectCell, kEffectCell});
    FrSendMsg(monitor, GM_EFFECT_MSG_AGENT, kEffectAgent, 0);
    // A 3 s effect: it starts blinking at 1 s (3 - 2).
    CharCliEffectAdd(kEffectAgent, kEffectSkill, 5, 900, 0, 3.0f);
    ASSERT_NE(FrGetChild(monitor, GM_EFFECT_CHILD_SKILL + kEffectSkill), 0u);
    const float cx = kEffectCell / 2, cy = screen.height - kEffectCell / 2;
    // 0.64 s in (40 frames of 16 ms) the pop-in has ended and the picture shows whole.
    for (uint32_t i = 0; i < 40; ++i) DrawFrame();
    ASSERT_GT(Frames(), 0u);
    EXPECT_TRUE(pEffectNear(PixelUnits(cx, cy), 60, 200, 120));
    // The picture keeps to its cell: the next one stays empty.
    EXPECT_TRUE(pEffectNear(PixelUnits(cx + kEffectCell, cy), 0, 0, 0));
    // Past 3 s the picture stays at a quarter over the black ground: (15, 50, 30).
    for (uint32_t i = 0; i < 170; ++i) DrawFrame();
    EXPECT_TRUE(pEffectNear(PixelUnits(cx, cy), 15, 50, 30));
    // The effect ends as the server reports it: the cell is empty again.
    CharCliEffectRemove(900);
    EXPECT_EQ(FrGetChild(monitor, GM_EFFECT_CHILD_SKILL + kEffectSkill), 0u);
    for (uint32_t i = 0; i < 4; ++i) DrawFrame();
    EXPECT_TRUE(pEffectNear(PixelUnits(cx, cy), 0, 0, 0));
    FrDestroy(monitor);
    FrDestroy(ground);
    GameSetBroadcast(nullptr);
    HelpGuideHistoryDestroy();
    CharCliShutdown();
    ConstTableReset();
    FrDestroy(watcher);
}

}  // namespace

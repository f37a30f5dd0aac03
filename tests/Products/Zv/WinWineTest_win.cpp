// The credits roll and the tournament window on the real Direct3D 9 device
// under Wine's virtual display: a solid block in the roll's list is read
// back after one and two seconds and has moved 16 units per second; the
// tournament window over synthetic records draws its dialog body from a
// synthetic texture and lists the records.

#include "UiWineRootFixture_win.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrContent.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Win/AtnContext.h"
#include "Products/Zv/Win/AtnMain.h"
#include "Products/Zv/Win/Credits.h"
#include "Products/Zv/Win/GmStartMenuBar.h"
#include "Products/Zv/Gm/GmStartMenuIcon.h"
#include "Engine/frame/FrCursor.h"
#include "Engine/frame/FrMouse.h"
#include "Products/Zv/ZvUi.h"
#include "client/game/MsCliTourn.h"

namespace {

using WinWineTest = UiWineRootTest;

constexpr float kBlockHeight = 40;

// A list item 40 units high painted solid red.
uint32_t pBlockProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_MEASURE) {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        m->size[0] = 100;
        m->size[1] = kBlockHeight;
        return 0;
    }
    if (msg->msgId == FR_MSG_PAINT) {
        const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
        if (info->layerMask & (1u << 3))
            CtlPaintSolidRect(msg->frameId, info->frameRect, 255, 0, 0, 255, 3, nullptr);
    }
    return FrDefProc(msg, w, l);
}

bool pRed(uint32_t c) {
    return ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) < 60 && (c & 0xFF) < 60;
}

TEST_F(WinWineTest, CreditsRollSixteenUnitsPerSecondAndTournamentWindowShows) {
    // The dialog body of the tournament window: a solid green 128 x 128 texture.
    std::vector<std::pair<FileId, std::vector<uint8_t>>> files;
    for (FileId id : {UI_FILE_DLG_BODY, UI_FILE_DLG_BODY_SIZE_XY, UI_FILE_DLG_BORDER})
        files.emplace_back(id, Tga([](uint32_t, uint32_t) { return 0xFF00FF00u; }));
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    ASSERT_NO_FATAL_FAILURE(Start(h, files));
    ZvUiInstall();  // the program's controls: the display-mode menu is a toggle button
    const FrSize units = FrRectGetScreen();
    ASSERT_GT(units.height, 0.0f);
    const FrameId reader = ReadEveryFrame();

    // The roll of chapter 1 (no records) with the red block as its only item:
    // the block starts wholly below the screen, at y = -40.
    const FrameId roll = FrCreate(m_root, 128, 2, CreditsScreenProc, 0, nullptr);
    const uint32_t created = TimeGetMs();
    FrSendMsg(roll, CREDITS_MSG_CHAPTER, 1, 0);
    CtlFrameListAddItem item{0, 1, pBlockProc, 0};
    FrSendMsg(FrGetChild(roll, 0), CTLFRAMELIST_ADDITEM, reinterpret_cast<FrWord>(&item), 0);
    FrInvalidateLayout(roll);

    // The block's top edge in frame units, from the highest red pixel row of column x.
    auto blockTop = [&]() {
        const uint32_t x = kWidth / 4;
        for (uint32_t row = 0; row < kHeight; ++row)
            if (pRed(PixelAt(x, row))) return (float(kHeight - row)) * units.height / kHeight;
        return 0.0f;
    };
    float tops[3] = {0, 0, 0};
    for (uint32_t second = 1; second <= 2; ++second) {
        TimeAdvance(1000 - 16);
        DrawFrame();  // the driver's step adds its 16 ms
        ASSERT_TRUE(FrIsValid(roll));
        // 16 units per second from the creation time: -40 + 0.016 x elapsed ms.
        const float moved = 0.016f * float(TimeGetMs() - created);
        EXPECT_NEAR(moved, 16.0f * second, 1.0f);
        DrawFrame();  // the list's new offset reaches the screen
        // The block's top edge is where its bottom started (-40) plus its
        // height (40) plus the distance moved, to a pixel.
        const float top = blockTop();
        const float unit = units.height / kHeight;
        EXPECT_NEAR(top, 0.016f * float(TimeGetMs() - created), 1.0f + unit) << "second " << second;
        tops[second] = top;
    }
    // One second apart: 16 units, to a pixel.
    EXPECT_NEAR(tops[2] - tops[1], 16.0f, units.height / kHeight + 0.5f);
    FrDestroy(roll);

    // The tournament window over two synthetic tournaments.
    AtnContextCreate();
    TournamentRec t{};
    t.id = 3;
    t.roundCount = 2;
    t.titleFormat = 100267;
    t.state = 1;
    MsCliTournSet(&t);
    t.id = 4;
    t.startTime = 100;
    MsCliTournSet(&t);
    const FrameId win = FrCreate(m_root, 0x20, 26, AtnMain, 0, nullptr);
    FrPushHandler(win, UiCtlDlg, 0x59);
    FrSetPosition(win, FrPoint{units.width / 2, 20}, FrSize{units.width / 2 - 10, 150});
    for (int i = 0; i < 3; ++i) DrawFrame();
    EXPECT_EQ(AtnMainGetState(win).mode, uint32_t(ATN_MODE_LIST));
    const FrameId rows = CtlQuery7FFFFFFC(FrGetChild(FrGetChild(FrGetChild(win, 1), 3), 0));
    EXPECT_NE(FrGetChild(rows, 3), 0u);
    EXPECT_NE(FrGetChild(rows, 4), 0u);
    // The dialog's body texture shows inside the window and not left of it.
    auto green = [](uint32_t c) { return ((c >> 8) & 0xFF) > 200 && ((c >> 16) & 0xFF) < 60; };
    const uint32_t row = kHeight - 1 - uint32_t(80 * kHeight / units.height);
    uint32_t inside = 0, outside = 0;
    for (uint32_t x = 0; x < kWidth; ++x) {
        const bool isIn = float(x) * units.width / kWidth > units.width / 2 + 20 &&
                          float(x) * units.width / kWidth < units.width - 30;
        const bool isOut = float(x) * units.width / kWidth < units.width / 2 - 10;
        if (isIn && green(PixelAt(x, row))) ++inside;
        if (isOut && green(PixelAt(x, row))) ++outside;
    }
    EXPECT_GT(inside, 0u);
    EXPECT_EQ(outside, 0u);
    // Opening a tournament switches to its parties.
    const uint32_t rec[1] = {4};
    FrSendMsg(win, 64, reinterpret_cast<FrWord>(rec), 0);
    DrawFrame();
    EXPECT_EQ(AtnMainGetState(win).mode, uint32_t(ATN_MODE_PARTIES));
    EXPECT_EQ(AtnMainGetState(win).tournamentId, 4u);
    FrDestroy(win);
    MsCliTournShutdown();
    AtnContextDestroy();
    FrDestroy(reader);
}

}  // namespace

namespace {

TEST_F(WinWineTest, StartMenuBarArtRunsFromItsOuterEdge) {
    // The bar's art: texels left of column 64 red, the others blue. A bar in
    // the left half draws it from its left edge; one in the right half draws
    // it flipped from its right edge, so red lies at the outer edge of both.
    std::vector<std::pair<FileId, std::vector<uint8_t>>> files;
    files.emplace_back(
        143780, Tga([](uint32_t x, uint32_t) { return x < 64 ? 0xFFFF0000u : 0xFF0000FFu; }));
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    ASSERT_NO_FATAL_FAILURE(Start(h, files));
    const FrSize units = FrRectGetScreen();
    const FrameId reader = ReadEveryFrame();
    const float barH = 21 * 3, barW = 84 * 3, y = 100;  // unit = 3: the art is 384 wide
    const float leftX = 30, rightX = units.width - 30 - barW;
    const FrameId left = FrCreate(m_root, 0, 40, GmStartMenu, 0, nullptr);
    FrSetPosition(left, FrPoint{leftX, y}, FrSize{barW, barH});
    const FrameId right = FrCreate(m_root, 0, 41, GmStartMenu, 0, nullptr);
    FrSetPosition(right, FrPoint{rightX, y}, FrSize{barW, barH});
    for (int i = 0; i < 3; ++i) DrawFrame();
    auto blue = [](uint32_t c) { return (c & 0xFF) > 200 && ((c >> 16) & 0xFF) < 60; };
    const float my = y + barH / 2;
    // Texel 64 lies 64 x 3 = 192 units from the art's start.
    EXPECT_TRUE(pRed(Pixel(leftX + 20, my))) << std::hex << Pixel(leftX + 20, my);
    EXPECT_TRUE(blue(Pixel(leftX + 230, my))) << std::hex << Pixel(leftX + 230, my);
    EXPECT_TRUE(pRed(Pixel(rightX + barW - 20, my))) << std::hex << Pixel(rightX + barW - 20, my);
    EXPECT_TRUE(blue(Pixel(rightX + barW - 230, my))) << std::hex << Pixel(rightX + barW - 230, my);
    FrDestroy(left);
    FrDestroy(right);
    FrDestroy(reader);
}

// The picture that follows a dragged start-menu icon: the icons' art solid
// red, the screen black. The icon itself shows its idle cell at full red; the
// drag picture at the cursor shows the same cell tinted by 0x80808080: at
// most half the red (128 of 255; a quarter, 64, when its half opacity blends
// it with the black), never the plain picture's full red, never nothing.
TEST_F(WinWineTest, DragPictureIsTheIdleCellHalfTinted) {
    std::vector<std::pair<FileId, std::vector<uint8_t>>> files;
    files.emplace_back(143781, Tga([](uint32_t, uint32_t) { return 0xFFFF0000u; }));
    files.emplace_back(FileId(0x9200), Tga([](uint32_t, uint32_t) { return 0xFF000000u; }));
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    ASSERT_NO_FATAL_FAILURE(Start(h, files));
    const FrSize units = FrRectGetScreen();
    const FrameId reader = ReadEveryFrame();
    const FrameId background = Background(FileId(0x9200));
    ZvUiInstall();  // the program's controls: the icon is a button
    const FrameId icon = FrCreate(m_root, GM_ICON_STYLE_NO_TIP, 42, GmStartMenuIcon, 4, nullptr);
    FrSetPosition(icon, FrPoint{60, 60}, FrSize{24, 24});
    const FrPoint at{300, 200};
    const FrMouseEvent e{0, 0, at.x / units.width, at.y / units.height, 0, 0};
    FrMouseOnMove(&e);
    GmStartMenuIconShowDragPicture(4);
    for (int i = 0; i < 4; ++i) DrawFrame();
    const uint32_t plain = Pixel(72, 72), dragged = Pixel(at.x, at.y);
    EXPECT_TRUE(pRed(plain)) << std::hex << plain;
    const int red = int((dragged >> 16) & 0xFF);
    EXPECT_GE(red, 64 - 16) << std::hex << dragged;
    EXPECT_LE(red, 128 + 8) << std::hex << dragged;
    EXPECT_LE(int((dragged >> 8) & 0xFF), 16) << std::hex << dragged;
    EXPECT_LE(int(dragged & 0xFF), 16) << std::hex << dragged;
    FrCloseCursorFrame();
    FrDestroy(icon);
    FrDestroy(background);
    FrDestroy(reader);
}

}  // namespace

namespace {

// The open menu's border over a texture whose colour tells the texel's
// quarter: red in the left half, green in the upper half (image rows from
// the top), so yellow marks the texture's upper-left corner. A bar in the
// upper left hangs the menu below with the border as it stands; a bar in the
// lower right stands it above, right-aligned, with the border mirrored both
// ways, so the texture's upper-left corner lands at the menu's lower right;
// the other two corners mirror it one way.
TEST_F(WinWineTest, OpenMenuBorderIsMirroredTowardTheBar) {
    std::vector<std::pair<FileId, std::vector<uint8_t>>> files;
    files.emplace_back(143778, Tga([](uint32_t x, uint32_t y) {
                           return 0xFF000000u | (x < 64 ? 0xFF0000u : 0) | (y < 64 ? 0xFF00u : 0);
                       }));
    files.emplace_back(FileId(0x9200), Tga([](uint32_t, uint32_t) { return 0xFF000000u; }));
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    ASSERT_NO_FATAL_FAILURE(Start(h, files));
    const FrSize units = FrRectGetScreen();
    const FrameId reader = ReadEveryFrame();
    const FrameId background = Background(FileId(0x9200));
    auto colourAt = [](float x, float y) {
        const uint32_t c = Pixel(x, y);
        return std::string((c >> 16 & 0xFF) > 200 ? "R" : "") + ((c >> 8 & 0xFF) > 200 ? "G" : "") +
               ((c & 0xFF) > 200 ? "B" : "");
    };
    struct Case {
        float x, y;
        const char *lowerLeft, *upperLeft, *lowerRight, *upperRight;
    };
    // The corners of the menu, 4 units in: upright, the lower-left corner is
    // the texture's lower left (red), the upper right its upper right (green).
    const Case cases[] = {
        {10, units.height - 40, "R", "RG", "", "G"},                // upper left: upright
        {units.width - 94, units.height - 40, "", "G", "R", "RG"},  // upper right: flipped sideways
        {10, 10, "RG", "R", "G", ""},                               // lower left: upside down
        {units.width - 94, 10, "G", "", "RG", "R"},                 // lower right: both
    };
    for (const Case& c : cases) {
        const FrameId bar = FrCreate(m_root, 0, 40, GmStartMenu, 0, nullptr);
        FrSetPosition(bar, FrPoint{c.x, c.y}, FrSize{84, 21});
        DrawFrame();
        const FrMouseEvent e{0, 0, (c.x + 40) / units.width, (c.y + 10) / units.height, 1, 0};
        FrMouseOnMove(&e);
        FrMouseOnDown(&e);
        FrMouseEvent up = e;
        up.held = 0;
        FrMouseOnUp(&up);
        const FrameId menu = GmStartMenuGetMenu(bar);
        ASSERT_NE(menu, 0u);
        for (int i = 0; i < 3; ++i) DrawFrame();
        const struct FrameRect m = FrRectGetFrame(menu);
        EXPECT_EQ(colourAt(m.left + 4, m.bottom + 4), c.lowerLeft) << c.x;
        EXPECT_EQ(colourAt(m.left + 4, m.top - 4), c.upperLeft) << c.x;
        EXPECT_EQ(colourAt(m.right - 4, m.bottom + 4), c.lowerRight) << c.x;
        EXPECT_EQ(colourAt(m.right - 4, m.top - 4), c.upperRight) << c.x;
        FrDestroy(bar);
    }
    FrDestroy(background);
    FrDestroy(reader);
}

}  // namespace

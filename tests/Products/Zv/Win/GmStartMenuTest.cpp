// The start menu's rows and choices and the start-menu icon's drag
// threshold and shared image list, outside any instance (instance type 2,
// not observing, no score entries).
#include <gtest/gtest.h>

#include <string>

#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Gm/GmStartMenu.h"
#include "Products/Zv/Win/GmStartMenuBar.h"
#include "Products/Zv/Gm/GmStartMenuIcon.h"

namespace {

using GmStartMenuTest = ControlTextTest;

// The point at the centre of the menu's row of an entry.
FrPoint pRowCentre(FrameId menu, uint32_t entry) {
    FrPoint pos{};
    FrSize size{};
    FrGetGeometry(FrGetChild(menu, entry), &pos, &size, nullptr, nullptr);
    return FrPoint{pos.x + size.width / 2, pos.y + size.height / 2};
}

TEST_F(GmStartMenuTest, MenuListsOfferedEntriesAndReportsEnabledChoices) {
    // The order from the top, with the three lines.
    const uint32_t* order = GmStartMenuOrder();
    const std::string expected = "3 12 6 - 16 13 14 5 4 - 10 11 9 8 - 15 2 0 7 1";
    std::string got;
    for (uint32_t i = 0; i < GM_START_MENU_ORDER_ROWS; ++i)
        got += (i ? " " : "") +
               (order[i] == GM_START_MENU_SEPARATOR ? std::string("-") : std::to_string(order[i]));
    EXPECT_EQ(got, expected);

    const FrameId bar = Make(GmStartMenu, 32, 84, 21);
    Mouse(bar, FR_MSG_MOUSE_DOWN, 5, 5, 0, 1);
    CtlNotesJoin();  // the button base's own press notifications
    const FrameId menu = GmStartMenuGetMenu(bar);
    ASSERT_NE(menu, 0u);
    // Not observing: 11 is not offered; outside an instance 13 and 14 are not.
    for (uint32_t e : {11u, 13u, 14u}) EXPECT_EQ(FrGetChild(menu, e), 0u) << e;
    for (uint32_t e : {0u, 3u, 10u, 16u}) EXPECT_NE(FrGetChild(menu, e), 0u) << e;
    // The lines stay even where the entries beside them are hidden.
    for (uint32_t id : {uint32_t(-16), uint32_t(-15), uint32_t(-14)})
        EXPECT_NE(FrGetChild(menu, id), 0u);
    Paint();
    // Entry 16 needs a score entry: choosing it reports nothing and keeps the menu.
    FrPoint p = pRowCentre(menu, 16);
    float xy[2] = {p.x, p.y};
    FrSendMsg(menu, 64, reinterpret_cast<FrWord>(xy), 0);
    EXPECT_EQ(CtlNotesJoin(), "");
    EXPECT_NE(GmStartMenuGetMenu(bar), 0u);
    // A point on a line activates nothing.
    FrPoint line{};
    FrGetGeometry(FrGetChild(menu, uint32_t(-16)), &line, nullptr, nullptr, nullptr);
    EXPECT_EQ(GmStartMenuHitTest(menu, line.x + 10, line.y), GM_START_MENU_NONE);
    // Entry 3 is always enabled: the bar reports it and closes the menu.
    p = pRowCentre(menu, 3);
    xy[0] = p.x, xy[1] = p.y;
    EXPECT_EQ(GmStartMenuHitTest(menu, p.x, p.y), 3u);
    FrSendMsg(menu, 64, reinterpret_cast<FrWord>(xy), 0);
    EXPECT_EQ(CtlNotesJoin(), "10:3");
    EXPECT_EQ(GmStartMenuGetMenu(bar), 0u);
}

TEST_F(GmStartMenuTest, IconDragStartsAtEightUnitsAndSharesItsImageList) {
    EXPECT_EQ(GmStartMenuIconPicture(13), 13u);
    EXPECT_EQ(GmStartMenuIconPicture(14), 13u);
    EXPECT_EQ(GmStartMenuIconPicture(6), 17u);
    const FrameId a = Make(GmStartMenuIcon, GM_ICON_STYLE_NO_TIP, 24, 24, 7);
    const FrameId b = Make(GmStartMenuIcon, 0, 24, 24, 13);
    EXPECT_EQ(GmStartMenuIconListRefs(), 2u);
    EXPECT_FALSE(FrHasTip(a));
    EXPECT_TRUE(FrHasTip(b));
    Mouse(a, FR_MSG_MOUSE_DOWN, 2, 2, 0, 1);
    Mouse(a, FR_MSG_MOUSE_MOVE, 9, 2, 0, 1);  // 7 units
    EXPECT_EQ(FrMouseGetDragSource(), 0u);
    Mouse(a, FR_MSG_MOUSE_MOVE, 10, 2, 0, 1);  // 8 units
    EXPECT_EQ(FrMouseGetDragSource(), a);
    FrCancelDrag();
    // The drag's end tells the parent what the target made of it: a refusal
    // nothing, answer 9 (the bar took the icon) note 9, answer 10 (a place on
    // the view) note 11 with the drop point; each end lets a new drag start.
    const struct {
        FrWord answer;
        const char* notes;
    } ends[] = {{0, ""}, {9, "9:0"}, {10, "11:"}};
    for (const auto& e : ends) {
        CtlNotes().clear();
        Mouse(a, FR_MSG_MOUSE_DOWN, 2, 2, 0, 1);
        Mouse(a, FR_MSG_MOUSE_MOVE, 12, 2, 0, 1);
        ASSERT_EQ(FrMouseGetDragSource(), a) << e.answer;
        FrCancelDrag();
        CtlNotes().clear();
        FrameDragMsg end{20, 20, GM_DRAG_KIND_MENU_ICON, nullptr, e.answer, 0, 0};
        FrMsgSendTop(a, FR_MSG_DRAG_END, reinterpret_cast<FrWord>(&end), 0);
        const std::string notes = CtlNotesJoin();
        EXPECT_EQ(notes.substr(0, std::string(e.notes).size()), e.notes) << e.answer;
        EXPECT_EQ(notes.empty(), e.answer == 0) << e.answer;
        Mouse(a, FR_MSG_MOUSE_MOVE, 13, 2, 0, 1);
        EXPECT_EQ(FrMouseGetDragSource(), a) << "a new drag after answer " << e.answer;
        FrCancelDrag();
    }
    FrDestroy(a);
    EXPECT_EQ(GmStartMenuIconListRefs(), 1u);
    FrDestroy(b);
    EXPECT_EQ(GmStartMenuIconListRefs(), 0u);
}

}  // namespace

namespace {

// A routed press and release at a point of the screen (frame units).
void pClick(float x, float y) {
    const FrSize screen = FrRectGetScreen();
    const FrMouseEvent e{0, 0, x / screen.width, y / screen.height, 1, 0};
    FrMouseOnMove(&e);
    FrMouseOnDown(&e);
    FrMouseEvent up = e;
    up.held = 0;
    FrMouseOnUp(&up);
}

TEST_F(GmStartMenuTest, ClicksOpenTheMenuAndChooseAnEntry) {
    // The bar near the top of the screen: the menu hangs below it.
    const FrameId bar = Make(GmStartMenu, 32, 84, 21);
    FrSetPosition(bar, FrPoint{10, 500}, FrSize{84, 21});
    FrRectUpdateAll();
    pClick(30, 510);
    const FrameId menu = GmStartMenuGetMenu(bar);
    ASSERT_NE(menu, 0u);
    Paint();
    const FrameRect m = FrRectGetFrame(menu), b = FrRectGetFrame(bar);
    // Its top 15 units above the bar's lower edge, left-aligned with the bar.
    EXPECT_FLOAT_EQ(m.top, b.bottom + 15);
    EXPECT_FLOAT_EQ(m.left, b.left);
    EXPECT_LT(m.bottom, b.bottom);
    CtlNotesJoin();
    // A click on entry 12's row (options) chooses it and closes the menu.
    const FrameRect row = FrRectGetFrame(FrGetChild(menu, 12));
    pClick(row.left + 60, (row.bottom + row.top) / 2);
    EXPECT_NE(CtlNotesJoin().find("10:12"), std::string::npos);
    EXPECT_EQ(GmStartMenuGetMenu(bar), 0u);
}

}  // namespace

namespace {

TEST_F(GmStartMenuTest, LowerRightBarOpensTheMenuAboveRightAlignedWithMarginsSwapped) {
    // In the 800 x 600 parent, a bar in the lower right corner.
    const FrameId bar = Make(GmStartMenu, 32, 84, 21);
    FrSetPosition(bar, FrPoint{700, 20}, FrSize{84, 21});
    FrRectUpdateAll();
    Mouse(bar, FR_MSG_MOUSE_DOWN, 5, 5, 0, 1);
    const FrameId menu = GmStartMenuGetMenu(bar);
    ASSERT_NE(menu, 0u);
    Paint();
    const FrameRect m = FrRectGetFrame(menu), b = FrRectGetFrame(bar);
    // Its bottom 15 units below the bar's upper edge, right-aligned with the bar.
    EXPECT_FLOAT_EQ(m.bottom, b.top - 15);
    EXPECT_FLOAT_EQ(m.right, b.right);
    EXPECT_GT(m.top, b.top);
    // Margins {left 4, bottom 10, right 10, top 24}, swapped on both axes:
    // the wide margin faces the bar below.
    const FrameRect c = FrRectGetClient(menu);
    EXPECT_FLOAT_EQ(c.left - m.left, 10);
    EXPECT_FLOAT_EQ(c.bottom - m.bottom, 24);
    EXPECT_FLOAT_EQ(m.right - c.right, 4);
    EXPECT_FLOAT_EQ(m.top - c.top, 10);
}

}  // namespace

namespace {

// Text 842 is the bar's caption.
class GmStartMenuCaptionTest : public ControlTextTest {
protected:
    uint32_t StringsPerFile() const override { return 1024; }
};

TEST_F(GmStartMenuCaptionTest, BarDrawsItsCaptionOnce) {
    std::vector<std::u16string> strings(843, u"-");
    strings[842] = u"Menu";
    Strings(strings);
    const FrameId bar = Make(GmStartMenu, 32, 84, 21);
    FrSetPosition(bar, FrPoint{700, 560}, FrSize{84, 21});
    Decode();
    FontLog().models.clear();
    FrInvalidate(bar);
    Paint();
    int captions = 0;
    for (const FakeTextModel& m : FontLog().models)
        if (m.text == u"Menu") ++captions;
    EXPECT_EQ(captions, 1);
}

}  // namespace

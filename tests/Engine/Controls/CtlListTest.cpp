// List and grid: column shares and separator cells, keyboard selection over
// disabled rows, removal and insertion around the selection, scrolling by the
// bar's notifications and the wheel (also bottom-up), the hit test after rows
// went, mouse notifications in the parent's coordinates, moving rows, decoded
// labels with the draw-text requests, finding and reading cells, and a header.

#include "Engine/Controls/CtlList.h"

#include <gtest/gtest.h>

#include "CtlTestUtil.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrTree.h"

namespace {

constexpr uint32_t kNone = ~0u;

// What the list's parent heard, with the records spelled out.
std::vector<std::string>& Heard() {
    static std::vector<std::string> heard;
    return heard;
}

std::string HeardJoin() {
    std::string all;
    for (const std::string& s : Heard()) all += (all.empty() ? "" : " ") + s;
    Heard().clear();
    return all;
}

std::string Num(float v) {
    char b[32];
    std::snprintf(b, sizeof(b), "%g", v);
    return b;
}

uint32_t pListParent(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        const std::string c = std::to_string(n->code) + ":";
        switch (n->code) {
            case CTLLIST_NOTIFY_DOUBLECLICK: {
                const auto* p = reinterpret_cast<const CtlListNotifyPoint*>(n->word1);
                Heard().push_back(c + std::to_string(p->row) + "," + std::to_string(p->column) +
                                  "," + Num(p->x) + "," + Num(p->y));
                break;
            }
            case CTLLIST_NOTIFY_PRESS: {
                const auto* p = reinterpret_cast<const CtlListNotifyPress*>(n->word1);
                Heard().push_back(c + std::to_string(p->row) + "," + std::to_string(p->column) +
                                  "," + std::to_string(p->user) + "," + Num(p->x) + "," +
                                  Num(p->y) + "," + Num(p->cellX) + "," + Num(p->cellY));
                break;
            }
            case CTLLIST_NOTIFY_ACTIVATE:
            case CTLLIST_NOTIFY_CONTEXT: {
                const auto* p = reinterpret_cast<const CtlListActivate*>(n->word1);
                Heard().push_back(c + std::to_string(p->row) + "," + Num(p->x) + "," + Num(p->y));
                break;
            }
            case CTLLIST_NOTIFY_HOVERIN:
            case CTLLIST_NOTIFY_HOVEROUT: {
                const auto* p = reinterpret_cast<const CtlListNotifyHover*>(n->word1);
                Heard().push_back(c + std::to_string(p->row) + "," + std::to_string(p->column));
                break;
            }
            case CTLLIST_NOTIFY_ROWREMOVED:
            case CTLLIST_NOTIFY_SELECT:
                Heard().push_back(c + std::to_string(static_cast<int32_t>(n->word1)));
                break;
        }
    }
    return FrDefProc(msg, w, l);
}

class ListTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        Heard().clear();
        m_host = FrCreate(0, 0, 2, pListParent, 0, nullptr);
        FrSetPosition(m_host, FrPoint{0, 0}, FrSize{800, 600});
    }
    FrameId List(uint32_t style, float w, float h, const CtlListCreate* create = nullptr) {
        return Make(CtlListProc, style, w, h, reinterpret_cast<FrWord>(create), m_host);
    }
    // A row of cells without labels (3 units high), column 0 with user word
    // user and the disabled flag when asked.
    static void AddRow(FrameId list, uint32_t user, bool disabled = false, uint32_t columns = 1,
                       uint32_t at = kNone) {
        std::vector<CtlListField> f(columns, CtlListField{});
        f[0].mask = CTLLIST_FIELD_USER | CTLLIST_FIELD_FLAGS;
        f[0].user = user;
        f[0].flags = disabled ? CTLLIST_CELL_DISABLED : 0;
        if (at != kNone) {
            f[0].mask |= CTLLIST_FIELD_POSITION;
            f[0].row = at;
        }
        FrSendMsg(list, CTLLIST_ADDROW, reinterpret_cast<FrWord>(f.data()), 0);
    }
    static uint32_t Get(FrameId list, uint32_t msg) {
        uint32_t v = 0;
        FrSendMsg(list, msg, reinterpret_cast<FrWord>(&v), 0);
        return v;
    }
    static uint32_t User(FrameId list, uint32_t row) {
        CtlListField f{};
        f.mask = CTLLIST_FIELD_USER;
        f.row = row;
        FrSendMsg(list, CTLLIST_GETCELL, reinterpret_cast<FrWord>(&f), 0);
        return f.user;
    }
    static std::pair<uint32_t, uint32_t> Hit(FrameId list, float x, float y) {
        CtlListHitTest h{x, y, 0, 0};
        FrSendMsg(list, CTLLIST_HITTEST, reinterpret_cast<FrWord>(&h), 0);
        return {h.outRow, h.outColumn};
    }
    static void Key(FrameId f, uint32_t action) {
        FrameActionMsg a{action, 0, 0};
        FrMsgSendTop(f, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&a), 0);
    }
    static void MouseMsg(FrameId f, uint32_t msg, float x, float y, uint32_t button,
                         uint32_t buttons, uint32_t dbl = 0) {
        FrameMouseMsg m{button, dbl, x, y, 1, buttons, 0};
        FrMsgSendTop(f, msg, reinterpret_cast<FrWord>(&m), 0);
    }
    static FrameId Bar(FrameId list) { return FrGetRelative(list, FR_REL_FIRST_CREATED, 0); }
    FrameId m_host = 0;
};

TEST_F(ListTest, ColumnSharesAndSeparatorCells) {
    // Shares {0.5, 0.3} for three columns leave 0.2 for the last: 100, 60, 40 of 200.
    const float shares[2] = {0.5f, 0.3f};
    CtlListCreate create{3, shares, nullptr};
    FrameId grid = List(0, 200, 30, &create);
    AddRow(grid, 1, false, 3);
    Paint();
    const struct {
        float x;
        uint32_t column;
    } cases[] = {{0, 0}, {99.9f, 0}, {100, 1}, {159.9f, 1}, {160, 2}, {199.9f, 2}, {200, kNone}};
    for (const auto& c : cases) EXPECT_EQ(Hit(grid, c.x, 28).second, c.column) << c.x;
    // Row 0 is 3 high at the top: y from 27 to 30.
    EXPECT_EQ(Hit(grid, 5, 27).first, 0u);
    EXPECT_EQ(Hit(grid, 5, 26.9f).first, kNone);

    // Without a create record: one column of share 1.0; a cell without a label
    // draws a black line from y = 1 to 2 across its width, moved to its corner.
    FrameId list = List(0, 120, 30);
    AddRow(list, 1);
    AddRow(list, 2);
    Paint();
    std::vector<CtlItem> lines = CtlLayerItems(list, 6);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].kind, "model:" + CtlSolid(0, 0, 0, 255));
    EXPECT_FLOAT_EQ(lines[0].rect[0], 0);
    EXPECT_FLOAT_EQ(lines[0].rect[1], 1);
    EXPECT_FLOAT_EQ(lines[0].rect[2], 120);
    EXPECT_FLOAT_EQ(lines[0].rect[3], 2);
    const std::vector<float> world = CtlWorld(lines[1].object);
    ASSERT_EQ(world.size(), 12u);
    EXPECT_FLOAT_EQ(world[3], 0);
    EXPECT_FLOAT_EQ(world[7], 24);  // second row: 30 - 3 - 3
    EXPECT_EQ(Get(list, CTLLIST_GETCOUNT), 2u);
}

TEST_F(ListTest, KeysSkipDisabledRowsAndAlwaysNotify) {
    FrameId list = List(0, 100, 30);
    AddRow(list, 10);
    AddRow(list, 11, true);
    AddRow(list, 12);
    AddRow(list, 13, true);
    Paint();
    for (uint32_t k : {28u, 28u, 30u, 31u, 29u}) Key(list, k);
    // Down from none: row 0; Down: 2; Right on the last enabled row keeps it.
    EXPECT_EQ(HeardJoin(), "17:0 17:2 17:2 17:0 17:0");
    FrSendMsg(list, CTLLIST_SELECT, kNone, 0);
    Key(list, 31);  // Up from none: the last enabled row
    EXPECT_EQ(HeardJoin(), "17:2");
    // A disabled row cannot be selected.
    FrSendMsg(list, CTLLIST_SELECT, 1, 0);
    EXPECT_EQ(Get(list, CTLLIST_GETSELECTION), kNone);
    EXPECT_EQ(HeardJoin(), "");

    FrameId fixed = List(CTLLIST_STYLE_NOSELECT, 100, 30);
    AddRow(fixed, 1);
    Key(fixed, 28);
    FrSendMsg(fixed, CTLLIST_SELECT, 0, 0);
    EXPECT_EQ(Get(fixed, CTLLIST_GETSELECTION), kNone);
    EXPECT_EQ(HeardJoin(), "");
}

TEST_F(ListTest, RemovalAndInsertionKeepTheSelectionOnItsRow) {
    FrameId list = List(0, 100, 60);
    for (uint32_t u = 0; u < 5; ++u) AddRow(list, u);
    FrSendMsg(list, CTLLIST_SELECT, 4, 0);
    // The selected last row goes: the new last row takes the selection.
    FrSendMsg(list, CTLLIST_REMOVEROW, kNone, 0);
    EXPECT_EQ(HeardJoin(), "7:4 17:3");
    EXPECT_EQ(Get(list, CTLLIST_GETSELECTION), 3u);
    // Row 2 disabled: removing the selected last row (3) selects row 1.
    CtlListField f{};
    f.mask = CTLLIST_FIELD_FLAGS;
    f.row = 2;
    f.flags = CTLLIST_CELL_DISABLED;
    FrSendMsg(list, CTLLIST_SETCELL, reinterpret_cast<FrWord>(&f), 0);
    FrSendMsg(list, CTLLIST_REMOVEROW, 3, 0);
    EXPECT_EQ(HeardJoin(), "7:3 17:1");
    // A row removed before the selection moves it up without notification.
    FrSendMsg(list, CTLLIST_REMOVEROW, 0, 0);
    EXPECT_EQ(HeardJoin(), "7:0");
    EXPECT_EQ(Get(list, CTLLIST_GETSELECTION), 0u);
    EXPECT_EQ(User(list, 0), 1u);
    // Inserting before the selected row: the same row stays selected.
    AddRow(list, 7, false, 1, 0);
    EXPECT_EQ(HeardJoin(), "");
    EXPECT_EQ(Get(list, CTLLIST_GETSELECTION), 1u);
    EXPECT_EQ(User(list, 1), 1u);
    EXPECT_EQ(User(list, 0), 7u);
    // Removing a missing row does nothing; only enabled rows left... none: ~0.
    FrSendMsg(list, CTLLIST_REMOVEROW, 40, 0);
    EXPECT_EQ(HeardJoin(), "");
    FrSendMsg(list, CTLLIST_CLEAR, 0, 0);
    EXPECT_EQ(HeardJoin(), "7:2 7:1 7:0");
    EXPECT_EQ(Get(list, CTLLIST_GETSELECTION), kNone);
    EXPECT_EQ(Get(list, CTLLIST_GETCOUNT), 0u);
}

TEST_F(ListTest, BarNotificationsAndWheelScrollByRows) {
    FrameId list = List(0, 100, 30);
    for (uint32_t u = 0; u < 20; ++u) AddRow(list, u);
    Paint();
    const FrameId bar = Bar(list);
    // Ten rows of 3 fit in 30: page 10 of 20 rows, the bar is shown.
    EXPECT_EQ(CtlQuery66(bar), 10u);
    EXPECT_EQ(CtlScrollGetRange(bar).max, 19u);
    EXPECT_TRUE(FrIsShown(bar));
    Key(bar, 26);  // page forward: first + (10 - 1)
    EXPECT_EQ(Get(list, CTLLIST_GETFIRST), 9u);
    EXPECT_EQ(CtlQuery67(bar), 9u);
    Paint();
    Key(bar, 26);  // clamped to rows - rowsPerPage
    EXPECT_EQ(Get(list, CTLLIST_GETFIRST), 10u);
    Paint();
    Key(bar, 28);  // line forward: nothing past the end
    EXPECT_EQ(Get(list, CTLLIST_GETFIRST), 10u);
    Key(bar, 31);
    EXPECT_EQ(Get(list, CTLLIST_GETFIRST), 9u);
    Paint();
    Key(bar, 27);  // page back: first - (10 + 1), below 0 -> 0
    EXPECT_EQ(Get(list, CTLLIST_GETFIRST), 0u);
    FrameMouseMsg wheel{static_cast<uint32_t>(-1), 0, 5, 5, 1, 0, 0};
    FrMsgSendTop(list, FR_MSG_MOUSE_WHEEL, reinterpret_cast<FrWord>(&wheel), 0);
    FrMsgSendTop(list, FR_MSG_MOUSE_WHEEL, reinterpret_cast<FrWord>(&wheel), 0);
    EXPECT_EQ(Get(list, CTLLIST_GETFIRST), 2u);
    wheel.button = 1;
    FrMsgSendTop(list, FR_MSG_MOUSE_WHEEL, reinterpret_cast<FrWord>(&wheel), 0);
    EXPECT_EQ(Get(list, CTLLIST_GETFIRST), 1u);
    // The thumb's wanted position.
    FrNotifyParent(bar, CTLSCROLL_NOTIFY_SETPOS, 6, 0);
    EXPECT_EQ(Get(list, CTLLIST_GETFIRST), 6u);
    // A selection below the view scrolls it into view.
    Paint();
    FrSendMsg(list, CTLLIST_SELECT, 18, 0);
    EXPECT_EQ(Get(list, CTLLIST_GETFIRST), 9u);
    FrSendMsg(list, CTLLIST_SCROLLTO, 2, 0);
    EXPECT_EQ(Get(list, CTLLIST_GETFIRST), 2u);
}

TEST_F(ListTest, BottomUpListsDrawRowZeroLowestAndScrollTheOtherWay) {
    FrameId list = List(CTLLIST_STYLE_BOTTOMUP, 100, 30);
    for (uint32_t u = 0; u < 20; ++u) AddRow(list, u);
    Paint();
    EXPECT_EQ(Hit(list, 5, 1).first, 0u);
    EXPECT_EQ(Hit(list, 5, 4).first, 1u);
    const FrameId bar = Bar(list);
    EXPECT_EQ(CtlQuery67(bar), 10u);           // rows - rowsPerPage - first
    FrameMouseMsg wheel{1, 0, 5, 5, 1, 0, 0};  // up: first + 1
    FrMsgSendTop(list, FR_MSG_MOUSE_WHEEL, reinterpret_cast<FrWord>(&wheel), 0);
    EXPECT_EQ(Get(list, CTLLIST_GETFIRST), 1u);
    EXPECT_EQ(CtlQuery67(bar), 9u);
    Paint();
    Key(bar, 28);  // line forward on the bar: first - 1
    EXPECT_EQ(Get(list, CTLLIST_GETFIRST), 0u);
    Paint();
    FrNotifyParent(bar, CTLSCROLL_NOTIFY_SETPOS, 4, 0);  // 20 - 10 - 4
    EXPECT_EQ(Get(list, CTLLIST_GETFIRST), 6u);
}

TEST_F(ListTest, HitTestAfterRowsWentIsClamped) {
    FrameId list = List(0, 100, 30);
    for (uint32_t u = 0; u < 10; ++u) AddRow(list, u);
    Paint();
    EXPECT_EQ(Hit(list, 5, 4).first, 8u);
    // Rows go before the next paint counts the visible ones again.
    for (uint32_t r = 9; r >= 3; --r) FrSendMsg(list, CTLLIST_REMOVEROW, r, 0);
    EXPECT_EQ(Hit(list, 5, 4).first, kNone);
    EXPECT_EQ(Hit(list, 5, 25).first, 1u);
    MouseMsg(list, FR_MSG_MOUSE_MOVE, 5, 4, 0, 0);
    MouseMsg(list, FR_MSG_MOUSE_DOWN, 5, 4, 0, 1);
    EXPECT_EQ(HeardJoin(), "7:9 7:8 7:7 7:6 7:5 7:4 7:3");
}

TEST_F(ListTest, MouseNotificationsCarryParentCoordinates) {
    FrameId list = List(0, 100, 30);  // at {10, 10} in its parent
    for (uint32_t u = 0; u < 3; ++u) AddRow(list, 20 + u);
    Paint();
    EXPECT_FALSE(FrIsShown(Bar(list)));
    // Row 0 spans y 27..30: a press at {5, 28} is {15, 38} in the parent.
    MouseMsg(list, FR_MSG_MOUSE_DOWN, 5, 28, 0, 1);
    EXPECT_EQ(HeardJoin(), "17:0 8:0,0,20,15,38,5,1");
    MouseMsg(list, FR_MSG_MOUSE_UP, 5, 28, 0, 0);
    EXPECT_EQ(HeardJoin(), "10:0,15,38");
    MouseMsg(list, FR_MSG_MOUSE_DOWN, 5, 25, 0, 1, 1);  // double click on row 1
    EXPECT_EQ(HeardJoin(), "17:1 6:1,0,15,35");
    MouseMsg(list, FR_MSG_MOUSE_UP, 5, 25, 2, 0);
    EXPECT_EQ(HeardJoin(), "16:1,15,35");
    // A right press selects but raises no press notification.
    MouseMsg(list, FR_MSG_MOUSE_DOWN, 5, 22, 2, 2);
    EXPECT_EQ(HeardJoin(), "17:2");
    // Hover: in, across, out.
    MouseMsg(list, FR_MSG_MOUSE_MOVE, 5, 25, 0, 0);
    MouseMsg(list, FR_MSG_MOUSE_MOVE, 6, 25, 0, 0);
    MouseMsg(list, FR_MSG_MOUSE_MOVE, 5, 28, 0, 0);
    MouseMsg(list, FR_MSG_MOUSE_MOVE, 5, 28, 0, 1);  // a held button: no hover change
    MouseMsg(list, FR_MSG_MOUSE_MOVE, 5, 5, 0, 0);
    EXPECT_EQ(HeardJoin(), "18:1,0 19:1,0 18:0,0 19:0,0");
    MouseMsg(list, FR_MSG_MOUSE_MOVE, 5, 25, 0, 0);
    FrMsgSendTop(list, FR_MSG_MOUSE_OVER, 0, 0);
    EXPECT_EQ(HeardJoin(), "18:1,0 19:1,0");
}

TEST_F(ListTest, MovingRowsCarriesTheSelection) {
    FrameId list = List(0, 100, 30);
    for (uint32_t u = 0; u < 5; ++u) AddRow(list, u);
    FrSendMsg(list, CTLLIST_SELECT, 1, 0);
    CtlListMove mv{1, 3};
    FrSendMsg(list, CTLLIST_MOVEROW, reinterpret_cast<FrWord>(&mv), 0);
    EXPECT_EQ(Get(list, CTLLIST_GETSELECTION), 3u);
    std::string order;
    for (uint32_t r = 0; r < 5; ++r) order += std::to_string(User(list, r));
    EXPECT_EQ(order, "02314");
    mv = {4, 0};  // the selected row 3 lies in [0, 4): it moves down one
    FrSendMsg(list, CTLLIST_MOVEROW, reinterpret_cast<FrWord>(&mv), 0);
    EXPECT_EQ(Get(list, CTLLIST_GETSELECTION), 4u);
    EXPECT_EQ(User(list, 4), 1u);
    mv = {0, 2};  // the selected row 4 is outside (0, 2]
    FrSendMsg(list, CTLLIST_MOVEROW, reinterpret_cast<FrWord>(&mv), 0);
    EXPECT_EQ(Get(list, CTLLIST_GETSELECTION), 4u);
    EXPECT_EQ(HeardJoin(), "");
}

// Records the draw-text requests a list sends to its own stack.
std::vector<std::string>& Requests() {
    static std::vector<std::string> r;
    return r;
}

uint32_t pRequestSpy(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId >= CTLLIST_DRAWTEXT && msg->msgId <= CTLLIST_DRAWTEXTSELECTED) {
        const auto* d = reinterpret_cast<const CtlDrawTextMsg*>(w);
        std::u16string t(d->text);
        Requests().push_back(std::to_string(msg->msgId) + ":" + std::string(t.begin(), t.end()));
    }
    return FrDefProc(msg, w, l);
}

std::string RequestsJoin() {
    std::string all;
    for (const std::string& s : Requests()) all += (all.empty() ? "" : " ") + s;
    Requests().clear();
    return all;
}

TEST_F(ListTest, LabelsDrawFindAndRead) {
    FrameId list = List(0, 200, 100);
    FrPushHandler(list, pRequestSpy, 0);
    Strings({u"s0", u"one", u"two", u"three"});
    const uint32_t images[2] = {4, 5};
    uint8_t data[3] = {7, 8, 9};
    const uint32_t ids[3] = {1, 2, 3};
    for (uint32_t r = 0; r < 3; ++r) {
        CtlListField f{};
        f.mask =
            CTLLIST_FIELD_TEXT | CTLLIST_FIELD_USER | CTLLIST_FIELD_IMAGES | CTLLIST_FIELD_DATA;
        f.text = TextEncodeId(ids[r]);
        f.user = 100 + r;
        f.imageCount = 2;
        f.images = const_cast<uint32_t*>(images);
        f.dataSize = 3;
        f.data = data;
        if (r == 0) {
            f.mask |= CTLLIST_FIELD_COLOUR;
            f.colour[0] = f.colour[3] = 255;
        }
        if (r == 2) f.flags = CTLLIST_CELL_DISABLED, f.mask |= CTLLIST_FIELD_FLAGS;
        data[0] = static_cast<uint8_t>(r);
        FrSendMsg(list, CTLLIST_ADDROW, reinterpret_cast<FrWord>(&f), 0);
    }
    Decode();
    Paint();
    // Row 0 has its own colour: no request.
    EXPECT_EQ(RequestsJoin(), "83:two 84:three");
    FrSendMsg(list, CTLLIST_SELECT, 1, 0);
    Paint();
    // Row 0 draws its own colour; row 1 is selected, row 2 disabled.
    EXPECT_EQ(RequestsJoin(), "85:two 84:three");
    // Each row is one line high (16): row 0's label starts after two icons'
    // width on its first line and sits at the top of the list.
    bool found = false;
    for (const FakeTextModel& m : FontLog().models)
        if (m.text == u"one") found = true;
    EXPECT_TRUE(found);
    EXPECT_EQ(Hit(list, 5, 85).first, 0u);
    EXPECT_EQ(Hit(list, 5, 83).first, 1u);
    // The highlight over the selected row, across the content width.
    std::vector<CtlItem> hl = CtlLayerItems(list, 4);
    ASSERT_EQ(hl.size(), 1u);
    EXPECT_FLOAT_EQ(hl[0].rect[1], 68);
    EXPECT_FLOAT_EQ(hl[0].rect[3], 84);
    EXPECT_FLOAT_EQ(hl[0].rect[2] - hl[0].rect[0], 200);

    // Setting only the user word ends the custom colour but keeps the label.
    CtlListField u{};
    u.mask = CTLLIST_FIELD_USER;
    u.row = 0;
    u.user = 9;
    FrSendMsg(list, CTLLIST_SETCELL, reinterpret_cast<FrWord>(&u), 0);
    Paint();
    EXPECT_EQ(RequestsJoin(), "83:one 85:two 84:three");
    char16_t buffer[3];
    CtlListField g{};
    g.mask = CTLLIST_FIELD_TEXT | CTLLIST_FIELD_USER | CTLLIST_FIELD_IMAGES | CTLLIST_FIELD_DATA;
    g.row = 0;
    g.text = buffer;
    g.textSize = 3;  // "on" and the terminator
    uint32_t gotImages[4] = {0, 0, 0, 0};
    g.images = gotImages;
    g.imageCount = 4;
    uint8_t gotData[2] = {0, 0};
    g.data = gotData;
    g.dataSize = 2;
    FrSendMsg(list, CTLLIST_GETCELL, reinterpret_cast<FrWord>(&g), 0);
    EXPECT_EQ(std::u16string(buffer), u"on");
    EXPECT_EQ(g.user, 9u);
    EXPECT_EQ(g.imageCount, 2u);
    EXPECT_EQ(gotImages[1], 5u);
    EXPECT_EQ(gotData[0], 0);
    EXPECT_EQ(gotData[1], 8);
    // ~0: the selected row; a missing row answers ~0.
    g.row = kNone;
    FrSendMsg(list, CTLLIST_GETCELL, reinterpret_cast<FrWord>(&g), 0);
    EXPECT_EQ(std::u16string(buffer), u"tw");
    g.row = 9;
    FrSendMsg(list, CTLLIST_GETCELL, reinterpret_cast<FrWord>(&g), 0);
    EXPECT_EQ(g.row, kNone);

    // Finding: by label, by user word, by data; no match gives ~0.
    const struct {
        uint32_t mask;
        const char16_t* text;
        uint32_t user;
        uint8_t first;
        uint32_t row;
    } finds[] = {
        {CTLLIST_FIELD_TEXT, u"three", 0, 0, 2},
        {CTLLIST_FIELD_TEXT, u"thre", 0, 0, kNone},
        {CTLLIST_FIELD_USER, nullptr, 101, 0, 1},
        {CTLLIST_FIELD_USER | CTLLIST_FIELD_TEXT, u"one", 101, 0, kNone},
        {CTLLIST_FIELD_DATA, nullptr, 0, 2, 2},
    };
    for (const auto& c : finds) {
        CtlListField f{};
        f.mask = c.mask;
        f.text = c.text;
        f.user = c.user;
        uint8_t d[2] = {c.first, 8};
        f.data = d;
        f.dataSize = 2;
        FrSendMsg(list, CTLLIST_FINDROW, reinterpret_cast<FrWord>(&f), 0);
        EXPECT_EQ(f.row, c.row) << c.mask << " " << c.user;
    }

    // A new language decodes every label again.
    LocaleChanged(1);
    Decode();
    CtlListField f{};
    f.mask = CTLLIST_FIELD_TEXT;
    f.text = u"two";
    FrSendMsg(list, CTLLIST_FINDROW, reinterpret_cast<FrWord>(&f), 0);
    EXPECT_EQ(f.row, 1u);
}

TEST_F(ListTest, HeaderRowStaysFirstAndDisabled) {
    CtlListField header[2] = {};
    header[0].mask = header[1].mask = CTLLIST_FIELD_USER;
    header[0].user = 50;
    const float shares[1] = {0.5f};
    CtlListCreate create{2, shares, header};
    FrameId list = List(CTLLIST_STYLE_HEADER, 100, 30, &create);
    EXPECT_EQ(Get(list, CTLLIST_GETCOUNT), 1u);
    AddRow(list, 1, false, 2);
    AddRow(list, 2, false, 2);
    EXPECT_EQ(User(list, 0), 50u);
    Paint();
    Key(list, 28);  // the header cannot be selected
    EXPECT_EQ(HeardJoin(), "17:1");
    // Finding skips the header row.
    CtlListField f{};
    f.mask = CTLLIST_FIELD_USER;
    f.user = 50;
    FrSendMsg(list, CTLLIST_FINDROW, reinterpret_cast<FrWord>(&f), 0);
    EXPECT_EQ(f.row, kNone);
    // Moving to or from the header does nothing.
    CtlListMove mv{2, 0};
    FrSendMsg(list, CTLLIST_MOVEROW, reinterpret_cast<FrWord>(&mv), 0);
    EXPECT_EQ(User(list, 0), 50u);
    // Rows drawn: the header on top, then the data rows.
    EXPECT_EQ(Hit(list, 5, 28).first, 0u);
    EXPECT_EQ(Hit(list, 5, 25).first, 1u);
    EXPECT_EQ(CtlScrollGetRange(Bar(list)).max, 1u);
    FrSendMsg(list, CTLLIST_CLEAR, 0, 0);
    EXPECT_EQ(Get(list, CTLLIST_GETCOUNT), 1u);
    EXPECT_EQ(HeardJoin(), "7:2 7:1");
}

}  // namespace

namespace {

std::vector<std::string>& OwnerLog() {
    static std::vector<std::string> log;
    return log;
}

// Measures every cell 10 x 7 and records the draw and drag requests.
uint32_t pOwnerParent(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->code == CTLLIST_NOTIFY_MEASURECELL) {
            const auto* m = reinterpret_cast<const CtlListNotifyMeasure*>(n->word1);
            m->out[0] = 10;
            m->out[1] = 7;
        } else if (n->code == CTLLIST_NOTIFY_DRAWCELL) {
            const auto* d = reinterpret_cast<const CtlListNotifyDraw*>(n->word1);
            OwnerLog().push_back("9:" + std::to_string(d->row) + "," + std::to_string(d->column) +
                                 "," + Num(d->x) + "," + Num(d->y) + "," + Num(d->rect[2]));
        } else if (n->code >= CTLLIST_NOTIFY_DRAG30 && n->code <= CTLLIST_NOTIFY_DRAG34) {
            const auto* d = reinterpret_cast<const CtlListNotifyDrag*>(n->word1);
            OwnerLog().push_back(
                std::to_string(n->code) + ":" + std::to_string(static_cast<int32_t>(d->row)) + "," +
                std::to_string(d->user) + "," + Num(d->cellX) + "," + Num(d->cellY));
        }
    }
    return FrDefProc(msg, w, l);
}

uint32_t pBarSkin(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }

// Paddings {2, 3, 4, 5}, row spacing 1, column spacing 2 and a bar skin.
uint32_t pListSkin(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == CTLLIST_GETMETRICS) {
        auto* m = reinterpret_cast<CtlListMetrics*>(l);
        *m = CtlListMetrics{pBarSkin, 2, 3, 4, 5, 1, 2};
        return 0;
    }
    return FrDefProc(msg, w, l);
}

uint32_t pSkinnedList(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CLASS_QUERY) {
        *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlListProc;
        return FrDefProc(msg, w, l);
    }
    return pListSkin(msg, w, l);
}

TEST_F(ListTest, OwnerDrawnCellsWithMetrics) {
    FrameId host = FrCreate(0, 0, 3, pOwnerParent, 0, nullptr);
    FrSetPosition(host, FrPoint{0, 0}, FrSize{400, 400});
    FrameId list = Make(pSkinnedList, CTLLIST_STYLE_OWNERDRAW, 100, 40, 0, host);
    EXPECT_TRUE(FrHasHandler(Bar(list), pBarSkin));
    for (uint32_t u = 0; u < 6; ++u) AddRow(list, 30 + u);
    OwnerLog().clear();
    Paint();
    // Content 32 high: rows of 7 with 1 between: four fit (31), and four
    // counted from the end (32): page 4 of 6, so the bar (12 + 16 / 4) shows.
    // Row 0 at y = 32 - 7 + 3, row 1 8 lower; cells start at padLeft.
    EXPECT_EQ(OwnerLog().size(), 4u);
    EXPECT_EQ(OwnerLog()[0], "9:0,0,2,28,76");  // 100 - (2 + 4 + 2) - 16
    EXPECT_EQ(OwnerLog()[1], "9:1,0,2,20,76");
    EXPECT_EQ(CtlQuery66(Bar(list)), 4u);
    EXPECT_EQ(Hit(list, 3, 29).first, 0u);
    EXPECT_EQ(Hit(list, 3, 27.5f).first, 1u);  // row 1's hit area covers the gap above it
    EXPECT_EQ(Hit(list, 1, 29).first, kNone);  // in the padding
    // Wanted size: widest row 10, rows 7 + 5 x 8, plus the paddings.
    const FrSize wanted = Measure(list, 100, 1000);
    EXPECT_FLOAT_EQ(wanted.width, 16);
    EXPECT_FLOAT_EQ(wanted.height, 55);
    // Drag and drop over a row and beside the rows.
    OwnerLog().clear();
    FrameDragMsg drop{3, 29, 0, nullptr, 0, 0, 0};
    FrMsgSendTop(list, FR_MSG_DROP, reinterpret_cast<FrWord>(&drop), 0);
    drop.y = 1;
    FrMsgSendTop(list, FR_MSG_DRAG_MOVE, reinterpret_cast<FrWord>(&drop), 0);
    EXPECT_EQ(OwnerLog().size(), 2u);
    EXPECT_EQ(OwnerLog()[0], "14:0,30,1,1");
    EXPECT_EQ(OwnerLog()[1], "13:-1,0,0,0");
    FrDestroy(host);
}

}  // namespace

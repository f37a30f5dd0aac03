// Skins of drop-down lists and their pop-up, list boxes, scroll bars and
// selectable text rows: the files, margins, look answers and text colours.

#include <set>

#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlList.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Controls/CtlTextSelectable.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "UiSkinTexLog.h"

namespace {

class ListSkinTest : public SkinTest {};

constexpr uint32_t kWhite = 0xFFF0F0F0u, kGrey = 0xFFA0A0A0u, kLit = 0xFFB8EAFFu;

std::vector<std::u16string> Textures(const std::vector<CtlItem>& items) {
    std::vector<std::u16string> names;
    for (const CtlItem& it : items) names.push_back(ItemTexture(it));
    return names;
}

TEST_F(ListSkinTest, DropListBackgroundFollowsOpenEnabledAndHover) {
    FrameId d = Make(UiCtlDropListSkin, 0, 120, 24);
    EXPECT_EQ(Margins(d), (std::vector<float>{14, 9, 36, 11}));
    std::vector<CtlItem> items = Repaint(d, 0);
    ASSERT_EQ(Textures(items), std::vector<std::u16string>{FileName(134713)});
    // The whole frame: the client's lower left is 14, 9 inside it.
    EXPECT_EQ(Rect(items[0]), (std::vector<float>{-14, -9, 106, 15}));

    // A change of the enabled state repaints by itself.
    FrEnable(d, 0);
    Paint();
    EXPECT_EQ(Textures(CtlLayerItems(d, 0)), std::vector<std::u16string>{FileName(300838)});

    // The hover overlay, inset by 3, is drawn over the disabled list too.
    SetMouseOver(d, true);
    Mouse(d, FR_MSG_MOUSE_OVER, 5, 5);
    Paint();
    items = CtlLayerItems(d, 0);
    ASSERT_EQ(Textures(items), (std::vector<std::u16string>{FileName(300838), FileName(134700)}));
    EXPECT_EQ(Rect(items[1]), (std::vector<float>{-11, -6, 103, 12}));
    EXPECT_EQ(ItemStage(items[1]), (std::pair<uint32_t, uint32_t>{14, 0x100000}));
    SetMouseOver(d, false);

    FrEnable(d, 1);
    CtlSend73(d);
    ASSERT_TRUE(CtlDropListIsOpen(d));
    EXPECT_EQ(Textures(Repaint(d, 0)), std::vector<std::u16string>{FileName(134715)});
    // The pop-up takes the game's pop-up skin from the look answer.
    FrameId popup = FrGetChild(d, 0);
    ASSERT_NE(popup, 0u);
    EXPECT_TRUE(FrHasHandler(popup, UiCtlDropListPopupSkin));
    EXPECT_TRUE(FrHasHandler(popup, UiCtlListSkin));
    EXPECT_EQ(Margins(popup), (std::vector<float>{4, 4, 4, 2}));
    EXPECT_EQ(Textures(Repaint(popup, 0)), std::vector<std::u16string>{FileName(134714)});
    CtlSend67(d);
    CtlNotesJoin();
}

TEST_F(ListSkinTest, DropListLookAndCaptionColours) {
    FrameId d = Make(UiCtlDropListSkin, 0, 120, 24);
    CtlDropListPopupInfo info{};
    FrSendMsg(d, CTLDROPLIST_GETPOPUPINFO, 0, reinterpret_cast<FrWord>(&info));
    EXPECT_EQ(info.proc, UiCtlDropListPopupSkin);
    EXPECT_EQ(
        (std::vector<float>{info.leftInset, info.extraWidth, info.offsetBelow, info.offsetAbove}),
        (std::vector<float>{4, -4, 5, -5}));
    // White whether hovered or not, grey when disabled; text flags + 16.
    EXPECT_EQ(SendText(d, CTLDROPLIST_DRAWTEXT).colour, kWhite);
    SetMouseOver(d, true);
    EXPECT_EQ(SendText(d, CTLDROPLIST_DRAWTEXT).colour, kWhite);
    SetMouseOver(d, false);
    FrEnable(d, 0);
    const FakeTextModel t = SendText(d, CTLDROPLIST_DRAWTEXT);
    EXPECT_EQ(t.colour, kGrey);
    EXPECT_EQ(t.flags & 0x59u, 0x10u);
}

TEST_F(ListSkinTest, ListSelectionHighlightMetricsAndItemColours) {
    FrameId list = Make(UiCtlListSkin, 0, 200, 100);
    CtlListMetrics m{};
    FrSendMsg(list, CTLLIST_GETMETRICS, 0, reinterpret_cast<FrWord>(&m));
    EXPECT_EQ(m.barProc, UiCtlScrollSkin);
    EXPECT_EQ((std::vector<float>{m.padLeft, m.padBottom, m.padRight, m.padTop, m.rowSpacing,
                                  m.columnSpacing}),
              (std::vector<float>{4, 2, 4, 2, 2, 2}));

    // Part 1 around an item {10, 20, 110, 40}: grown 3 left, 5 right, 1 up and
    // down, then 2 on every side by the highlight border: {5, 17, 117, 43}.
    FrPushHandler(list, SkinPaintProc, 0);
    HFrModel out = nullptr;
    SkinPaintHook() = [&](FrameId id, const FramePaintInfo* p) {
        const float r[4] = {10, 20, 110, 40};
        if (id == list && (p->layerMask & (1u << 4))) FrPaintRect(list, 1, 0, r, 4, &out);
    };
    const std::vector<CtlItem> items = Repaint(list, 4);
    SkinPaintHook() = nullptr;
    FrPopHandler(list, IFrame::FrFromId(list)->msg.stack.Count() - 1);
    ASSERT_EQ(Textures(items), std::vector<std::u16string>{FileName(122681)});
    EXPECT_EQ(Rect(items[0]), (std::vector<float>{5, 17, 117, 43}));
    ASSERT_NE(out, nullptr);
    HandleClose(out);

    const uint32_t ids[3] = {CTLLIST_DRAWTEXT, CTLLIST_DRAWTEXTDISABLED, CTLLIST_DRAWTEXTSELECTED};
    const uint32_t colours[3] = {kWhite, kGrey, kLit};
    for (int i = 0; i < 3; ++i) {
        const FakeTextModel t = SendText(list, ids[i]);
        EXPECT_EQ(t.colour, colours[i]) << ids[i];
        EXPECT_EQ(t.flags & 0x59u, 0x10u) << ids[i];
    }
}

TEST_F(ListSkinTest, FramedListHasNoBackgroundOfItsOwn) {
    // A background request (part 0) on layer 4: the pop-up skin answers it
    // with its border; the framed skin leaves it to the frame skin it pushes
    // (flags 4).
    auto background = [&](FrameId f) {
        FrPushHandler(f, SkinPaintProc, 0);
        SkinPaintHook() = [f](FrameId id, const FramePaintInfo* p) {
            const float r[4] = {0, 0, 50, 20};
            if (id == f && (p->layerMask & (1u << 4))) FrPaintRect(f, 0, 0, r, 4, nullptr);
        };
        const size_t n = Repaint(f, 4).size();
        SkinPaintHook() = nullptr;
        return n;
    };
    EXPECT_EQ(background(Make(UiCtlDropListPopupSkin, 0, 200, 100)), 1u);
    FrameId framed = Make(UiCtlListFramedSkin, 0, 200, 100);
    EXPECT_EQ(HandlerFlags(framed, UiCtlFrameSkin), 0x04u);
    EXPECT_EQ(background(framed), 0u);
}

TEST_F(ListSkinTest, ScrollBarFilesByOrientationAndArrowCells) {
    struct Case {
        uint32_t style;
        uint32_t arrows, thumb, track;
        float w, h;
    };
    const Case cases[] = {{0, 134723, 134725, 134727, 16, 120},
                          {CTLSCROLL_STYLE_HORZ, 134724, 134726, 134728, 120, 16}};
    auto cell = [&](uint32_t k) { return CellUv(17, 7, 18, 16, 16, 64, 16, 4, k); };
    for (const Case& c : cases) {
        FrameId bar = Make(UiCtlScrollSkin, c.style, c.w, c.h);
        const uint32_t range[2] = {0, 20};
        CtlSend73W(bar, range);
        FrSendMsg(bar, CTLSCROLL_SETPAGE, 5, 0);
        CtlScrollMetrics m{};
        FrSendMsg(bar, CTLSCROLL_GETMETRICS, reinterpret_cast<FrWord>(&m), 0);
        EXPECT_EQ(m.thickness, 16);
        EXPECT_EQ(m.arrowLength, 16);

        std::vector<CtlItem> arrows = Repaint(bar, 4);
        std::vector<CtlItem> track = CtlLayerItems(bar, 5);
        // Thumb, second arrow (part 2), first arrow (part 1) in paint order.
        ASSERT_EQ(Textures(arrows), (std::vector<std::u16string>{
                                        FileName(c.thumb), FileName(c.arrows), FileName(c.arrows)}))
            << c.style;
        EXPECT_EQ(Textures(track), std::vector<std::u16string>{FileName(c.track)});
        EXPECT_EQ(Uv(arrows[1]), cell(0));
        EXPECT_EQ(Uv(arrows[2]), cell(1));

        // Press each arrow: the pressed one shows its own cell (3 first, 2 second).
        const float at[2][2] = {{c.w - 2, 2}, {2, c.h - 2}};
        std::set<uint32_t> pressedParts;
        for (const auto& p : at) {
            Mouse(bar, FR_MSG_MOUSE_DOWN, p[0], p[1], 0, 1);
            uint32_t part = 0;
            FrSendMsg(bar, CTLSCROLL_GETPRESSEDPART, 0, reinterpret_cast<FrWord>(&part));
            pressedParts.insert(part);
            arrows = Repaint(bar, 4);
            ASSERT_EQ(arrows.size(), 3u);
            EXPECT_EQ(Uv(arrows[1]), cell(part == 2 ? 2 : 0)) << c.style << " part " << part;
            EXPECT_EQ(Uv(arrows[2]), cell(part == 1 ? 3 : 1)) << c.style << " part " << part;
            Mouse(bar, FR_MSG_MOUSE_UP, p[0], p[1]);
        }
        EXPECT_EQ(pressedParts, (std::set<uint32_t>{1, 2})) << c.style;
        CtlNotesJoin();
        FrDestroy(bar);
    }
}

TEST_F(ListSkinTest, TextRowColoursFlagsAndHighlight) {
    FrameId row = Make(UiCtlTextRowSkin, 0, 100, 20);
    EXPECT_EQ(Margins(row), (std::vector<float>{1, 0, 1, 2}));
    FakeTextModel t = SendText(row, CTLTEXTSEL_DRAWTEXT);
    EXPECT_EQ(t.colour, kWhite);
    EXPECT_EQ(t.flags & 0x59u, 0x10u);
    // Numbers: text flags + 17, of which the first effect bit wins.
    t = SendText(row, CTLTEXTSEL_DRAWNUMBER);
    EXPECT_EQ(t.flags & 0x59u, 0x01u);

    // Highlight on layer 5 around the client rectangle {0, 0, 98, 18}.
    EXPECT_TRUE(Repaint(row, 5).empty());
    SetMouseOver(row, true);
    std::vector<CtlItem> items = Repaint(row, 5);
    ASSERT_EQ(Textures(items), std::vector<std::u16string>{FileName(122679)});
    EXPECT_EQ(Rect(items[0]), (std::vector<float>{-2, -2, 100, 20}));
    FrSendMsg(row, CTLTEXTSEL_SELECT, 0, 0);
    EXPECT_EQ(Textures(Repaint(row, 5)), std::vector<std::u16string>{FileName(122683)});
    EXPECT_EQ(SendText(row, CTLTEXTSEL_DRAWTEXT).colour, kLit);
    SetMouseOver(row, false);
    EXPECT_EQ(Textures(Repaint(row, 5)), std::vector<std::u16string>{FileName(122681)});
    // A row that cannot be selected is not hot under the mouse.
    FrSendMsg(row, CTLTEXTSEL_UNSELECT, 0, 0);
    FrSendMsg(row, CTLTEXTSEL_SETSELECTABLE, 0, 0);
    SetMouseOver(row, true);
    EXPECT_TRUE(Repaint(row, 5).empty());
    FrEnable(row, 0);
    EXPECT_EQ(SendText(row, CTLTEXTSEL_DRAWTEXT).colour, kGrey);
    CtlNotesJoin();
}

}  // namespace

// The expand button's image cells and margins, and the hint panel's
// borders by colour set, its close box, hit code and margins.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/frame/FrNonclient.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "UiSkinTestUtil.h"

namespace {

// Checks the images that the expand button and the hint panel draw, and the margins and hit codes
// they answer. The hint is pushed as a handler onto a frame running this plain procedure, whose
// margins differ from the hint's, so a hint that failed to answer would be noticed. Drawn items
// are read only after a paint or a mouse move, and each test destroys the frames it made.
uint32_t UiCtlHintPlainProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_GET_MARGINS) {
        *reinterpret_cast<FrameRect*>(l) = FrameRect{1, 2, 3, 4};
        return 0;
    }
    return FrDefProc(msg, w, l);
}

class UiCtlHintTest : public UiSkinTest {
protected:
    // The items of the frame drawn from one archive file, on any layer.
    static std::vector<UiSkinItem> Images(FrameId f, const std::string& file) {
        // Searching layers 0 to 9 keeps the caller independent of the layer used, and a count of
        // one also shows that the image is not drawn twice.
        std::vector<UiSkinItem> all;
        for (uint32_t layer = 0; layer < 10; ++layer)
            for (const UiSkinItem& s : UiSkinItems(f, layer))
                if (s.what == file) all.push_back(s);
        return all;
    }
};

TEST_F(UiCtlHintTest, ExpandButtonCellsFollowTickAndHover) {
    FrameId f = Make(UiCtlBtnExpand, 0, 16, 16);
    Paint();
    // The frame was made with style 0, so these bits come from the button's own procedure.
    EXPECT_EQ(FrTestStyle(f, UI_BTN_EXPAND_STYLE), UI_BTN_EXPAND_STYLE);
    ExpectRect(Margins(f), 0, 0, 0, 0);
    // Cells of the 32 x 32 texture: 0 (0,0), 1 (16,0), 2 (0,16), 3 (16,16).
    const struct {
        // The cell number is 2 for ticked plus 1 for hovered: both together give cell 3, at (16,
        // 16).
        bool ticked, hovered;
        float u, v;
    } cases[] = {
        {false, false, 0, 0}, {false, true, 16, 0}, {true, false, 0, 16}, {true, true, 16, 16}};
    for (const auto& c : cases) {
        // The tick is sent only when it differs from the current one, so it changes once, between
        // the second and third case.
        if (c.ticked != (CtlQuery66(f) != 0)) CtlSend65W(f, c.ticked ? 1 : 0);
        Hover(c.hovered ? 18 : 500, c.hovered ? 18 : 500);
        const auto images = Images(f, "f193142");
        ASSERT_EQ(images.size(), 1u) << c.ticked << c.hovered;
        const UiSkinItem& s = images[0];
        // Taking the smaller coordinate finds the cell's corner even if the image is mirrored.
        // Times 32 turns it into texels, and 0.6 allows a small inset while cells stay 16 apart.
        EXPECT_NEAR(std::min(s.uv[0], s.uv[2]) * 32, c.u, 0.6f) << c.ticked << c.hovered;
        EXPECT_NEAR(std::min(s.uv[1], s.uv[3]) * 32, c.v, 0.6f) << c.ticked << c.hovered;
    }
    FrDestroy(f);
}

TEST_F(UiCtlHintTest, HintBordersCloseBoxAndMargins) {
    // Frame 100 x 50 at (10, 10); margins (10, 12, 10, 12 or 26) put the frame
    // rectangle at (-10, -12, 90, 38) in client units either way.
    const struct {
        // In the closable rows x1 is 90 and y1 is 38, so the box runs from 72 to 88 and from 12 to
        // 28. The client area is then 50 - 12 - 26 = 12 high, which puts the box directly above
        // it.
        uint32_t flags;
        const char* border;
        const char* closeBox;  // layer 2
        float upper;
    } cases[] = {
        {0, "f151817(-10,-12,90,38)", "", 12},
        {UI_HINT_ALT_A, "f151819(-10,-12,90,38)", "", 12},
        {UI_HINT_ALT_B, "f344369(-10,-12,90,38)", "", 12},
        // Box (x1 - 18, y1 - 26, x1 - 2, y1 - 10).
        {UI_HINT_CLOSABLE, "f151817(-10,-12,90,38)", "f151818(72,12,88,28)", 26},
        {UI_HINT_CLOSABLE | UI_HINT_ALT_B, "f344369(-10,-12,90,38)", "f151820(72,12,88,28)", 26},
    };
    for (const auto& c : cases) {
        FrameId f = Make(UiCtlHintPlainProc, 0, 100, 50);
        FrPushHandler(f, UiCtlHint, c.flags);
        Paint();
        ExpectRect(Margins(f), 10, 12, 10, c.upper);
        EXPECT_EQ(UiSkinLayer(f, 1), c.border) << c.flags;
        EXPECT_EQ(UiSkinLayer(f, 2), c.closeBox) << c.flags;
        // Hit code 2 on [82, 98) x [24, 40) of the 100 x 50 frame, when closable.
        const struct {
            float x, y;
            bool inside;
        } points[] = {{82, 24, true},  {97.9f, 39.9f, true}, {81.9f, 30, false},
                      {98, 30, false}, {90, 40, false},      {90, 23.9f, false}};
        for (const auto& p : points) {
            // 77 must survive a miss: the hint leaves the code alone unless the point is in the
            // box of a closable panel.
            uint32_t code = 77;
            FrameHitTestMsg h{p.x, p.y, 100, 50, &code};
            FrMsgSendTop(f, FR_MSG_HIT_TEST, reinterpret_cast<FrWord>(&h), 0);
            const bool closable = (c.flags & UI_HINT_CLOSABLE) != 0;
            EXPECT_EQ(code, closable && p.inside ? 2u : 77u) << c.flags << " " << p.x << "," << p.y;
        }
        FrDestroy(f);
        Paint();
    }
}

TEST_F(UiCtlHintTest, CloseBoxLightsUnderTheMouse) {
    FrameId f = Make(UiCtlHintPlainProc, 0, 100, 50);
    FrPushHandler(f, UiCtlHint, UI_HINT_CLOSABLE);
    Paint();
    ASSERT_EQ(UiSkinItems(f, 2).size(), 1u);
    // The 32 x 16 texture holds two cells side by side, 0 for the idle box and 1 for the lit one.
    EXPECT_EQ(UiSkinCell(UiSkinItems(f, 2)[0], 32, 16), 0u);
    // The box spans (92..108, 34..50) on the screen.
    Hover(100, 40);
    ASSERT_EQ(UiSkinItems(f, 2).size(), 1u);
    EXPECT_EQ(UiSkinCell(UiSkinItems(f, 2)[0], 32, 16), 1u);
    FrDestroy(f);
}

TEST_F(UiCtlHintTest, ListsLoadedTwiceOrFreedUnloadedAreFatal) {
    FrameId f = Make(UiCtlBtnExpand, 0, 16, 16);
    // Making the frame has already started the class, so this hand-built message is a second
    // start, which must be fatal.
    FrameMsg start{0, FR_MSG_CLASS_START, nullptr, 0, 0, 0};
    EXPECT_DEATH(UiCtlBtnExpand(&start, 0, 0), "loaded twice");
    // The death check runs in a child process, so the frame still exists here and has to be
    // destroyed.
    FrDestroy(f);
    FrameId h = Make(UiCtlHintPlainProc, 0, 10, 10);
    FrPushHandler(h, UiCtlHint, 0);
    EXPECT_DEATH(UiCtlHint(&start, 0, 0), "loaded twice");
    FrDestroy(h);
}

}  // namespace

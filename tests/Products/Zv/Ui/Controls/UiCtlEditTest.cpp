// The game's edit box and input-method candidate window: background by focus
// and read-only state, caret and selection colours, the mode indicator's cell,
// the text colour, the Caps Lock tip, the procedures handed to the edit and
// the candidate window's look.

#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlIme.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextSelectable.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "UiSkinTexLog.h"

namespace {

class EditSkinTest : public SkinTest {
protected:
    // The input method reports a mode and a conversion state to the focus.
    static void ImeReport(FrameId e, uint32_t mode, uint32_t state) {
        FrInputLanguageMsg rec{state, mode};
        FrMsgSendTop(e, FR_MSG_INPUT_LANGUAGE, reinterpret_cast<FrWord>(&rec), 0);
    }
    static std::vector<float> IndicatorCell(uint32_t cell) {
        return CellUv(17, 7, 0, 17, 17, 128, 128, 24, cell);
    }
};

TEST_F(EditSkinTest, BackgroundIsLitOnlyWhileFocusedAndWritable) {
    FrameId e = Make(UiCtlEdit, 0, 120, 20);
    EXPECT_TRUE(FrHasHandler(e, UiCtlEditBox));
    EXPECT_EQ(Margins(e), (std::vector<float>{6, 3, 6, 3}));
    std::vector<CtlItem> items = Repaint(e, 0);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(ItemTexture(items[0]), FileName(134716));
    EXPECT_EQ(Rect(items[0]), (std::vector<float>{-6, -3, 114, 17}));
    FrSetFocus(e);
    EXPECT_EQ(ItemTexture(Repaint(e, 0).at(0)), FileName(134717));
    FrSendMsg(e, CTLEDIT_SETREADONLY, 1, 0);
    EXPECT_EQ(ItemTexture(Repaint(e, 0).at(0)), FileName(134716));
    FrSendMsg(e, CTLEDIT_SETREADONLY, 0, 0);
    FrSetFocus(0);
    EXPECT_EQ(ItemTexture(Repaint(e, 0).at(0)), FileName(134716));
    CtlNotesJoin();
}

TEST_F(EditSkinTest, CaretAndSelectionUseTheSkinsSolidColours) {
    FrameId e = Make(UiCtlEdit, 0, 120, 20);
    CtlEditSetText(e, u"abc");
    FrSetFocus(e);  // selects the whole text
    std::vector<CtlItem> sel = Repaint(e, 8);
    ASSERT_EQ(sel.size(), 1u);
    // R, G, B, A from the B, G, R, A words (220, 150, 160, 96).
    EXPECT_EQ(sel[0].kind.rfind("model:" + CtlSolidColour(160, 150, 220, 96) + "/", 0), 0u)
        << sel[0].kind;
    CtlEditSetSelection(e, 1, 1);
    std::vector<CtlItem> caret = Repaint(e, 7);
    ASSERT_EQ(caret.size(), 1u);
    EXPECT_EQ(caret[0].kind.rfind("model:" + CtlSolidColour(240, 240, 240, 255) + "/", 0), 0u)
        << caret[0].kind;
    FrSetFocus(0);
    CtlNotesJoin();
}

TEST_F(EditSkinTest, ModeIndicatorCellFromModeAndConversionState) {
    struct Case {
        uint32_t mode, state;
        int32_t cell;  // -1: nothing
    };
    const Case cases[] = {
        {5, 1, -1},        // mode 5: nothing
        {1, 0, 0},         // no state: cell 0
        {1, 1, 1},         // a state: the mode
        {4, 9, 4},         //
        {2, 0x30001, 7},   // upper half 3 + 4
        {3, 0x20001, 17},  // upper half 2 + 15
        {2, 1, 2},         //
    };
    FrameId e = Make(UiCtlEdit, 0, 120, 20);
    FrSetFocus(e);
    for (const Case& c : cases) {
        ImeReport(e, c.mode, c.state);
        const std::vector<CtlItem> items = Repaint(e, 9);
        if (c.cell < 0) {
            EXPECT_TRUE(items.empty()) << c.mode << "/" << c.state;
            continue;
        }
        ASSERT_EQ(items.size(), 1u) << c.mode << "/" << c.state;
        EXPECT_EQ(ItemTexture(items[0]), FileName(8959));
        EXPECT_EQ(Uv(items[0]), IndicatorCell(static_cast<uint32_t>(c.cell)))
            << c.mode << "/" << c.state;
    }
    // Unfocused, the skin draws no indicator even when asked for one.
    ImeReport(e, 2, 0x30001);
    FrSetFocus(0);
    FrPushHandler(e, SkinPaintProc, 0);
    SkinPaintHook() = [e](FrameId id, const FramePaintInfo* p) {
        const float r[4] = {0, 0, 17, 17};
        if (id == e && (p->layerMask & (1u << 9))) FrPaintRect(e, 12, 0, r, 9, nullptr);
    };
    EXPECT_TRUE(Repaint(e, 9).empty());
    SkinPaintHook() = nullptr;
    CtlNotesJoin();
}

TEST_F(EditSkinTest, TextColourTipAndProceduresHandedToTheEdit) {
    FrameId e = Make(UiCtlEdit, 0, 120, 20);
    EXPECT_EQ(SendText(e, CTLEDIT_DRAWTEXT).colour, 0xFFF0F0F0u);
    FrEnable(e, 0);
    EXPECT_EQ(SendText(e, CTLEDIT_DRAWTEXT).colour, 0xFFA0A0A0u);

    CtlEditCapsWarningMsg tip{};
    FrSendMsg(e, CTLEDIT_GETCAPSWARNING, 0, reinterpret_cast<FrWord>(&tip));
    EXPECT_EQ(tip.extraProc, UiCtlTip);
    ASSERT_NE(tip.createParam, 0u);
    EXPECT_EQ(std::u16string(reinterpret_cast<EncodedText>(tip.createParam)),
              std::u16string(TextEncodeId(42)));

    // The reading window keeps the edit's own procedure.
    CtlEditImeProcsMsg procs{nullptr, CtlImeReadingProc, CtlScrollProc};
    FrSendMsg(e, CTLEDIT_GETIMEPROCS, 0, reinterpret_cast<FrWord>(&procs));
    EXPECT_EQ(procs.candidateProc, UiCtlImeCand);
    EXPECT_EQ(procs.readingProc, CtlImeReadingProc);
    EXPECT_EQ(procs.scrollProc, UiCtlScrollSkin);
}

TEST_F(EditSkinTest, CandidateWindowLookRecordAndParts) {
    FrameId c = Make(UiCtlImeCand, 0, 200, 100);
    EXPECT_TRUE(FrHasHandler(c, CtlImeCandProc));
    EXPECT_EQ(HandlerFlags(c, UiCtlFrameSkin), 0x04u);
    CtlImeCandParams p{};
    FrSendMsg(c, CTLIMECAND_GETPARAMS, reinterpret_cast<FrWord>(&p), 0);
    EXPECT_EQ(p.scrollProc, UiCtlScrollSkin);
    ASSERT_TRUE(p.nextPageProc && p.prevPageProc && p.rowProc && p.labelProc);
    EXPECT_EQ((std::vector<float>{p.prevPageGap, p.scrollGap, p.labelGap, p.pagedNumberWidth,
                                  p.minWidth, p.vertNumberWidth}),
              (std::vector<float>{2, 3, 6, 16, 60, 24}));

    // Page buttons: small buttons with margins 4, or (6, 2, 2, 6) while pressed.
    for (FrameProc page : {p.nextPageProc, p.prevPageProc}) {
        FrameId b = Make(page, 0, 20, 20, 0, c);
        EXPECT_TRUE(FrHasHandler(b, UiCtlBtnSmall));
        EXPECT_EQ(Margins(b), (std::vector<float>{4, 4, 4, 4}));
    }

    // Rows are text rows whose numbers are centred: the same number starts
    // further right than in a plain text row.
    FrameId row = Make(p.rowProc, 0, 100, 20, 0, c);
    EXPECT_TRUE(FrHasHandler(row, UiCtlTextRowSkin));
    EXPECT_TRUE(FrHasHandler(row, CtlTextSelectableProc));
    const FakeTextModel centred = SendText(row, CTLTEXTSEL_DRAWNUMBER);
    FrameId plain = Make(UiCtlTextRowSkin, 0, 100, 20, 0, c);
    const FakeTextModel left = SendText(plain, CTLTEXTSEL_DRAWNUMBER);
    EXPECT_EQ(centred.flags & 0x59u, 0x01u);
    EXPECT_GT(centred.origin[0], left.origin[0]);

    // The label is a standard text with text style 17.
    FrameId label = Make(p.labelProc, 0, 100, 20, 0, c);
    EXPECT_TRUE(FrHasHandler(label, CtlTextProc));
    CtlTextSetPlain(label, u"Label");
    FontLog().models.clear();
    Repaint(label, 6);
    ASSERT_FALSE(FontLog().models.empty());
    EXPECT_EQ(FontLog().models.back().flags & 0x59u, 0x01u);  // 17: the first effect bit wins
}

}  // namespace

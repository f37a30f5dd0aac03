// Small skins: the separator, slider, bullet, text labels, framed button,
// auto-completing edit box, suggestion-list border and caption band.

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEditAutoComplete.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "UiSkinTexLog.h"

namespace {

// The tests here build a frame with a skin's procedure, drive it with messages or state changes,
// and read back its margins, sizes, textures and drawn rectangles. Setup in the base fixture
// installs an archive whose pictures spell their own file ids, so ItemTexture can be compared with
// the FileName of the expected file. Content items exist only after a paint, so a test repaints
// before reading a layer. Expected rectangles are in client coordinates, with y growing upwards.
class SmallSkinTest : public SkinTest {};

TEST_F(SmallSkinTest, SeparatorMeasuresAndLinesByStyle) {
    struct Case {
        uint32_t style;
        // In the order the Margins helper returns them: left, bottom, right, top.
        std::vector<float> margins;
        float cross;
        int axis;  // the size written by the measure: 0 width, 1 height
        uint32_t file;
    };
    // Snap unit 1.
    const Case cases[] = {{0, {0, 3, 0, 4}, 1, 1, 143760},
                          {UI_SEPARATOR_SECOND, {0, 3, 0, 4}, 1, 1, 329728},
                          {UI_SEPARATOR_HEADER, {0, 0, 0, 0}, 12, 1, 294789},
                          {UI_SEPARATOR_VERTICAL, {3, 0, 3, 0}, 1, 0, 143760}};
    for (const Case& c : cases) {
        FrameId s = Make(UiCtlSeparator, c.style, 100, 20);
        EXPECT_EQ(FrGetMouseFlags(s), 0u) << c.style;
        EXPECT_EQ(Margins(s), c.margins) << c.style;
        // Filled with -1 so that an axis the measure leaves alone can be told from one it sets,
        // even to 0.
        float size[2] = {-1, -1};
        FrameMeasureMsg m{500, 500, size};
        FrMsgSendTop(s, FR_MSG_MEASURE, reinterpret_cast<FrWord>(&m), 0);
        EXPECT_EQ(size[c.axis], c.cross) << c.style;
        EXPECT_EQ(size[1 - c.axis], -1) << c.style;

        const std::vector<CtlItem> items = Repaint(s, 0);
        ASSERT_EQ(items.size(), 1u) << c.style;
        EXPECT_EQ(ItemTexture(items[0]), FileName(c.file)) << c.style;
        // The client origin lies inside the margins, so the frame's own corner is at minus the
        // left and bottom margins. Style 0 has a bottom margin of 3, so its 100 x 20 frame spans
        // {0, -3, 100, 17}.
        const float l = -c.margins[0], b = -c.margins[1];  // the frame in client coordinates
        if (c.style == UI_SEPARATOR_HEADER) {
            // The header line overhangs its frame by 7 on the left and 8 on the right: {-7, 0,
            // 108, 20} for a width of 100.
            EXPECT_EQ(Rect(items[0]), (std::vector<float>{l - 7, b, l + 108, b + 20}));
        } else if (c.style == UI_SEPARATOR_VERTICAL) {
            // Extents swapped, then the item turned by the rows that swap x and y.
            EXPECT_EQ(Rect(items[0]), (std::vector<float>{l, b, l + 20, b + 100}));
            // Read as three rows of four, this gives x' = y + 0.5 and y' = x + 0.5, with z
            // unchanged.
            EXPECT_EQ(CtlWorld(items[0].object),
                      (std::vector<float>{0, 1, 0, 0.5f, 1, 0, 0, 0.5f, 0, 0, 1, 0}));
        } else {
            EXPECT_EQ(Rect(items[0]), (std::vector<float>{l, b, l + 100, b + 20}));
            EXPECT_EQ(CtlWorld(items[0].object), CtlIdentityWorld());
        }
        FrDestroy(s);
    }
}

TEST_F(SmallSkinTest, SeparatorPassesNothingDown) {
    FrameId f = Make(RecProc, 0, 100, 10);
    // The separator sits on top of the recording procedure, which therefore hears only what the
    // separator passes on.
    FrPushHandler(f, UiCtlSeparator, 0);
    // Discards what creation and the push recorded, so that the final check covers only the steps
    // below.
    FrTraceJoin();
    FrSendMsg(f, 70, 5, 0);
    FrInvalidate(f);
    Paint();
    FrEnable(f, 0);
    EXPECT_EQ(FrTraceJoin(), "");
}

TEST_F(SmallSkinTest, SliderMetricsAndTexturesFollowTheEnabledState) {
    const int32_t range[2] = {0, 10};
    FrameId s = Make(UiCtlSliderSkin, 0, 200, 32, reinterpret_cast<FrWord>(range));
    float m[3] = {0, 0, 0};
    FrSendMsg(s, CTLSLIDER_GETMETRICS, reinterpret_cast<FrWord>(m), 0);
    EXPECT_EQ((std::vector<float>{m[0], m[1], m[2]}), (std::vector<float>{16, 32, 32}));
    // The layer 0 result is not needed: one repaint covers every layer, and layers 4 and 5 are
    // read from it below.
    Repaint(s, 0);
    EXPECT_EQ(ItemTexture(CtlLayerItems(s, 4).at(0)), FileName(134729));
    EXPECT_EQ(ItemTexture(CtlLayerItems(s, 5).at(0)), FileName(134730));
    // Disabling repaints by itself.
    FrEnable(s, 0);
    // No FrInvalidate comes first, so the new textures appear only if the state change itself
    // asked for a repaint.
    Paint();
    EXPECT_EQ(ItemTexture(CtlLayerItems(s, 4).at(0)), FileName(205451));
    EXPECT_EQ(ItemTexture(CtlLayerItems(s, 5).at(0)), FileName(205452));
}

TEST_F(SmallSkinTest, BulletShowsOnAndOffImagesAtAFixedSize) {
    FrameId b = Make(UiCtlBullet, 0, 20, 20);
    // Reference coordinates for cell k of a two-cell list, 13 x 13 cells on a 32 x 16 texture. The
    // cell size is independent of the 10 x 10 the bullet measures.
    auto cell = [](uint32_t k) { return CellUv(2, 7, 18, 13, 13, 32, 16, 2, k); };
    const FrSize size = Measure(b);
    EXPECT_EQ((std::vector<float>{size.width, size.height}), (std::vector<float>{10, 10}));
    EXPECT_EQ(Margins(b), (std::vector<float>{0, 0, 2, 0}));
    std::vector<CtlItem> items = Repaint(b, 5);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(ItemTexture(items[0]), FileName(108147));
    // Cell 0 is the on image, and a new bullet shows it before any UI_BULLET_SET.
    EXPECT_EQ(Uv(items[0]), cell(0));
    FrSendMsg(b, UI_BULLET_SET, 0, 0);
    EXPECT_EQ(Uv(Repaint(b, 5).at(0)), cell(1));
    // A non-zero value other than 1 also counts as on.
    FrSendMsg(b, UI_BULLET_SET, 7, 0);
    EXPECT_EQ(Uv(Repaint(b, 5).at(0)), cell(0));
}

TEST_F(SmallSkinTest, LabelsTakeTheirFontsAndHalfLineMargins) {
    FrameId plain = Make(UiCtlTextLabel, 0, 100, 20);
    EXPECT_EQ(FrContentGetTextStyle(plain), 8u);
    EXPECT_EQ(Margins(plain), (std::vector<float>{0, 0, 0, 0}));
    FrameId spaced = Make(UiCtlTextLabel, UI_TEXT_LABEL_HALF_LINE_MARGINS, 100, 20);
    const float half = FrGetFontHeight(spaced) / 2;
    // With a height of 0 the margins would equal those of the plain label and the next check would
    // prove nothing.
    ASSERT_GT(half, 0);
    EXPECT_EQ(Margins(spaced), (std::vector<float>{0, half, 0, half}));
    FrameId font3 = Make(UiCtlFont3Label, 0, 100, 20);
    EXPECT_EQ(FrContentGetTextStyle(font3), 3u);
    EXPECT_TRUE(FrHasHandler(font3, CtlTextProc));
    FrameId heading = Make(UiCtlTextHeading, 0x9100, 100, 20);
    EXPECT_EQ(FrContentGetTextStyle(heading), 8u);
    EXPECT_TRUE(FrHasHandler(heading, CtlTextProc));
}

TEST_F(SmallSkinTest, FramedButtonWrapsItsButton) {
    const FrWord record[1] = {0};
    // Own style bits below 0x400 are dropped for the button's 0x280.
    FrameId f = Make(UiCtlFramedBtn, 0x4100, 100, 30, reinterpret_cast<FrWord>(record));
    FrameId b = FrGetChild(f, 0);
    ASSERT_NE(b, 0u);
    EXPECT_TRUE(FrHasHandler(b, UiCtlBtn));
    // Of 0x4100 the bit 0x100 is below 0x400 and is dropped, while 0x4000 stays; with 0x280 added
    // the button has 0x4280.
    EXPECT_EQ(FrTestStyle(b, ~0u), 0x4000u | 0x280u);
    EXPECT_EQ(HandlerFlags(b, UiCtlBtn) & 1u, 1u);

    // Margins 2 smaller than the tooltip base's, negative where it has none.
    FrameId tip = Make(UiCtlTip, 0, 100, 30);
    std::vector<float> expected = Margins(tip);
    for (float& v : expected) v -= 2;
    EXPECT_EQ(Margins(f), expected);

    // Class messages go to the button; its notifications come out as the frame's.
    FrPushHandler(b, RecProc, 0);
    FrTraceJoin();
    FrSendMsg(f, CTLBTN_SETCHECK, 1, 0);
    EXPECT_EQ(FrTraceJoin(), "R:" + std::to_string(b) + ":65:1");
    uint32_t checked = 0;
    // The answer comes back through the pointer in the last argument, so the frame has to forward
    // both message words unchanged.
    FrSendMsg(f, CTLBTN_GETCHECK, 0, reinterpret_cast<FrWord>(&checked));
    EXPECT_NE(checked, 0u);
    // Sent as if by the button; the test parent must receive the same code and value from the
    // frame.
    FrNotifyParent(b, 6, 9, 0);
    EXPECT_EQ(CtlNotesJoin(), "6:9");

    // Enabling and disabling the frame carries over to the button, and both lose their mouse flags
    // while disabled.
    FrEnable(f, 0);
    EXPECT_EQ(FrIsEnabled(b), 0u);
    EXPECT_EQ(FrGetMouseFlags(f), 0u);
    EXPECT_EQ(FrGetMouseFlags(b), 0u);
    FrEnable(f, 1);
    EXPECT_EQ(FrIsEnabled(b), 1u);
    EXPECT_EQ(FrGetMouseFlags(f) & 0x11u, 0x11u);
    EXPECT_EQ(FrGetMouseFlags(b) & 0x11u, 0x11u);
    FrTraceJoin();
}

TEST_F(SmallSkinTest, AutoCompleteLookRecordAndSuggestionBorder) {
    FrameId e = Make(UiCtlEditAutoCompleteSkin, 0, 150, 20);
    EXPECT_TRUE(FrHasHandler(e, CtlEditAutoCompleteProc));
    EXPECT_TRUE(FrHasHandler(e, UiCtlEditBox));
    CtlEditAcListParams p{};
    FrSendMsg(e, CTLEDITAC_GETLISTPARAMS, 0, reinterpret_cast<FrWord>(&p));
    EXPECT_EQ(p.itemProc, UiCtlTextRowSkin);
    // The same procedure is tested on its own below, where the list's place in its parent decides
    // its look.
    EXPECT_EQ(p.listProc, UiCtlDropListFrame);
    EXPECT_EQ((std::vector<float>{p.leftInset, p.rightExtension, p.gapAbove, p.offsetBelow,
                                  p.maxListHeight}),
              (std::vector<float>{1, -1, 0, 0, 100}));

    // In a 200-high parent: centred at y 170 the list is above, at 30 below.
    FrameId parent = Make(CtlParentProc, 0, 200, 200);
    FrameId above = Make(UiCtlDropListFrame, 0, 100, 40, 0, parent);
    FrSetPosition(above, FrPoint{0, 150}, FrSize{100, 40});
    FrameId below = Make(UiCtlDropListFrame, 0, 100, 40, 0, parent);
    FrSetPosition(below, FrPoint{0, 10}, FrSize{100, 40});
    Paint();
    // The side facing the edit box has the narrow margin of 2: the bottom for a list above the
    // box, the top for one below it.
    EXPECT_EQ(Margins(above), (std::vector<float>{4, 2, 4, 4}));
    EXPECT_EQ(Margins(below), (std::vector<float>{4, 4, 4, 2}));
    const std::vector<CtlItem> a = Repaint(above, 0), b = Repaint(below, 0);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(ItemTexture(a[0]), FileName(142998));
    EXPECT_EQ(ItemTexture(b[0]), FileName(142998));
    // Mirrored in y above the edit box: the upper edge takes the texture row
    // that the lower edge shows below it.
    auto vAt = [](const CtlItem& it, bool top) {
        // Vertices are five floats each, with y at offset 1 and the texture's v at offset 4. The
        // search keeps the v of the highest vertex, or of the lowest when top is false.
        const std::vector<float>& v = it.object->vertices;
        float y = top ? -1e9f : 1e9f, tv = 0;
        for (size_t i = 0; i + 4 < v.size(); i += 5)
            if (top ? v[i + 1] > y : v[i + 1] < y) {
                y = v[i + 1];
                tv = v[i + 4];
            }
        return tv;
    };
    EXPECT_FLOAT_EQ(vAt(a[0], true), vAt(b[0], false));
    EXPECT_FLOAT_EQ(vAt(a[0], false), vAt(b[0], true));
    // Without a difference between the two edges, the mirrored comparisons above would also hold
    // for an unmirrored border.
    EXPECT_NE(vAt(b[0], true), vAt(b[0], false));
}

TEST_F(SmallSkinTest, CaptionBandAboveTheClientArea) {
    Strings({u"Bag"});
    FrameId f = Make(UiCtlCaptionBand, 0, 200, 100);
    EXPECT_EQ(Margins(f), (std::vector<float>{0, 0, 0, 20}));
    FrSetCaption(f, TextEncodeId(0));
    Decode();
    // Emptied so that the last model in the log is one made by the repaint that follows.
    FontLog().models.clear();
    const std::vector<CtlItem> band = Repaint(f, 0);
    ASSERT_EQ(band.size(), 1u);
    EXPECT_EQ(ItemTexture(band[0]), FileName(134732));
    // Client {0, 0, 200, 80}: 5 in from the sides, from 20 below its top to 12 above.
    EXPECT_EQ(Rect(band[0]), (std::vector<float>{5, 60, 195, 92}));
    const std::vector<CtlItem> text = CtlLayerItems(f, 3);
    ASSERT_EQ(text.size(), 1u);
    ASSERT_FALSE(FontLog().models.empty());
    const FakeTextModel& t = FontLog().models.back();
    EXPECT_EQ(t.text, u"Bag");
    // Ties the logged text to the item on layer 3, so the caption is known to be drawn there and
    // not merely created.
    EXPECT_EQ(t.model, text[0].object);
    EXPECT_EQ(t.colour, 0xFFDCDCDCu);
}

}  // namespace

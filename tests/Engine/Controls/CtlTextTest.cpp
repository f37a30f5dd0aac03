// Text label, image and image-list cell: alignment styles, measuring, colours,
// the model variant, encoded texts and locale changes; the image's fill, fit
// and crop arithmetic, point conversion and measuring; the cell's drawing.

#include "Engine/Controls/CtlText.h"

#include <gtest/gtest.h>

#include <cstring>

#include "CtlTestUtil.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/frame/FrImageList.h"

namespace {

class TextLabelTest : public ControlTest {};

std::u16string Shown(FrameId f) {
    Array<char16_t> a;
    CtlTextGetPlain(f, &a);
    std::u16string s(a.Data(), a.Count());
    a.Free();
    return s;
}

std::u16string Source(FrameId f) {
    Array<char16_t> a;
    a.Append(u'x');  // replaced, not appended to
    CtlTextGet(f, &a);
    std::u16string s(a.Data(), a.Count());
    a.Free();
    return s;
}

TEST_F(TextLabelTest, StyleBitsAlignTheText) {
    // "ab" is 8 x 2 - 1 = 15 x 16 in a 100 x 100 label; lines run down from
    // the top. Centred: 50 - 7.5 = 42.5, rounded to the grid unit 1: 43.
    struct Case {
        uint32_t style;
        float x, y;
    } cases[] = {
        {0, 0, 84},
        {CTLTEXT_STYLE_HCENTER, 43, 84},
        {CTLTEXT_STYLE_RIGHT, 100 - 15, 84},
        {CTLTEXT_STYLE_VCENTER, 0, 42},
        {CTLTEXT_STYLE_BOTTOM, 0, 0},
    };
    for (const Case& c : cases) {
        FrameId t = Make(CtlTextProc, c.style, 100, 100);
        CtlTextSetPlain(t, u"ab");
        FontLog().models.clear();
        Paint();
        ASSERT_EQ(FontLog().models.size(), 1u) << c.style;
        EXPECT_FLOAT_EQ(FontLog().models[0].origin[0], c.x) << c.style;
        EXPECT_FLOAT_EQ(FontLog().models[0].origin[1], c.y) << c.style;
        FrDestroy(t);
    }
    // One line only: the text is cut, not wrapped.
    FrameId one = Make(CtlTextProc, CTLTEXT_STYLE_ONELINE, 20, 100);
    CtlTextSetPlain(one, u"abcd efgh");
    FontLog().models.clear();
    Paint();
    EXPECT_EQ(FontLog().models.size(), 1u);
}

TEST_F(TextLabelTest, MeasureSourceShownAndColour) {
    FrameId t = Make(CtlTextProc, 0, 100, 100);
    FrameId one = Make(CtlTextProc, CTLTEXT_STYLE_ONELINE, 100, 100);
    // Empty labels: nothing, or one line high with the one-line style.
    EXPECT_FLOAT_EQ(Measure(t).width, 0);
    EXPECT_FLOAT_EQ(Measure(t).height, 0);
    EXPECT_FLOAT_EQ(Measure(one).width, 0);
    EXPECT_FLOAT_EQ(Measure(one).height, 16);
    EXPECT_EQ(Source(t), std::u16string(1, 0));
    EXPECT_EQ(Shown(t), std::u16string(1, 0));
    CtlTextSetPlain(t, u"abc");
    EXPECT_FLOAT_EQ(Measure(t).width, 23);  // 8 x 3 - 1
    EXPECT_FLOAT_EQ(Measure(t).height, 16);
    EXPECT_EQ(Source(t), std::u16string(u"abc", 4));
    EXPECT_EQ(Shown(t), std::u16string(u"abc", 4));
    // Colours come as bytes B, G, R, A: 0xAARRGGBB in the label.
    const uint8_t bgra[4] = {0x10, 0x20, 0x30, 0xFF};
    FrSendMsg(t, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(bgra), 0);
    uint32_t colour = 0;
    FrSendMsg(t, CTLTEXT_GETCOLOR, 0, reinterpret_cast<FrWord>(&colour));
    EXPECT_EQ(colour, 0xFF302010u);
    FontLog().models.clear();
    Paint();
    ASSERT_FALSE(FontLog().models.empty());
    EXPECT_EQ(FontLog().models.back().colour, 0xFF302010u);
    EXPECT_EQ(FrGetMouseFlags(t), 0u);  // no mouse interest
}

TEST_F(TextLabelTest, ModelVariantRecoloursItsModelsWithoutARepaint) {
    FrameId t = Make(CtlTextProc, CTLTEXT_STYLE_MODELS, 200, 100);
    CtlTextSetPlain(t, u"one\ntwo");
    Paint();
    ASSERT_EQ(FontLog().models.size(), 2u);
    CFakeGrObject* first = FontLog().models[0].model;
    EXPECT_EQ(CtlColour(first), 0xFFFFFFFFu);  // the initial model colour
    const uint8_t half[4] = {255, 255, 255, 128};
    FrSendMsg(t, CTLTEXT_SETMODELCOLOR, reinterpret_cast<FrWord>(half), 0);
    EXPECT_EQ(CtlColour(first), 0x80FFFFFFu);
    EXPECT_EQ(CtlColour(FontLog().models[1].model), 0x80FFFFFFu);
    // A repaint releases the old models and colours the new ones.
    FontLog().models.clear();
    FrInvalidate(t);
    Paint();
    ASSERT_EQ(FontLog().models.size(), 2u);
    EXPECT_EQ(CtlColour(FontLog().models[1].model), 0x80FFFFFFu);
    EXPECT_EQ(GrFontGetCount(), 1u);
    EXPECT_EQ(CtlLiveTextModels(), 2);  // two lines
}

class TextLabelDecodeTest : public ControlTextTest {};

TEST_F(TextLabelDecodeTest, EncodedLabelWaitsThenNotifiesAndRedecodesOnLocaleChange) {
    FrameId t = Make(CtlTextProc, CTLTEXT_STYLE_ONELINE, 100, 40,
                     reinterpret_cast<FrWord>(TextEncodeId(3)));
    EXPECT_FLOAT_EQ(Measure(t).width, 0);
    EXPECT_FLOAT_EQ(Measure(t).height, 16);
    EXPECT_EQ(Shown(t), std::u16string(1, 0));
    Strings({u"s0", u"s1", u"s2", u"three"});
    Decode();
    EXPECT_EQ(CtlNotesJoin(), "6:0");
    EXPECT_EQ(Shown(t), std::u16string(u"three", 6));
    EXPECT_FLOAT_EQ(Measure(t).width, 39);  // 8 x 5 - 1
    // The source is still the encoded words.
    Array<char16_t> src;
    CtlTextGet(t, &src);
    EXPECT_EQ(std::u16string(src.Data()), std::u16string(TextEncodeId(3)));
    src.Free();
    // The broadcast's second word comes back in the notification.
    LocaleChanged(1);
    Decode();
    EXPECT_EQ(CtlNotesJoin(), "6:1");
    EXPECT_EQ(Shown(t), std::u16string(u"three", 6));
    // A plain label is left alone.
    FrameId p = Make(CtlTextProc, 0, 100, 40);
    CtlTextSetPlain(p, u"x");
    LocaleChanged(1);
    EXPECT_EQ(FrTextRequestCount(), 0u);
    Decode();
    EXPECT_EQ(CtlNotesJoin(), "6:1");  // only the encoded one
}

TEST_F(TextLabelDecodeTest, LateDecodingAfterPlainTextIsDropped) {
    FrameId t = Make(CtlTextProc, 0, 100, 40);
    CtlTextSetText(t, TextEncodeId(1));
    CtlTextSetPlain(t, u"now");
    Strings({u"s0", u"old"});
    Decode();
    EXPECT_EQ(Shown(t), std::u16string(u"now", 4));
    EXPECT_EQ(CtlNotesJoin(), "");
}

// ---- Image ---------------------------------------------------------------------------

class ImgTest : public ControlTest {
protected:
    FrameId MakeImage(uint32_t style, float w, float h, float iw, float ih) {
        m_material = CtlNamedMaterial("material:picture");
        FrameId f = Make(CtlImgProc, style, w, h);
        const float size[2] = {iw, ih}, tex[2] = {1, 1}, origin[2] = {0, 0};
        CtlImgSetImage(f, m_material, size, tex, origin);
        HandleClose(m_material);  // the image keeps its own reference
        return f;
    }
    HHandle m_material = nullptr;
};

TEST_F(ImgTest, FillFitAndCropArithmetic) {
    // A 200 x 100 image in a 100 x 100 frame.
    struct Case {
        uint32_t style;
        float imageRect[4];
        float quad[4];
        float uv[4];  // u0, v0, u1, v1
    } cases[] = {
        // Fill: sx = 0.5, the covering size 200 x 100 centred; half the
        // texture width shown, moved right by a quarter.
        {CTLIMG_STYLE_FILL, {-50, 0, 150, 100}, {0, 0, 100, 100}, {0.25f, 0, 0.75f, 1}},
        // Fill from the origin: the left half shows.
        {CTLIMG_STYLE_FILLORIGIN, {0, 0, 200, 100}, {0, 0, 100, 100}, {0, 0, 0.5f, 1}},
        {CTLIMG_STYLE_FILL | CTLIMG_STYLE_FILLORIGIN,
         {0, 0, 200, 100},
         {0, 0, 100, 100},
         {0, 0, 0.5f, 1}},
        // Fit: sy = 0.5, centred vertically; the whole texture.
        {CTLIMG_STYLE_FIT, {0, 25, 100, 75}, {0, 25, 100, 75}, {0, 0, 1, 1}},
        {0, {0, 0, 100, 100}, {0, 0, 100, 100}, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        FrameId f = MakeImage(c.style, 100, 100, 200, 100);
        Paint();
        FrPoint bl = CtlImgToFrame(f, 0, 1), tr = CtlImgToFrame(f, 1, 0);
        EXPECT_FLOAT_EQ(bl.x, c.imageRect[0]) << c.style;
        EXPECT_FLOAT_EQ(bl.y, c.imageRect[1]) << c.style;
        EXPECT_FLOAT_EQ(tr.x, c.imageRect[2]) << c.style;
        EXPECT_FLOAT_EQ(tr.y, c.imageRect[3]) << c.style;
        std::vector<CtlItem> items = CtlLayerItems(f, 5);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].kind, "model:material:picture");
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(items[0].rect[i], c.quad[i]) << c.style << " " << i;
            EXPECT_FLOAT_EQ(items[0].uv[i], c.uv[i]) << c.style << " " << i;
        }
        // And back: the image's centre.
        FrPoint mid = CtlImgFromFrame(f, (c.imageRect[0] + c.imageRect[2]) / 2,
                                      (c.imageRect[1] + c.imageRect[3]) / 2);
        EXPECT_FLOAT_EQ(mid.x, 0.5f);
        EXPECT_FLOAT_EQ(mid.y, 0.5f);
        FrDestroy(f);
    }
}

TEST_F(ImgTest, AnImageWithoutASizeIsStretchedWhateverItsStyle) {
    FrameId f = MakeImage(CTLIMG_STYLE_FILL, 50, 40, 0, 0);
    Paint();
    FrPoint tr = CtlImgToFrame(f, 1, 0);
    EXPECT_FLOAT_EQ(tr.x, 50);
    EXPECT_FLOAT_EQ(tr.y, 40);
    std::vector<CtlItem> items = CtlLayerItems(f, 5);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FLOAT_EQ(items[0].uv[2], 1);
    EXPECT_FLOAT_EQ(items[0].uv[3], 1);
}

TEST_F(ImgTest, MeasureConversionTransformsAndNotifications) {
    FrameId f = MakeImage(0, 100, 100, 64, 64);
    EXPECT_EQ(FrGetMouseFlags(f), 0u);
    FrSize s = Measure(f, 32, 100);
    EXPECT_FLOAT_EQ(s.width, 32);
    EXPECT_FLOAT_EQ(s.height, 32);
    s = Measure(f, 100, 16);
    EXPECT_FLOAT_EQ(s.width, 16);
    EXPECT_FLOAT_EQ(s.height, 16);
    // Not painted yet: the image rectangle is empty and converts to {0, 0}.
    FrPoint p = CtlImgFromFrame(f, 10, 10);
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_FLOAT_EQ(p.y, 0);
    // Texture transforms reach the drawn model in order.
    CtlImgTexTransform t[2] = {{0, {1, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 1, 0}},
                               {1, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0}}};
    CtlImgTransformsMsg m{2, t};
    FrSendMsg(f, CTLIMG_SETTEXTRANSFORMS, reinterpret_cast<FrWord>(&m), 0);
    Paint();
    const std::vector<CtlItem> image = CtlLayerItems(f, 5);
    ASSERT_EQ(image.size(), 1u);
    const std::vector<std::vector<float>> slots = CtlTexTransforms(image[0].object);
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_EQ(slots[0][3], 0.5f);  // slot 0: the shift
    EXPECT_EQ(slots[1][0], 2);     // slot 1: the scale
    // Mouse messages become notifications when the creator asks for them.
    Mouse(f, 28, 1, 1);
    FrMsgSendTop(f, 29, 1, 0);
    EXPECT_EQ(CtlNotes().size(), 2u);
    EXPECT_EQ(CtlNotes()[0].substr(0, 2), "7:");
    EXPECT_EQ(CtlNotes()[1], "6:1");
    CtlNotes().clear();
    // Without a material nothing is drawn.
    CtlImgImage none{nullptr, {1, 1}, {0, 0}, {64, 64}};
    FrSendMsg(f, CTLIMG_SETIMAGE, reinterpret_cast<FrWord>(&none), 0);
    Paint();
    EXPECT_EQ(FrContentLayerModelCount(f, 5), 0u);
}

TEST_F(ImgTest, ImageListCellDrawsAndMeasuresItsCell) {
    const uint32_t cell[2] = {16, 8};
    HFrameImageList list = FrImageListCreate(0, 7, 0, cell, 4);
    uint32_t index = FrImageListAllocIndex(list);
    FrameId c = Make(CtlImageListProc, 0, 40, 30);
    EXPECT_EQ(FrGetMouseFlags(c), 0u);
    EXPECT_FLOAT_EQ(Measure(c).width, 0);
    EXPECT_EQ(CtlQuery65(c), ~0u);
    Paint();
    EXPECT_EQ(FrContentLayerModelCount(c, 5), 0u);
    CtlSend67Args2(c, list, index);
    FrSize s = Measure(c);
    EXPECT_FLOAT_EQ(s.width, 16);
    EXPECT_FLOAT_EQ(s.height, 8);
    Paint();
    std::vector<CtlItem> items = CtlLayerItems(c, 5);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FLOAT_EQ(items[0].rect[2], 40);  // stretched over the frame
    EXPECT_FLOAT_EQ(items[0].rect[3], 30);
    HFrameImageList got = nullptr;
    uint32_t gotIndex = 0;
    CtlImageListGet(c, &got, &gotIndex);
    EXPECT_NE(got, nullptr);
    EXPECT_EQ(gotIndex, index);
    HandleClose(got);
    FrDestroy(c);
    FrImageListDestroy(list);  // fatal if the cell had kept a reference
}

}  // namespace

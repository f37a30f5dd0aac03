// Rectangles, forms, child layout, margin placement and instance binding.
#include "Base/rtl/Profile.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrFont.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrLayout.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/Margins.h"
#include "Engine/graphics/GrTrans.h"
#include "FrTestUtil.h"

namespace {

void LoadForms(const char16_t* text) {
    std::u16string t = std::u16string(u"\xFEFF") + text;
    HProfile p = ProfileCreate();
    ProfileParseText(p, t.data(), static_cast<uint32_t>(t.size()));
    FrFormLoadProfile(p);
    HandleClose(p);
}

// A window 500 x 400 at (100, 50) of the 800 x 600 screen.
FrameId MakeWindow() {
    FrameId w = FrCreate(0, 0, 1, nullptr, 0, nullptr);
    FrSetPosition(w, FrPoint{100, 50}, FrSize{500, 400});
    return w;
}

TEST_F(FrameTest, FormControlsAnchoredInAContainer) {
    LoadForms(
        u"[Win]\nDefSize = 400, 300\n"
        u"Ok = 10, 10, 32, 32, tR\n"
        u"Stretch = 0, 40, 100, 20, LR\n"
        u"Middle = 150, 100, 100, 100\n"
        u"Low = 5, 270, 50, 20, BL, 60, 25\n");
    EXPECT_EQ(TakeLog(), "");
    FrameId w = MakeWindow();
    FrameId ok = FrCreate(w, 0, 1, nullptr, 0, u"OK");
    FrameId st = FrCreate(w, 0, 2, nullptr, 0, u"stretch");
    FrameId mid = FrCreate(w, 0, 3, nullptr, 0, u"Middle");
    FrameId low = FrCreate(w, 0, 4, nullptr, 0, u"Low");
    FrSetForm(w, u"WIN");
    FrRectUpdateAll();
    // Top-right: x = 500 - (400 - 10 - 32) - 32 = 110; top edge 10 below the
    // window's top: y up = 400 - 10 - 32 = 358; absolute + (100, 50).
    ExpectRect(FrRectGetFrame(ok), 210, 408, 242, 440);
    // LR: width 500 - 400 + 100 = 200; vertically centred: y = 20/2 - 300/2 - 20/2 + 40 + 400/2
    // = 90 down, so the bottom edge is 400 - 90 - 20 = 290 up.
    ExpectRect(FrRectGetFrame(st), 100, 340, 300, 360);
    // Centred: x = 100/2 - 400/2 - 100/2 + 150 + 500/2 = 200; y = 50 - 150 - 50 + 100 + 200 = 150
    // from the top, so the bottom edge is 400 - 150 - 100 = 150 up.
    ExpectRect(FrRectGetFrame(mid), 300, 200, 400, 300);
    // BL with minimum 60 x 25: y = 400 - (300 - 270 - 20) - 25 = 365 down, so 10 up.
    ExpectRect(FrRectGetFrame(low), 105, 60, 165, 85);
    FrSize min = FrGetMinSize(low);
    EXPECT_FLOAT_EQ(min.width, 60);
    EXPECT_FLOAT_EQ(min.height, 25);
    // The LR control in narrower containers: 600 wide -> 300, 200 wide -> 1.
    uint32_t cw, ch;
    FrFormGetSize(st, 600, 300, 800, 600, &cw, &ch);
    EXPECT_EQ(cw, 300u);
    FrFormGetSize(st, 200, 300, 800, 600, &cw, &ch);
    EXPECT_EQ(cw, 1u);
}

TEST_F(FrameTest, FormFileValuesThatDoNotFitAreLoggedAndSkipped) {
    LoadForms(
        u"[Same]\nDefSize = 100, 100\nA = 1, 2, 3, 4, L\n"
        u"[Odd]\nX = 70000, 0, 5, 5, LT\nY = 0, 0, 5, 5\n"
        u"[Huge]\nDefSize = 70000, 5\n");
    std::string log = TakeLog();
    EXPECT_NE(log.find("Control 'X' in form 'Odd' has a value out of range"), std::string::npos);
    EXPECT_NE(log.find("Control 'Y' in form 'Odd' requires a non-zero 'DefSize' width value"),
              std::string::npos);
    EXPECT_NE(log.find("Control 'Y' in form 'Odd' requires a non-zero 'DefSize' height value"),
              std::string::npos);
    EXPECT_NE(log.find("Form 'Huge' has a 'DefSize' out of range"), std::string::npos);
    FrameId w = MakeWindow();
    FrameId x = FrCreate(w, 0, 2, nullptr, 0, u"X");
    FrSetForm(w, u"Odd");
    uint32_t cw, ch;
    FrFormGetSize(x, 500, 400, 800, 600, &cw, &ch);
    EXPECT_EQ(cw, 0u);
    FrSetForm(w, u"NoSuchForm");  // does nothing
}

TEST_F(FrameTest, FormDefinedByCodeFindsChildrenById) {
    FrameId w = MakeWindow();
    FrameId c = FrCreate(w, 0, 7, nullptr, 0, nullptr);
    FrFormDefinition defs[] = {{7, 20, 30, 40, 50, FR_FORM_LEFT | FR_FORM_TOP, 0, 0}};
    FrDefineForm(w, u"Coded", 200, 100, 1, defs);
    FrRectUpdateAll();
    ExpectRect(FrRectGetFrame(c), 120, 50 + 400 - 30 - 50, 160, 50 + 400 - 30);
    uint32_t dw, dh;
    FrFormGetDesignSize(w, &dw, &dh);
    EXPECT_EQ(dw, 200u);
    EXPECT_EQ(dh, 100u);
}

TEST_F(FrameTest, PlacementAnchorsAndMessages) {
    static std::vector<FrameRectMsg> s_moves;
    s_moves.clear();
    auto proc = [](FrameMsg* msg, FrWord w, FrWord l) -> uint32_t {
        if (msg->msgId == FR_MSG_RECT_CHANGED)
            s_moves.push_back(*reinterpret_cast<FrameRectMsg*>(w));
        return SizedProc(msg, w, l);
    };
    FrameId w = MakeWindow();
    FrameId f = FrCreate(w, 0, 1, proc, 0, nullptr);
    FrSetUserData(f, 40 | (30 << 16));
    FrRectUpdateAll();  // offsets are stored against the parent's current client size
    s_moves.clear();
    // Right and top anchored 20 x 10 at (470, 380): offsets from the far edges.
    FrSetPositionAnchored(f, FrPoint{470, 380}, FrSize{20, 10}, FR_ANCHOR_RIGHT | FR_ANCHOR_TOP);
    FramePlacement p;
    FrGetPlacement(f, &p);
    EXPECT_FLOAT_EQ(p.left, 30);   // 500 - 470
    EXPECT_FLOAT_EQ(p.right, 10);  // 500 - 470 - 20
    FrRectUpdateAll();
    ExpectRect(FrRectGetFrame(f), 570, 430, 590, 440);
    ASSERT_EQ(s_moves.size(), 1u);
    EXPECT_FLOAT_EQ(s_moves[0].x, 470);
    EXPECT_FLOAT_EQ(s_moves[0].parentClientWidth, 500);
    // The window grows by 100: the frame keeps its distance to the right edge.
    FrSetSize(w, FrSize{600, 400});
    FrRectUpdateAll();
    ExpectRect(FrRectGetFrame(f), 670, 430, 690, 440);
    // Moves of 0.05 raise nothing; 0.2 does.
    s_moves.clear();
    FrMoveTo(f, FrPoint{570.05f, 380});
    FrRectUpdateAll();
    EXPECT_TRUE(s_moves.empty());
    FrMoveTo(f, FrPoint{570.2f, 380});
    FrRectUpdateAll();
    EXPECT_EQ(s_moves.size(), 1u);
    // Top anchor with zero height: measured 30 high, hanging below the line 300 up.
    // Left offset 10, right edge 50; both vertical edges 400 - 100 = 300 up.
    FramePlacement hang{FR_ANCHOR_LEFT | FR_ANCHOR_TOP, 10, 100, 50, 100};
    FrSetPlacement(f, &hang);
    FrRectUpdateAll();
    ExpectRect(FrRectGetFrame(f), 110, 50 + 300 - 30, 150, 50 + 300);
    // Left and right anchors: width changes nothing.
    FrSetPositionAnchored(f, FrPoint{10, 10}, FrSize{100, 10},
                          FR_ANCHOR_LEFT | FR_ANCHOR_RIGHT | FR_ANCHOR_BOTTOM);
    FrSetWidth(f, 5);
    FrGetPlacement(f, &p);
    EXPECT_FLOAT_EQ(p.left, 10);
    EXPECT_FLOAT_EQ(p.right, 490);
    // A parent narrower than both offsets: zero placement width at the left
    // offset, so the width comes from measuring (40).
    p = FramePlacement{FR_ANCHOR_LEFT | FR_ANCHOR_RIGHT | FR_ANCHOR_BOTTOM, 400, 0, 300, 10};
    FrSetPlacement(f, &p);
    FrRectUpdateAll();
    ExpectRect(FrRectGetFrame(f), 500, 50, 540, 60);
}

TEST_F(FrameTest, TopLevelWindowsStayOnTheScreen) {
    FrameId t = FrCreate(0, FRAME_STYLE_TOPLEVEL, 1, nullptr, 0, nullptr);
    FrSetPosition(t, FrPoint{-50, 100}, FrSize{200, 100});
    FrRectUpdateAll();
    ExpectRect(FrRectGetFrame(t), 0, 100, 200, 200);
    FrSetPosition(t, FrPoint{0, 0}, FrSize{1000, 100});
    FrRectUpdateAll();
    ExpectRect(FrRectGetFrame(t), 0, 0, 800, 100);
    // Modal top-level: centred on the screen.
    FrameId m = FrCreate(0, FRAME_STYLE_TOPLEVEL | FRAME_STYLE_MODAL, 2, nullptr, 0, nullptr);
    FrSetPosition(m, FrPoint{0, 0}, FrSize{100, 50});
    FrRectUpdateAll();
    ExpectRect(FrRectGetFrame(m), 350, 275, 450, 325);
}

TEST_F(FrameTest, ChildQueuedBeforeItsParentIsLaidOutAfterIt) {
    FrameId w = FrCreate(0, FRAME_STYLE_VIEWPORT, 1, nullptr, 0, nullptr);
    FrameId c = FrCreate(w, 0, 1, nullptr, 0, nullptr);
    FrSetPosition(c, FrPoint{5, 5}, FrSize{10, 10});
    FrSetPosition(w, FrPoint{100, 100}, FrSize{50, 50});  // queued after the child
    FrRectUpdateAll();
    EXPECT_TRUE(FrGetState(c) & FRAME_STATE_LAID_OUT);
    ExpectRect(FrRectGetFrame(c), 105, 105, 115, 115);
    // Outside the viewport's visible rectangle: clipped, so not shown.
    FrSetPosition(c, FrPoint{60, 5}, FrSize{10, 10});
    FrRectUpdateAll();
    EXPECT_FALSE(FrIsShown(c));
}

TEST_F(FrameTest, MeasuringUsesMarginsFormAndLayout) {
    static FrSize s_max;
    auto proc = [](FrameMsg* msg, FrWord w, FrWord l) -> uint32_t {
        if (msg->msgId == FR_MSG_GET_MARGINS)
            *reinterpret_cast<FrameRect*>(l) = FrameRect{1, 2, 3, 4};
        if (msg->msgId == FR_MSG_MEASURE) {
            auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
            s_max = FrSize{m->maxWidth, m->maxHeight};
        }
        return FrDefProc(msg, w, l);
    };
    FrameId f = FrCreate(0, 0, 1, proc, 0, nullptr);
    // Maximum 0 stands for 100000; the margins come off before message 46.
    FrSize s = FrMeasure(f, FrSize{0, 50});
    EXPECT_FLOAT_EQ(s_max.width, 100000 - 4);
    EXPECT_FLOAT_EQ(s_max.height, 50 - 6);
    EXPECT_FLOAT_EQ(s.width, 4);  // nothing answered: only the margins
    // The form's design size fills in, but never more than the inner maximum.
    FrFormDefinition defs[] = {{99, 0, 0, 1, 1, 0, 0, 0}};
    FrDefineForm(f, u"Design", 300, 20, 1, defs);
    s = FrMeasure(f, FrSize{200, 100});
    EXPECT_FLOAT_EQ(s.width, 196 + 4);
    EXPECT_FLOAT_EQ(s.height, 20 + 6);
}

TEST_F(FrameTest, SnappingToTheInterfaceUnit) {
    FrRectSetScreen(800, 600, 0.5f);
    EXPECT_FLOAT_EQ(FrGetSnapUnit(), 0.5f);
    EXPECT_FLOAT_EQ(FrSnapToGrid(1.26f), 1.5f);   // ceil(2.52 - 0.01) * 0.5
    EXPECT_FLOAT_EQ(FrSnapToGrid(1.004f), 1.0f);  // ceil(2.008 - 0.01) * 0.5
    FrPoint p = FrSnapPointToGrid(FrPoint{1.3f, -0.7f});
    EXPECT_FLOAT_EQ(p.x, 1.5f);
    EXPECT_FLOAT_EQ(p.y, -0.5f);
    FrameId w = FrCreate(0, FRAME_STYLE_VIEWPORT, 1, nullptr, 0, nullptr);
    FrSetPosition(w, FrPoint{10.2f, 10.74f}, FrSize{20.1f, 20});
    FrRectUpdateAll();
    // Outward: floor(20.4 + 0.01) * 0.5, floor(21.48 + 0.01) * 0.5, ceil(60.6 - 0.01) * 0.5,
    // ceil(61.48 - 0.01) * 0.5.
    ExpectRect(FrRectVisibleSnapped(w), 10, 10.5f, 30.5f, 31);
}

// Client points of a frame through the view and projection tops, divided by
// depth: where the frame system's content projection puts them on [-1, 1].
std::vector<float> pProjected(const std::vector<FrPoint>& points) {
    std::vector<float> out;
    for (FrPoint p : points) {
        Vector3 v{p.x, p.y, 0};
        GrTransTransformPoints(GR_STACK_VIEW, 0, 1, &v);
        GrTransTransformPoints(GR_STACK_PROJECTION, 0, 1, &v);
        out.push_back(v.x / v.z);
        out.push_back(v.y / v.z);
    }
    return out;
}

TEST_F(FrameTest, ContentProjectionsMapTheClientOntoTheVisibleArea) {
    GrTransShutdown();
    // A viewport window: its visible area is its own client, not the screen.
    FrameId w = FrCreate(0, FRAME_STYLE_VIEWPORT, 1, nullptr, 0, nullptr);
    FrSetPosition(w, FrPoint{100, 50}, FrSize{500, 400});
    FrameId c = FrCreate(w, 0, 1, nullptr, 0, nullptr);
    FrSetPosition(c, FrPoint{40, 30}, FrSize{100, 50});
    FrRectUpdateAll();
    // The window's own area is its client (100, 50)-(600, 450): its corners
    // and centre land on -1, 1 and 0. The child's client drawn over the
    // parent's area: point p lands on 2 (p + client corner - centre) / size,
    // with the window's centre (350, 250) and size 500 x 400.
    const FrameRect cc = FrRectGetClient(c);
    const float x0 = 2 * (cc.left - 350) / 500, y0 = 2 * (cc.bottom - 250) / 400;
    const float x1 = 2 * (cc.left + 100 - 350) / 500, y1 = 2 * (cc.bottom + 50 - 250) / 400;
    struct Case {
        FrameId frame;
        void (*push)(FrameId);
        std::vector<FrPoint> points;
        std::vector<float> expected;
    } cases[] = {
        {w, FrRectPushOwnProjection, {{0, 0}, {500, 400}, {250, 200}}, {-1, -1, 1, 1, 0, 0}},
        {c, FrRectPushParentProjection, {{0, 0}, {100, 50}}, {x0, y0, x1, y1}},
    };
    for (const Case& k : cases) {
        k.push(k.frame);
        const std::vector<float> got = pProjected(k.points);
        ASSERT_EQ(got.size(), k.expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], k.expected[i], 1e-4f) << "frame " << k.frame << " value " << i;
        // Every mark the projection pushed is the caller's to pop.
        GrTransPop(GR_STACK_PROJECTION, GrTransGetMarkCount(GR_STACK_PROJECTION));
        GrTransPop(GR_STACK_VIEW, GrTransGetMarkCount(GR_STACK_VIEW));
    }
    GrTransShutdown();
}

TEST_F(FrameTest, HitTestsAndMapping) {
    static uint32_t s_hits = 0;
    auto proc = [](FrameMsg* msg, FrWord w, FrWord l) -> uint32_t {
        if (msg->msgId == FR_MSG_HIT_TEST || msg->msgId == FR_MSG_CLIENT_HIT_TEST) ++s_hits;
        return FrDefProc(msg, w, l);
    };
    FrameId w = FrCreate(0, FRAME_STYLE_VIEWPORT, 1, nullptr, 0, nullptr);
    FrSetPosition(w, FrPoint{100, 100}, FrSize{100, 100});
    FrameId c = FrCreate(w, 0, 1, proc, 0, nullptr);
    FrSetPosition(c, FrPoint{50, 50}, FrSize{100, 100});
    FrRectUpdateAll();
    EXPECT_EQ(FrRectHitTest(c, FrPoint{160, 160}), 1u);
    EXPECT_EQ(s_hits, 2u);
    EXPECT_EQ(FrRectHitTest(c, FrPoint{210, 210}), 0u);  // outside the parent's visible area
    EXPECT_EQ(s_hits, 2u);
    FrPoint m = FrMapPoint(c, FrPoint{1, 2}, w);
    EXPECT_FLOAT_EQ(m.x, 51);
    EXPECT_FLOAT_EQ(m.y, 52);
    m = FrMapFromNormalized(c, FrPoint{0, -1});
    EXPECT_FLOAT_EQ(m.x, 50);
    EXPECT_FLOAT_EQ(m.y, 0);
}

// ---- Child layout -------------------------------------------------------------------

TEST_F(FrameTest, LayoutOfOneItemInTheRightRegion) {
    FrameId w = FrCreate(0, 0, 1, nullptr, 0, nullptr);
    FrameId c = MakeSized(w, 0, 40, 20);
    FrLayoutAdd(w, 0, FR_LAYOUT_REGION | FR_LAYOUT_RIGHT, FR_LAYOUT_PREVIOUS);
    FrSize s = FrLayoutMeasure(w, FrSize{300, 200});
    EXPECT_FLOAT_EQ(s.width, 40);
    EXPECT_FLOAT_EQ(s.height, 20);
    FrSetPosition(w, FrPoint{0, 0}, FrSize{300, 200});
    FrRectUpdateAll();
    // Right edge, vertically centred: (300 - 40, (200 - 20) / 2).
    ExpectRect(FrRectGetFrame(c), 260, 90, 300, 110);
}

// The spacing is the line height of text style 0: font 0 of cell height 12.
TEST_F(FrameTest, LayoutOfTwoItemsStackedWithSpacing) {
    const uint32_t cell[2] = {8, 12}, white = 0xFFFFFFFFu;
    FrFontShutdown();
    FrFontDefine(0, 0, 0, 0, cell, 0, nullptr, nullptr);
    FrTextDefineStyle(0, 0, 0, &white, u"Plain");
    FrameId w = FrCreate(0, 0, 1, nullptr, 0, nullptr);
    FrameId a = MakeSized(w, 1, 60, 20);
    FrameId b = MakeSized(w, 2, 80, 10);
    FrLayoutAdd(w, 1, FR_LAYOUT_REGION | FR_LAYOUT_BOTTOM | FR_LAYOUT_LEFT, FR_LAYOUT_PREVIOUS);
    FrLayoutAdd(w, 2, FR_LAYOUT_ABOVE | FR_LAYOUT_SPACING, FR_LAYOUT_PREVIOUS);
    // The wider of the two by 20 + 12 + 10.
    FrSize s = FrLayoutMeasure(w, FrSize{300, 200});
    EXPECT_FLOAT_EQ(s.width, 80);
    EXPECT_FLOAT_EQ(s.height, 42);
    FrSetPosition(w, FrPoint{0, 0}, FrSize{300, 200});
    FrRectUpdateAll();
    ExpectRect(FrRectGetFrame(a), 0, 0, 60, 20);
    ExpectRect(FrRectGetFrame(b), 0, 32, 80, 42);
    FrTextShutdown();
    FrFontShutdown();
}

TEST_F(FrameTest, LayoutItemWithAMissingReferenceIsCentred) {
    FrameId w = FrCreate(0, 0, 1, nullptr, 0, nullptr);
    MakeSized(w, 1, 10, 10);
    FrameId c = MakeSized(w, 2, 40, 20);
    FrLayoutAdd(w, 1, FR_LAYOUT_REGION | FR_LAYOUT_LEFT, FR_LAYOUT_PREVIOUS);
    FrLayoutAdd(w, 2, 0, 77);
    FrSetPosition(w, FrPoint{0, 0}, FrSize{300, 200});
    FrRectUpdateAll();
    ExpectRect(FrRectGetFrame(c), 130, 90, 170, 110);
}

// ---- Margin placement ----------------------------------------------------------------

TEST_F(FrameTest, MarginsStackFramesAndConsumeTheRectangle) {
    FrameId w = FrCreate(0, 0, 1, nullptr, 0, nullptr);
    FrameId f[3] = {MakeSized(w, 1, 50, 30), MakeSized(w, 2, 70, 40), MakeSized(w, 3, 20, 50)};
    FrameRect r{0, 0, 200, 300};
    float y = 0;
    for (FrameId id : f) {
        MarginsConstraint c{};
        MarginsPlace(id, MARGINS_BOTTOM | MARGINS_LEFT | MARGINS_CONSUME_HEIGHT, &r, &c);
        EXPECT_FLOAT_EQ(c.y, y);
        y += c.outHeight;
    }
    ExpectRect(r, 0, 120, 200, 300);
    FrRectUpdateAll();
    ExpectRect(FrRectGetFrame(f[1]), 0, 30, 70, 70);
    // Taller than what is left: empty, never inverted.
    FrameId tall = MakeSized(w, 4, 10, 500);
    MarginsPlace(tall, MARGINS_BOTTOM | MARGINS_LEFT | MARGINS_CONSUME_HEIGHT, &r, nullptr);
    ExpectRect(r, 0, 300, 200, 300);
    // Filled and consumed width collapses to the middle.
    FrameRect r2{0, 0, 200, 300};
    MarginsPlace(f[0], MARGINS_FILL_WIDTH | MARGINS_TOP | MARGINS_CONSUME_WIDTH, &r2, nullptr);
    ExpectRect(r2, 100, 0, 100, 300);
    // Maximum width 100 on a frame that measures 150.
    FrameId wide = MakeSized(w, 5, 150, 10);
    MarginsConstraint c{MARGINS_MAX_WIDTH, 100, 0, 0, 0, 0, 0};
    FrameRect r3{0, 0, 200, 300};
    MarginsPlace(wide, MARGINS_RIGHT | MARGINS_CENTRE, &r3, &c);
    EXPECT_FLOAT_EQ(c.outWidth, 100);
    EXPECT_FLOAT_EQ(c.x, 100);
    EXPECT_FLOAT_EQ(c.y, 145);  // centred: (300 - 10) / 2
}

TEST_F(FrameTest, MarginsMeasureAddsAlongTheConsumedAxis) {
    FrameId w = FrCreate(0, 0, 1, nullptr, 0, nullptr);
    FrameId a = MakeSized(w, 1, 50, 30), b = MakeSized(w, 2, 70, 40);
    FrameRect r{0, 0, 500, 500};
    FrSize e{0, 0};
    MarginsMeasure(a, MARGINS_LEFT | MARGINS_BOTTOM | MARGINS_CONSUME_WIDTH, &r, &e, nullptr);
    MarginsMeasure(b, MARGINS_LEFT | MARGINS_BOTTOM | MARGINS_CONSUME_WIDTH, &r, &e, nullptr);
    EXPECT_FLOAT_EQ(e.width, 120);
    EXPECT_FLOAT_EQ(e.height, 40);
    EXPECT_FLOAT_EQ(r.left, 120);
    FrSize e2{0, 0};
    FrameRect r2{0, 0, 500, 500};
    MarginsMeasure(a, MARGINS_LEFT | MARGINS_BOTTOM, &r2, &e2, nullptr);
    MarginsMeasure(b, MARGINS_LEFT | MARGINS_BOTTOM, &r2, &e2, nullptr);
    EXPECT_FLOAT_EQ(e2.width, 70);
    EXPECT_FLOAT_EQ(e2.height, 40);
    // Insets stop at the opposite edge; the extent grows by what was taken.
    FrameRect r3{0, 0, 10, 10};
    FrSize e3{0, 0};
    MarginsInsetAccumulate(MARGINS_LEFT | MARGINS_RIGHT | MARGINS_TOP, &r3, 6, &e3);
    ExpectRect(r3, 6, 0, 6, 4);
    EXPECT_FLOAT_EQ(e3.width, 10);
    EXPECT_FLOAT_EQ(e3.height, 6);
}

// ---- Control instance binding ----------------------------------------------------------

int g_live = 0;
struct CCounter {
    FrameId frame;
    FrWord created;
    void OnCreate(FrWord w) {
        created = *reinterpret_cast<FrWord*>(w);
        ++g_live;
    }
    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == 70) *reinterpret_cast<FrWord*>(w) += created + 1;
    }
    ~CCounter() { --g_live; }
};
struct CPlain {
    FrameId frame;
    static void ClassQuery(FrameClassInfo* info) {
        *info->baseProc = CtlInstance<CCounter>::Proc;
        *info->baseCreateParam = 5;
    }
};

TEST_F(FrameTest, InstancesLiveFromCreateToDestroy) {
    FrameId f = FrCreate(0, 0, 1, CtlInstance<CPlain>::Proc, 0, nullptr);
    EXPECT_EQ(g_live, 1);
    FrWord out = 0;
    EXPECT_EQ(FrSendMsg(f, 70, reinterpret_cast<FrWord>(&out), 0), 0u);
    EXPECT_EQ(out, 6u);
    // A second binding pushed on top: its own instance with parameter 0.
    uint32_t index = FrPushHandler(f, CtlInstance<CCounter>::Proc, 0);
    EXPECT_EQ(g_live, 2);
    EXPECT_EQ(index, 2u);
    out = 0;
    EXPECT_EQ(FrSendMsg(f, 70, reinterpret_cast<FrWord>(&out), 0), 0u);
    EXPECT_EQ(out, 1u + 6u);  // the pushed one (0 + 1), then through FrDefProc the base (5 + 1)
    FrDestroy(f);
    EXPECT_EQ(g_live, 0);
}

}  // namespace

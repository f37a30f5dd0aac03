// Framed art: the highlight border's texture by flags, the title band, the
// banner's vertices, multi-layer quads, and the small button, window button,
// panel and bullet procedures.

#include "Engine/Controls/CtlBtn.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "UiSkinEngine.h"
#include "UiSkinTexLog.h"

namespace {

// Fixture for the tests that judge a drawing by its recorded items: texture name, rectangle,
// texture coordinates and stage. Tests that need the raw vertices use ArtEngineTest instead.
class ArtTest : public SkinTest {};

TEST_F(ArtTest, HighlightTextureFollowsTheFlagsAroundTheGrownRectangle) {
    struct Case {
        uint32_t first, second;
        uint32_t file;  // 0: nothing drawn
    };
    // The two flags choose the file together: the first alone gives 122681, the second alone
    // 122679, both 122683. With neither set the call must draw nothing.
    const Case cases[] = {{0, 0, 0}, {1, 0, 122681}, {0, 1, 122679}, {1, 1, 122683}};
    FrameId f = MakePainted(200, 100);
    for (const Case& c : cases) {
        // Starts as a non-null dummy, so the null check in the empty case proves that the call
        // itself clears the handle even when it draws nothing.
        HFrModel out = reinterpret_cast<HFrModel>(1);
        SkinPaintHook() = [&](FrameId id, const FramePaintInfo* p) {
            const float r[4] = {10, 20, 110, 40};
            // The hook draws only when layer 3 is being painted, the same layer that Repaint
            // collects; out is filled by the time Repaint returns.
            if (p->layerMask & (1u << 3)) UiArtDrawHighlight(id, r, 3, c.first, c.second, &out);
        };
        const std::vector<CtlItem> items = Repaint(f, 3);
        if (c.file == 0) {
            EXPECT_TRUE(items.empty());
            EXPECT_EQ(out, nullptr);
            continue;
        }
        ASSERT_EQ(items.size(), 1u) << c.first << c.second;
        EXPECT_EQ(ItemTexture(items[0]), FileName(c.file));
        // Grown by 2 on every side.
        EXPECT_EQ(Rect(items[0]), (std::vector<float>{8, 18, 112, 42}));
        EXPECT_EQ(ItemStage(items[0]).first, 7u);  // option a is the stage operation
        ASSERT_NE(out, nullptr);
        // A drawn highlight hands its model handle to the caller, who has to close it. The empty
        // case leaves the loop body earlier because it has no handle.
        HandleClose(out);
    }
}

TEST_F(ArtTest, ImageListOfAFileIdCutsThatFilesTexture) {
    // Cells and page sizes differ in both directions, so a swapped pair shows.
    const HFrameImageList list = UiArtLoadImageList(17, 7, 18, {21, 13}, {64, 32}, 151338, 3);
    ASSERT_NE(list, nullptr);
    // Must stop the test when the log is empty, since back() on an empty vector is undefined.
    ASSERT_FALSE(SkinLog().names.empty());
    EXPECT_EQ(SkinLog().names.back(), FileName(151338));
    float cell[2] = {};
    uint32_t page[2] = {};
    FrImageListGetCellSize(list, cell);
    FrImageListGetPageSize(list, page);
    EXPECT_FLOAT_EQ(cell[0], 21.0f);
    EXPECT_FLOAT_EQ(cell[1], 13.0f);
    EXPECT_EQ(page[0], 64u);
    EXPECT_EQ(page[1], 32u);
    // The three cells of the file are taken: the next free index follows them.
    EXPECT_EQ(FrImageListAllocIndex(list), 3u);
    FrImageListDestroy(list);
}

TEST_F(ArtTest, TitleBandSpansTheWidthSixtyFourHigh) {
    FrameId f = MakePainted(300, 200);
    SkinPaintHook() = [](FrameId id, const FramePaintInfo* p) {
        // The band takes its width from this array, so it has to agree with the size given to
        // MakePainted. The 200 does not show up in the result: the band stays 64 high.
        const float size[2] = {300, 200};
        if (p->layerMask & (1u << 2)) UiArtDrawTitleBand(id, size, 2);
    };
    const std::vector<CtlItem> items = Repaint(f, 2);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(ItemTexture(items[0]), FileName(164426));
    EXPECT_EQ(Rect(items[0]), (std::vector<float>{0, 0, 300, 64}));
    // The whole 256 x 64 texture, sampled at texel centres: 0.5 / 256, 0.5 / 64 to
    // 255.5 / 256, 63.5 / 64.
    const std::vector<float> uv = Uv(items[0]);
    // The inset is half a texel, about 0.00195 across and 0.0078 down, which keeps linear
    // filtering from reaching beyond the texture's edge.
    const float expected[4] = {0.5f / 256, 0.5f / 64, 255.5f / 256, 63.5f / 64};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(uv[i], expected[i]);
    EXPECT_EQ(ItemStage(items[0]), (std::pair<uint32_t, uint32_t>{7, 18}));
}

// Fixture for the tests that read vertices and indices back from the engine's own geometry, where
// item rectangles would not show the inner columns or the extra texture sets.
class ArtEngineTest : public SkinEngineTest {};

// The banner is four columns of two vertices, at x = 0, x1, x2 and w. The texture column runs from
// the left edge up to u at x1, stays there to x2, and runs back to 0 at w, which mirrors the right
// piece. At width 600 x1 equals x2, so the middle quad has no width.
TEST_F(ArtEngineTest, BannerEdgePiecesMirrorTheTextureAndMeetAtNarrowWidths) {
    struct Case {
        float w;
        float x1, x2, u;
    };
    // Below 768 the edges are w / 2 wide and reach column (w / 2) / 384:
    // 600 -> 300 and 300 / 384 = 0.78125. From 768 on: 384 and 0.75
    // (1024 -> middle from 384 to 640).
    const Case cases[] = {{600, 300, 300, 0.78125f}, {1024, 384, 640, 0.75f}};
    for (const Case& c : cases) {
        FrameId f = MakePainted(c.w, 600);
        SkinPaintHook() = [&](FrameId id, const FramePaintInfo* p) {
            const float size[2] = {c.w, 600};
            if (p->layerMask & (1u << 2)) UiArtDrawBanner(id, size, 2);
        };
        Array<HFrModel> models;
        FrInvalidate(f);
        // Painting has to come between the invalidation and the collection, because the hook adds
        // the banner's model to layer 2 only during a paint.
        Paint();
        FrContentCollectLayer(f, 2, &models);
        ASSERT_EQ(models.Count(), 1u);
        // The key is checked before the handle is resolved as a model.
        ASSERT_EQ(models[0]->accessKey, HANDLE_KEY_GRMODEL);
        GrModel* model = GrModelResolve(models[0]);
        ASSERT_EQ(model->parts.Count(), 1u);
        uint32_t ic = 0, vc = 0, fvf = 0;
        const uint16_t* idx = nullptr;
        const void* data = nullptr;
        DdiGeosetGetIndices(model->parts[0].geosetId, &ic, &idx, &vc);
        // This call overwrites the count that the index query stored in vc, so the 8 asserted
        // below is the vertex block's own count.
        DdiVertexBlockGet(model->parts[0].vertexBlockId, &vc, &data, &fvf);
        EXPECT_EQ(fvf, 257u);
        ASSERT_EQ(vc, 8u);
        const float* v = static_cast<const float*>(data);
        // (x, y, u, v) per vertex; top 600, bottom 600 - 128.
        const float t = 600, b = 472, vt = 1.0f / 256, vb = 255.0f / 256;
        const float expected[8][4] = {{0, t, 1.0f / 1024, vt}, {0, b, 1.0f / 1024, vb},
                                      {c.x1, t, c.u, vt},      {c.x1, b, c.u, vb},
                                      {c.x2, t, c.u, vt},      {c.x2, b, c.u, vb},
                                      {c.w, t, 0, vt},         {c.w, b, 0, vb}};
        for (uint32_t i = 0; i < 8; ++i) {
            // Each vertex is five floats: x, y, z, u, v. Vertex 3 therefore starts at v[15].
            EXPECT_FLOAT_EQ(v[i * 5 + 0], expected[i][0]) << c.w << " vertex " << i;
            EXPECT_FLOAT_EQ(v[i * 5 + 1], expected[i][1]) << c.w << " vertex " << i;
            EXPECT_FLOAT_EQ(v[i * 5 + 2], 0.0f);
            // An absolute tolerance, because the last column expects u = 0, where EXPECT_FLOAT_EQ
            // would accept almost no rounding error.
            EXPECT_NEAR(v[i * 5 + 3], expected[i][2], 1e-6) << c.w << " vertex " << i;
            EXPECT_FLOAT_EQ(v[i * 5 + 4], expected[i][3]) << c.w << " vertex " << i;
        }
        // Two triangles per quad, and each quad starts two vertices after the one before, so
        // neighbours share a column: 0 to 3, 2 to 5, 4 to 7.
        EXPECT_EQ(std::vector<uint16_t>(idx, idx + ic),
                  (std::vector<uint16_t>{0, 2, 3, 0, 3, 1, 2, 4, 5, 2, 5, 3, 4, 6, 7, 4, 7, 5}));
        models.Free();
        FrDestroy(f);
    }
}

TEST_F(ArtEngineTest, QuadGeosetCarriesOneTextureSetPerLayer) {
    const float size[2] = {100, 50};
    // Sizes above 1 and a negative origin show that coordinates are passed on without clamping or
    // wrapping. In the third set vertex 3 gets u = -1 + 2 = 1 and v = 3 + 4 = 7.
    const float texSize[3][2] = {{1, 1}, {0.5f, 0.25f}, {2, 4}};
    const float texOrigin[3][2] = {{0, 0}, {0.25f, 0.5f}, {-1, 3}};
    const uint32_t formats[3] = {257, 769, 1793};
    for (uint32_t n = 1; n <= 3; ++n) {
        HGrGeoset g = UiArtMakeQuadGeoset(size, n, texSize, texOrigin);
        ASSERT_NE(g, nullptr);
        const Mesh m = ReadGeoset(g);
        EXPECT_EQ(m.fvf, formats[n - 1]);
        // Both triangles share the diagonal from vertex 1, upper right, to vertex 2, lower left.
        EXPECT_EQ(m.indices, (std::vector<uint16_t>{0, 1, 2, 1, 3, 2}));
        // Three position floats plus one u, v pair per layer: 5, 7 and 9 floats for one, two and
        // three layers.
        const uint32_t stride = 3 + 2 * n;
        ASSERT_EQ(m.vertices.size(), 4u * stride);
        // y grows upwards here while v grows downwards: the first two vertices lie on the upper
        // edge at y = 50 and carry the origin's v.
        const float corners[4][3] = {{0, 50, 0}, {100, 50, 0}, {0, 0, 0}, {100, 0, 0}};
        // Vertex 0 at the origin, 1 one width along u, 2 one height along v, 3 both.
        const float reach[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (uint32_t v = 0; v < 4; ++v) {
            const float* p = &m.vertices[v * stride];
            EXPECT_EQ(std::vector<float>(p, p + 3),
                      (std::vector<float>{corners[v][0], corners[v][1], corners[v][2]}));
            for (uint32_t i = 0; i < n; ++i) {
                EXPECT_FLOAT_EQ(p[3 + 2 * i], texOrigin[i][0] + reach[v][0] * texSize[i][0]);
                EXPECT_FLOAT_EQ(p[4 + 2 * i], texOrigin[i][1] + reach[v][1] * texSize[i][1]);
            }
        }
        HandleClose(g);
    }
}

// A standard button with the small two-state look pushed on top.
uint32_t SmallButtonProc(FrameMsg* msg, FrWord w, FrWord l) {
    // The class query names the standard button as the base procedure, and creation pushes the
    // look over it. Both messages still go on to FrDefProc, as do all others.
    if (msg->msgId == FR_MSG_CLASS_QUERY)
        *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlBtnProc;
    else if (msg->msgId == FR_MSG_CREATE)
        FrPushHandler(msg->frameId, UiArtSmallButton, 0);
    return FrDefProc(msg, w, l);
}

TEST_F(ArtTest, SmallButtonMeasuresThirtyTwoBySixteenAndShowsItsStateCell) {
    FrameId b = Make(SmallButtonProc, 0, 60, 30);
    // The caption is far wider than 32 units, so the measured size below can only come from the
    // look and not from the text.
    FrSendMsg(b, CTLBTN_SETPLAINTEXT, reinterpret_cast<FrWord>(u"A rather long caption"), 0);
    const FrSize s = Measure(b);
    EXPECT_EQ(s.width, 32);
    EXPECT_EQ(s.height, 16);
    EXPECT_EQ(FrGetMargins(b).left, 0);
    EXPECT_EQ(FrGetMargins(b).top, 0);

    auto cell = [&](uint32_t c) { return CellUv(19, 7, 0, 32, 16, 64, 32, 3, c); };
    std::vector<CtlItem> items = Repaint(b, 0);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(ItemTexture(items[0]), FileName(151338));
    EXPECT_EQ(Uv(items[0]), cell(0));
    // Toggled on: cell 1; pressed: cell 1; disabled: cell 2.
    FrSendMsg(b, CTLBTN_SETCHECK, 1, 0);
    // at(0) throws when nothing was painted, so an empty repaint fails the test instead of reading
    // past the end.
    EXPECT_EQ(Uv(Repaint(b, 0).at(0)), cell(1));
    // The check is cleared first, so that cell 1 in the next step can come only from the press.
    FrSendMsg(b, CTLBTN_SETCHECK, 0, 0);
    Mouse(b, FR_MSG_MOUSE_DOWN, 5, 5);
    ASSERT_EQ(CtlQuery67(b), 1u);
    EXPECT_EQ(Uv(Repaint(b, 0).at(0)), cell(1));
    // The release at x = 200 lies outside the 60 wide button; the cell must still go back to 0.
    Mouse(b, FR_MSG_MOUSE_UP, 200, 5, 0, 0, 0);
    EXPECT_EQ(Uv(Repaint(b, 0).at(0)), cell(0));
    FrEnable(b, 0);
    EXPECT_EQ(Uv(Repaint(b, 0).at(0)), cell(2));
    CtlNotesJoin();
}

TEST_F(ArtTest, WindowButtonCellsFollowTheStyleAndThePress) {
    struct Case {
        uint32_t style;
        uint32_t rest, pressed;
    };
    // The style picks a pair of neighbouring cells, and the pressed cell is the resting one plus
    // 1: 0x400000 rests at 2 and shows 3 while pressed.
    const Case cases[] = {{0, 0, 1}, {0x400000, 2, 3}, {0x200000, 4, 5}};
    for (const Case& c : cases) {
        FrameId b = Make(UiArtWindowButton, c.style, 21, 21);
        auto cell = [&](uint32_t k) { return CellUv(17, 7, 18, 21, 21, 128, 32, 6, k); };
        std::vector<CtlItem> items = Repaint(b, 0);
        ASSERT_EQ(items.size(), 1u) << c.style;
        EXPECT_EQ(ItemTexture(items[0]), FileName(143762));
        EXPECT_EQ(Uv(items[0]), cell(c.rest)) << c.style;
        // The standard button below it keeps the press.
        Mouse(b, FR_MSG_MOUSE_DOWN, 5, 5);
        EXPECT_EQ(Uv(Repaint(b, 0).at(0)), cell(c.pressed)) << c.style;
        Mouse(b, FR_MSG_MOUSE_UP, 5, 5);
        // The release was inside the button, so the press completes as one notification. Every
        // pass expects exactly this text, so notes must not carry over from the style before.
        EXPECT_EQ(CtlNotesJoin(), "6:0");
        FrDestroy(b);
    }
}

TEST_F(ArtTest, PanelFramesItselfAndBulletMarksTheLeftEdge) {
    FrameId p = Make(UiArtPanel, 0, 200, 100);
    // The margins fix the client origin at (8, 14) from the frame's lower left. Seen from there
    // the 200 x 100 frame runs from (-8, -14) to (200 - 8, 100 - 14) = (192, 86), the rectangle
    // checked below.
    const FrameRect m = FrGetMargins(p);
    EXPECT_EQ((std::vector<float>{m.left, m.bottom, m.right, m.top}),
              (std::vector<float>{8, 14, 16, 10}));
    std::vector<CtlItem> items = Repaint(p, 0);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(ItemTexture(items[0]), FileName(164437));
    // The whole frame in client coordinates (origin at the client's lower left).
    EXPECT_EQ(Rect(items[0]), (std::vector<float>{-8, -14, 192, 86}));

    FrameId t = Make(SkinPaintProc, 0, 100, 20);
    // The bullet is pushed onto a plain painted frame and draws outside its bounds: its top is 20
    // + 4 = 24, its bottom 24 - 16 = 8, and it ends at x = 0 where the frame begins.
    FrPushHandler(t, UiArtBullet, 0);
    items = Repaint(t, 0);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(ItemTexture(items[0]), FileName(192402));
    // 16 x 16 left of the frame, reaching 4 above its upper edge (y1 = 20).
    EXPECT_EQ(Rect(items[0]), (std::vector<float>{-16, 8, 0, 24}));
    EXPECT_EQ(ItemStage(items[0]).first, 4u);
}

}  // namespace

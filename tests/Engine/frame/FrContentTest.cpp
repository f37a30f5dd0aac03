// Content layers, the render cache, the content models and image lists,
// drawn through the recording graphics table of FrDrawTestUtil.h; models,
// materials and textures are the engine's.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrCache.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFrameParts.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrModel.h"
#include "Engine/frame/FrTree.h"
#include "FrDrawTestUtil.h"
#include "FrRecDevice.h"
#include "FrTestUtil.h"

namespace {

// What the painter adds on message 8: one quad per layer of its user word's
// bits; the handles land in g_models[frame][layer].
std::map<FrameId, std::map<uint32_t, CFakeGrObject*>> g_models;
std::map<FrameId, uint32_t> g_paints;
uint8_t g_alpha = 255;  // of the painter's materials

uint32_t PainterProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_PAINT) {
        auto* info = reinterpret_cast<FramePaintInfo*>(w);
        ++g_paints[msg->frameId];
        uint32_t layers = FrGetUserData(msg->frameId);
        for (uint32_t layer = 0; layer < FrContentLayerCount; ++layer) {
            if (!(layers & info->layerMask & (1u << layer))) continue;
            const float rect[4] = {0, 0, info->width, info->height};
            const float uvSize[2] = {1, 1}, uvOrigin[2] = {0, 0};
            HFrModel out = nullptr;
            HFrMaterial material = FakeMaterial(g_alpha);
            FrContentAddQuad(msg->frameId, rect, material, uvSize, uvOrigin, layer, &out);
            HandleClose(material);
            g_models[msg->frameId][layer] = FakeGet(out);
            HandleClose(out);  // the layer keeps its own reference
        }
    }
    return FrDefProc(msg, w, l);
}

class ContentTest : public FrameTest {
protected:
    void SetUp() override {
        FakeInstall();
        g_models.clear();
        g_paints.clear();
        g_alpha = 255;
        FrameTest::SetUp();
        m_device.Start();  // after the root: no cursor images
    }
    void TearDown() override {
        FrameTest::TearDown();
        FrContentShutdown();
        FrModelFlushTextures();
        EXPECT_EQ(FakeLive(), 0) << "graphics handles left";
        EXPECT_EQ(FakeEngineLive(), 0) << "engine models, materials or textures left";
        EXPECT_EQ(FakeCacheRefs(), 0u);
        m_device.Stop();
    }
    // The default device the cache's viewports go to.
    FrRecDevice m_device;
    FrameId Painter(FrameId parent, float x, float y, float w, float h, uint32_t layers,
                    uint32_t style = 0) {
        FrameId f = FrCreate(parent, style, 1, PainterProc, 0, nullptr);
        FrSetUserData(f, layers);
        FrSetPosition(f, FrPoint{x, y}, FrSize{w, h});
        return f;
    }
    // One drawn frame without the driver: layout, content pass, cache draw,
    // and the end of the device's scene, which lets the drawn models go.
    void Frame(float dt = 0.016f) {
        FrRectUpdateAll();
        FrContentPass(dt);
        FrCacheDraw(dt);
        GrDevEndScene(nullptr);
    }
};

TEST_F(ContentTest, SiblingsOfOneDepthShareViewportsAndAreBatchedSlotBySlot) {
    FrameId a = Painter(0, 100, 100, 200, 100, 0x3);         // layers 0, 1
    FrameId b = Painter(0, 400, 300, 100, 100, 0x3 | 0x20);  // layers 0, 1, 5
    Frame();
    // Root's frame viewport (the screen, which is also the siblings' client
    // viewport: they do not clip); both siblings' first layers, then their
    // second, then b's layer 5 in a third slot; the closing reset.
    EXPECT_EQ(FakeCalls(), "vp(0,0,1,1) draw2 draw2 draw1 vp(0,0,1,1)");
    ASSERT_EQ(FakeBatches().size(), 3u);
    EXPECT_EQ(FakeBatches()[0], (std::vector<CFakeGrObject*>{g_models[a][0], g_models[b][0]}));
    EXPECT_EQ(FakeBatches()[1], (std::vector<CFakeGrObject*>{g_models[a][1], g_models[b][1]}));
    EXPECT_EQ(FakeBatches()[2], (std::vector<CFakeGrObject*>{g_models[b][5]}));
    // Every recorded model is held by the cache, once.
    EXPECT_EQ(FakeCacheRefs(), 5u);
    for (CFakeGrObject* o :
         {g_models[a][0], g_models[a][1], g_models[b][0], g_models[b][1], g_models[b][5]})
        EXPECT_EQ(FakeCacheRefs(o), 1u);
    // Nothing changed: the command list is replayed without a repaint.
    FakeBatches().clear();
    Frame();
    EXPECT_EQ(FakeBatches().size(), 3u);
    // A move only re-binds cameras; a resize repaints.
    g_models.clear();
    FrMoveTo(a, FrPoint{120, 100});
    Frame();
    EXPECT_TRUE(g_models.empty());
    FrSetSize(a, FrSize{50, 50});
    Frame();
    EXPECT_EQ(g_models[a].size(), 2u);
}

TEST_F(ContentTest, DrawDepthFollowsZKeysAndHiddenFramesLeaveTheDrawList) {
    FrameId a = Painter(0, 0, 0, 100, 100, 1);
    FrameId a1 = Painter(a, 0, 0, 50, 50, 1);
    FrameId a2 = Painter(a1, 0, 0, 20, 20, 1);
    FrameId b = Painter(0, 200, 0, 100, 100, 1);
    FrSetZOrder(b, 1);  // a later key: after a's whole subtree
    Frame();
    EXPECT_EQ(FrCacheGetDepth(a), 1u);
    EXPECT_EQ(FrCacheGetDepth(a1), 2u);
    EXPECT_EQ(FrCacheGetDepth(a2), 3u);
    EXPECT_EQ(FrCacheGetDepth(b), 4u);
    EXPECT_EQ(FrCacheGetFrameAt(FrCacheGetFrameCount() - 1), b);
    // The whole list at once, as hit testing walks it: root, a, a1, a2, b.
    uint32_t n = 0;
    IFrame::CFrame* const* frames = IFrame::FrCacheGetFrames(&n);
    ASSERT_EQ(n, 5u);
    for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(frames[i]->msg.id, FrCacheGetFrameAt(i)) << i;
    EXPECT_EQ(frames[1]->msg.id, a);
    EXPECT_EQ(frames[4]->msg.id, b);
    FrShow(a1, 0);
    EXPECT_EQ(FrCacheGetFrameCount(), 3u);  // root, a, b
    Frame();
    EXPECT_EQ(FrContentLayerModelCount(a2, 0), 0u);  // hidden by its parent
    FrShow(a1, 1);
    Frame();
    EXPECT_EQ(FrContentLayerModelCount(a2, 0), 1u);  // repainted with its parent
    // Frames hidden with the interface (every frame starts so) leave the
    // list; their children without the bit stay.
    for (FrameId f : {a1, a2, b}) FrSetHideWithInterface(f, 0);
    FrShowInterface(0);
    EXPECT_EQ(FrCacheGetFrameCount(), 3u);
    FrShowInterface(1);
    EXPECT_EQ(FrCacheGetFrameCount(), 5u);
}

// The cache's enable count nests: while it is below 0 the command list is
// built again for every drawn frame, and the same batches are drawn; every
// rebuild lets go of the references the list it drops held.
TEST_F(ContentTest, ADisabledCacheIsRebuiltEveryFrameUntilEnabledAgain) {
    FrameId f = Painter(0, 0, 0, 100, 100, 0x3);  // two layers: two models a build
    Frame();
    const std::vector<std::vector<CFakeGrObject*>> oneFrame = {{g_models[f][0]}, {g_models[f][1]}};
    EXPECT_EQ(FakeBatches(), oneFrame);
    EXPECT_EQ(FakeCacheRefs(), 2u);
    FrCacheSetEnabled(0);
    FrCacheSetEnabled(0);
    EXPECT_EQ(FrCacheIsEnabled(), 0u);
    FakeBatches().clear();
    Frame();
    Frame();
    // Two frames of two batches, each model held once however often rebuilt.
    const std::vector<std::vector<CFakeGrObject*>> twoFrames = {
        {g_models[f][0]}, {g_models[f][1]}, {g_models[f][0]}, {g_models[f][1]}};
    EXPECT_EQ(FakeBatches(), twoFrames);
    EXPECT_EQ(FakeCacheRefs(g_models[f][0]), 1u);
    EXPECT_EQ(FakeCacheRefs(g_models[f][1]), 1u);
    FrCacheSetEnabled(1);
    EXPECT_EQ(FrCacheIsEnabled(), 0u);  // one count still down
    FakeBatches().clear();
    Frame();
    EXPECT_EQ(FakeBatches(), oneFrame);
    FrCacheSetEnabled(1);
    EXPECT_EQ(FrCacheIsEnabled(), 1u);
    FakeBatches().clear();
    Frame();
    Frame();
    EXPECT_EQ(FakeBatches(), twoFrames);  // the last list built is replayed
    EXPECT_EQ(FakeCacheRefs(), 2u);
}

TEST_F(ContentTest, AnInvalidatedObjectIsPaintedAgain) {
    FrameId f = Painter(0, 0, 0, 100, 100, 1);
    Frame();
    EXPECT_EQ(g_paints[f], 1u);
    Frame();
    EXPECT_EQ(g_paints[f], 1u);  // nothing asked for a repaint
    CtlObjInvalidate(f);
    Frame();
    EXPECT_EQ(g_paints[f], 2u);
}

TEST_F(ContentTest, ViewportFrameGetsItsRenderMessageBetweenTheLayerGroups) {
    static std::vector<std::string> order;
    order.clear();
    FrameProc proc = [](FrameMsg* msg, FrWord w, FrWord l) -> uint32_t {
        if (msg->msgId == FR_MSG_RENDER) {
            auto* r = reinterpret_cast<FrameRenderMsg*>(w);
            FakeCall(FakeFmt("render(%g,%g,%g,%g)", r->viewport[0], r->viewport[1], r->viewport[2],
                             r->viewport[3]));
        }
        return PainterProc(msg, w, l);
    };
    FrameId v = FrCreate(0, FRAME_STYLE_VIEWPORT, 1, proc, 0, nullptr);
    FrSetUserData(v, 1);  // layer 0 only
    FrSetPosition(v, FrPoint{0, 0}, FrSize{400, 300});
    Frame();
    EXPECT_EQ(FakeCalls(), "vp(0,0,1,1) draw1 vp(0,0,0.5,0.5) render(0,0,0.5,0.5) vp(0,0,1,1)");
    FrEnableRender(v, 0);
    Frame();
    EXPECT_EQ(FakeCalls(), "vp(0,0,1,1) draw1 vp(0,0,0.5,0.5) vp(0,0,1,1)");
    // Moved off the screen the viewport frame is clipped away: its models go
    // and only the root's viewport and the closing reset remain.
    FrEnableRender(v, 1);
    FrMoveTo(v, FrPoint{900, 0});
    Frame();
    EXPECT_EQ(FrContentLayerModelCount(v, 0), 0u);
    EXPECT_EQ(FakeCalls(), "vp(0,0,1,1) vp(0,0,1,1)");
    FrMoveTo(v, FrPoint{0, 0});
    Frame();
    EXPECT_EQ(FakeCalls(), "vp(0,0,1,1) draw1 vp(0,0,0.5,0.5) render(0,0,0.5,0.5) vp(0,0,1,1)");
}

TEST_F(ContentTest, CaretLayerBlinksOnlyInTheFocusedFrame) {
    FrameId f = Painter(0, 0, 0, 100, 20, 1u << 7);
    Frame();
    CFakeGrObject* caret = g_models[f][7];
    EXPECT_EQ(FakeVisible(caret), 0u);  // no focus: hidden
    IFrame::FrSetState(IFrame::FrFromId(f), 0, FRAME_STATE_FOCUS, 0);
    EXPECT_EQ(FakeVisible(caret), 1u);
    // Half a second per phase, counted by the pass time.
    const struct {
        float dt;
        uint32_t visible;
    } steps[] = {{0.3f, 1}, {0.3f, 0}, {0.3f, 0}, {0.3f, 1}, {0.6f, 0}};
    for (const auto& s : steps) {
        Frame(s.dt);
        EXPECT_EQ(FakeVisible(caret), s.visible);
    }
    IFrame::FrSetState(IFrame::FrFromId(f), FRAME_STATE_FOCUS, 0, 0);
    EXPECT_EQ(FakeVisible(caret), 0u);
    Frame(0.6f);
    EXPECT_EQ(FakeVisible(caret), 0u);
}

TEST_F(ContentTest, DimmerFadesInBeneathTheModalFramesBackground) {
    g_alpha = 128;
    FrameId m = Painter(0, 100, 100, 100, 100, 1, FRAME_STYLE_MODAL);
    EXPECT_EQ(FrContentDimmerAlpha(m), 0u);  // transparent at creation
    Frame(0.1f);
    // round((0.2 - 0.2 * ((0.25 - 0.1) * 4)^2) * 255) = round(32.64) = 33
    EXPECT_EQ(FrContentDimmerAlpha(m), 33u);
    // The dimmer lies beneath: drawn alone before the background, so that no
    // sort bucket inside one draw call can put the background under it.
    ASSERT_EQ(FakeBatches().size(), 2u);
    ASSERT_EQ(FakeBatches()[0].size(), 1u);
    EXPECT_EQ(FakeBatches()[1], (std::vector<CFakeGrObject*>{g_models[m][0]}));
    CFakeGrObject* quad = FakeBatches()[0][0];
    EXPECT_NE(quad, g_models[m][0]);
    EXPECT_EQ(FakeAlpha(quad), 33u);
    // The whole screen in the root's content coordinates.
    EXPECT_EQ(quad->vertices, (std::vector<float>{0, 0,   0, 0, 1, 800, 0,   0, 1, 1,
                                                  0, 600, 0, 0, 0, 800, 600, 0, 1, 0}));
    Frame(0.2f);
    EXPECT_EQ(FrContentDimmerAlpha(m), 51u);  // 20 % black from 0.25 s on
    EXPECT_EQ(FakeAlpha(quad), 51u);
}

// A modal frame that paints nothing of its own still draws its dimmer; the
// dimmer is rebuilt on a repaint and goes with the frame, and the cache never
// keeps a dimmer that is gone.
TEST_F(ContentTest, AModalFrameWithoutContentRebuildsAndDropsItsCachedDimmer) {
    FrameId m = Painter(0, 100, 100, 100, 100, 0, FRAME_STYLE_MODAL);
    Frame(0.1f);
    ASSERT_EQ(FakeBatches().size(), 1u);
    ASSERT_EQ(FakeBatches()[0].size(), 1u);
    const CFakeGrObject* first = FakeBatches()[0][0];
    EXPECT_EQ(FakeCacheRefs(), 1u);  // the dimmer, held by the command list
    // The old dimmer is kept through the repaint, so that a new one cannot
    // take its place in memory and pass for it.
    CRefObject* old = first->engine;
    old->AddRef();
    FakeBatches().clear();
    FrSetSize(m, FrSize{120, 120});  // a repaint rebuilds the dimmer
    Frame(0.1f);
    ASSERT_EQ(FakeBatches().size(), 1u);
    ASSERT_EQ(FakeBatches()[0].size(), 1u);
    EXPECT_NE(FakeBatches()[0][0], first);
    EXPECT_EQ(FakeCacheRefs(), 1u);  // the old one's reference went with it
    old->Release();
    FakeBatches().clear();
    FrDestroy(m);
    Frame(0.1f);
    EXPECT_TRUE(FakeBatches().empty());
    EXPECT_EQ(FakeCacheRefs(), 0u);
}

TEST_F(ContentTest, OpacityMultipliesDownTheTreeAndZeroHides) {
    FrameId p = Painter(0, 0, 0, 100, 100, 1);
    FrameId c = Painter(p, 0, 0, 50, 50, 1);
    Frame();
    FrSetAlpha(p, 0.5f);
    EXPECT_EQ(FakeAlpha(g_models[p][0]), 128u);  // round(127.5)
    EXPECT_EQ(FakeAlpha(g_models[c][0]), 128u);
    FrSetAlpha(c, 0.5f);
    EXPECT_EQ(FakeAlpha(g_models[c][0]), 64u);  // round(63.75)
    EXPECT_FLOAT_EQ(FrGetAlpha(c), 0.5f);
    FrSetAlpha(p, 0);
    EXPECT_TRUE(FrGetState(p) & FRAME_STATE_TRANSPARENT);
    EXPECT_TRUE(FrGetState(c) & FRAME_STATE_TRANSPARENT);
    EXPECT_EQ(FrCacheGetFrameCount(), 1u);  // only the root is drawn
    FrSetAlpha(p, 1);
    EXPECT_FALSE(FrGetState(c) & FRAME_STATE_TRANSPARENT);
    EXPECT_EQ(FrCacheGetFrameCount(), 3u);
}

TEST_F(ContentTest, FadesReachTheirTargetAndMayDestroyTheFrame) {
    FrameId f = Painter(0, 0, 0, 100, 100, 1);
    Frame();
    FrFadeAlpha(f, 0, 1, 0.25f, 0);  // zero seconds: the target at the next pass
    Frame();
    EXPECT_FLOAT_EQ(FrGetAlpha(f), 0.25f);
    FrFadeAlpha(f, FR_FADE_FROM, 0, 1, 1.0f);
    EXPECT_FLOAT_EQ(FrGetAlpha(f), 0);
    Frame(0.5f);
    EXPECT_FLOAT_EQ(FrGetAlpha(f), 0.5f);
    FrSetAlpha(f, 0.75f);  // the fade goes on from the new value
    Frame(0.125f);
    EXPECT_FLOAT_EQ(FrGetAlpha(f), 0.875f);
    FrFadeAlpha(f, FR_FADE_DESTROY, 1, 0, 0.5f);
    Frame(0.5f);  // ends here
    EXPECT_TRUE(FrIsValid(f));
    Frame();  // destroyed at the start of the next pass
    EXPECT_FALSE(FrIsValid(f));
}

uint32_t TextureProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_PAINT) {
        const float rect[4] = {0, 0, 64, 32};
        const uint32_t size[2] = {64, 32}, origin[2] = {0, 0}, texels[2] = {64, 32};
        HFrModel out = reinterpret_cast<HFrModel>(1);
        FrContentAddTexture(msg->frameId, rect, u"Missing.tga", size, origin, texels, 7, 0x180, 0,
                            &out);
        EXPECT_NE(out, nullptr);  // over the engine's fallback image
        HandleCloseSafe(out);
        FrContentAddTexture(msg->frameId, rect, u"Ui\\Panel.TGA", size, origin, texels, 7, 0x180, 1,
                            nullptr);
        FrContentAddTexture(msg->frameId, rect, u"ui\\panel.tga", size, origin, texels, 13,
                            0x100180, 1, nullptr);
        const float empty[4] = {10, 10, 10, 20};
        FrContentAddTexture(msg->frameId, empty, u"ui\\panel.tga", size, origin, texels, 7, 0x180,
                            2, &out);
        EXPECT_EQ(out, nullptr);
    }
    return FrDefProc(msg, w, l);
}

TEST_F(ContentTest, TexturesLoadOnceByNameAndMissingOnesShowTheEnginesFallback) {
    FakeAddFile(u"ui\\panel.tga");
    FrameId f = FrCreate(0, 0, 1, TextureProc, 0, nullptr);
    FrSetPosition(f, FrPoint{0, 0}, FrSize{100, 100});
    Frame();
    // The engine logs a missing file and hands out a texture of its fallback
    // image, which the quad shows.
    EXPECT_NE(TakeLog().find("Missing.tga"), std::string::npos);
    EXPECT_EQ(FrContentLayerModelCount(f, 0), 1u);
    EXPECT_EQ(FrContentLayerModelCount(f, 1), 2u);
    EXPECT_EQ(FrContentLayerModelCount(f, 2), 0u);
    EXPECT_EQ(FrModelTextureCount(), 2u);
    EXPECT_EQ(grtex_test::g_opens, 1u);  // both names are one file, read once
    // Materials over the file's texture (8 x 8 red): 0x12 joins the argument
    // unless bit 20 is set; blend 12 from stage operation 13 on.
    Array<HFrModel> layer1;
    FrContentCollectLayer(f, 1, &layer1);
    ASSERT_EQ(layer1.Count(), 2u);
    HFrTexture panel = GrTextureCreateFromFile(u"ui\\panel.tga", 48);  // the cached one
    EXPECT_EQ(FakeTexels(panel), std::vector<uint32_t>(64, 0xFFFF0000u));
    EXPECT_TRUE(FakeMaterialIs(FakeModelMaterial(layer1[0]), {panel}, {7}, {0x192}, 0x3E0, 0));
    EXPECT_TRUE(FakeMaterialIs(FakeModelMaterial(layer1[1]), {panel}, {13}, {0x100180}, 0x3E0, 12));
    EXPECT_EQ(FakeMaterialStages(FakeModelMaterial(layer1[1])),
              (std::vector<uint32_t>{1, 13, 0x100180}));
    HandleClose(panel);
    // Half a texel inside a 64 x 32 texture: u 0.5/64 .. 63.5/64, v 0.5/32 .. 31.5/32.
    HFrModel m = layer1[0];
    const std::vector<float>& v = FakeGet(m)->vertices;
    ASSERT_EQ(v.size(), 20u);
    EXPECT_FLOAT_EQ(v[3], 0.5f / 64);    // (x0, y0): uLeft
    EXPECT_FLOAT_EQ(v[4], 31.5f / 32);   // vBottom
    EXPECT_FLOAT_EQ(v[13], 63.5f / 64);  // (x1, y1): uRight
    EXPECT_FLOAT_EQ(v[14], 0.5f / 32);   // vTop
}

TEST(FrModelTest, BorderSplitsANarrowRectangleInTheRatioOfItsSides) {
    FakeInstall();
    FakeAddFile(u"b.tga");
    const uint32_t size[2] = {64, 64};
    struct Case {
        float rect[4];
        float border[4];
        float x1, x2, u1, u2;  // inner columns and their u
    } cases[] = {
        // Wide enough: x0 + left, x1 - right; u = (left/W)(1 - 2hu) + hu, hu = 1/128.
        {{0, 0, 100, 100},
         {8, 8, 16, 8},
         8,
         84,
         8.f / 64 * (1 - 2.f / 128) + 1.f / 128,
         (1 - 16.f / 64) * (1 - 2.f / 128) + 1.f / 128},
        // 12 wide for 8 + 16: both at 0 + 12 * 8 / 24 = 4; u = 4/64 and 1 - 8/64.
        {{0, 0, 12, 100}, {8, 8, 16, 8}, 4, 4, 4.f / 64, 1 - 8.f / 64},
        // Given right to left: inner columns at x0 - left and x1 + right.
        {{100, 0, 0, 100},
         {8, 8, 16, 8},
         92,
         16,
         8.f / 64 * (1 - 2.f / 128) + 1.f / 128,
         (1 - 16.f / 64) * (1 - 2.f / 128) + 1.f / 128},
    };
    for (const Case& c : cases) {
        HFrModel m = FrModelBorder(c.rect, c.border, u"b.tga", size, 7, 0x180);
        ASSERT_NE(m, nullptr);
        const std::vector<float>& v = FakeGet(m)->vertices;
        ASSERT_EQ(v.size(), 80u);
        EXPECT_EQ(FakeGet(m)->indices.size(), 54u);
        EXPECT_FLOAT_EQ(v[1 * 5 + 0], c.x1);
        EXPECT_FLOAT_EQ(v[2 * 5 + 0], c.x2);
        EXPECT_FLOAT_EQ(v[1 * 5 + 3], c.u1);
        EXPECT_FLOAT_EQ(v[2 * 5 + 3], c.u2);
        EXPECT_FLOAT_EQ(v[0 * 5 + 3], 1.f / 128);
        HandleClose(m);
    }
    FrModelFlushTextures();
    EXPECT_EQ(FakeLive(), 0);
    EXPECT_EQ(FakeEngineLive(), 0);
}

TEST(FrImageListTest, CellsPagesAndIndexes) {
    FakeInstall();
    const struct {
        uint32_t cell[2];
        uint32_t page[2];
    } sizes[] = {{{56, 56}, {64, 64}}, {{16, 24}, {16, 32}}, {{600, 3}, {512, 4}}};
    for (const auto& s : sizes) {
        if (s.cell[0] > 512) continue;  // a cell wider than a page is fatal (below)
        HFrameImageList l = FrImageListCreate(0, 7, 0, s.cell, 100);
        uint32_t page[2];
        FrImageListGetPageSize(l, page);
        EXPECT_EQ(page[0], s.page[0]);
        EXPECT_EQ(page[1], s.page[1]);
        FrImageListDestroy(l);
    }
    // 20 x 20 cells on 32 x 32 pages: one per page; index 2 on page 2 at (0, 0).
    const uint32_t cell[2] = {20, 20};
    HFrameImageList l = FrImageListCreate(0, 7, 0, cell, 0);
    EXPECT_EQ(FrImageListAllocIndex(l), 0u);
    EXPECT_EQ(FrImageListAllocIndex(l), 1u);
    EXPECT_EQ(FrImageListAllocIndex(l), 2u);
    FrImageListFreeIndex(l, 0);
    FrImageListFreeIndex(l, 2);
    EXPECT_EQ(FrImageListAllocIndex(l), 2u);  // last released first
    EXPECT_EQ(FrImageListAllocIndex(l), 0u);
    EXPECT_EQ(FrImageListAllocIndex(l), 3u);
    // Source 1's flags 18 (the part colour's alpha modulates the stage) join
    // its stage argument with 0x180 added.
    FrImageListAddSource(l, 4, 13, 18);
    // A 32 x 32 source whose texel (x, y) is opaque 0xFF00yyxx.
    std::vector<uint32_t> texels(32 * 32);
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x) texels[y * 32 + x] = 0xFF000000u | y << 8 | x;
    const void* level[2] = {texels.data(), nullptr};
    const uint32_t srcSize[2] = {32, 32};
    HFrTexture src = GrTextureCreate(level, IMG_FORMAT_ARGB8888, srcSize, 1, 0);
    const uint32_t point[2] = {5, 6};
    FrImageListSetImage(l, 2, src, point, 0, 3);  // source 1, copy flag 1
    float uvSize[2], uvOrigin[2];
    HFrMaterial m = FrImageListGetImage(l, 2, uvSize, uvOrigin);
    // Source 0's page is created empty (format 0); source 1's (format 4,
    // RGB 888) holds the cell from (5, 6) at (0, 0); the material spans both.
    std::vector<HHandle> pages = FakeMaterialTextures(GrMaterialResolve(m));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(FakeMaterialIs(GrMaterialResolve(m), pages, {7, 13}, {0x180, 0x192}, 0x3E0, 0));
    uint32_t size[2] = {};
    std::vector<uint32_t> page1 = FakeTexels(pages[1], size);
    EXPECT_EQ(size[0], 32u);
    EXPECT_EQ(size[1], 32u);
    EXPECT_EQ(page1[0], texels[6 * 32 + 5]);
    EXPECT_EQ(page1[19 * 32 + 19], texels[25 * 32 + 24]);
    EXPECT_EQ(page1[20 * 32 + 20], 0xFF000000u);  // outside the cell: the empty page
    for (HHandle p : pages) HandleClose(p);
    EXPECT_FLOAT_EQ(uvOrigin[0], 0.5f / 32);
    EXPECT_FLOAT_EQ(uvSize[0], 20.f / 32 - 1.f / 32);
    HandleClose(m);
    // The cell's own 32 x 32 texture: source 0's cell, then source 1's
    // blended over it.
    float uv[2], half[2];
    HFrTexture cellTex = FrImageListGetUv(l, 2, uv, half);
    std::vector<uint32_t> cell1 = FakeTexels(cellTex, size);
    EXPECT_EQ(size[0], 32u);
    EXPECT_EQ(cell1[0], texels[6 * 32 + 5]);
    EXPECT_EQ(cell1[19 * 32 + 19], texels[25 * 32 + 24]);
    EXPECT_FLOAT_EQ(uv[0], 19.f / 32);
    EXPECT_FLOAT_EQ(half[1], 0.5f / 32);
    HandleClose(cellTex);
    HandleClose(src);
    FrImageListDestroy(l);
    EXPECT_EQ(FakeLive(), 0);
    EXPECT_EQ(FakeEngineLive(), 0);
}

TEST(FrImageListDeathTest, BadIndexesAndSourcesAreFatal) {
    FakeInstall();
    const uint32_t cell[2] = {20, 20};
    EXPECT_DEATH(
        {
            HFrameImageList l = FrImageListCreate(0, 7, 0, cell, 0);
            float a[2];
            FrImageListGetImage(l, 0, a, a);
        },
        "not allocated");
    EXPECT_DEATH(
        {
            HFrameImageList l = FrImageListCreate(0, 7, 0, cell, 0);
            FrImageListFreeIndex(l, FrImageListAllocIndex(l));
            float a[2];
            FrImageListGetImage(l, 0, a, a);
        },
        "released");
    EXPECT_DEATH(
        {
            HFrameImageList l = FrImageListCreate(0, 7, 0, cell, 0);
            FrImageListAddSource(l, 0, 7, 0);
            FrImageListAddSource(l, 0, 7, 0);
        },
        "at most two sources");
    const uint32_t wide[2] = {600, 4};
    EXPECT_DEATH(FrImageListCreate(0, 7, 0, wide, 0), "larger than a page");
}

}  // namespace

namespace {

// A content model as the engine holds it: the frame's tag ('frme') and
// layer 6, and an identity world transform however the world stack stood.
TEST(FrModelTest, ContentModelsCarryTheFrameTagAndLayerAndAnIdentityWorld) {
    FakeInstall();
    GrTransPush(GR_STACK_WORLD);
    const Vector3 away{5, 6, 7};
    GrTransTranslate(GR_STACK_WORLD, &away);
    const float rect[4] = {10, 20, 110, 70}, uvMin[2] = {0, 0}, uvMax[2] = {1, 1};
    HFrMaterial material = FakeMaterial();
    HFrModel model = FrModelQuad(rect, uvMin, uvMax, material);
    GrTransPop(GR_STACK_WORLD, 1);
    ASSERT_NE(FakeGet(model), nullptr);
    auto* m = static_cast<GrModel*>(FakeGet(model)->engine);
    EXPECT_EQ(m->tag, 0x656D7266u);
    EXPECT_EQ(m->layer, 6u);
    const GrTransform* world = GrModelGetSlotTransform(m, 0);
    for (uint32_t i = 0; i < 12; ++i)
        EXPECT_EQ(world->rows[i / 4][i % 4], i / 4 == i % 4 ? 1.0f : 0.0f) << i;
    HandleClose(model);
    HandleClose(material);
    EXPECT_EQ(FakeLive(), 0);
    EXPECT_EQ(FakeEngineLive(), 0);
    FakeEngineRecordsClear();
}

}  // namespace

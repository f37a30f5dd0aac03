#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/frame/FrCursor.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrTree.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTex2d.h"
#include "FrCursorFake.h"
#include "FrDrawTestUtil.h"
#include "FrRecDevice.h"
#include "FrTestUtil.h"

namespace {

void InstallCursorGraphics() {
    FakeInstall();
    std::vector<std::string> names = {"arrow.dds", "sizewe.dds", "hand.dds", "size.dds"};
    for (int i = 0; i < 20; ++i) names.push_back("cur" + std::string(1, char('a' + i)) + ".dds");
    FrCursorPutPictures(names);
}

class CursorTest : public FrameTest {
protected:
    void SetUp() override {
        m_textures = GrTextureLiveCount();
        InstallCursorGraphics();
        m_device.Start(Caps());
        FrameTest::SetUp();
        // The root's cursor part made the built-in arrow: every standard
        // cursor shows a view of it.
        HFrTexture arrow = FrCursorGetShownTexture(nullptr);
        ASSERT_NE(arrow, nullptr);
        FrCursorNameArrow(arrow);
    }
    void TearDown() override {
        FrameTest::TearDown();
        EXPECT_EQ(FakeLive(), 0);  // the last frame took every cursor object with it
        m_device.Stop();
        // The device let go of the hardware cursor's texture.
        EXPECT_EQ(GrTextureLiveCount(), m_textures);
        EXPECT_EQ(FakeEngineLive(), 0);
        FakeEngineRecordsClear();
    }
    virtual uint32_t Caps() { return 0x10; }
    FrRecDevice m_device;
    uint32_t m_textures = 0;
    std::string Shown() {
        FrCursorHotspot h{};
        HFrTexture t = FrCursorGetShownTexture(&h);
        return FrCursorPicture(t) + "@" + std::to_string(h.x) + "," + std::to_string(h.y);
    }
};

class DrawnCursorTest : public CursorTest {
protected:
    uint32_t Caps() override { return 0; }
    static GrModel* Model() { return GrModelResolve(FrCursorGetModel()); }
    // The translation of the model's world transform.
    static FrPoint Translation() {
        const GrTransform* t = GrModelGetSlotTransform(Model(), 0);
        return FrPoint{t->rows[0][3], t->rows[1][3]};
    }
    // The translation of the view the model is bound with, in frame units.
    static std::string View() {
        const GrTransform* v = GrCameraGetViewTransform(Model()->camera);
        return FakeFmt("%g,%g", v->rows[0][3], v->rows[1][3], 0, 0);
    }
    // "mat:<picture>" of the material the model is drawn with.
    static std::string ModelPicture() {
        const GrMaterial* m = Model()->parts[0].material;
        return "mat:" + FrCursorPictureOfId(m->textureSet->textureIds[0]);
    }
};

TEST_F(CursorTest, BuiltInArrowIsAnOutlinedArrowWithItsTipTopLeft) {
    // Flags 68 (a cursor, lockable) and what the engine implies from them:
    // one level (0x20), not reduced (0x10), its image kept (0x2): 118.
    const CIGrTexture2dData* t = IGrTexture2dGet(FrCursorGetShownTexture(nullptr));
    EXPECT_EQ(std::to_string(t->m_format) + ":" + std::to_string(t->m_size[0]) + "x" +
                  std::to_string(t->m_size[1]) + ":" + std::to_string(t->m_flags),
              "15:32x32:118");
    ASSERT_EQ(t->m_levelCount, 1u);
    // 64 DXT1 blocks of 8 bytes.
    const std::vector<uint8_t> arrow(t->m_levels[0], t->m_levels[0] + 512);
    // DXT1 with colour 0 (black) below colour 1 (white): index 0 black, 1
    // white, 3 transparent. Decode each pixel's index.
    auto index = [&arrow](uint32_t x, uint32_t y) {
        const uint8_t* b = &arrow[((y / 4) * 8 + x / 4) * 8];
        EXPECT_EQ(b[0] | b[1] << 8, 0x0000);
        EXPECT_EQ(b[2] | b[3] << 8, 0xFFFF);
        uint32_t word = b[4] | b[5] << 8 | b[6] << 16 | static_cast<uint32_t>(b[7]) << 24;
        return (word >> (2 * ((y % 4) * 4 + x % 4))) & 3;
    };
    EXPECT_EQ(index(0, 0), 0u);   // the tip: black outline
    EXPECT_EQ(index(1, 0), 3u);   // beside it: transparent
    EXPECT_EQ(index(1, 2), 1u);   // inside: white fill
    EXPECT_EQ(index(31, 0), 3u);  // the far corners are transparent
    EXPECT_EQ(index(31, 31), 3u);
    EXPECT_EQ(index(0, 31), 3u);
    // Block 0 as the image defines it: 0x14C4F0FC little-endian.
    EXPECT_EQ(arrow[4], 0xFC);
    EXPECT_EQ(arrow[7], 0x14);
}

TEST_F(CursorTest, HardwareCursorIsSetWhenDirtyAndFollowsTheShowCounter) {
    FrCursorApply();
    EXPECT_EQ(FrCursorTakeSets(), "arrow@0,0");
    FrCursorApply();  // clean: nothing to send
    EXPECT_EQ(FrCursorTakeSets(), "");

    // Hidden twice, shown once: still hidden.
    FrShowCursor(0);
    FrShowCursor(0);
    FrShowCursor(1);
    FrCursorApply();
    EXPECT_EQ(FrCursorTakeSets(), "hide");
    FrShowCursor(1);
    FrCursorApply();
    EXPECT_EQ(FrCursorTakeSets(), "arrow@0,0");
}

TEST_F(CursorTest, TheMouseOverFramesOwnCursorWinsElseTheStandardOne) {
    FrSetStandardCursor(0, u"Arrow.dds", {0, 0});
    FrSetStandardCursor(2, u"SizeWE.dds", {16, 16});
    FrameId parent = FrCreate(0, 0, 1, RecProc, 0, nullptr);
    FrameId child = FrCreate(parent, 0, 1, RecProc, 0, nullptr);
    FrameId other = FrCreate(0, 0, 2, RecProc, 0, nullptr);
    FrSetCursorImage(parent, u"Hand.dds", {3, 4});
    EXPECT_EQ(Shown(), "hand.dds@3,4");  // shown at once, though not under the mouse
    FrCursorUpdate(child);               // no cursor of its own: the default, not the parent's
    EXPECT_EQ(Shown(), "arrow.dds@0,0");
    FrCursorApply();
    EXPECT_EQ(FrCursorTakeSets(), "arrow.dds@0,0");

    // Over a window's left border there is no mouse-over frame: the
    // non-client part's resize cursor shows; back inside, the frame's own.
    FrNonclientOnHoverEnter(parent);
    FrMouseEvent e{5, 0, 0.1f, 0.5f, 0, 0};
    FrCursorUpdate(0);
    FrNonclientOnMove(parent, &e, FR_HIT_LEFT);
    EXPECT_EQ(Shown(), "sizewe.dds@16,16");
    FrCursorUpdate(parent);
    EXPECT_EQ(Shown(), "hand.dds@3,4");
    FrNonclientOnMove(parent, &e, FR_HIT_CLIENT);
    FrNonclientOnHoverLeave(parent);
    FrCursorUpdate(0);
    EXPECT_EQ(Shown(), "arrow.dds@0,0");

    // A frame's cursor from a standard one, from a texture, and cleared.
    FrCursorUpdate(other);
    FrSetCursor(other, 2);
    EXPECT_EQ(Shown(), "sizewe.dds@16,16");
    FrSetCursorName(other, u"Hand.dds");  // blends the picture in, keeps the hotspot
    EXPECT_EQ(Shown(), "sizewe.dds+hand.dds@16,16");
    FrCursorApply();
    EXPECT_EQ(FrCursorTakeSets(), "sizewe.dds+hand.dds@16,16");
    FrClearCursor(other);
    EXPECT_EQ(Shown(), "arrow.dds@0,0");
    FrDestroy(other);
    FrCursorUpdate(0);
    EXPECT_EQ(Shown(), "arrow.dds@0,0");
}

TEST_F(CursorTest, NamedImagesLoadOnceWhateverTheCase) {
    std::vector<std::u16string> names;
    for (int i = 0; i < 20; ++i) names.push_back(u"Cur" + std::u16string(1, u'a' + i) + u".dds");
    FrameId f = FrCreate(0, 0, 1, RecProc, 0, nullptr);
    for (const std::u16string& n : names) FrSetCursorName(f, n.c_str());
    EXPECT_EQ(FrCursorNamedImageCount(), 20u);
    const uint32_t opens = grtex_test::g_opens;
    for (std::u16string n : names) {
        for (char16_t& c : n) c = (c >= u'a' && c <= u'z') ? c - 32 : c;
        FrSetStandardCursor(1, n.c_str(), {8, 0});
        EXPECT_EQ(FrCursorPicture(FrCursorGetShownTexture(nullptr)), "arrow");  // standard 0 shows
    }
    EXPECT_EQ(grtex_test::g_opens, opens);  // every name was found in the cache
    EXPECT_EQ(FrCursorNamedImageCount(), 20u);
}

TEST_F(CursorTest, CursorFrameFollowsTheMouse) {
    FrMouseEvent e{5, 0, 0.5f, 0.5f, 0, 0};
    FrCursorOnMouseMove(&e);
    FrameId f = FrCreateCursorFrame(0, RecProc, 0, FrSize{32, 32}, FrPoint{8, 8});
    ASSERT_NE(f, 0u);
    EXPECT_EQ(FrGetParent(f), m_root);
    EXPECT_EQ(FrGetChildId(f), FR_CURSOR_FRAME_CHILD_ID);
    EXPECT_TRUE(FrTestStyle(f, FRAME_STYLE_TOPLEVEL));
    EXPECT_EQ(FrCursorIsCursorFrame(f), 1u);
    EXPECT_EQ(FrGetMouseFlags(f), 0u);  // it never takes the mouse
    FrRectUpdateAll();
    ExpectRect(FrRectGetFrame(f), 392, 292, 424, 324);
    e.x = 0.25f;
    e.y = 0.75f;
    FrCursorOnMouseMove(&e);
    FrRectUpdateAll();
    ExpectRect(FrRectGetFrame(f), 192, 442, 224, 474);
    FrCloseCursorFrame();
    EXPECT_FALSE(FrIsValid(f));
    EXPECT_EQ(FrCursorIsCursorFrame(f), 0u);
    // Another may be made once the first is gone.
    FrameId g = FrCreateCursorFrame(0, RecProc, 0, FrSize{8, 8}, FrPoint{0, 0});
    EXPECT_NE(g, 0u);
    FrDestroy(g);
    EXPECT_EQ(FrCursorIsCursorFrame(g), 0u);
}

// The interface defines the six standard cursors in order, as the root does
// at its start: the drawn cursor then shows the default one (index 0), not
// the last one defined, and each index shows its own picture.
TEST_F(DrawnCursorTest, EachStandardCursorKeepsItsOwnPicture) {
    const char16_t* const files[6] = {u"Arrow.dds", u"Hand.dds", u"SizeWE.dds",
                                      u"Size.dds",  u"Cura.dds", u"Curb.dds"};
    const char* const shown[6] = {"arrow.dds", "hand.dds", "sizewe.dds",
                                  "size.dds",  "cura.dds", "curb.dds"};
    for (uint32_t i = 0; i < 6; ++i) FrSetStandardCursor(i, files[i], {i, 0});
    EXPECT_EQ(ModelPicture(), "mat:arrow.dds");
    EXPECT_EQ(Shown(), "arrow.dds@0,0");
    for (uint32_t i : {5u, 4u, 2u, 0u}) {
        FrCursorSetStandard(i);
        EXPECT_EQ(ModelPicture(), std::string("mat:") + shown[i]) << i;
    }
}

TEST_F(DrawnCursorTest, DrawnArrowHasItsHotspotPixelOnTheMouse) {
    HFrModel model = FrCursorGetModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(FrCursorTakeSets(), "");  // no hardware cursor is set
    FrCursorApply();
    EXPECT_EQ(FrCursorTakeSets(), "");

    // The centre of a hotspot pixel (column hx, row hy counted from the top)
    // of the 32-unit quad, moved by the model's translation, lands on 0, 0.
    auto hotCentre = [&](uint32_t hx, uint32_t hy, float unit) {
        const std::vector<float>& v = FakeGet(FrCursorGetModel())->vertices;
        float minX = v[0], maxY = v[1];
        for (size_t i = 0; i < v.size(); i += 5) {
            minX = std::min(minX, v[i]);
            maxY = std::max(maxY, v[i + 1]);
        }
        return FrPoint{minX + (hx + 0.5f) * unit + Translation().x,
                       maxY - (hy + 0.5f) * unit + Translation().y};
    };
    FrPoint c = hotCentre(0, 0, 1);
    EXPECT_FLOAT_EQ(c.x, 0);
    EXPECT_FLOAT_EQ(c.y, 0);

    // The view goes to the mouse in frame units, over the projection of the
    // root's laid out area.
    FrRectUpdateAll();
    FrMouseEvent e{5, 0, 0.5f, 0.25f, 0, 0};
    FrCursorOnMouseMove(&e);
    EXPECT_EQ(View(), "400,150");

    // Another record re-dresses the model with its material and hotspot.
    FrSetStandardCursor(2, u"Size.dds", {16, 16});
    FrameId f = FrCreate(0, 0, 1, RecProc, 0, nullptr);
    FrSetCursorImage(f, u"Size.dds", {16, 16});
    EXPECT_EQ(ModelPicture(), "mat:size.dds");
    c = hotCentre(16, 16, 1);
    EXPECT_FLOAT_EQ(c.x, 0);
    EXPECT_FLOAT_EQ(c.y, 0);

    // Drawn last while shown.
    FakeBatches().clear();
    FrCursorDraw();
    GrDevEndScene(nullptr);
    ASSERT_EQ(FakeBatches().size(), 1u);
    EXPECT_EQ(FakeBatches()[0], std::vector<CFakeGrObject*>{FakeGet(FrCursorGetModel())});
    FrShowCursor(0);
    FrCursorDraw();
    GrDevEndScene(nullptr);
    EXPECT_EQ(FakeBatches().size(), 1u);
    FrShowCursor(1);

    // A new screen scale rebuilds the quad at the new unit.
    FrRectSetScreen(400, 300, 2);
    FrCursorOnScreenSize();
    c = hotCentre(16, 16, 2);
    EXPECT_FLOAT_EQ(c.x, 0);
    EXPECT_FLOAT_EQ(c.y, 0);
    const std::vector<float>& v = FakeGet(FrCursorGetModel())->vertices;
    float minX = v[0], maxX = v[0];
    for (size_t i = 0; i < v.size(); i += 5) {
        minX = std::min(minX, v[i]);
        maxX = std::max(maxX, v[i]);
    }
    EXPECT_FLOAT_EQ(maxX - minX, 64);
}

}  // namespace

namespace {

// The cursor keeps images only when a screen (the default device) is there
// as the root is made: without one, or with one made later, nothing is
// loaded, shown or drawn.
TEST(FrCursorScreenTest, WithoutAScreenAtTheStartTheCursorKeepsNoImages) {
    for (bool deviceLater : {false, true}) {
        SCOPED_TRACE(deviceLater ? "device after the root" : "no device");
        InstallCursorGraphics();
        FrRecDevice device;
        FrameId root = FrFrameSystemStart();
        FrRectSetScreen(800, 600, 1);
        if (deviceLater) {
            ASSERT_NE(device.Start(0), nullptr);  // no hardware cursor either
        }
        EXPECT_EQ(FrCursorGetShownTexture(nullptr), nullptr);
        EXPECT_EQ(FrCursorGetModel(), nullptr);
        const uint32_t opens = grtex_test::g_opens;
        FrSetStandardCursor(1, u"Size.dds", {16, 16});
        FrameId f = FrCreate(root, 0, 1, RecProc, 0, nullptr);
        FrSetCursorImage(f, u"Hand.dds", {3, 4});
        FrSetCursorName(f, u"Hand.dds");
        EXPECT_EQ(grtex_test::g_opens, opens);  // nothing loaded
        EXPECT_EQ(FrCursorNamedImageCount(), 0u);
        FrCursorUpdate(f);
        FrCursorApply();
        FrCursorDraw();
        if (deviceLater) {
            EXPECT_EQ(FrCursorTakeSets(), "");
            EXPECT_TRUE(FakeBatches().empty());
        }
        FrFrameSystemStop();
        device.Stop();
        EXPECT_EQ(FakeLive(), 0);
        FakeEngineRecordsClear();
    }
}

}  // namespace

// The frame system joined to the graphics engine as the program joins them:
// platform events injected into the driver come out as viewports and draw
// batches in the recording back end's trace.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Prop.h"
#include "Base/rtl/Time.h"
#include "Engine/Controls/Ctl3dModel.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/frame/FrCapture.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrCursor.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrFont.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrModel.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/graphics/EvtGr.h"
#include "Engine/graphics/GrBackEnd.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrFont.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrImage.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPerf.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/graphics/Img/ImgMem.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/model/Model.h"
#include "Engine/graphics/RecBackEnd.h"
#include "client/core/EvtApi.h"
#include "ZvGraphicsTeardown.h"
#include "TestFile.h"

namespace {

uint64_t g_ms = 5000;
uint32_t pMs() { return static_cast<uint32_t>(g_ms); }
uint64_t pFileTime() { return g_ms * 10000u; }

HGrMaterial g_material = nullptr;

// Paints one quad over its client rectangle in each layer of its user word.
uint32_t QuadProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_PAINT) {
        auto* info = reinterpret_cast<FramePaintInfo*>(w);
        for (uint32_t layer = 0; layer < FrContentLayerCount; ++layer) {
            if (!(FrGetUserData(msg->frameId) & info->layerMask & (1u << layer))) continue;
            const float rect[4] = {0, 0, info->width, info->height};
            const float uvSize[2] = {1, 1}, uvOrigin[2] = {0, 0};
            FrContentAddQuad(msg->frameId, rect, g_material, uvSize, uvOrigin, layer, nullptr);
        }
    }
    return FrDefProc(msg, w, l);
}

std::vector<uint32_t> g_renders;
uint32_t ViewportProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_RENDER) g_renders.push_back(msg->frameId);
    return QuadProc(msg, w, l);
}

void pScreen(uint32_t* w, uint32_t* h) {
    *w = 800;
    *h = 600;
}

float F32At(const RecRecord& r, uint32_t at) {
    uint32_t b = ByteLoad32(r.bytes.data() + at);
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

TEST(ZvFrDrawTest, InjectedEventsDrawViewportsAndBatches) {
    RecReset();
    TimeSetRealClock(pMs, pFileTime);
    static const GrBackEnds kBackEnds = {RecEntry8, RecEntry9};
    GrSetBackEnds(&kBackEnds);
    GrDevInit();
    GrTransInit();
    GrMatInternInit();
    GrModelInit();
    PropContext* old = PropGetCurrent();
    PropContext* prop = PropCreate(PROP_FLAG_INTERACTIVE | PROP_FLAG_EMPTY);
    PropSetCurrent(prop);
    auto* ctx = new EvtContext;
    PropSet(PROP_SLOT_EVENT, ctx);

    HGrDevice device = GrDevCreate(3, 0, nullptr);
    ASSERT_NE(device, nullptr);
    // An opaque one-layer material in sort bucket 1.
    const uint32_t white[16] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    const void* level[2] = {white, nullptr};
    const uint32_t size[2] = {4, 4};
    HGrTexture texture = GrTextureCreate(level, IMG_FORMAT_ARGB8888, size, 1, 0);
    const uint32_t op = 0;
    g_material = GrMatCreate(1, &texture, &op, nullptr, nullptr, nullptr, 0, 1);
    HandleClose(texture);
    FrDriverSteps steps{};
    steps.getScreenSize = pScreen;
    FrSetDriverSteps(&steps);
    FrInitialize(device);

    // A viewport frame over the lower-left quarter with layers 0 and 5, and a
    // plain frame with layer 0 at the same depth.
    FrameId v = FrCreate(0, FRAME_STYLE_VIEWPORT, 1, ViewportProc, 0, nullptr);
    FrSetUserData(v, 0x21);
    FrSetPosition(v, FrPoint{0, 0}, FrSize{400, 300});
    FrameId a = FrCreate(0, 0, 2, QuadProc, 0, nullptr);
    FrSetUserData(a, 0x1);
    FrSetPosition(a, FrPoint{400, 300}, FrSize{100, 100});

    auto send = [&](uint32_t type, const void* data, uint32_t size) {
        EvtDispatch(&ctx->handlers, EVT_MODE_LIVE, type, size, data, nullptr);
    };
    const uint32_t screen[2] = {800, 600};
    send(32, screen, 8);
    const uint32_t ms = 16, param = 1;
    send(1, &ms, 4);
    Rec().records.clear();
    send(2, &param, 4);

    // Viewports: the screen (root and v's layer 0), v's clipped client area
    // with its render message, the screen again for a, and the closing reset.
    // 800 x 600 pixels are 888.9 x 666.7 units (scale 0.9 below a 1280
    // diagonal): v's 400 x 300 units cover 0.45 of each side.
    std::vector<std::vector<float>> viewports;
    for (const RecRecord& r : RecOfOp(DDI_OP_VIEWPORT))
        viewports.push_back({F32At(r, 8), F32At(r, 12), F32At(r, 16), F32At(r, 20)});
    const std::vector<std::vector<float>> expected = {
        {0, 0, 1, 1}, {0, 0, 0.45f, 0.45f}, {0, 0, 1, 1}, {0, 0, 1, 1}};
    ASSERT_EQ(viewports.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(viewports[i][k], expected[i][k], 1e-5) << i;
    EXPECT_EQ(g_renders, std::vector<uint32_t>{v});
    // Three batches of one model each: v's layer 0, v's layer 5, a's layer 0;
    // then the drawn cursor's (the recording device has no hardware cursor).
    uint32_t batches = 0;
    for (const RecRecord& r : RecDrawRecords()) batches += r.opcode == 21;
    EXPECT_EQ(batches, 4u);

    FrShutdown();
    FrModelFlushTextures();
    HandleClose(g_material);
    HandleClose(device);
    EvtGrShutdown();
    FrSetDriverSteps(nullptr);
    PropSet(PROP_SLOT_EVENT, nullptr);
    delete ctx;
    PropSetCurrent(old);
    PropDestroy(prop);
    ZvTestShutdownGraphics();
    TimeSetRealClock(nullptr, nullptr);
    (void)a;
}

// ---- Textures, materials and screen capture through the engine ----

// Files held in memory: read by the texture loader, written by the capture.
std::map<std::u16string, std::vector<uint8_t>> g_files;

class CMemDisk final : public IFileDisk {
public:
    explicit CMemDisk(std::vector<uint8_t>* f) : m_file(f) {}
    bool IsReady() override { return true; }
    const void* GetData(uint32_t* size) override {
        *size = static_cast<uint32_t>(m_file->size());
        return m_file->data();
    }
    void DataRelease(const void*) override {}
    bool Write(const void* data, uint32_t size, uint32_t) override {
        const auto* b = static_cast<const uint8_t*>(data);
        m_file->insert(m_file->end(), b, b + size);
        return true;
    }
    void Release() override { delete this; }

private:
    std::vector<uint8_t>* m_file;
};

bool DiskFullPath(char16_t* out, const char16_t* path, uint32_t size) {
    std::u16string p(path);
    if (p.size() + 1 > size) return false;
    std::copy(p.c_str(), p.c_str() + p.size() + 1, out);
    return true;
}
IFileDisk* DiskOpen(const char16_t* path, uint32_t flags, uint32_t* error) {
    auto it = g_files.find(path);
    if (it == g_files.end()) {
        if (!(flags & FILE_FLAG_WRITE)) {
            *error = FILE_ERR_NOT_FOUND;
            return nullptr;
        }
        it = g_files.emplace(path, std::vector<uint8_t>{}).first;
    }
    return new CMemDisk(&it->second);
}
uint32_t DiskRemove(const char16_t*) { return FILE_ERR_ACCESS; }
const FileDiskProvider kMemDisk = {DiskFullPath, DiskOpen, DiskRemove, nullptr};

// A one-level RGB 888 BMP of one colour, made by the image library's writer.
std::vector<uint8_t> BmpFile(uint32_t w, uint32_t h, uint32_t rgb) {
    const ImgSize s{w, h};
    ImgImage* img = ImgImageAlloc(IMG_FORMAT_RGB888, &s, 1, nullptr);
    for (uint32_t i = 0; i < w * h; ++i) {
        img[0][i * 3] = static_cast<uint8_t>(rgb);
        img[0][i * 3 + 1] = static_cast<uint8_t>(rgb >> 8);
        img[0][i * 3 + 2] = static_cast<uint8_t>(rgb >> 16);
    }
    Array<uint8_t> out;
    const uint32_t size[2] = {w, h};
    EXPECT_TRUE(GrImageSaveMemory(&out, u"x.bmp", img, nullptr, IMG_FORMAT_RGB888, size, 1));
    MemFree(img);
    return std::vector<uint8_t>(out.Data(), out.Data() + out.Count());
}

HFrameImageList g_list = nullptr;

// Layer 0 of user data 1 shows the named texture, of user data 2 image 0 of the list.
uint32_t TexturedProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_PAINT) {
        auto* info = reinterpret_cast<FramePaintInfo*>(w);
        const float rect[4] = {0, 0, info->width, info->height};
        const uint32_t size[2] = {8, 8}, origin[2] = {0, 0};
        // User data 3: the texture over the upper-right quarter only.
        const float quarter[4] = {info->width / 2, info->height / 2, info->width, info->height};
        if ((info->layerMask & 1) && FrGetUserData(msg->frameId) == 3)
            FrContentAddTexture(msg->frameId, quarter, u"panel.bmp", size, origin, size, 7,
                                0x400312, 0, nullptr);
        if ((info->layerMask & 1) && FrGetUserData(msg->frameId) == 1)
            FrContentAddTexture(msg->frameId, rect, u"panel.bmp", size, origin, size, 7, 0x400312,
                                0, nullptr);
        if ((info->layerMask & 1) && FrGetUserData(msg->frameId) == 2)
            FrContentAddImage(msg->frameId, rect, g_list, 0, 0, nullptr);
    }
    return FrDefProc(msg, w, l);
}

class ZvFrEngineTest : public testing::Test {
protected:
    void SetUp() override {
        RecReset();
        g_files.clear();
        FileSetDiskProvider(&kMemDisk);
        TimeSetRealClock(pMs, pFileTime);
        static const GrBackEnds kBackEnds = {RecEntry8, RecEntry9};
        GrSetBackEnds(&kBackEnds);
        GrDevInit();
        GrTransInit();
        GrMatInternInit();
        GrModelInit();
        m_old = PropGetCurrent();
        m_prop = PropCreate(PROP_FLAG_INTERACTIVE | PROP_FLAG_EMPTY);
        PropSetCurrent(m_prop);
        m_ctx = new EvtContext;
        PropSet(PROP_SLOT_EVENT, m_ctx);
        m_device = GrDevCreate(3, 0, nullptr);
        ASSERT_NE(m_device, nullptr);
        FrDriverSteps steps{};
        steps.getScreenSize = pScreen;
        FrSetDriverSteps(&steps);
        FrInitialize(m_device);
        // The recording device has no hardware cursor: the drawn one would add
        // a textured draw of its own to every frame. Tests of it show it again.
        FrShowCursor(0);
    }
    void TearDown() override {
        FrShutdown();
        FrModelFlushTextures();
        HandleClose(m_device);
        EvtGrShutdown();
        FrSetDriverSteps(nullptr);
        PropSet(PROP_SLOT_EVENT, nullptr);
        delete m_ctx;
        PropSetCurrent(m_old);
        PropDestroy(m_prop);
        ZvTestShutdownGraphics();
        TimeSetRealClock(nullptr, nullptr);
        FileSetDiskProvider(nullptr);
    }
    void Send(uint32_t type, const void* data, uint32_t size) {
        EvtDispatch(&m_ctx->handlers, EVT_MODE_LIVE, type, size, data, nullptr);
    }
    // A time event and a draw event on an 800 x 600 screen.
    void DrawFrame() {
        const uint32_t screen[2] = {800, 600};
        Send(32, screen, 8);
        const uint32_t ms = 16, param = 1;
        Send(1, &ms, 4);
        Send(2, &param, 4);
    }
    HGrDevice m_device = nullptr;
    EvtContext* m_ctx = nullptr;
    PropContext* m_prop = nullptr;
    PropContext* m_old = nullptr;
};

TEST_F(ZvFrEngineTest, TexturedModelAndImageListDrawWithTheirTextures) {
    g_files[u"panel.bmp"] = BmpFile(8, 8, 0x336699);
    g_files[u"icons.bmp"] = BmpFile(16, 16, 0xCC0000);
    const uint32_t cell[2] = {16, 16};
    g_list = FrImageListLoad(IMG_FORMAT_ARGB8888, 7, 0, cell, cell, u"icons.bmp", 1);
    ASSERT_NE(g_list, nullptr);
    FrameId a = FrCreate(0, 0, 1, TexturedProc, 0, nullptr);
    FrSetUserData(a, 1);
    FrSetPosition(a, FrPoint{0, 0}, FrSize{100, 100});
    FrameId b = FrCreate(0, 0, 2, TexturedProc, 0, nullptr);
    FrSetUserData(b, 2);
    FrSetPosition(b, FrPoint{400, 300}, FrSize{100, 100});
    Rec().records.clear();
    DrawFrame();

    // The texture ids the two files were opened under (shared by name and flags).
    HGrTexture panel = GrTextureCreateFromFile(u"panel.bmp", 48);
    HGrTexture icons = GrTextureCreateFromFile(u"icons.bmp", 112);
    const uint32_t panelId = GrTextureGetId(panel), iconsId = GrTextureGetId(icons);
    HandleClose(panel);
    HandleClose(icons);
    EXPECT_NE(panelId, iconsId);

    // Each drawn texture set names one of the textures; both appear, each under a material.
    std::vector<uint32_t> drawn;
    uint32_t materials = 0;
    for (const RecRecord& r : RecDrawRecords()) {
        materials += r.opcode == 25;
        if (r.opcode != 22) continue;
        uint32_t n = 0;
        const uint32_t* ids = nullptr;
        DdiTextureSetGetTextures(ByteLoad32(r.bytes.data() + 8), &n, &ids);
        ASSERT_EQ(n, 1u);
        drawn.push_back(ids[0]);
    }
    std::sort(drawn.begin(), drawn.end());
    std::vector<uint32_t> expected = {panelId, iconsId};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(drawn, expected);
    EXPECT_GE(materials, 1u);
    FrDestroy(a);
    FrDestroy(b);
    FrImageListDestroy(g_list);
    g_list = nullptr;
}

// The standard controls draw through the engine: a button's face is a
// solid-colour texture the engine made, showing the face colour.
TEST_F(ZvFrEngineTest, ButtonFaceDrawsAsAnEngineSolidColour) {
    FrameId b = FrCreate(0, 0, 1, CtlBtnProc, 0, nullptr);
    FrSetPosition(b, FrPoint{100, 100}, FrSize{100, 30});
    Rec().records.clear();
    DrawFrame();
    // 4 x 4 pixels of the first level, as the engine decodes them.
    auto pixels = [](uint32_t textureId) {
        std::vector<uint32_t> out(16, 0xDEADBEEFu);
        DdiTextureBlt(textureId, out.data(), IMG_FORMAT_ARGB8888, 16, 0);
        return out;
    };
    // The engine's own solid texture of the face colour (64, 64, 64), for comparison.
    const uint8_t face[4] = {64, 64, 64, 255};
    HGrTexture reference = GrTextureCreateSolidColor(face, 0);
    const std::vector<uint32_t> expected = pixels(GrTextureGetId(reference));
    HandleClose(reference);
    bool found = false;
    for (const RecRecord& r : RecDrawRecords()) {
        if (r.opcode != 22) continue;
        uint32_t n = 0;
        const uint32_t* ids = nullptr;
        DdiTextureSetGetTextures(ByteLoad32(r.bytes.data() + 8), &n, &ids);
        for (uint32_t i = 0; i < n; ++i) found = found || pixels(ids[i]) == expected;
    }
    EXPECT_TRUE(found);
    FrDestroy(b);
}

// The model view shows a model file through the program's own tables: the
// local world's quad (a model on disk here) becomes an instance, and its
// part is drawn in the instance's base colour {0.4, 0.4, 0.5}.
TEST_F(ZvFrEngineTest, ModelViewShowsAModelFileThroughTheEngine) {
    g_files[u"quad.mdl"] = TestReadFile(std::string(ZV_LW_BUILT) + "/quad.mdl");
    ASSERT_FALSE(g_files[u"quad.mdl"].empty());
    FrameId v = FrCreate(0, FRAME_STYLE_VIEWPORT, 1, Ctl3dModelProc, 0, nullptr);
    FrSetPosition(v, FrPoint{0, 0}, FrSize{400, 300});
    const float dir[3] = {0, 0, 1};
    const uint8_t white[3] = {255, 255, 255}, grey[3] = {64, 64, 64};
    Ctl3dModelSetLight(v, dir, white, 1.0f, grey, 0.3f);
    Ctl3dModelSetModel(v, u"quad.mdl");
    EXPECT_EQ(ModelGetInstanceCount(), 1u);
    const float eye[3] = {0, -10, -1};
    Ctl3dModelSetEye(v, eye);
    Rec().records.clear();
    DrawFrame();
    // Draw records carry the part colour (0xAARRGGBB) in word 8.
    bool drawn = false;
    for (const RecRecord& r : RecDrawRecords())
        if ((r.opcode == 23 || r.opcode == 24) && r.bytes.size() >= 36)
            drawn = drawn || ByteLoad32(r.bytes.data() + 32) == 0xFF66667Fu;
    EXPECT_TRUE(drawn);
    FrDestroy(v);
    EXPECT_EQ(ModelGetInstanceCount(), 0u);
    ModelShutdown();
}

// Without a hardware cursor the arrow is drawn last, over the interface.
TEST_F(ZvFrEngineTest, DrawnCursorIsTheLastTexturedDraw) {
    ASSERT_NE(FrCursorGetModel(), nullptr);
    g_files[u"panel.bmp"] = BmpFile(8, 8, 0x336699);
    FrameId a = FrCreate(0, 0, 1, TexturedProc, 0, nullptr);
    FrSetUserData(a, 3);
    FrSetPosition(a, FrPoint{100, 100}, FrSize{200, 150});
    FrShowCursor(1);
    Rec().records.clear();
    DrawFrame();
    std::vector<uint32_t> drawn;
    for (const RecRecord& r : RecDrawRecords()) {
        if (r.opcode != 22) continue;
        uint32_t n = 0;
        const uint32_t* ids = nullptr;
        DdiTextureSetGetTextures(ByteLoad32(r.bytes.data() + 8), &n, &ids);
        ASSERT_EQ(n, 1u);
        drawn.push_back(ids[0]);
    }
    ASSERT_EQ(drawn.size(), 2u);  // the panel, then the cursor
    uint32_t size[2] = {}, levels = 0, flags = 0;
    DdiTextureGetDesc(drawn[1], size, &levels, &flags);
    EXPECT_EQ(size[0], 32u);  // the built-in 32 x 32 arrow
    EXPECT_EQ(size[1], 32u);
    // Hidden again: the next frame draws the panel only.
    FrShowCursor(0);
    Rec().records.clear();
    DrawFrame();
    uint32_t textured = 0;
    for (const RecRecord& r : RecDrawRecords()) textured += r.opcode == 22;
    EXPECT_EQ(textured, 1u);
    FrDestroy(a);
}

// Content is given in client coordinates: a frame far from the screen's
// centre (all of it outside -1..1 without the frame projection) still draws.
TEST_F(ZvFrEngineTest, ContentFarFromTheCentreIsProjectedOntoTheScreen) {
    g_files[u"panel.bmp"] = BmpFile(8, 8, 0x336699);
    FrameId a = FrCreate(0, 0, 1, TexturedProc, 0, nullptr);
    FrSetUserData(a, 3);
    FrSetPosition(a, FrPoint{560, 420}, FrSize{200, 150});
    Rec().records.clear();
    DrawFrame();
    uint32_t textured = 0;
    for (const RecRecord& r : RecDrawRecords()) textured += r.opcode == 22;
    EXPECT_EQ(textured, 1u);
    FrDestroy(a);
}

// An outline's pattern is written into its 32 x 32 texture: texel x of
// every row is the colour where bit x of the pattern is set, else 0.
TEST_F(ZvFrEngineTest, OutlinePatternIsWrittenIntoItsTexture) {
    const float rect[4] = {0, 0, 40, 20};
    const uint32_t colour = 0xFF336699u, pattern = 0xF0F0000Fu;
    HFrModel outline = FrModelOutline(rect, &colour, pattern);
    ASSERT_NE(outline, nullptr);
    GrModel* m = GrModelResolve(outline);
    ASSERT_EQ(m->parts.Count(), 1u);
    const uint32_t id = m->parts[0].material->textureSet->textureIds[0];
    std::vector<uint32_t> got(32 * 32, 0xDEADBEEFu);
    DdiTextureBlt(id, got.data(), IMG_FORMAT_ARGB8888, 32 * 4, 0);
    std::vector<uint32_t> expected(32 * 32);
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x) expected[y * 32 + x] = (pattern >> x) & 1 ? colour : 0;
    EXPECT_EQ(got, expected);
    HandleClose(outline);
}

TEST_F(ZvFrEngineTest, CaptureWritesTheScreenAsABmp) {
    FrCaptureStart(4, 2);
    EXPECT_EQ(GrDevGetModeSetting(nullptr, GR_MODE_CAPTURE, GR_SET_WIDTH), 4u);
    EXPECT_EQ(GrDevGetModeSetting(nullptr, GR_MODE_CAPTURE, GR_SET_HEIGHT), 2u);

    // The recording back end's screen holds the colour the clear recorded.
    const GrColor colour = 0xFF336699u;
    GrDevClear(nullptr, 1, &colour);
    GrDevEndFrame(nullptr);
    std::vector<RecRecord> clears = RecOfOp(DDI_OP_CLEAR);
    ASSERT_FALSE(clears.empty());
    const uint32_t recorded = ByteLoad32(clears.back().bytes.data() + 12);
    EXPECT_EQ(recorded, colour);
    Rec().backBufferPixels.clear();
    for (uint32_t i = 0; i < 4 * 2; ++i)
        for (uint32_t k = 0; k < 4; ++k)
            Rec().backBufferPixels.push_back(static_cast<uint8_t>(recorded >> (8 * k)));

    FrCaptureFrame(u"cap.bmp");
    FrCaptureStop();
    ASSERT_EQ(g_files.count(u"cap.bmp"), 1u);
    const std::vector<uint8_t>& bmp = g_files[u"cap.bmp"];
    // BMP layout: "BM", pixel data offset at 10, width at 18, height at 22,
    // bits per pixel at 28; 24-bit rows of 4 pixels are 12 bytes (already a
    // multiple of 4), each pixel blue, green, red.
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(ByteLoad32(&bmp[18]), 4u);
    const int32_t height = static_cast<int32_t>(ByteLoad32(&bmp[22]));  // negative: top down
    EXPECT_TRUE(height == 2 || height == -2) << height;
    EXPECT_EQ(ByteLoad16(&bmp[28]), 24u);
    const uint32_t data = ByteLoad32(&bmp[10]);
    ASSERT_LE(data + 24, bmp.size());
    for (uint32_t p = 0; p < 8; ++p) {
        EXPECT_EQ(bmp[data + p * 3], 0x99) << p;
        EXPECT_EQ(bmp[data + p * 3 + 1], 0x66) << p;
        EXPECT_EQ(bmp[data + p * 3 + 2], 0x33) << p;
    }
}

}  // namespace

// ---- Frame text through the program's font joins ----

uint32_t TextProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_PAINT) {
        auto* info = reinterpret_cast<FramePaintInfo*>(w);
        if (info->layerMask & (1u << 6))
            FrContentAddText(msg->frameId, u"AB", 2, info->clientRect, 0, FR_TEXT_FRAME_STYLE, 0, 0,
                             nullptr, nullptr, 6);
    }
    return FrDefProc(msg, w, l);
}

TEST_F(ZvFrEngineTest, TextIsLaidOutWithTheEngineFontAndDrawn) {
    const uint32_t white = 0xFFFFFFFFu;
    FrTextDefineStyle(0, 0, 0, &white, u"Plain");
    FrameId f = FrCreate(0, 0, 1, TextProc, 0, nullptr);
    FrSetPosition(f, FrPoint{100, 100}, FrSize{200, 50});
    Rec().records.clear();
    DrawFrame();

    // 800 x 600 through the driver: below a 1280 diagonal, scale 0.9.
    EXPECT_NEAR(FrGetSnapUnit(), 1 / 0.9f, 1e-5);
    EXPECT_NEAR(FrRectGetScreen().width, 800 / 0.9f, 1e-3);
    EXPECT_NEAR(FrRectGetScreen().height, 600 / 0.9f, 1e-3);
    // No font definitions: the built-in font with a line height of 14 grid units.
    const float h = 14 / 0.9f;
    EXPECT_NEAR(FrQueryFontHeight(0), h, 1e-4);

    // One line model in layer 6, drawn in the frame's one batch.
    EXPECT_EQ(FrContentLayerModelCount(f, 6), 1u);
    uint32_t batches = 0;
    for (const RecRecord& r : RecDrawRecords()) batches += r.opcode == 21;
    EXPECT_EQ(batches, 1u);

    // The frame measures what the engine's font measures at the line height.
    HGrFont font = GrFontCreateBuiltIn();
    float width = 0;
    GrFontMeasure(font, u"AB", 2, 1000, h, 0, nullptr, &width);
    HandleClose(font);
    EXPECT_GT(width, 0);
    const float rect[4] = {0, 0, 200, 50};
    FrSize size = FrMeasureText(f, u"AB", 2, rect, 0, FR_TEXT_FRAME_STYLE, 0, nullptr);
    EXPECT_FLOAT_EQ(size.width, width);
    EXPECT_NEAR(size.height, h, 1e-4);

    FrShutdown();
    FrTextShutdown();
    FrFontShutdown();
}

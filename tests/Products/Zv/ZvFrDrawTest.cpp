// The frame system joined to the graphics engine as the program joins them:
// platform events injected into the driver come out as viewports and draw
// batches in the recording back end's trace.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Prop.h"
#include "Base/rtl/Time.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrModel.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"
#include "Engine/graphics/EvtGr.h"
#include "Engine/graphics/GrBackEnd.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPerf.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/RecBackEnd.h"
#include "Products/Zv/ZvFrGraphics.h"
#include "client/core/EvtApi.h"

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
    GrMaterialDesc desc = {4, 0, nullptr, 0, 1, 0, 1};
    g_material = GrMaterialCreateFromDesc(&desc);
    ZvFrGraphicsInstall();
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
    std::vector<std::vector<float>> viewports;
    for (const RecRecord& r : RecOfOp(DDI_OP_VIEWPORT))
        viewports.push_back({F32At(r, 8), F32At(r, 12), F32At(r, 16), F32At(r, 20)});
    const std::vector<std::vector<float>> expected = {
        {0, 0, 1, 1}, {0, 0, 0.5f, 0.5f}, {0, 0, 1, 1}, {0, 0, 1, 1}};
    EXPECT_EQ(viewports, expected);
    EXPECT_EQ(g_renders, std::vector<uint32_t>{v});
    // Three batches of one model each: v's layer 0, v's layer 5, a's layer 0.
    uint32_t batches = 0;
    for (const RecRecord& r : RecDrawRecords()) batches += r.opcode == 21;
    EXPECT_EQ(batches, 3u);

    FrShutdown();
    FrModelFlushTextures();
    HandleClose(g_material);
    HandleClose(device);
    EvtGrShutdown();
    FrSetDriverSteps(nullptr);
    FrSetGraphics(nullptr);
    PropSet(PROP_SLOT_EVENT, nullptr);
    delete ctx;
    PropSetCurrent(old);
    PropDestroy(prop);
    GrModelShutdown();
    GrMatInternShutdown();
    GrTransShutdown();
    GrDevShutdown();
    GrPerfShutdown();
    GrIdShutdown();
    GrSetBackEnds(nullptr);
    TimeSetRealClock(nullptr, nullptr);
    (void)a;
}

}  // namespace

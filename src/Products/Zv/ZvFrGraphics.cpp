#include "Products/Zv/ZvFrGraphics.h"

#include "Engine/graphics/EvtGr.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTrans.h"

namespace {

// Position and one texture coordinate set: x, y, z, u, v.
constexpr GrFvfCode kFrameVertexFormat = 257;

void pBind(HHandle device) { EvtGrSetDevice(device); }
void pApply() { GrDevApplySettings(nullptr); }
void pClear(uint32_t flags) {
    const GrColor black = 0xFF000000u;
    GrDevClear(nullptr, flags, &black);
}
void pEndFrame() { GrDevEndFrame(nullptr); }
uint32_t pGetModeSetting(uint32_t mode, uint32_t id) {
    return GrDevGetModeSetting(nullptr, mode, id);
}
void pSetModeSetting(uint32_t mode, uint32_t id, uint32_t value) {
    GrDevSetModeSetting(nullptr, mode, id, value);
}
void pDrawModels(uint32_t count, const HFrModel* models, uint32_t flags) {
    GrDevDrawModels(nullptr, count, models, flags);
}
void pSetViewport(const float rect[4]) { GrDevSetViewport(nullptr, rect); }
void pSetAlpha(HFrModel model, uint8_t alpha) { GrModelSetAlpha(model, alpha); }
uint32_t pTransMarks(uint32_t stack) { return GrTransGetMarkCount(stack); }
HFrGeoset pGeosetCreate(uint32_t vertexCount, const float* vertices, uint32_t indexCount,
                        const uint16_t* indices, uint32_t flags) {
    return GrGeosetCreate(vertexCount, kFrameVertexFormat, vertices, indexCount, indices, flags);
}
HFrModel pModelCreate(HFrGeoset geoset, HFrMaterial material) {
    return GrModelCreate(1, &geoset, &material, nullptr, nullptr);
}
void pIdentityTransform(HFrModel model) {
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    GrModelSetTransform(model, 0);
    GrTransPop(GR_STACK_WORLD, 1);
}

}  // namespace

FrGraphics ZvFrGraphicsTable() {
    FrGraphics g{};
    g.bindDevice = pBind;
    g.applySettings = pApply;
    g.clear = pClear;
    g.endFrame = pEndFrame;
    g.getModeSetting = pGetModeSetting;
    g.setModeSetting = pSetModeSetting;
    g.drawModels = pDrawModels;
    g.setViewport = pSetViewport;
    g.cacheAcquire = GrModelListCacheAcquire;
    g.cacheRelease = GrModelListCacheRelease;
    g.modelSetAlpha = pSetAlpha;
    g.modelSetVisible = GrModelSetVisible;
    g.modelListSetCamera = GrModelListSetCamera;
    g.transMarks = pTransMarks;
    g.transPop = GrTransPop;
    g.geosetCreate = pGeosetCreate;
    g.modelCreate = pModelCreate;
    g.modelSetTag = GrModelSetTag;
    g.modelSetLayer = GrModelSetLayer;
    g.modelSetIdentityTransform = pIdentityTransform;
    // Screen capture, textures by name, page textures, texture copies and
    // stage materials wait for the engine's texture and material operations.
    return g;
}

void ZvFrGraphicsInstall() {
    FrGraphics g = ZvFrGraphicsTable();
    FrSetGraphics(&g);
}

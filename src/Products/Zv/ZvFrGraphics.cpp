#include "Products/Zv/ZvFrGraphics.h"

#include "Base/rtl/Array.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrFont.h"
#include "Engine/model/Model.h"
#include "Engine/graphics/GrLight.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/model/MdlSeq.h"

namespace {

void pDrawModels(uint32_t count, const HFrModel* models, uint32_t flags) {
    GrDevDrawModels(nullptr, count, models, flags);
}

// The cursor: the default device's hardware cursor and the drawn one's model.
void pSetCursor(HFrTexture texture, const uint32_t hotspot[2]) {
    GrDevSetCursor(nullptr, texture, hotspot);
}
HFrTexture pTextureFromData(uint32_t format, const uint32_t size[2], const void* data,
                            uint32_t flags) {
    const void* table[2] = {data, nullptr};
    return GrTextureCreate(table, format, size, 1, flags);
}
void pModelSetTranslation(HFrModel model, float x, float y, float z) {
    const Vector3 o{x, y, z};
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    GrTransTranslate(GR_STACK_WORLD, &o);
    GrModelSetTransform(model, 0);
    GrTransPop(GR_STACK_WORLD, 1);
}

}  // namespace

FrGraphics ZvFrGraphicsTable() {
    FrGraphics g{};
    g.drawModels = pDrawModels;
    g.cacheAcquire = GrModelListCacheAcquire;
    g.cacheRelease = GrModelListCacheRelease;
    g.modelListSetCamera = GrModelListSetCamera;
    g.fontCreate = GrFontCreate;
    g.fontCreateBuiltIn = GrFontCreateBuiltIn;
    g.fontAddRange = GrFontAddRange;
    g.fontGetSize = GrFontGetSize;
    g.fontMeasure = GrFontMeasure;
    g.fontBuildModel = GrFontBuildModel;
    g.setCursor = pSetCursor;
    g.textureCreateFromData = pTextureFromData;
    g.textureDuplicate = GrTextureDuplicate;
    g.modelSetMaterial = GrModelSetMaterial;
    g.modelSetTranslation = pModelSetTranslation;
    return g;
}

// ---- The standard controls' table ----------------------------------------------

namespace {

HHandle pCtlLightZoneCreate() { return GrLightZoneCreate(0); }
void pCtlLightEnable(HHandle light, uint32_t on) {
    if (on)
        GrLightEnable(light);
    else
        GrLightDisable(light);
}
// A model instance at the position; the model library always gives one (a
// model without data shows its placeholder).
HHandle pCtlModelInstanceCreate(const char16_t* name, const float position[3], uint32_t flags) {
    const Vector3 at = {position[0], position[1], position[2]};
    return ModelCreate(name, &at, flags, nullptr);
}
}  // namespace

CtlGraphics ZvCtlGraphicsTable() {
    CtlGraphics g{};
    g.modelListSetCamera = GrModelListSetCamera;
    g.modelListSetLightZone = GrModelListSetLightZone;
    g.drawModels = pDrawModels;
    g.lightZoneCreate = pCtlLightZoneCreate;
    g.lightCreateInZone = GrLightCreateInZone;
    g.lightSetDirection = GrLightSetDirection;
    g.lightSetAmbient = GrLightSetAmbient;
    g.lightEnable = pCtlLightEnable;
    g.modelInstanceSetSequence = ModelSetSequenceById;
    g.modelInstanceCreate = pCtlModelInstanceCreate;
    g.modelInstanceUpdate = ModelUpdate;
    return g;
}

void ZvFrGraphicsInstall() {
    FrGraphics g = ZvFrGraphicsTable();
    FrSetGraphics(&g);
    CtlGraphics c = ZvCtlGraphicsTable();
    CtlSetGraphics(&c);
}

#include "Products/Zv/Map/CompassDraw.h"

#include "Base/rtl/File.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTex2d.h"
#include "Products/Zv/Map/Compass.h"

HHandle CompassTextureFromFile(uint32_t fileId, uint32_t textureFlags) {
    if (!fileId) return 0;
    char16_t name[16] = {};
    FileMakeName(FileId(fileId), name);
    return GrTextureCreateFromFile(name, textureFlags);
}

HHandle CompassMaterial(HHandle texture, uint32_t op, uint32_t stageWord, uint32_t blend,
                        uint32_t transformSlot) {
    if (!texture) return 0;
    return GrMatCreate(1, &texture, &op, &stageWord, nullptr, &transformSlot, COMPASS_MAT_FLAGS,
                       blend);
}

HHandle CompassRectModel(HHandle texture, const float rect[4], uint32_t uvLayout, uint32_t op,
                         uint32_t stageWord, uint32_t blend) {
    const HHandle m = CompassMaterial(texture, op, stageWord, blend);
    if (!m) return 0;
    const HHandle model = GrBuildRectModel(rect, uvLayout, 0, m);
    HandleClose(m);
    if (model) GrModelSetLayer(model, COMPASS_MODEL_LAYER);
    return model;
}

HHandle CompassCreateIconModel(const char16_t* imageName) {
    if (!imageName) return 0;
    const HHandle t = GrTextureCreateFromFile(imageName, 0);
    if (!t) return 0;
    static const float kUnit[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
    const HHandle model = CompassRectModel(t, kUnit, 1, 4, 2458, 11);
    HandleClose(t);
    return model;
}

HHandle CompassCreateIconModelFromFile(uint32_t fileId) {
    char16_t name[16] = {};
    FileMakeName(FileId(fileId), name);
    return CompassCreateIconModel(name);
}

// The texture task's stages while the terrain is untextured: every chunk
// gets one grey material, made in the last stage.
#include "Engine/Map/TrnTexStage.h"

#include "Base/rtl/EdAssert.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnTask.h"
#include "Engine/graphics/GrPrim.h"

namespace {

// Colour bytes blue, green, red, alpha of the untextured ground.
constexpr uint8_t kTrnPlainColor[4] = {96, 144, 128, 255};

uint32_t pNextStage(TrnTask* task) {
    ++task->phase;
    return 1;
}

}  // namespace

void TrnTexBuildCornerOrder(Terrain*, TrnChunk*) {}
void TrnTexLightChunk(Terrain*, TrnChunk*) {}

uint32_t TrnTexStageShadow(Terrain*, TrnChunk*, TrnTask* task, int32_t*) {
    return pNextStage(task);
}
uint32_t TrnTexStageLight(Terrain*, TrnChunk*, TrnTask* task, int32_t*) { return pNextStage(task); }
uint32_t TrnTexStageCompose(Terrain*, TrnChunk*, TrnTask* task, int32_t*) {
    return pNextStage(task);
}
uint32_t TrnTexStageReduce(Terrain*, TrnChunk*, TrnTask* task, int32_t*) {
    return pNextStage(task);
}

uint32_t TrnTexStageCreate(Terrain*, TrnChunk* chunk, TrnTask*, int32_t*) {
    ASSERTMSG(chunk != nullptr, "TrnTex");
    HHandle material = GrMatCreateSolidColor(kTrnPlainColor, 0x3E0, 0);
    if (material != nullptr) {
        TrnChunkSetMaterial(chunk, material);
        HandleClose(material);
    }
    return 1;
}

void TrnTexFreeWork(Terrain*, TrnChunk*) {}
uint32_t TrnTexGetMode(const Terrain*) { return 0; }
void TrnTexSetDetail(Terrain*, uint32_t) {}

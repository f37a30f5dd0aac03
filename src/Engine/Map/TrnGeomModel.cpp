// Chunk geometry into graphics objects: the pending geosets, the swap into
// the chunk's model and the model's texture transform.
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnGeom.h"
#include "Engine/Map/TrnLod.h"
#include "Engine/Map/TrnTable.h"
#include "Engine/Map/TrnTexStage.h"
#include "Engine/Map/TrnUpdate.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTrans.h"

namespace {

constexpr uint32_t kTrnLodFvf = 0x105;
constexpr uint32_t kTrnFullFvf = 0xF05;
constexpr uint32_t kTrnModelLayer = 5;

HHandle& pSlot(TrnChunk* chunk, uint32_t slot) { return chunk->handles[slot]; }

bool pSameKind(uint32_t flags, uint32_t pendingBit) {
    return ((flags & pendingBit) != 0) == ((flags & kTrnChunkModelFull) != 0);
}

// Moves the pending handle into the current slot, closing the old one.
void pTakePending(TrnChunk* chunk, uint32_t pending, uint32_t current) {
    HandleCloseSafe(pSlot(chunk, current));
    pSlot(chunk, current) = pSlot(chunk, pending);
    pSlot(chunk, pending) = nullptr;
}

}  // namespace

void TrnGeoCreatePending(TrnUpdateState* s, const Terrain* t, TrnChunk* chunk) {
    ASSERTMSG(s != nullptr && t != nullptr && chunk != nullptr, "TrnGeom");
    HHandle geometry;
    if (chunk->stateFlags & kTrnChunkFullDetail) {
        ASSERTMSG(s->fullVertices != nullptr, "TrnGeom: no full-detail vertices");
        uint16_t* indices = static_cast<uint16_t*>(ALLOC(2 * 6144));
        TrnFillQuadIndices(indices);
        geometry = GrGeosetCreate(kTrnFullVertexCount, kTrnFullFvf, s->fullVertices, 6144, indices,
                                  GR_GEOSET_ADOPT_INDICES | GR_GEOSET_ADOPT_VERTICES);
        s->fullVertices = nullptr;
    } else {
        TrnGeoBuildLodVertices(s, t, chunk->column, chunk->row);
        geometry =
            GrGeosetCreate(kTrnVertexCount, kTrnLodFvf, s->lodVertices.Data(), 0, nullptr, 0);
    }
    if (geometry == nullptr) return;
    TrnChunkSetGeometry(chunk, geometry);
    HandleClose(geometry);
}

void TrnGeoApplyPending(TrnChunk* chunk, Terrain* t) {
    ASSERTMSG(chunk != nullptr && t != nullptr, "TrnGeom");
    uint32_t& flags = chunk->stateFlags;
    HHandle& model = pSlot(chunk, kTrnSlotModel);
    if (pSlot(chunk, kTrnSlotGeometry) != nullptr) {
        HandleCloseSafe(pSlot(chunk, kTrnSlotOverlay));
        pSlot(chunk, kTrnSlotOverlay) = nullptr;
        if (model != nullptr && pSameKind(flags, kTrnChunkPendingGeometryFull)) {
            pTakePending(chunk, kTrnSlotGeometry, kTrnSlotCurrentGeometry);
            GrModelSetPartGeometry(model, 0, pSlot(chunk, kTrnSlotCurrentGeometry));
        }
    }
    if (pSlot(chunk, kTrnSlotMaterial) != nullptr && model != nullptr &&
        pSameKind(flags, kTrnChunkPendingMaterialFull)) {
        pTakePending(chunk, kTrnSlotMaterial, kTrnSlotCurrentMaterial);
        GrModelSetPartMaterial(model, 0, pSlot(chunk, kTrnSlotCurrentMaterial));
    }
    // A change of kind waits until both the geometry and the material of
    // the new kind are there; then the chunk gets a new model.
    const bool geometryFull = (flags & kTrnChunkPendingGeometryFull) != 0;
    const bool materialFull = (flags & kTrnChunkPendingMaterialFull) != 0;
    if (pSlot(chunk, kTrnSlotGeometry) != nullptr && pSlot(chunk, kTrnSlotMaterial) != nullptr &&
        geometryFull == materialFull) {
        pTakePending(chunk, kTrnSlotGeometry, kTrnSlotCurrentGeometry);
        pTakePending(chunk, kTrnSlotMaterial, kTrnSlotCurrentMaterial);
        HandleCloseSafe(model);
        HHandle geometry = pSlot(chunk, kTrnSlotCurrentGeometry);
        HHandle material = pSlot(chunk, kTrnSlotCurrentMaterial);
        model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
        if (model != nullptr) {
            GrTransPush(GR_STACK_WORLD);
            GrTransIdentity(GR_STACK_WORLD);
            GrModelSetTransform(model, 0);
            GrTransPop(GR_STACK_WORLD, 1);
            GrModelSetLayer(model, kTrnModelLayer);
        }
        if (geometryFull)
            flags |= kTrnChunkModelFull;
        else
            flags &= ~kTrnChunkModelFull;
    }
    if (chunk->newIndices.Count() != 0) {
        HHandle geometry = pSlot(chunk, kTrnSlotCurrentGeometry);
        if (!(flags & (kTrnChunkFullDetail | kTrnChunkModelFull)) && geometry != nullptr) {
            if (GrGeosetSetIndices(geometry, chunk->indexCount, chunk->newIndices.Data(),
                                   chunk->vertexCount, 0))
                chunk->geometryWords[2] = chunk->indexCount / 3;
        }
        chunk->newIndices.Free();
    }
    flags &= ~(kTrnChunkNearPending | kTrnChunkDirty);
    if (model != nullptr && TrnTexGetMode(t) == 1) TrnGeoSetTextureTransform(t, chunk, model);
}

void TrnGeoSetTextureTransform(const Terrain* t, const TrnChunk* chunk, HHandle model) {
    ASSERTMSG(t != nullptr && chunk != nullptr && TrnTexGetMode(t) == 1, "TrnGeom");
    const float sx = 1.0f / float(t->chunksAcross), sy = 1.0f / float(t->chunksDown);
    GrTransPush(GR_STACK_TEXTURE);
    GrTransIdentity(GR_STACK_TEXTURE);
    const Vector3 offset = {float(chunk->column) * sx - sx / 64.0f,
                            float(chunk->row) * sy - sy / 64.0f, 0.0f};
    GrTransTranslate(GR_STACK_TEXTURE, &offset);
    const Vector3 scale = {sx, sy, 0.0f};
    GrTransScale3(GR_STACK_TEXTURE, &scale);
    GrModelSetTexTransform(model, 0);
    GrTransPop(GR_STACK_TEXTURE, 1);
}

void TrnGeoUpdateOverlay(TrnChunk* chunk, Terrain* t) {
    ASSERTMSG(chunk != nullptr && t != nullptr, "TrnGeom");
    if (t->display == 0 && pSlot(chunk, kTrnSlotOverlay) != nullptr) {
        HandleClose(pSlot(chunk, kTrnSlotOverlay));
        pSlot(chunk, kTrnSlotOverlay) = nullptr;
    }
}

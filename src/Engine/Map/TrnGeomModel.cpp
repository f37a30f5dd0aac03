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
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTrans.h"

namespace {

constexpr uint32_t kTrnLodFvf = 0x105;
constexpr uint32_t kTrnFullFvf = 0xF05;
constexpr uint32_t kTrnModelLayer = 5;

// Returns a reference so that callers can both close a slot's handle and overwrite it in place.
HHandle& pSlot(TrnChunk* chunk, uint32_t slot) { return chunk->handles[slot]; }

// True when the pending part and the current model are both full detail or both level of detail,
// the condition for swapping a part without a new model.
bool pSameKind(uint32_t flags, uint32_t pendingBit) {
    return ((flags & pendingBit) != 0) == ((flags & kTrnChunkModelFull) != 0);
}

// Moves the pending handle into the current slot, closing the old one.
void pTakePending(TrnChunk* chunk, uint32_t pending, uint32_t current) {
    HandleCloseSafe(pSlot(chunk, current));
    pSlot(chunk, current) = pSlot(chunk, pending);
    // The handle now belongs to the current slot; leaving it here too would get it closed twice.
    pSlot(chunk, pending) = nullptr;
}

}  // namespace

// The chunk's full-detail flag picks the kind. The full-detail path needs s->fullVertices filled
// beforehand and uses it up, while the other path fills the shared array itself and leaves the
// indices to TrnGeoApplyPending.
void TrnGeoCreatePending(TrnUpdateState* s, const Terrain* t, TrnChunk* chunk) {
    ASSERTMSG(s != nullptr && t != nullptr && chunk != nullptr, "TrnGeom");
    HHandle geometry;
    if (chunk->stateFlags & kTrnChunkFullDetail) {
        ASSERTMSG(s->fullVertices != nullptr, "TrnGeom: no full-detail vertices");
        // Six indices for each of the 32 * 32 cells, two bytes apiece.
        uint16_t* indices = static_cast<uint16_t*>(ALLOC(2 * 6144));
        TrnFillQuadIndices(indices);
        geometry = GrGeosetCreate(kTrnFullVertexCount, kTrnFullFvf, s->fullVertices, 6144, indices,
                                  GR_GEOSET_ADOPT_INDICES | GR_GEOSET_ADOPT_VERTICES);
        // The geoset has adopted the block, so the update must not free it or use it for another
        // chunk.
        s->fullVertices = nullptr;
    } else {
        TrnGeoBuildLodVertices(s, t, chunk->column, chunk->row);
        // Without the adopt flags the vertex array stays with the update, which refills it for the
        // next chunk.
        geometry =
            GrGeosetCreate(kTrnVertexCount, kTrnLodFvf, s->lodVertices.Data(), 0, nullptr, 0);
    }
    if (geometry == nullptr) return;
    TrnChunkSetGeometry(chunk, geometry);
    // Drops the local handle; from here on the chunk's pending slot stands for the geometry.
    HandleClose(geometry);
}

// A pending part of the model's own kind is swapped in at once. One of the other kind stays in its
// slot, and the old model stays in place, until its partner arrives, so full-detail geometry is
// never paired with a level-of-detail material or the reverse.
void TrnGeoApplyPending(TrnChunk* chunk, Terrain* t) {
    ASSERTMSG(chunk != nullptr && t != nullptr, "TrnGeom");
    uint32_t& flags = chunk->stateFlags;
    HHandle& model = pSlot(chunk, kTrnSlotModel);
    if (pSlot(chunk, kTrnSlotGeometry) != nullptr) {
        // The outline was built from the earlier heights. Emptying the slot lets
        // TrnGeoUpdateOverlay build a new one, as it returns early while an overlay exists.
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
    // Reached with both slots filled only if there is no model yet or the kind changes, since a
    // matching part was already taken above and its slot cleared.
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
            // The vertices already hold world coordinates, so the model needs an identity
            // transform. The push and pop preserve whatever the caller had on the stack.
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
        // The new list names level-of-detail vertices, so it is applied only if the chunk both
        // wants and currently shows that kind. Full-detail geometry has carried its own indices
        // since creation.
        if (!(flags & (kTrnChunkFullDetail | kTrnChunkModelFull)) && geometry != nullptr) {
            // The third geometry word holds the triangle count, so 384 indices store 128. It
            // changes only when the geoset accepted the list.
            if (GrGeosetSetIndices(geometry, chunk->indexCount, chunk->newIndices.Data(),
                                   chunk->vertexCount, 0))
                chunk->geometryWords[2] = chunk->indexCount / 3;
        }
        // Freed even when it was not applied, so a list is offered to the geometry just once.
        chunk->newIndices.Free();
    }
    flags &= ~(kTrnChunkNearPending | kTrnChunkDirty);
    // Set on each pass, because the model may have been replaced above and a new one lacks the
    // transform.
    if (model != nullptr && TrnTexGetMode(t) == 1) TrnGeoSetTextureTransform(t, chunk, model);
}

void TrnGeoSetTextureTransform(const Terrain* t, const TrnChunk* chunk, HHandle model) {
    ASSERTMSG(t != nullptr && chunk != nullptr && TrnTexGetMode(t) == 1, "TrnGeom");
    const float sx = 1.0f / float(t->chunksAcross), sy = 1.0f / float(t->chunksDown);
    GrTransPush(GR_STACK_TEXTURE);
    GrTransIdentity(GR_STACK_TEXTURE);
    // The shift is the chunk's place in the terrain less half a cell, a cell being 1/32 of a
    // chunk. For column 2 of 4, sx is 0.25 and the x offset 0.5 - 0.00390625 = 0.49609375.
    const Vector3 offset = {float(chunk->column) * sx - sx / 64.0f,
                            float(chunk->row) * sy - sy / 64.0f, 0.0f};
    GrTransTranslate(GR_STACK_TEXTURE, &offset);
    const Vector3 scale = {sx, sy, 0.0f};
    GrTransScale3(GR_STACK_TEXTURE, &scale);
    GrModelSetTexTransform(model, 0);
    GrTransPop(GR_STACK_TEXTURE, 1);
}

namespace {

struct OutlineMesh {
    Array<float> vertices;  // x, y, z
    Array<uint16_t> indices;
};

// One line of the outline overlay over 32 sample steps from sample (x, y)
// of the terrain, step (dx, dy): per step the two samples lifted by 50 and
// moved 12 units to either side across the line, and the two samples on
// the ground, as two slanted strips.
void pOutlineLine(const Terrain* t, uint32_t x, uint32_t y, uint32_t dx, uint32_t dy,
                  OutlineMesh* mesh) {
    constexpr float kLift = 50.0f, kSide = 12.0f, kCell = 96.0f;
    // Across the line in world units.
    const float ax = dy ? kSide : 0.0f, ay = dx ? kSide : 0.0f;
    // Steps share no vertices: each adds 6 vertices and 12 indices, so a line has 192 and 384.
    for (uint32_t k = 0; k < 32; ++k) {
        const uint32_t sx[2] = {x + k * dx, x + (k + 1) * dx};
        const uint32_t sy[2] = {y + k * dy, y + (k + 1) * dy};
        // Counted from the mesh, not from k, so a second line can be appended to the same mesh;
        // its first base is then 192.
        const uint16_t base = uint16_t(mesh->vertices.Count() / 3);
        float p[2][3];
        for (uint32_t i = 0; i < 2; ++i) {
            p[i][0] = t->rect[0] + kCell * float(sx[i]);
            p[i][1] = t->rect[3] - kCell * float(sy[i]);
            p[i][2] = *t->map.heights.Cell(sx[i], sy[i]);
        }
        for (uint32_t i = 0; i < 2; ++i)
            for (float side : {1.0f, -1.0f}) {
                mesh->vertices.Append(p[i][0] + side * ax);
                mesh->vertices.Append(p[i][1] + side * ay);
                // Up is toward negative z, as the -2 in the sample normals shows, so subtracting
                // raises the point.
                mesh->vertices.Append(p[i][2] - kLift);
            }
        for (uint32_t i = 0; i < 2; ++i)
            for (uint32_t c = 0; c < 3; ++c) mesh->vertices.Append(p[i][c]);
        // Lifted: 0, 1 at the first sample, 2, 3 at the second; ground 4, 5.
        static const uint16_t kStrips[12] = {4, 0, 5, 5, 0, 2, 4, 1, 5, 5, 1, 3};
        // Triangles 4 0 5 and 5 0 2 form the strip on one side, 4 1 5 and 5 1 3 the one on the
        // other, meeting along the ground line. With base 6 the first becomes 10 6 11.
        for (uint16_t q : kStrips) mesh->indices.Append(uint16_t(base + q));
    }
}

// Nothing is adopted, so the mesh keeps its arrays and the caller owns the returned handle.
HHandle pOutlineGeoset(const OutlineMesh& mesh) {
    return GrGeosetCreate(mesh.vertices.Count() / 3, 1, mesh.vertices.Data(), mesh.indices.Count(),
                          mesh.indices.Data(), 0);
}

HHandle pOutlineMaterial(const uint8_t color[4]) {
    HHandle texture = GrTextureCreateSolidColorDefault(color);
    const uint32_t op = 7;
    HHandle material = GrMatCreate(1, &texture, &op, nullptr, nullptr, nullptr, 192, 0);
    // The material was created with this texture; only the local handle is given up here.
    HandleCloseSafe(texture);
    return material;
}

}  // namespace

void TrnGeoUpdateOverlay(TrnChunk* chunk, Terrain* t) {
    ASSERTMSG(chunk != nullptr && t != nullptr, "TrnGeom");
    HHandle& overlay = pSlot(chunk, kTrnSlotOverlay);
    if (t->display == 0) {
        HandleCloseSafe(overlay);
        overlay = nullptr;
        return;
    }
    // An existing overlay is kept as it is; TrnGeoApplyPending drops it when new geometry arrives.
    if (overlay != nullptr) return;
    static const uint8_t kGreen[4] = {0, 255, 0, 96}, kRed[4] = {255, 15, 15, 96};
    const uint32_t x0 = 32 * chunk->column, y0 = 32 * chunk->row;
    OutlineMesh meshes[3];
    const uint8_t* colors[3] = {kGreen, kRed, kRed};
    uint32_t parts = 1;
    // The first sample row and the first sample column; the middle row of
    // the chunks one in from the top and bottom, the middle column of those
    // one in from the sides.
    pOutlineLine(t, x0, y0, 1, 0, &meshes[0]);
    pOutlineLine(t, x0, y0, 0, 1, &meshes[0]);
    // Leaves out the outermost chunks, so the red lines stop one chunk short of the terrain's
    // sides.
    const bool innerColumn = chunk->column != 0 && chunk->column + 1 != t->chunksAcross;
    const bool innerRow = chunk->row != 0 && chunk->row + 1 != t->chunksDown;
    // Adding 2 to the row avoids the unsigned wrap of chunksDown - 2 on a small terrain. On 8 x 8
    // chunks, chunk (1, 1) passes this test and the next, giving three parts, the size of the
    // arrays; chunk (3, 1) passes only this one.
    if ((chunk->row == 1 || chunk->row + 2 == t->chunksDown) && innerColumn)
        pOutlineLine(t, x0, y0 + 16, 1, 0, &meshes[parts++]);
    if ((chunk->column == 1 || chunk->column + 2 == t->chunksAcross) && innerRow)
        pOutlineLine(t, x0 + 16, y0, 0, 1, &meshes[parts++]);
    HHandle geometry[3] = {}, material[3] = {};
    for (uint32_t i = 0; i < parts; ++i) {
        geometry[i] = pOutlineGeoset(meshes[i]);
        material[i] = pOutlineMaterial(colors[i]);
    }
    overlay = GrModelCreate(parts, geometry, material, nullptr, nullptr);
    if (overlay != nullptr) {
        GrTransPush(GR_STACK_WORLD);
        GrTransIdentity(GR_STACK_WORLD);
        GrModelSetTransform(overlay, 0);
        GrTransPop(GR_STACK_WORLD, 1);
    }
    // The model was created from these parts, so the local handles are released whether or not
    // that succeeded.
    for (uint32_t i = 0; i < parts; ++i) {
        HandleCloseSafe(geometry[i]);
        HandleCloseSafe(material[i]);
    }
}

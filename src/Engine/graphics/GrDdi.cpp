/*
 * Builds the table of engine functions that a device back end calls. GrDdiCallbackTable owns the
 * one instance, and GrDdiCallbacksInit writes this module's entries, then lets the material and
 * texture modules run their own set-up. Back ends call slots directly, so the set-up has to come
 * before any back end uses the table.
 */
#include "Engine/graphics/GrDdi.h"

#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrDyn.h"
#include "Engine/graphics/GrFvf.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPerf.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTrans.h"

namespace {

void pNoOp() {}

}  // namespace

DdiCallbacks& GrDdiCallbackTable() {
    // Created with null slots on the first call; its address stays the same afterwards, so a back
    // end can keep the pointer.
    static DdiCallbacks table{};
    return table;
}

void GrDdiCallbacksInit() {
    GrFvfRegisterConverters();
    // Assignment goes by field name, so the order here is free; back ends depend on the field
    // order in DdiCallbacks.
    DdiCallbacks& t = GrDdiCallbackTable();
    t.noOp = pNoOp;
    t.deviceGetConstants = DdiDeviceGetConstants;
    t.deviceGetSetting = DdiDeviceGetSetting;
    t.deviceGetMode = DdiDeviceGetMode;
    t.deviceGetParentWindow = DdiDeviceGetReserved;
    t.deviceGetName = DdiDeviceGetName;
    t.deviceSetSetting = DdiDeviceSetSetting;
    t.deviceSelectMode = DdiDeviceSelectMode;
    t.deviceNotifyReset = DdiDeviceNotifyReset;
    t.geometryGetFvf = DdiGeometryGetFvf;
    t.geometryGetIndexCount = DdiGeometryGetIndexCount;
    t.geometryGetVertexCount = DdiGeometryGetVertexCount;
    t.geometryCopy = DdiGeometryCopy;
    t.vertexPlaneDistances = DdiVertexPlaneDistances;
    t.vertexConvert = DdiVertexConvert;
    t.idSetResident = DdiIdSetResident;
    t.perfAddCounter = GrPerfAddCounter;
    t.perfGraphGetInfo = DdiPerfGraphGetInfo;
    t.perfGraphSetMask = DdiPerfGraphSetValue;
    t.cameraGetView = DdiCameraGetView;
    t.textureSetGetTextures = DdiTextureSetGetTextures;
    t.geosetGetIndices = DdiGeosetGetIndices;
    t.vertexBlockGet = DdiVertexBlockGet;
    t.modelGetTag = DdiModelGetTag;
    t.cameraGetDepthRows = DdiCameraGetDepthRows;
    t.modelGetTransformCount = DdiModelGetTransformCount;
    t.modelGetTransforms = DdiModelGetTransforms;
    t.modelGetStageTransforms = DdiModelGetStageTransforms;
    t.modelGetTextureTransforms = DdiModelGetTextureTransforms;
    // Slots 23 to 37 are not assigned above and stay null until their modules fill them.
    GrMatCallbacksInit();
    GrTexCallbacksInit();
}

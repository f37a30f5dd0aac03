#include "Engine/graphics/GrDdi.h"

#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrPerf.h"
#include "Engine/graphics/GrTrans.h"

namespace {

void pNoOp() {}

}  // namespace

DdiCallbacks& GrDdiCallbackTable() {
    static DdiCallbacks table{};
    return table;
}

void GrDdiCallbacksInit() {
    DdiCallbacks& t = GrDdiCallbackTable();
    t.noOp = pNoOp;
    t.deviceGetConstants = DdiDeviceGetConstants;
    t.deviceGetSetting = DdiDeviceGetSetting;
    t.deviceGetMode = DdiDeviceGetMode;
    t.deviceGetParentWindow = DdiDeviceGetParentWindow;
    t.deviceGetName = DdiDeviceGetName;
    t.deviceSetSetting = DdiDeviceSetSetting;
    t.deviceSelectMode = DdiDeviceSelectMode;
    t.deviceNotifyReset = DdiDeviceNotifyReset;
    t.idSetResident = DdiIdSetResident;
    t.perfAddCounter = GrPerfAddCounter;
    t.perfGraphGetInfo = DdiPerfGraphGetInfo;
    t.perfGraphSetMask = DdiPerfGraphSetValue;
    t.cameraGetView = DdiCameraGetView;
}

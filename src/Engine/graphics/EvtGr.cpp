/*
 * Keeps a single device handle in a function-local static. Setting it also installs the end hook,
 * and both ways of closing it reset it to null, so that another device can be set afterwards.
 */
#include "Engine/graphics/EvtGr.h"

#include "Base/rtl/EdAssert.h"
#include "client/core/EvtApi.h"

namespace {

struct EvtGrState {
    HGrDevice device = nullptr;
};

EvtGrState& pState() {
    static EvtGrState s;
    return s;
}

}  // namespace

void EvtGrSetDevice(HGrDevice device) {
    EvtGrState& s = pState();
    ASSERTMSG(device != nullptr, "no graphics device");
    ASSERTMSG(s.device == nullptr, "graphics device already set");
    s.device = HandleDuplicate(device);
    EvtSetInteractiveEndHook(EvtGrReleaseDevice);
    ASSERTMSG(GrDevApplySettings(s.device), "Failed to validate Gr device");
}

void EvtGrReleaseDevice() {
    EvtGrState& s = pState();
    ASSERTMSG(s.device != nullptr, "no graphics device set");
    HandleClose(s.device);
    s.device = nullptr;
}

HGrDevice EvtGrGetDevice() { return pState().device; }

// Unlike EvtGrReleaseDevice, this accepts that no device is held and then leaves the hook alone.
void EvtGrShutdown() {
    EvtGrState& s = pState();
    if (s.device == nullptr) return;
    HandleClose(s.device);
    s.device = nullptr;
    EvtSetInteractiveEndHook(nullptr);
}

// The game window of a Direct3D 8 device: the shared window template
// bound to this back end's device, settings and window procedure.

#include "Engine/graphics/Dx8/DxDev.h"
#include "Engine/graphics/Dx8/DxOverlay.h"
#include "Engine/graphics/DxCommon/GrDxPrecision.h"
#include "Engine/graphics/DxCommon/GrDxWindow.h"

namespace {

// Resolves the template's calls at compile time: apart from BeforeCreate, each function forwards
// to its counterpart in this back end and adds no logic of its own.
struct Traits {
    using Device = DxDevice;
    using Precision = CGrDxPrecision;
    static constexpr uint32_t kCapHal = DX_CAP_HAL;
    static constexpr uint32_t kCompatSwallowSetCursor = DX_COMPAT_SWALLOW_SETCURSOR;
    // Points at the free function at the end, which hands its messages back to Window::Handle; the
    // two form a loop between template and back end.
    static constexpr WNDPROC Proc = DxWindowProc;

    static uint32_t GetSetting(Device* d, uint32_t id, uint32_t fallback, bool* isSet = nullptr) {
        return DxGetSetting(d, id, fallback, isSet);
    }
    static void ReportSetting(Device* d, uint32_t mode, uint32_t id, uint32_t value) {
        DxReportSetting(d, mode, id, value);
    }
    static uint32_t ApplySettings(Device* d, uint32_t mask) { return DxApplySettings(d, mask); }
    static bool ApplyingSettings() { return DxApplyingSettings(); }
    // A reference, so the template changes the back end's own counter and not a copy.
    static uint32_t& WindowCount() { return DxWindowCount(); }
    static void CaptureDesktop(Device* d) { DxCaptureDesktop(d); }
    static void OverlayKey(Device* d, UINT message, WPARAM ch) { DxOverlayKey(d, message, ch); }
    // Left empty because this back end has no work to do at this step of the template.
    static void BeforeCreate(Device*) {}
};

using Window = GrDxWindow<Traits>;

}  // namespace

bool DxCreateWindow(DxDevice* d) { return Window::Create(d); }
void DxComputeClientRect(DxDevice* d) { Window::ComputeClientRect(d); }
void DxApplyWindowStyle(DxDevice* d) { Window::ApplyStyle(d); }
void DxMoveWindow(DxDevice* d) { Window::Move(d); }
void DxDestroyCursor(DxDevice* d) { Window::FreeCursor(d); }
void DxBuildCursor(DxDevice* d) { Window::BuildCursor(d); }
uint32_t DxOpSetCursor(DxDevice* d, const uint32_t* record) {
    return Window::OpSetCursor(d, record);
}
uint32_t DxOpDestroyWindow(DxDevice* d) { return Window::OpDestroyWindow(d); }

// The WNDPROC signature carries no device, so Handle has only the window handle and the message
// arguments to work from.
LRESULT CALLBACK DxWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Window::Handle(window, message, wParam, lParam);
}

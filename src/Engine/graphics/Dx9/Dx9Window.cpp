// The game window of a Direct3D 9 device: the shared window template
// bound to this back end's device, settings and window procedure.

#include "Engine/graphics/Dx9/Dx9Dev.h"
#include "Engine/graphics/Dx9/Dx9Overlay.h"
#include "Engine/graphics/DxCommon/GrDxPrecision.h"
#include "Engine/graphics/DxCommon/GrDxWindow.h"

namespace {

// Binds this back end to the shared window template at compile time. GrDxWindow calls these
// members by name, so a changed name or signature breaks the instantiation below, not a call at
// run time.
struct Traits {
    using Device = Dx9Device;
    using Precision = CGrDxPrecision;
    static constexpr uint32_t kCapHal = DX9_CAP_HAL;
    static constexpr uint32_t kCompatSwallowSetCursor = DX9_COMPAT_SWALLOW_SETCURSOR;
    // Closes a loop: the template names this procedure for its windows, and the procedure hands
    // its messages back to Window::Handle.
    static constexpr WNDPROC Proc = Dx9WindowProc;

    static uint32_t GetSetting(Device* d, uint32_t id, uint32_t fallback, bool* isSet = nullptr) {
        return Dx9GetSetting(d, id, fallback, isSet);
    }
    static void ReportSetting(Device* d, uint32_t mode, uint32_t id, uint32_t value) {
        Dx9ReportSetting(d, mode, id, value);
    }
    static uint32_t ApplySettings(Device* d, uint32_t mask) { return Dx9ApplySettings(d, mask); }
    static bool ApplyingSettings() { return Dx9ApplyingSettings(); }
    // Returns a reference, so the template changes the back end's own count and not a copy.
    static uint32_t& WindowCount() { return Dx9WindowCount(); }
    static void CaptureDesktop(Device* d) { Dx9CaptureDesktop(d); }
    static void OverlayKey(Device* d, UINT message, WPARAM ch) { Dx9OverlayKey(d, message, ch); }
    // Making a window takes the version word the driver rules read.
    static void BeforeCreate(Device*) { Dx9OsVersionWord() = Dx9GetHooks().OsVersion(); }
};

using Window = GrDxWindow<Traits>;

}  // namespace

// Traits and Window have internal linkage, so other source files reach this instantiation through
// the plain functions from here to the end.
bool Dx9CreateWindow(Dx9Device* d) { return Window::Create(d); }
void Dx9ComputeClientRect(Dx9Device* d) { Window::ComputeClientRect(d); }
void Dx9ApplyWindowStyle(Dx9Device* d) { Window::ApplyStyle(d); }
void Dx9MoveWindow(Dx9Device* d) { Window::Move(d); }
void Dx9DestroyCursor(Dx9Device* d) { Window::FreeCursor(d); }
void Dx9BuildCursor(Dx9Device* d) { Window::BuildCursor(d); }
uint32_t Dx9OpSetCursor(Dx9Device* d, const uint32_t* record) {
    return Window::OpSetCursor(d, record);
}
uint32_t Dx9OpDestroyWindow(Dx9Device* d) { return Window::OpDestroyWindow(d); }
void Dx9HideMomWindow() { Window::HideMomWindow(); }
void Dx9StickyKeysOff(Dx9Device* d) { Window::StickyKeysOff(d); }
void Dx9StickyKeysRestore(Dx9Device* d) { Window::StickyKeysRestore(d); }

// Windows calls this with no device argument; Handle has to start from the window handle and the
// message alone.
LRESULT CALLBACK Dx9WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Window::Handle(window, message, wParam, lParam);
}

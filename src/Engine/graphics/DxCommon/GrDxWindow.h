/*
 * Runs one window per device through static functions that keep their state in the device. Create
 * makes the window, WM_CREATE stores the device pointer in the window's user data, and Handle
 * fetches it from there for the messages that follow. Mode changes asked for by the user go
 * through pSwitchMode into T::ApplySettings. ComputeClientRect settles the client rectangle and
 * reports it as settings; Move reads the settings back and widens them by the frame margins that
 * Create measured. T::ApplyingSettings keeps moves and sizes made during an apply from being
 * stored as the user's choice.
 */
#pragma once
// The game window of the Direct3D back ends, written once over the back end's
// device: its class and creation, its placement and style in the display
// modes, the hardware cursor built from an engine texture, and the window
// procedure, which hands input to the platform's input queue and turns
// Alt+Enter and maximizing into display mode changes.
// Display modes, setting ids and change bits are the shared ones (GrDxLife.h).
// A back end instantiates GrDxWindow with traits that name its types and calls:
//   Device, Precision, Format                    the back end's types
//   kCapHal, kCompatSwallowSetCursor             its adapter and compatibility flags
//   GetSetting, ReportSetting, ApplySettings, ApplyingSettings, WindowCount,
//   CaptureDesktop, OverlayKey                   the back end's device calls
//   BeforeCreate(device)                         work before the first window
//   Proc                                         the back end's window procedure
// Windows only; it includes no Direct3D header.

#include <windows.h>

#include <concepts>
#include <cstdint>
#include <cstring>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/DxCommon/GrDxLife.h"
#include "Engine/graphics/GrDdi.h"
#include "platform/ImeInput.h"
#include "platform/OsInput.h"

// The traits contract of the window (above): a missing member fails the
// instantiation with its name.
template <class T>
concept GrDxWindowTraits = requires(typename T::Device* d, uint32_t u, bool* isSet, UINT m,
                                    WPARAM w) {
    typename T::Device;
    typename T::Precision;
    { T::kCapHal } -> std::convertible_to<uint32_t>;
    { T::kCompatSwallowSetCursor } -> std::convertible_to<uint32_t>;
    { T::Proc } -> std::convertible_to<WNDPROC>;
    { T::GetSetting(d, u, u, isSet) } -> std::convertible_to<uint32_t>;
    { T::GetSetting(d, u, u) } -> std::convertible_to<uint32_t>;
    // This call and the unbraced ones below only have to compile; their return type is left open.
    T::ReportSetting(d, u, u, u);
    { T::ApplySettings(d, u) } -> std::convertible_to<uint32_t>;
    { T::ApplyingSettings() } -> std::convertible_to<bool>;
    { T::WindowCount() } -> std::same_as<uint32_t&>;
    T::CaptureDesktop(d);
    T::OverlayKey(d, m, w);
    T::BeforeCreate(d);
};

template <GrDxWindowTraits T>
struct GrDxWindow {
    using Device = typename T::Device;

    static constexpr wchar_t kClassName[] = L"Halvoric_Dx_Window_Class";
    // Side of the cursor image in pixels. BuildCursor collects a mask row in one uint32_t, so it
    // depends on the value 32.
    static constexpr uint32_t kCursorSize = 32;

    // Null until WM_CREATE has stored the pointer and again once WM_DESTROY has cleared it; Handle
    // then passes the message straight to DefWindowProcW.
    static Device* pDevice(HWND window) {
        return reinterpret_cast<Device*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    }

    // An invisible cursor: AND bits of 1 keep the screen pixel and XOR bits of 0 leave it
    // unchanged. The caller owns the handle.
    static HCURSOR pBlankCursor() {
        int w = GetSystemMetrics(SM_CXCURSOR);
        int h = GetSystemMetrics(SM_CYCURSOR);
        // Bytes per row of a one-bit plane, rounded up to a multiple of four: 32 pixels give 4
        // bytes, 48 pixels give 6 and so 8.
        int pitch = ((w + 7) / 8 + 3) & ~3;
        Array<uint8_t> andPlane;
        andPlane.GrowCount(static_cast<uint32_t>(pitch * h));
        std::memset(andPlane.Data(), 0xFF, andPlane.Count());
        Array<uint8_t> xorPlane;
        xorPlane.GrowCount(static_cast<uint32_t>(pitch * h), true);
        return CreateCursor(GetModuleHandleW(nullptr), 0, 0, w, h, andPlane.Data(),
                            xorPlane.Data());
    }

    // Hides the first top-level window of this class and sends it the destroy messages directly,
    // as DestroyWindow fails for a window of another thread. SendMessageA waits until the receiver
    // has dealt with the message.
    static void HideMomWindow() {
        HWND mom = FindWindowA("MOM Class", nullptr);
        if (mom == nullptr) return;
        ShowWindow(mom, SW_HIDE);
        SendMessageA(mom, WM_DESTROY, 0, 0);
        SendMessageA(mom, WM_NCDESTROY, 0, 0);
    }

    static bool pRegisterClass(HCURSOR cursor) {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        // The program's own icon has resource id 1; without one the system's stock icon is used.
        HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(1));
        if (icon == nullptr) icon = LoadIconW(nullptr, IDI_WINLOGO);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
        wc.lpfnWndProc = T::Proc;
        wc.hInstance = instance;
        wc.hIcon = icon;
        wc.hCursor = cursor;
        // Without a brush Windows does not paint the background itself; Handle answers
        // WM_ERASEBKGND to match.
        wc.hbrBackground = nullptr;
        wc.lpszClassName = kClassName;
        if (RegisterClassExW(&wc) != 0) return true;
        if (GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
        // One class name serves both back ends, each with its own procedure, which
        // would take the other back end's device for its own: take the class over
        // once the other's windows are gone, and make no window while they live.
        WNDCLASSEXW known{};
        known.cbSize = sizeof(known);
        // The same procedure means that this back end registered the class earlier, so it can be
        // used again.
        if (GetClassInfoExW(instance, kClassName, &known) && known.lpfnWndProc == T::Proc)
            return true;
        return UnregisterClassW(kClassName, instance) && RegisterClassExW(&wc) != 0;
    }

    // Null, for want of a callback table, an entry in it or a parent, means a top-level window to
    // ComputeClientRect, ApplyStyle and Move; anything else makes the window a child without
    // margins.
    static HWND pParent(Device* d) {
        if (d->cb == nullptr || d->cb->deviceGetParentWindow == nullptr) return nullptr;
        return reinterpret_cast<HWND>(d->cb->deviceGetParentWindow(d->id));
    }

    // Saves the current settings in d->sticky and clears only the hotkey flag, so that tapping
    // Shift repeatedly in the game does not bring up the sticky keys prompt. Pair it with
    // StickyKeysRestore: a second call in a row would save the flags already changed here.
    static void StickyKeysOff(Device* d) {
        d->sticky.cbSize = sizeof(STICKYKEYS);
        SystemParametersInfoW(SPI_GETSTICKYKEYS, sizeof(STICKYKEYS), &d->sticky, 0);
        if (d->sticky.dwFlags & SKF_HOTKEYACTIVE) {
            STICKYKEYS off = d->sticky;
            off.dwFlags &= ~SKF_HOTKEYACTIVE;
            SystemParametersInfoW(SPI_SETSTICKYKEYS, sizeof(STICKYKEYS), &off, 0);
        }
    }

    // Writes the saved settings back only if the hotkey was on, that is, if StickyKeysOff changed
    // something. Zeroing the copy makes a second call do nothing.
    static void StickyKeysRestore(Device* d) {
        if (d->sticky.dwFlags & SKF_HOTKEYACTIVE)
            SystemParametersInfoW(SPI_SETSTICKYKEYS, sizeof(STICKYKEYS), &d->sticky, 0);
        d->sticky = STICKYKEYS{};
    }

    // Full screen confines the pointer to d->client, which is in screen coordinates and must have
    // been set by ComputeClientRect before; the other modes lift the limit.
    static void pClipCursor(Device* d) {
        if (d->mode == kGrDxModeFullscreen) {
            ClipCursor(&d->client);
        } else {
            ClipCursor(nullptr);
        }
    }

    // Only tells the client which mode is wanted; nothing changes on screen until T::ApplySettings
    // runs.
    static void pSelect(Device* d, uint32_t mode) {
        if (d->cb && d->cb->deviceSelectMode) d->cb->deviceSelectMode(d->id, mode, 0);
    }

    // Alt+Enter and maximize: select a mode and apply; back to the previous one on failure.
    static void pSwitchMode(Device* d, uint32_t target) {
        // Read before anything is applied, so that the fallback below returns to the mode that was
        // in force.
        uint32_t previous = d->mode;
        pSelect(d, target);
        bool ok = T::ApplySettings(d, kGrDxChangeRecover) != 0;
        // A full-screen mode can fail because of its refresh rate alone, so a second attempt runs
        // with the rate at 0. If that fails too, the old rate is put back, but only if one had
        // been set.
        if (!ok && target == kGrDxModeFullscreen) {
            bool isSet = false;
            uint32_t refresh = T::GetSetting(d, kGrDxSetRefresh, 0, &isSet);
            T::ReportSetting(d, kGrDxModeFullscreen, kGrDxSetRefresh, 0);
            ok = T::ApplySettings(d, kGrDxChangeRecover) != 0;
            if (!ok && isSet) T::ReportSetting(d, kGrDxModeFullscreen, kGrDxSetRefresh, refresh);
        }
        if (!ok) {
            pSelect(d, previous);
            T::ApplySettings(d, kGrDxChangeRecover);
        }
    }

    // Makes the window and measures its frame; false when the class or the window cannot be made.
    // CreateWindowExW sends WM_CREATE before it returns, so Handle has already stored the device
    // pointer and called T::CaptureDesktop by the time the code below goes on.
    static bool Create(Device* d) {
        HCURSOR blank = pBlankCursor();
        HideMomWindow();
        // Gives the window its first rectangle here and serves ComputeClientRect later as the
        // limit for position and size.
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &d->workArea, 0);
        ImeInit();
        T::BeforeCreate(d);
        bool registered = pRegisterClass(blank);
        const char* name = d->cb && d->cb->deviceGetName ? d->cb->deviceGetName(d->id) : nullptr;
        wchar_t title[256];
        // The conversion returns 0 when it fails, for example when the name does not fit into 256
        // characters with its terminator; the title is then empty.
        if (MultiByteToWideChar(CP_ACP, 0, name ? name : "Untitled", -1, title, 256) == 0)
            title[0] = 0;
        title[255] = 0;
        const RECT& wa = d->workArea;
        // The last argument, d, reaches WM_CREATE as lpCreateParams.
        HWND window = registered
                          ? CreateWindowExW(0, kClassName, title, WS_OVERLAPPEDWINDOW, wa.left,
                                            wa.top, wa.right - wa.left, wa.bottom - wa.top, nullptr,
                                            nullptr, GetModuleHandleW(nullptr), d)
                          : nullptr;
        if (blank) DestroyCursor(blank);
        if (window == nullptr) return false;
        d->window = window;
        ImeSetWindow(reinterpret_cast<uintptr_t>(window));
        RECT wr;
        RECT cr;
        GetWindowRect(window, &wr);
        GetClientRect(window, &cr);
        // GetClientRect counts from the client corner and GetWindowRect from the screen corner, so
        // the client rectangle is mapped to the screen, as two points, before the two are
        // compared.
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&cr), 2);
        // Thickness of the frame on each side: a window at x 100 whose client area starts at 108
        // has a left margin of 8. The top margin includes the caption.
        d->margins.left = cr.left - wr.left;
        d->margins.top = cr.top - wr.top;
        d->margins.right = wr.right - cr.right;
        d->margins.bottom = wr.bottom - cr.bottom;
        return true;
    }

    // Settles d->client in screen coordinates: a starting rectangle chosen by mode, then the
    // position and size settings that are set, then the limits of the work area outside full
    // screen. The result is reported back for the current mode, so that the settings hold the
    // values really used and not the ones asked for.
    static void ComputeClientRect(Device* d) {
        // This default remains the starting point when the mode is neither full screen nor
        // windowed.
        RECT r{0, 0, 256, 256};
        if (d->mode == kGrDxModeFullscreen) {
            r.right = static_cast<LONG>(d->desktopMode.Width);
            r.bottom = static_cast<LONG>(d->desktopMode.Height);
        } else if (d->mode == kGrDxModeWindowed) {
            // Starting from the present rectangle leaves the window where it is when no position
            // or size is set.
            GetClientRect(d->window, &r);
            MapWindowPoints(d->window, nullptr, reinterpret_cast<POINT*>(&r), 2);
            bool xSet = false;
            bool ySet = false;
            uint32_t x = T::GetSetting(d, kGrDxSetX, 0, &xSet);
            uint32_t y = T::GetSetting(d, kGrDxSetY, 0, &ySet);
            LONG w = r.right - r.left;
            LONG h = r.bottom - r.top;
            // Settings are unsigned, but a monitor left of or above the primary one has negative
            // coordinates, so the value is turned back into a signed one. The width and height
            // taken above keep the size when the corner moves.
            if (xSet) r.left = static_cast<int32_t>(x);
            if (ySet) r.top = static_cast<int32_t>(y);
            r.right = r.left + w;
            r.bottom = r.top + h;
        }
        bool wSet = false;
        bool hSet = false;
        uint32_t w = T::GetSetting(d, kGrDxSetWidth, 0, &wSet);
        uint32_t h = T::GetSetting(d, kGrDxSetHeight, 0, &hSet);
        if (wSet) r.right = r.left + static_cast<LONG>(w);
        if (hSet) r.bottom = r.top + static_cast<LONG>(h);
        if (d->mode != kGrDxModeFullscreen) {
            // A child window has no frame of its own, so its client area may use the whole work
            // area.
            RECT m = pParent(d) ? RECT{0, 0, 0, 0} : d->margins;
            const RECT& wa = d->workArea;
            uint32_t width = static_cast<uint32_t>(r.right - r.left);
            uint32_t height = static_cast<uint32_t>(r.bottom - r.top);
            // The limit applies to the frame: with the work area starting at 0 and a left margin
            // of 8, the client area starts at 8 or further right.
            if (r.left < wa.left + m.left) r.left = wa.left + m.left;
            if (r.top < wa.top + m.top) r.top = wa.top + m.top;
            // Largest client size that still leaves room for the frame: a work area 1920 wide with
            // margins of 8 on both sides allows 1904.
            uint32_t maxW = static_cast<uint32_t>(wa.right - wa.left - m.left - m.right);
            uint32_t maxH = static_cast<uint32_t>(wa.bottom - wa.top - m.top - m.bottom);
            if (width > maxW) width = maxW;
            if (height > maxH) height = maxH;
            r.right = r.left + static_cast<LONG>(width);
            r.bottom = r.top + static_cast<LONG>(height);
        }
        d->client = r;
        T::ReportSetting(d, d->mode, kGrDxSetX, static_cast<uint32_t>(r.left));
        T::ReportSetting(d, d->mode, kGrDxSetY, static_cast<uint32_t>(r.top));
        T::ReportSetting(d, d->mode, kGrDxSetWidth, static_cast<uint32_t>(r.right - r.left));
        T::ReportSetting(d, d->mode, kGrDxSetHeight, static_cast<uint32_t>(r.bottom - r.top));
    }

    // Keeps only the visible bit of the old style and builds the rest anew. A parent takes
    // precedence over the mode; without one, full screen becomes a topmost popup, windowed gets
    // the normal frame, and the hidden mode leaves the style as it was.
    static void ApplyStyle(Device* d) {
        LONG_PTR style = GetWindowLongPtrW(d->window, GWL_STYLE) & WS_VISIBLE;
        HWND parent = pParent(d);
        HWND order = HWND_NOTOPMOST;
        if (parent) {
            SetParent(d->window, parent);
            style |= WS_CHILD;
        } else if (d->mode == kGrDxModeFullscreen) {
            style |= WS_POPUP | WS_SYSMENU;
            order = HWND_TOPMOST;
        } else if (d->mode == kGrDxModeWindowed) {
            style |= WS_OVERLAPPEDWINDOW;
        } else {
            return;
        }
        SetWindowLongPtrW(d->window, GWL_STYLE, style);
        // SWP_FRAMECHANGED makes Windows work out the frame again, without which the new style
        // would not fully take effect. Position and size are left to Move.
        SetWindowPos(d->window, order, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED | SWP_NOACTIVATE);
    }

    // Settings describe the client area, while MoveWindow wants the outer rectangle. With margins
    // of 8 left and right, a client area at x 108 and 800 wide becomes a window at x 100 and 816
    // wide.
    static void Move(Device* d) {
        if (d->mode == kGrDxModeHidden) return;
        int32_t x = static_cast<int32_t>(T::GetSetting(d, kGrDxSetX, 0));
        int32_t y = static_cast<int32_t>(T::GetSetting(d, kGrDxSetY, 0));
        int32_t w = static_cast<int32_t>(T::GetSetting(d, kGrDxSetWidth, 0));
        int32_t h = static_cast<int32_t>(T::GetSetting(d, kGrDxSetHeight, 0));
        if (d->mode == kGrDxModeFullscreen) {
            ASSERTMSG(x == 0 && y == 0, "full-screen window away from the origin");
            // Handle stores no size for SIZE_MAXIMIZED but still passes the message on to the
            // input queue.
            SendMessageW(d->window, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(w, h));
        } else if (pParent(d) == nullptr) {
            x -= d->margins.left;
            y -= d->margins.top;
            w += d->margins.left + d->margins.right;
            h += d->margins.top + d->margins.bottom;
        }
        MoveWindow(d->window, x, y, w, h, TRUE);
    }

    // The window class and the screen must let go of the cursor first, because a cursor in use
    // must not be destroyed.
    static void FreeCursor(Device* d) {
        if (d->cursor == nullptr) return;
        if (d->window) SetClassLongPtrW(d->window, GCLP_HCURSOR, 0);
        SetCursor(nullptr);
        DestroyCursor(d->cursor);
        d->cursor = nullptr;
    }

    // Builds d->cursor from the texture in d->cursorTexture and makes it the current and the class
    // cursor. With the id 0xFFFFFFFF or without the blit callback, the old cursor is still removed
    // and none takes its place. The device owns the result until FreeCursor.
    static void BuildCursor(Device* d) {
        FreeCursor(d);
        // Repeated here because FreeCursor returns early when there is no cursor, which would
        // leave the class cursor from pRegisterClass in place.
        if (d->window) SetClassLongPtrW(d->window, GCLP_HCURSOR, 0);
        SetCursor(nullptr);
        if (d->cursorTexture == 0xFFFFFFFFu || d->cb == nullptr || d->cb->textureBlt == nullptr)
            return;
        bool wide = GrDxIsFormat32(d->displayMode.Format);
        uint8_t mask[kCursorSize * kCursorSize] = {};
        // Large enough for four bytes per pixel; a 16-bit display fills only the first half.
        uint32_t colour[kCursorSize * kCursorSize] = {};
        // The first blit yields one byte of coverage per pixel, the second the colours at the
        // depth of the display.
        d->cb->textureBlt(d->cursorTexture, mask, 12, kCursorSize, 0);
        d->cb->textureBlt(d->cursorTexture, colour, wide ? 0 : 5,
                          wide ? 4 * kCursorSize : 2 * kCursorSize, 0);
        uint8_t andMask[kCursorSize * 4] = {};
        for (uint32_t y = 0; y < kCursorSize; ++y) {
            uint32_t bits = 0;
            for (uint32_t x = 0; x < kCursorSize; ++x) {
                // Coverage of 128 or more is opaque. Below that the AND bit is set and the colour
                // is zeroed, since any colour left there would be XORed into the screen.
                if (mask[y * kCursorSize + x] >= 128) continue;
                bits |= 0x80000000u >> x;
                if (wide)
                    colour[y * kCursorSize + x] = 0;
                else
                    reinterpret_cast<uint16_t*>(colour)[y * kCursorSize + x] = 0;
            }
            // A one-bit bitmap has its leftmost pixel in the top bit of the first byte, so the
            // word is stored high byte first. A transparent pixel at x 9 sets 0x00400000, which
            // ends up as 0x40 in the second byte.
            andMask[y * 4 + 0] = static_cast<uint8_t>(bits >> 24);
            andMask[y * 4 + 1] = static_cast<uint8_t>(bits >> 16);
            andMask[y * 4 + 2] = static_cast<uint8_t>(bits >> 8);
            andMask[y * 4 + 3] = static_cast<uint8_t>(bits);
        }
        HBITMAP maskBitmap = CreateBitmap(kCursorSize, kCursorSize, 1, 1, andMask);
        HBITMAP colourBitmap = CreateBitmap(kCursorSize, kCursorSize, 1, wide ? 32 : 16, colour);
        ICONINFO info{};
        // FALSE asks for a cursor; the hotspot counts only then.
        info.fIcon = FALSE;
        info.xHotspot = d->hotX;
        info.yHotspot = d->hotY;
        info.hbmMask = maskBitmap;
        info.hbmColor = colourBitmap;
        d->cursor = CreateIconIndirect(&info);
        // CreateIconIndirect copies both bitmaps, so they are still ours to delete.
        DeleteObject(maskBitmap);
        DeleteObject(colourBitmap);
        SetCursor(d->cursor);
        if (d->window)
            SetClassLongPtrW(d->window, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(d->cursor));
    }

    // Takes the texture id and the hotspot from words 2 to 4 of the record and keeps them in the
    // device, where BuildCursor reads them. The id 0xFFFFFFFF removes the cursor and also counts
    // as success.
    static uint32_t OpSetCursor(Device* d, const uint32_t* record) {
        if (!(d->adapter.caps & T::kCapHal)) return DDI_RESULT_NOT_POSSIBLE;
        d->cursorTexture = record[2];
        d->hotX = record[3];
        d->hotY = record[4];
        BuildCursor(d);
        return DDI_RESULT_OK;
    }

    // DestroyWindow sends WM_DESTROY to Handle before it returns, and that clears d->window. It
    // must run on the thread that created the window.
    static uint32_t OpDestroyWindow(Device* d) {
        if (d->window == nullptr) return DDI_RESULT_OK;
        DestroyWindow(d->window);
        ASSERTMSG(d->window == nullptr, "WM_DESTROY did not clear the window");
        return DDI_RESULT_OK;
    }

    // Window procedure body. The switch acts on the message, then the input queue sees it, even
    // when it was handled; DefWindowProcW gets it only if neither claimed it.
    static LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        // Lives for the whole call, so it spans all the work below.
        typename T::Precision precision;
        if (message == WM_CREATE) {
            auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
            auto* d = static_cast<Device*>(cs->lpCreateParams);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(d));
            if (d) {
                // Set already here, because more messages arrive before CreateWindowExW returns to
                // Create.
                d->window = window;
                T::CaptureDesktop(d);
            }
        }
        Device* d = pDevice(window);
        bool handled = false;
        LRESULT result = 0;
        bool minimized = IsIconic(window) != FALSE;
        if (d != nullptr) {
            switch (message) {
                case WM_DESTROY:
                    // A device in the hidden mode leaves the count alone, and setting that mode
                    // here keeps the window from being counted off twice. When the count is 0, the
                    // message loop is told to quit.
                    if (d->mode != kGrDxModeHidden) {
                        d->mode = kGrDxModeHidden;
                        uint32_t& n = T::WindowCount();
                        if (n) --n;
                        if (n == 0) {
                            SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
                            PostQuitMessage(0);
                        }
                    }
                    ImeShutdown(reinterpret_cast<uintptr_t>(window));
                    // From here on the window and the device no longer know each other: the input
                    // queue is skipped below, and later messages such as WM_NCDESTROY find no
                    // device.
                    d->window = nullptr;
                    ClipCursor(nullptr);
                    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
                    break;
                case WM_MOVE:
                    // Only moves by the user are stored. A minimized window is parked far off
                    // screen, and that position must not become a setting.
                    if (!T::ApplyingSettings() && !minimized) {
                        // The halves are signed: 0xFFF8 is -8 and has to be widened with its sign
                        // to survive as a setting.
                        auto x = static_cast<int16_t>(LOWORD(lParam));
                        auto y = static_cast<int16_t>(HIWORD(lParam));
                        if (d->cb && d->cb->deviceSetSetting) {
                            d->cb->deviceSetSetting(d->id, d->mode, kGrDxSetX,
                                                    static_cast<uint32_t>(int32_t(x)), 1);
                            d->cb->deviceSetSetting(d->id, d->mode, kGrDxSetY,
                                                    static_cast<uint32_t>(int32_t(y)), 1);
                        }
                    }
                    break;
                case WM_SIZE:
                    // Minimized and maximized sizes are not sizes the user chose for the window,
                    // so the stored ones stay.
                    if (!T::ApplyingSettings() && wParam != SIZE_MINIMIZED &&
                        wParam != SIZE_MAXIMIZED) {
                        auto w = static_cast<int16_t>(LOWORD(lParam));
                        auto h = static_cast<int16_t>(HIWORD(lParam));
                        if (d->cb && d->cb->deviceSetSetting) {
                            d->cb->deviceSetSetting(d->id, d->mode, kGrDxSetWidth,
                                                    static_cast<uint32_t>(int32_t(w)), 1);
                            d->cb->deviceSetSetting(d->id, d->mode, kGrDxSetHeight,
                                                    static_cast<uint32_t>(int32_t(h)), 1);
                        }
                    }
                    break;
                // DefWindowProcW would destroy the window here. It is kept, and the input queue
                // below still receives the message.
                case WM_CLOSE:
                    handled = true;
                    break;
                case WM_ERASEBKGND:
                    handled = true;
                    // Nonzero says that the background is erased.
                    result = 1;
                    break;
                case WM_SETCURSOR:
                    // When swallowed, DefWindowProcW does not put the class cursor back.
                    handled = (d->adapter.compat & T::kCompatSwallowSetCursor) != 0;
                    break;
                case WM_ACTIVATEAPP:
                    // In the background the process drops to idle priority and gives back the
                    // user's sticky keys and the free pointer.
                    SetPriorityClass(GetCurrentProcess(),
                                     wParam ? NORMAL_PRIORITY_CLASS : IDLE_PRIORITY_CLASS);
                    if (wParam) {
                        StickyKeysOff(d);
                        pClipCursor(d);
                    } else {
                        StickyKeysRestore(d);
                        ClipCursor(nullptr);
                    }
                    break;
                case WM_DISPLAYCHANGE:
                    // Changes that arrive during an apply are ignored, which keeps ApplySettings
                    // from being entered again from here.
                    if (d->mode == kGrDxModeWindowed && !T::ApplyingSettings()) {
                        T::CaptureDesktop(d);
                        T::ApplySettings(d, kGrDxChangeDisplay);
                    }
                    break;
                case WM_NCHITTEST:
                    if (d->mode == kGrDxModeFullscreen) {
                        // The whole window counts as client area, so no edge or caption can be
                        // dragged.
                        handled = true;
                        result = HTCLIENT;
                    }
                    break;
                case WM_SYSCOMMAND: {
                    // Windows uses the low four bits itself: a double click on the caption arrives
                    // as 0xF032 and must match SC_MAXIMIZE, 0xF030.
                    uint32_t command = static_cast<uint32_t>(wParam & 0xFFF0);
                    if (command == SC_MAXIMIZE) {
                        if (minimized) ShowWindow(window, SW_RESTORE);
                        pSwitchMode(d, kGrDxModeFullscreen);
                        handled = true;
                    } else if (command == SC_KEYMENU) {
                        // For SC_KEYMENU lParam holds the key pressed with Alt. Other keys are
                        // swallowed too, or DefWindowProcW would go looking for a menu.
                        if (lParam == VK_RETURN &&
                            (d->mode == kGrDxModeFullscreen || d->mode == kGrDxModeWindowed))
                            pSwitchMode(d, d->mode == kGrDxModeFullscreen ? kGrDxModeWindowed
                                                                          : kGrDxModeFullscreen);
                        handled = true;
                    }
                    break;
                }
                case WM_MOUSEMOVE:
                    // Set again on each move, since nothing else restores it when WM_SETCURSOR is
                    // swallowed.
                    if (d->cursor) SetCursor(d->cursor);
                    break;
                case WM_CHAR:
                case WM_SYSCHAR:
                    T::OverlayKey(d, message, wParam);
                    break;
                default:
                    break;
            }
            // Checked again after the switch, because WM_DESTROY clears the window and a mode
            // change may have altered the mode.
            if (d->window != nullptr && d->mode != kGrDxModeHidden &&
                OsInputWindowMessage(reinterpret_cast<uintptr_t>(window), message, wParam,
                                     static_cast<uintptr_t>(lParam)) != 0)
                return result;
        }
        if (handled) return result;
        return DefWindowProcW(window, message, wParam, lParam);
    }
};

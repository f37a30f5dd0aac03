// The splash window: a plain GDI window of 512 x 360 titled "Zarvane" that
// paints the status line, the files line, the progress bar and, after a
// failure, the failure panel with its "OK" button.
#include <windows.h>

#include <cstring>

#include "client/net/DnSplash.h"

struct DnSplashWindow {
    // Null when creation failed; Show and Destroy then skip their window calls, and Pump keeps
    // reporting an open window.
    HWND hwnd;
    DnSplashShown shown;
    bool closed;
    bool okPressed;
};

namespace {

// In client coordinates, shared by the painting and the click test so that both agree on where the
// button is.
const RECT kOk = {400, 308, 484, 332};
const char kFailure[] =
    "Unable To Connect\n\nZarvane is unable to connect to the Halvoric network. Please verify "
    "that your Internet connection is working, or try again in a few minutes.";

// FillRect leaves out the right and bottom edges, so neighbouring fills meet without overlapping.
// The brush must be deleted after each call, or repaints would use up GDI handles.
void pFill(HDC dc, int l, int t, int r, int b, COLORREF colour) {
    RECT rc = {l, t, r, b};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
}

void pText(HDC dc, const char* text, int l, int t, int r, int b, COLORREF colour, UINT flags) {
    RECT rc = {l, t, r, b};
    SetTextColor(dc, colour);
    DrawTextA(dc, text, -1, &rc, flags);
}

void pPaint(DnSplashWindow* w, HDC dc) {
    // Striped background.
    for (int y = 0; y < 360; y += 4)
        pFill(dc, 0, y, 512, y + 4, (y / 4) % 2 ? RGB(24, 24, 28) : RGB(32, 32, 36));
    SetBkMode(dc, TRANSPARENT);
    pText(dc, "Zarvane", 28, 60, 484, 140, RGB(0xE0, 0xE0, 0xE0),
          DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    const DnSplashShown& s = w->shown;
    // The status and the files text share one rectangle, aligned to its left and right ends.
    pText(dc, s.status, 28, 234, 484, 254, RGB(0xE0, 0xE0, 0xE0), DT_LEFT | DT_SINGLELINE);
    pText(dc, s.files, 28, 234, 484, 254, RGB(0xE0, 0xE0, 0xE0), DT_RIGHT | DT_SINGLELINE);
    pFill(dc, 28, 254, 484, 278, RGB(0x46, 0x46, 0x46));
    // The full bar is 456 pixels wide: 25 percent gives 114, so the fill ends at x = 142.
    int fill = 28 + static_cast<int>((484 - 28) * s.percent / 100);
    pFill(dc, 28, 254, fill, 278, RGB(0x70, 0x90, 0xC0));
    char percent[8];
    wsprintfA(percent, "%u%%", s.percent);
    pText(dc, percent, 28, 254, 484, 278, RGB(0xE0, 0xE0, 0xE0),
          DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // Painted last, because the panel covers the status line and the bar.
    if (s.page == 2) {
        pFill(dc, 20, 180, 492, 340, RGB(0xC0, 0x20, 0x40));
        pText(dc, kFailure, 24, 184, 470, 334, RGB(0xFF, 0xFF, 0xE0), DT_LEFT | DT_WORDBREAK);
        pFill(dc, kOk.left, kOk.top, kOk.right, kOk.bottom, RGB(0xE0, 0xE0, 0xC0));
        pText(dc, "OK", kOk.left, kOk.top, kOk.right, kOk.bottom, RGB(0x20, 0x20, 0x20),
              DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}

// Messages that arrive while CreateWindowA runs, or after Destroy cleared the pointer, find w
// null, hence the test before each use.
LRESULT CALLBACK pProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* w = reinterpret_cast<DnSplashWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            if (w) pPaint(w, dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_LBUTTONUP: {
            // Each half is a signed 16-bit number; without the cast, -1 would read as 65535.
            POINT p = {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
            if (w && w->shown.page == 2 && PtInRect(&kOk, p)) w->okPressed = true;
            return 0;
        }
        case WM_KEYDOWN:
            if (w && w->shown.page == 2 && wp == VK_RETURN) w->okPressed = true;
            return 0;
        case WM_CLOSE:
            // No quit message is posted: Pump reports the closing through this flag, and Destroy
            // reads it to avoid destroying the window twice.
            if (w) w->closed = true;
            DestroyWindow(hwnd);
            return 0;
        default:
            return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

}  // namespace

DnSplashWindow* DnSplashWindowCreate() {
    static bool registered = false;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    if (!registered) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = pProc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = "ZvSplash";
        RegisterClassA(&wc);
        registered = true;
    }
    auto* w = new DnSplashWindow{};
    RECT rc = {0, 0, 512, 360};
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    // Grows the rectangle by the frame and caption so that the client area stays 512 x 360, the
    // size pPaint assumes.
    AdjustWindowRect(&rc, style, FALSE);
    int x = (GetSystemMetrics(SM_CXSCREEN) - (rc.right - rc.left)) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - (rc.bottom - rc.top)) / 2;
    w->hwnd = CreateWindowA("ZvSplash", "Zarvane", style, x, y, rc.right - rc.left,
                            rc.bottom - rc.top, nullptr, nullptr, instance, nullptr);
    if (w->hwnd) {
        SetWindowLongPtrA(w->hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
        ShowWindow(w->hwnd, SW_SHOW);
        UpdateWindow(w->hwnd);
    }
    return w;
}

void DnSplashWindowShow(DnSplashWindow* w, const DnSplashShown& shown) {
    w->shown = shown;
    if (w->hwnd) {
        // No background erase is needed, since pPaint covers the whole client area. UpdateWindow
        // then paints at once instead of waiting for the next Pump.
        InvalidateRect(w->hwnd, nullptr, FALSE);
        UpdateWindow(w->hwnd);
    }
}

bool DnSplashWindowPump(DnSplashWindow* w, bool* okPressed) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    *okPressed = w->okPressed;
    // A press stays latched until a Pump hands it over, and is reported once.
    w->okPressed = false;
    return !w->closed;
}

void DnSplashWindowDestroy(DnSplashWindow* w) {
    if (w->hwnd && !w->closed) {
        // Cleared first, so that messages sent during destruction no longer reach the window state
        // about to be deleted.
        SetWindowLongPtrA(w->hwnd, GWLP_USERDATA, 0);
        DestroyWindow(w->hwnd);
    }
    delete w;
}

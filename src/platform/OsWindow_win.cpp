// The program's dialog windows: the window table, the class
// "Halvoric_Dialog_Class", painting through a DIB section and GDI text.

#include <windows.h>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "platform/OsInput.h"
#include "platform/OsWindow.h"

namespace {

struct IFont {
    HFONT handle;
    uint32_t height;
};

// The state behind one COsWindow, found by its slot. A null owner marks a free record, a null
// window one that is not open, and paintDc is set only while pPaint runs, the time when text can
// be drawn or measured.
struct OsWindowRecord {
    HBITMAP bitmap;
    uint8_t* pixels;
    Array<IFont>* fonts;
    HDC paintDc;
    COsWindow* owner;
    uint32_t width, height;
    HWND window;
};

// Shared by all the dialog windows. A record keeps its index for its owner's life, so m_slot and
// the number stored in the window stay valid while records are added; freeSlots holds the indexes
// to use again.
struct ITable {
    Array<OsWindowRecord> records{ArrayStep{5}};
    Array<uint32_t> freeSlots{ArrayStep{64}};
    HWND current = nullptr;
    uint32_t codePageIndex = 0, userLanguage = 0;
};

ITable& pTable() {
    static ITable t;
    return t;
}

constexpr const wchar_t* kClassName = L"Halvoric_Dialog_Class";

// The window stores its slot plus one, so 0, the value before WM_CREATE, means no record. A record
// with a null window is accepted too: during creation the handle is not stored yet, and after
// WM_DESTROY the last messages must still find it.
OsWindowRecord* pRecordOf(HWND window) {
    ITable& t = pTable();
    LONG_PTR slot = GetWindowLongPtrW(window, GWLP_USERDATA);
    if (slot <= 0 || static_cast<uint32_t>(slot - 1) >= t.records.Count()) return nullptr;
    OsWindowRecord& r = t.records[static_cast<uint32_t>(slot - 1)];
    return r.window == window || r.window == nullptr ? &r : nullptr;
}

// Draws the owner's content into the bitmap and copies it to target. A paintDc that is already set
// ends the call at once, so a Draw that calls Repaint does not start a second pass.
void pPaint(OsWindowRecord& r, HDC target) {
    if (r.paintDc || !r.owner) return;
    HDC dc = CreateCompatibleDC(target);
    if (!dc) return;
    // The bitmap is made at the first paint and kept until the destructor. Its rows need no
    // padding because the width is a multiple of 4: 324 pixels take 972 bytes, which is 243 whole
    // 4-byte units.
    if (!r.bitmap) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = static_cast<LONG>(r.width);
        bi.bmiHeader.biHeight = -static_cast<LONG>(r.height);  // top-down
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 24;
        void* bits = nullptr;
        r.bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        r.pixels = static_cast<uint8_t*>(bits);
    }
    if (!r.bitmap) {
        DeleteDC(dc);
        return;
    }
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    for (uint32_t i = 0, n = r.width * r.height; i < n; ++i) {
        r.pixels[i * 3] = GetBValue(face);
        r.pixels[i * 3 + 1] = GetGValue(face);
        r.pixels[i * 3 + 2] = GetRValue(face);
    }
    HGDIOBJ old = SelectObject(dc, r.bitmap);
    r.paintDc = dc;
    r.owner->Draw(r.pixels, r.width);
    GdiFlush();
    BitBlt(target, 0, 0, static_cast<int>(r.width), static_cast<int>(r.height), dc, 0, 0, SRCCOPY);
    r.paintDc = nullptr;
    SelectObject(dc, old);
    DeleteDC(dc);
}

LRESULT CALLBACK pWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ITable& t = pTable();
    if (message == WM_CREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        uint32_t slot = *static_cast<const uint32_t*>(cs->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, static_cast<LONG_PTR>(slot) + 1);
        t.current = window;
    }
    OsWindowRecord* r = pRecordOf(window);
    switch (message) {
        case WM_DESTROY:
            if (t.current == window) t.current = nullptr;
            if (r) r->window = nullptr;
            break;
        // BeginPaint and EndPaint run even without a record, because a region left invalid would
        // bring WM_PAINT back without end.
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            if (r) pPaint(*r, dc);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_ACTIVATEAPP:
            SetPriorityClass(GetCurrentProcess(),
                             wParam ? NORMAL_PRIORITY_CLASS : IDLE_PRIORITY_CLASS);
            break;
        case WM_SYSCOMMAND:
            // The system uses the low four bits of wParam itself, hence the mask. Swallowing
            // SC_KEYMENU keeps the Alt key from entering the menu loop, and the message does not
            // reach the owner.
            if ((wParam & 0xFFF0) == SC_KEYMENU) return 0;
            break;
        case WM_LBUTTONDOWN:
            SetCapture(window);
            break;
        case WM_LBUTTONUP:
            ReleaseCapture();
            break;
    }
    // Every message of a window with an owner goes through the input
    // translator (which destroys the window on WM_CLOSE); what it yields
    // reaches the owner's OnEvent.
    if (r && r->owner && message != WM_CREATE) {
        OsInputMsg msg{reinterpret_cast<uintptr_t>(window), message, wParam,
                       static_cast<uintptr_t>(lParam), 0};
        OsInputEvent e{};
        // Nothing after this call touches r, and that must stay so, since a handler may close the
        // window or delete the owner.
        if (OsInputTranslate(&msg, &e)) r->owner->OnEvent(e);
        if (message == WM_CLOSE || message == WM_TIMER) return 0;
    } else if (message == WM_CLOSE) {
        DestroyWindow(window);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Rounds up to a multiple of 4: 321 becomes 324, 320 stays.
uint32_t pAlign4(uint32_t v) { return (v + 3) & ~3u; }

OsWindowRecord& pRec(uint32_t slot) { return pTable().records[slot]; }

// Only these exact pairs of code page index and user language count; for them DrawText may break a
// line after any character instead of at a space.
bool pIsCjk() {
    const ITable& t = pTable();
    const uint32_t pairs[4][2] = {{5, 8}, {2, 1}, {3, 6}, {4, 7}};
    for (auto& p : pairs)
        if (t.codePageIndex == p[0] && t.userLanguage == p[1]) return true;
    return false;
}

}  // namespace

// Takes a freed slot if there is one, else adds a record, and resets it. The owner is stored
// before the window is created, as messages arrive during creation; virtual calls then reach
// COsWindow's own versions, since the derived part is not constructed yet.
COsWindow::COsWindow(const char* title, uint32_t width, uint32_t height, uint32_t sysMenu) {
    ITable& t = pTable();
    if (t.freeSlots.Count()) {
        m_slot = t.freeSlots.Last();
        t.freeSlots.Pop();
    } else {
        m_slot = t.records.Count();
        t.records.Append(OsWindowRecord{});
    }
    OsWindowRecord& r = pRec(m_slot);
    r = OsWindowRecord{};
    r.fonts = new Array<IFont>(ArrayStep{32});
    r.owner = this;
    r.width = pAlign4(width);
    r.height = pAlign4(height);

    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = pWindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    if (!wc.hIcon) wc.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_WINLOGO));
    wc.lpszClassName = kClassName;
    RegisterClassW(&wc);  // a repeated registration fails harmlessly

    DWORD style = WS_VISIBLE | WS_CAPTION | WS_MINIMIZEBOX | (sysMenu ? WS_SYSMENU : 0);
    RECT rc;
    rc.left = (GetSystemMetrics(SM_CXSCREEN) - static_cast<int>(r.width)) / 2;
    rc.top = (GetSystemMetrics(SM_CYSCREEN) - static_cast<int>(r.height)) / 2;
    rc.right = rc.left + static_cast<int>(r.width);
    rc.bottom = rc.top + static_cast<int>(r.height);
    // Until here rc is the client area, centred; this widens it by frame and caption, so the
    // client keeps the size of the pixel buffer.
    AdjustWindowRect(&rc, style, FALSE);
    HWND w = CreateWindowExA(0, "Halvoric_Dialog_Class", title, style, rc.left, rc.top,
                             rc.right - rc.left, rc.bottom - rc.top, nullptr, nullptr, instance,
                             &m_slot);
    // Looked up anew because creation runs the window procedure. If creation failed this is null,
    // and Repaint, SetTimer, KillTimer and Close then do nothing.
    pRec(m_slot).window = w;
}

// Must not run inside a paint, which still uses the bitmap and the fonts; the assertion guards
// that.
COsWindow::~COsWindow() {
    ITable& t = pTable();
    OsWindowRecord& r = pRec(m_slot);
    ASSERTMSG(r.paintDc == nullptr, "OsWindow");
    if (r.bitmap) DeleteObject(r.bitmap);
    for (uint32_t i = r.fonts->Count(); i-- > 0;) DeleteObject((*r.fonts)[i].handle);
    delete r.fonts;
    r.fonts = nullptr;
    r.bitmap = nullptr;
    r.pixels = nullptr;
    if (r.window) DestroyWindow(r.window);
    pRec(m_slot).owner = nullptr;
    pRec(m_slot).window = nullptr;
    t.freeSlots.Append(m_slot);
    // When every slot is free no window object is left, so both arrays are emptied and numbering
    // starts again at 0.
    if (t.freeSlots.Count() == t.records.Count()) {
        t.records.Free();
        t.freeSlots.Free();
    }
}

uintptr_t COsWindow::Handle() const { return reinterpret_cast<uintptr_t>(pRec(m_slot).window); }

void COsWindow::GetClientSize(uint32_t* width, uint32_t* height) const {
    *width = pRec(m_slot).width;
    *height = pRec(m_slot).height;
}

// The height goes to GDI with its sign; only its absolute value is kept. If no font can be made
// the stock GUI font steps in, which the destructor may pass to DeleteObject without harm.
uint32_t COsWindow::CreateFont(int32_t height, uint32_t bold, uint32_t underline) {
    OsWindowRecord& r = pRec(m_slot);
    uint32_t absHeight = static_cast<uint32_t>(height < 0 ? -height : height);
    HFONT font = CreateFontA(height, 0, 0, 0, bold ? 700 : 400, FALSE, underline ? TRUE : FALSE,
                             FALSE, 1, 7, 0, 0, 0x22, absHeight <= 20 ? "MS Shell Dlg" : nullptr);
    if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    r.fonts->Append(IFont{font, absHeight});
    return r.fonts->Count() - 1;
}

uint32_t COsWindow::GetFontHeight(uint32_t font) {
    OsWindowRecord& r = pRec(m_slot);
    ASSERTMSG(font < r.fonts->Count(), "OsWindow");
    return (*r.fonts)[font].height;
}

// Gives 0 until both language values are non-zero. Then the gap grows with the font: height 11
// gives 1, heights 12 to 17 give 2, and 18 or more gives 3.
uint32_t COsWindow::GetLineGap(uint32_t font) {
    const ITable& t = pTable();
    if (t.codePageIndex == 0 || t.userLanguage == 0) return 0;
    uint32_t h = GetFontHeight(font);
    return h < 12 ? 1 : h < 18 ? 2 : 3;
}

int32_t COsWindow::GetTextWidth(uint32_t font, const char* text) {
    OsWindowRecord& r = pRec(m_slot);
    if (!r.paintDc || font >= r.fonts->Count()) return 0;
    HGDIOBJ old = SelectObject(r.paintDc, (*r.fonts)[font].handle);
    SIZE size{};
    GetTextExtentExPointA(r.paintDc, text, lstrlenA(text), 0, nullptr, nullptr, &size);
    SelectObject(r.paintDc, old);
    return size.cx;
}

// Draws one line and reports where the next begins, so a caller repeats it until next points at
// the terminating zero. If nothing can be drawn next stays at text, which such a loop has to
// notice.
void COsWindow::DrawText(uint32_t font, const uint8_t color[3], const int32_t rect[4],
                         uint32_t flags, const char* text, const char** next) {
    if (next) *next = text;
    OsWindowRecord& r = pRec(m_slot);
    if (!r.paintDc || font >= r.fonts->Count()) return;
    HDC dc = r.paintDc;
    HGDIOBJ old = SelectObject(dc, (*r.fonts)[font].handle);
    const char* end = text;
    while (*end && *end != '\n') ++end;
    const char* brk = end;
    if ((flags & OS_TEXT_WRAP) && end != text) {
        int fit = 0;
        SIZE size;
        GetTextExtentExPointA(dc, text, static_cast<int>(end - text), rect[2] - rect[0], &fit,
                              nullptr, &size);
        if (text + fit < end) {
            // The last character boundary within the fitting bytes, but at
            // least one character, so a line always advances.
            const char* at = nullptr;
            for (const char* p = text; p < end;) {
                const char* n = CharNextA(p);
                if (n <= p || n - text > fit) break;
                at = n;
                p = n;
            }
            if (!at) at = CharNextA(text);
            if (at > end || at <= text) at = text + 1;
            brk = at;
            // Take "hello world" with 8 bytes fitting: at points to the r, and stepping back stops
            // at the w, which follows a space, so "hello " is drawn and the next line starts with
            // "world". Without a space the break stays where the width ends.
            if (!pIsCjk()) {
                // Back to the nearest space, no further back than two bytes into the line.
                for (const char* p = at; p >= text + 2; --p) {
                    if (*p == ' ' || p[-1] == ' ') {
                        brk = p;
                        break;
                    }
                }
            }
        }
    }
    int x = rect[0], y = rect[1];
    UINT align = 0;
    if (flags & OS_TEXT_RIGHT) {
        x = rect[2], align |= TA_RIGHT;
    } else if (flags & OS_TEXT_CENTER) {
        x = (rect[0] + rect[2]) / 2, align |= TA_CENTER;
    }
    int32_t fontHeight = static_cast<int32_t>((*r.fonts)[font].height);
    // Bottom wins over vertical centring, and centring needs a rectangle taller than the font:
    // from 10 to 50 with height 16, y is 10 + (40 - 16) / 2 = 22.
    if (flags & OS_TEXT_BOTTOM) {
        y = rect[3], align |= TA_BOTTOM;
    } else if ((flags & OS_TEXT_VCENTER) && rect[3] - rect[1] > fontHeight) {
        y = rect[1] + (rect[3] - rect[1] - fontHeight) / 2;
    }
    SetTextAlign(dc, align);
    SetBkMode(dc, TRANSPARENT);
    // The colour comes in the buffer's order, blue, green, red, while RGB takes red first.
    SetTextColor(dc, RGB(color[2], color[1], color[0]));
    RECT clip{rect[0], rect[1], rect[2], rect[3]};
    ExtTextOutA(dc, x, y, (flags & OS_TEXT_WRAP) ? 0 : ETO_CLIPPED, &clip, text,
                static_cast<UINT>(brk - text), nullptr);
    SelectObject(dc, old);
    while (*brk == ' ') ++brk;
    // Only one line end is eaten, so two in a row yield an empty line on the next call.
    if (*brk == '\n') ++brk;
    if (next) *next = brk;
}

void COsWindow::Repaint() {
    OsWindowRecord& r = pRec(m_slot);
    if (!r.window) return;
    HDC dc = GetDC(r.window);
    pPaint(r, dc);
    ReleaseDC(r.window, dc);
}

void COsWindow::SetTimer(uint32_t ms) {
    if (HWND w = pRec(m_slot).window) ::SetTimer(w, 1, ms, nullptr);
}

void COsWindow::KillTimer() {
    if (HWND w = pRec(m_slot).window) ::KillTimer(w, 1);
}

void COsWindow::Close() {
    OsWindowRecord& r = pRec(m_slot);
    if (r.window) DestroyWindow(r.window);
    pRec(m_slot).window = nullptr;
}

// False means that no open window with an owner is left or that GetMessageA failed, so a caller
// can loop while it is true. With an empty queue the open windows get Flush first; then the call
// returns if wait is false, else it blocks for the next message.
bool OsWindowPump(bool wait) {
    ITable& t = pTable();
    bool any = false;
    for (uint32_t i = 0; i < t.records.Count(); ++i)
        any = any || (t.records[i].owner && t.records[i].window);
    if (!any) return false;
    MSG msg;
    bool waiting = PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) != 0;
    if (!waiting) {
        for (uint32_t i = 0; i < t.records.Count(); ++i) {
            if (t.records[i].owner && t.records[i].window) t.records[i].owner->Flush();
        }
        if (!wait) return true;
    }
    if (GetMessageA(&msg, nullptr, 0, 0) == -1) return false;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    return true;
}

uintptr_t OsWindowGetCurrent() {
    HWND w = pTable().current;
    return IsWindow(w) ? reinterpret_cast<uintptr_t>(w) : 0;
}

void OsWindowCentre(uintptr_t window) {
    HWND w = reinterpret_cast<HWND>(window);
    RECT rc;
    if (!GetWindowRect(w, &rc)) return;
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    int width = rc.right - rc.left, height = rc.bottom - rc.top;
    auto clamp = [](int v, int hi) { return v < 0 ? 0 : (hi < 0 ? 0 : (v > hi ? hi : v)); };
    // Centred, but not left of or above the screen's corner: on a screen 1920 wide a window of 800
    // goes to 560, while one of 2000 would get -40 and goes to 0.
    SetWindowPos(w, nullptr, clamp((sw - width) / 2, sw - width),
                 clamp((sh - height) / 2, sh - height), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void OsWindowMinimize(uintptr_t window) {
    HWND w = reinterpret_cast<HWND>(window);
    if (IsWindow(w) && !IsIconic(w)) ShowWindow(w, SW_MINIMIZE);
}

void OsWindowRestore(uintptr_t window) {
    HWND w = reinterpret_cast<HWND>(window);
    if (IsWindow(w)) ShowWindow(w, SW_RESTORE);
}

void OsWindowSetLanguage(uint32_t codePageIndex, uint32_t userLanguage) {
    pTable().codePageIndex = codePageIndex;
    pTable().userLanguage = userLanguage;
}

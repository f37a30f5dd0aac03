// Windows side of the keyboard and mouse: the window messages, the message
// pump, the translation of queued messages into input records, the mouse
// capture and relative mode, and the key queries.

#include <windows.h>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "platform/ImeInput.h"
#include "platform/OsFpu.h"
#include "platform/OsInput.h"

namespace {

// Mouse state shared by the message translation and the capture functions; there is one for the
// process, whichever window a message came from.
struct IMouse {
    // One bit per held button: 0 left, 1 middle, 2 right, 3 and 4 the X buttons.
    uint32_t buttons = 0;
    bool leaveTracking = false;
    bool relative = false;
    // Where the cursor was before relative mode, in screen coordinates as centre is.
    POINT saved{};
    POINT centre{};
    HKL usLayout = nullptr;
};

IMouse& pMouse() {
    static IMouse mouse;
    return mouse;
}

// Loaded on first use without being activated, so the user's layout stays current; after a failed
// load the next call tries again.
HKL pUsLayout() {
    IMouse& m = pMouse();
    if (m.usLayout == nullptr) m.usLayout = LoadKeyboardLayoutA("00000409", 0);
    return m.usLayout;
}

// The position comes from the scan code in bits 16-23 of lParam, read through the US layout;
// wParam follows the user's layout and serves only for Print Screen. On a French keyboard the key
// at the US Q position sends scan code 0x10 with wParam 'A', and the result is still OS_KEY_Q.
uint32_t pKeyFromMessage(WPARAM wParam, LPARAM lParam) {
    if (wParam == VK_SNAPSHOT) return OS_KEY_PRINT_SCREEN;
    uint32_t scan = (static_cast<uint32_t>(lParam) >> 16) & 0xFFu;
    uint32_t vk = MapVirtualKeyExA(scan, 1, pUsLayout());
    ASSERT((vk & OS_VK_EXTENDED) == 0);
    // Bit 24 tells keys with the same scan code apart: 0x53 is the keypad's decimal key without it
    // and Delete with it.
    if (lParam & (1 << 24)) vk |= OS_VK_EXTENDED;
    return OsKeyFromVirtualKey(vk);
}

// The centre of the cursor clip rectangle; the cursor is put there.
bool pCentre() {
    RECT clip;
    // With no clipping in force this is the whole screen area, so the centre is defined in that
    // case too.
    if (!GetClipCursor(&clip)) return false;
    IMouse& m = pMouse();
    m.centre.x = (clip.left + clip.right) / 2;
    m.centre.y = (clip.top + clip.bottom) / 2;
    SetCursorPos(m.centre.x, m.centre.y);
    return true;
}

void pButtonDown(HWND window, uint32_t button) {
    IMouse& m = pMouse();
    // Capture starts with the first button held, so the release arrives even when the cursor has
    // left the window.
    if (m.buttons == 0) SetCapture(window);
    m.buttons |= 1u << button;
}

void pButtonUp(uint32_t button) {
    IMouse& m = pMouse();
    // The bit goes before ReleaseCapture: the WM_CAPTURECHANGED that follows then finds no button
    // held and gives no capture-lost record.
    m.buttons &= ~(1u << button);
    if (m.buttons == 0) ReleaseCapture();
}

// The cast keeps the sign: 0xFFFB is -5, a point left of the client area, as happens during a
// captured drag.
int32_t pLoX(LPARAM l) { return static_cast<int16_t>(LOWORD(l)); }
int32_t pHiY(LPARAM l) { return static_cast<int16_t>(HIWORD(l)); }

// Translates one message; false when it gives no record.
bool pTranslate(const OsInputMsg& msg, OsInputEvent* e) {
    HWND window = reinterpret_cast<HWND>(msg.window);
    WPARAM wParam = msg.wParam;
    LPARAM lParam = static_cast<LPARAM>(msg.lParam);
    IMouse& m = pMouse();
    // Most cases fill only the fields their kind uses and leave the others as the caller had them,
    // so a reader should look at kind first.
    switch (msg.message) {
        case WM_CHAR:
        case 0x8003: {
            uint32_t ch = static_cast<uint32_t>(wParam) & 0xFFFFu;
            // Control characters such as Enter, Tab and Backspace give no character record; those
            // keys are reported by their key records.
            if (ch < 32 || ch == 127) return false;
            e->kind = msg.message == WM_CHAR ? OS_INPUT_CHAR : OS_INPUT_IME_CHAR;
            e->code = ch;
            e->flag = (lParam & (1 << 30)) ? 0x4000u : 0u;
            return true;
        }
        case WM_DEVICECHANGE:
            // 0x8000 is a device's arrival and 0x8004 its completed removal; other device changes
            // give no record.
            if (wParam != 0x8000 && wParam != 0x8004) return false;
            e->kind = OS_INPUT_DEVICE_CHANGE;
            e->code = wParam == 0x8000 ? 1u : 0u;
            return true;
        case 0x8000:
            e->kind = OS_INPUT_GFX_A;
            return true;
        case 0x8001:
            e->kind = OS_INPUT_GFX_B;
            return true;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYUP: {
            // The input method has taken this key, so wParam no longer says which one it was.
            if (wParam == VK_PROCESSKEY) return false;
            uint32_t key = pKeyFromMessage(wParam, lParam);
            bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
            // Alt+Enter and Alt+F4 belong to the system: no key-down record.
            if (msg.message == WM_SYSKEYDOWN && (key == OS_KEY_ENTER || key == OS_KEY_F4))
                return false;
            e->kind = down ? OS_INPUT_KEY_DOWN : OS_INPUT_KEY_UP;
            e->code = key;
            // Bit 30 is the key's previous state: on a key-down it marks auto-repeat, and on a
            // key-up it is set every time.
            e->flag = (lParam & (1 << 30)) ? 0x4000u : 0u;
            return true;
        }
        case WM_KILLFOCUS:
            ImeOnKillFocus();
            e->kind = OS_INPUT_FOCUS_LOST;
            return true;
        case WM_SETFOCUS:
            ImeOnSetFocus();
            e->kind = OS_INPUT_FOCUS_GAINED;
            return true;
        // Input-method messages and the text services' posted records become
        // composition, candidate and mode records (their blocks are freed there).
        case WM_IME_SETCONTEXT:
        case WM_IME_NOTIFY:
        case WM_IME_STARTCOMPOSITION:
        case WM_IME_ENDCOMPOSITION:
        case WM_IME_COMPOSITION:
        case WM_INPUTLANGCHANGE:
        case 0x8002:
        case 0x8004:
        case 0x8005:
        case 0x8006:
        case 0x8007:
        case 0x8008:
        case 0x8009:
        case 0x800A:
            return ImeTranslate(&msg, e);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK:
        case WM_XBUTTONDOWN:
        case WM_XBUTTONDBLCLK:
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
        case WM_XBUTTONUP: {
            uint32_t button;
            uint32_t msgId = msg.message;
            // The comparisons rely on the numeric order of the messages, left, right, middle, then
            // X, with each button's down, up and double-click adjacent. WM_RBUTTONUP, 0x205, is
            // above WM_LBUTTONDBLCLK, 0x203, and so becomes button 2.
            if (msgId <= WM_LBUTTONDBLCLK)
                button = 0;
            else if (msgId <= WM_RBUTTONDBLCLK)
                button = 2;
            else if (msgId <= WM_MBUTTONDBLCLK)
                button = 1;
            else
                button = HIWORD(wParam) == 1 ? 3u : 4u;
            bool up = msgId == WM_LBUTTONUP || msgId == WM_RBUTTONUP || msgId == WM_MBUTTONUP ||
                      msgId == WM_XBUTTONUP;
            bool dbl = msgId == WM_LBUTTONDBLCLK || msgId == WM_RBUTTONDBLCLK ||
                       msgId == WM_MBUTTONDBLCLK || msgId == WM_XBUTTONDBLCLK;
            e->x = pLoX(lParam);
            e->y = pHiY(lParam);
            e->code = button;
            if (up) {
                e->kind = OS_INPUT_BUTTON_UP;
                e->flag = 0;
                pButtonUp(button);
            } else {
                e->kind = OS_INPUT_BUTTON_DOWN;
                e->flag = dbl ? 1u : 0u;
                pButtonDown(window, button);
            }
            return true;
        }
        case WM_MOUSELEAVE:
            *e = OsInputEvent{};
            e->kind = OS_INPUT_MOUSE_LEFT;
            // The system's leave tracking ends with this message; clearing the flag lets the next
            // move request it again.
            m.leaveTracking = false;
            return true;
        case WM_MOUSEMOVE: {
            if (!m.leaveTracking) {
                TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE, window, 0};
                m.leaveTracking = TrackMouseEvent(&t) != FALSE;
            }
            POINT p{pLoX(lParam), pHiY(lParam)};
            if (m.relative) {
                if (!ClientToScreen(window, &p)) return false;
                // In relative mode x and y are the distance from the centre: with the centre at
                // 960,540 a cursor at 965,538 gives 5,-2. Putting the cursor back makes the next
                // distance start from 0 and keeps it off the screen's edge.
                e->x = p.x - m.centre.x;
                e->y = p.y - m.centre.y;
                pCentre();
            } else {
                e->x = p.x;
                e->y = p.y;
            }
            e->kind = OS_INPUT_MOUSE_MOVE;
            return true;
        }
        case WM_CAPTURECHANGED:
            // Only a loss with buttons still held is reported; clearing them keeps the next press
            // from finding stale bits and skipping SetCapture.
            if (m.buttons == 0) return false;
            m.buttons = 0;
            e->kind = OS_INPUT_CAPTURE_LOST;
            return true;
        case WM_MOUSEWHEEL: {
            POINT p{pLoX(lParam), pHiY(lParam)};
            // Wheel messages carry screen coordinates, unlike the button messages, and are
            // converted so that records agree.
            if (!ScreenToClient(window, &p)) return false;
            e->kind = OS_INPUT_WHEEL;
            e->x = p.x;
            e->y = p.y;
            // The signed distance is widened before it is stored: one notch back, -120, becomes
            // 0xFFFFFF88, which the reader must take as int32_t.
            e->code =
                static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(HIWORD(wParam))));
            return true;
        }
        case WM_MOVE:
            e->kind = OS_INPUT_MOVED;
            e->x = pLoX(lParam);
            e->y = pHiY(lParam);
            return true;
        case WM_ACTIVATEAPP:
            e->kind = OS_INPUT_ACTIVATE_APP;
            e->code = static_cast<uint32_t>(wParam);
            return true;
        case WM_ACTIVATE:
            e->kind = OS_INPUT_ACTIVATE;
            // Activation by a click and by other means both give 1.
            e->code = LOWORD(wParam) != 0 ? 1u : 0u;
            return true;
        case WM_SIZE:
            e->kind = OS_INPUT_SIZE;
            e->x = LOWORD(lParam);
            e->y = HIWORD(lParam);
            return true;
        case WM_TIMER:
            e->kind = OS_INPUT_TIMER;
            return true;
        case WM_CLOSE:
            // The window is destroyed when the close message is read, not when it arrives; if it
            // is dropped unread, OsInputFrameEnd does this instead.
            if (window != nullptr) DestroyWindow(window);
            return false;
        default:
            return false;
    }
}

}  // namespace

uint32_t OsInputWindowMessage(uintptr_t window, uint32_t message, uintptr_t wParam,
                              uintptr_t lParam) {
    OsInputMsg msg{window, message, wParam, lParam, 0};
    // The input method may take the message (and attach its data to the record).
    bool handled = ImeWindowMessage(&msg);
    // Queued even when handled, since the result only tells the window procedure to return, and
    // the record is still translated later.
    OsInputQueueAppend(&msg, sizeof(msg), message == WM_CLOSE);
    return handled ? 1 : 0;
}

uint32_t OsInputPostMessage(const OsInputMsg* msg) {
    OsInputQueueAppend(msg, sizeof(*msg), false);
    return 1;
}

// quit is written only when a message was taken, so a caller must not read it after false. A
// negative result from ImeGetMessage is neither a quit nor dispatched, yet still returns true.
bool OsInputPumpMessage(uint32_t* quit) {
    MSG msg;
    if (!ImePeekMessage(&msg)) return false;
    bool consumed = false;
    int32_t got = ImeGetMessage(&msg, &consumed);
    *quit = got == 0 ? 1u : 0u;
    // A key that the input method consumed is neither translated nor dispatched.
    if (got > 0 && !consumed) {
        // A window procedure must not leave the floating-point precision changed.
        const uint32_t precision = OsFpuGetPrecision();
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        OsFpuRestorePrecision(precision);
    }
    return true;
}

bool OsInputGetEvent(OsInputEvent* event) {
    ASSERT(event != nullptr);
    OsInputMsg msg;
    // Messages that give no record are used up on the way, so one call may read several, and false
    // means the queue is empty.
    while (OsInputQueueRead(&msg, sizeof(msg))) {
        if (pTranslate(msg, event)) return true;
    }
    return false;
}

// Bypasses the queue but shares the button, capture and relative-mode state with the queued
// messages.
bool OsInputTranslate(const OsInputMsg* msg, OsInputEvent* event) {
    ASSERT(msg != nullptr && event != nullptr);
    return pTranslate(*msg, event);
}

void OsInputFrameEnd(uintptr_t window) {
    // A close request that nobody read in time still closes the window.
    if (OsInputQueueFrameEnd() && window != 0) DestroyWindow(reinterpret_cast<HWND>(window));
}

bool OsInputCaptureMouse() {
    IMouse& m = pMouse();
    if (m.relative) return true;
    POINT saved;
    // The position must be read before pCentre moves the cursor, and it is stored only once both
    // steps have succeeded.
    if (!GetCursorPos(&saved)) return false;
    if (!pCentre()) return false;
    m.saved = saved;
    // ShowCursor keeps a count; the early returns on relative here and in OsInputReleaseMouse pair
    // each hide with one show.
    ShowCursor(FALSE);
    m.relative = true;
    return true;
}

void OsInputReleaseMouse() {
    IMouse& m = pMouse();
    if (!m.relative) return;
    SetCursorPos(m.saved.x, m.saved.y);
    m.relative = false;
    ShowCursor(TRUE);
}

bool OsIsKeyDown(uint32_t key) {
    int vk;
    switch (key) {
        case OS_KEY_ALT:
            vk = VK_MENU;
            break;
        case OS_KEY_CTRL:
            vk = VK_CONTROL;
            break;
        case OS_KEY_SHIFT:
            vk = VK_SHIFT;
            break;
        case OS_KEY_SPACE:
            vk = VK_SPACE;
            break;
        case OS_KEY_RIGHT:
            vk = VK_RIGHT;
            break;
        default:
            ASSERT(false);
            return false;
    }
    // The high bit is the key's state at this moment, whether or not its messages have been
    // processed; the two queries below use GetKeyState, which follows the messages the thread has
    // taken.
    return (GetAsyncKeyState(vk) & 0x8000) != 0;
}

bool OsIsShiftDown(uint32_t key) {
    ASSERT(key == OS_KEY_SHIFT);
    return GetKeyState(VK_SHIFT) < 0;
}

bool OsIsCapsLockOn(uint32_t key) {
    ASSERT(key == OS_KEY_CAPS_LOCK);
    // The low bit is the toggle, not whether the key is held.
    return (GetKeyState(VK_CAPITAL) & 1) != 0;
}

// Goes from position to US virtual key, to scan code, to the virtual key of the current layout, to
// its character. On a French layout OS_KEY_Q gives 0x51, then scan code 0x10, then 0x41, so the
// result is 'A'.
uint32_t OsKeyGetChar(uint32_t key) {
    uint32_t vk = OsKeyToVirtualKey(key);
    if (vk == 0) return 0;
    // Bit 31 is the key map's own mark and means nothing to the system, so it is removed first.
    UINT scan = MapVirtualKeyExA(vk & ~OS_VK_EXTENDED, 0, pUsLayout());
    UINT local = MapVirtualKeyA(scan, 1);
    // The result is 0 for a key without a character, and a dead key has the top bit set.
    return MapVirtualKeyA(local, 2);
}

// The network diagnostic's window: a modal dialog built in memory with the
// six steps and their statuses and one button (Cancel, then View results).
#include <windows.h>

#include <commctrl.h>

#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Product.h"
#include "client/core/WebPage.h"
#include "client/net/DiagLib.h"
#include "client/net/DiagReport.h"
#include "client/net/DiagTests.h"

namespace {

// Enough for the largest template built here: 320 bytes of header, with a title of 127 characters
// and its zero, plus 13 items of 32 bytes, which makes 736.
constexpr uint32_t kTemplateBytes = 1024;
// The same value as IDCANCEL, so the Esc key in the dialog arrives as a press of this button.
constexpr WORD kButtonId = 2;
// The step number is added to this and to kStatusId: step 3 has its label at 2003 and its status
// at 3003.
constexpr WORD kLabelId = 2000;
constexpr WORD kStatusId = 3000;

// Writes the template field by field, little-endian, into a fixed buffer.
class ITemplate {
public:
    void Word(uint16_t v) { pPut(&v, 2); }
    void Dword(uint32_t v) { pPut(&v, 4); }
    // The test comes after the write, so the closing zero is written too.
    void Text(const char16_t* s) {
        do Word(*s);
        while (*s++);
    }
    // Pads in two-byte units, which works because everything is written in pieces of 2 or 4 bytes
    // and the size stays even.
    void Align4() {
        while (m_size % 4) Word(0);
    }
    uint8_t* Data() { return m_data; }

private:
    void pPut(const void* v, uint32_t n) {
        ASSERT_AT(m_size + n <= kTemplateBytes, "dialog template", "DiagLib", 346);
        memcpy(m_data + m_size, v, n);
        m_size += n;
    }
    // The system expects a dialog template on a 4-byte boundary.
    alignas(4) uint8_t m_data[kTemplateBytes] = {};
    uint32_t m_size = 0;
};

void pItem(ITemplate& t, uint32_t style, int16_t x, int16_t y, int16_t cx, int16_t cy, uint32_t id,
           uint16_t classAtom) {
    // Each item of an extended template must start on a 4-byte boundary.
    t.Align4();
    t.Dword(0);  // help id
    t.Dword(0);  // extended style
    t.Dword(style);
    t.Word(static_cast<uint16_t>(x));
    t.Word(static_cast<uint16_t>(y));
    t.Word(static_cast<uint16_t>(cx));
    t.Word(static_cast<uint16_t>(cy));
    t.Dword(id);
    // Says that the class follows as an atom and not as a name.
    t.Word(0xFFFF);
    t.Word(classAtom);
    t.Word(0);  // empty text
    t.Word(0);  // no extra data
}

// Moves the button to state 0 (cancel), 1 (canceling) or 2 (view results) and keeps the state in
// the window's user data, where pButtonAct reads it. The button is enabled before it gets the
// focus, as a disabled window cannot take it.
void pSetButton(HWND window, uint32_t state) {
    HWND button = GetDlgItem(window, kButtonId);
    switch (state) {
        case 0:
            SetWindowTextW(button, L"&Cancel");
            EnableWindow(button, TRUE);
            SetFocus(button);
            break;
        case 1:
            SetWindowTextW(button, L"Canceling");
            EnableWindow(button, FALSE);
            break;
        case 2:
            SetWindowTextW(button, L"&View results");
            EnableWindow(button, TRUE);
            SetFocus(button);
            break;
        default:
            ASSERT_AT(false, "button state", "DiagLib", 103);
    }
    SetWindowLongPtrW(window, GWLP_USERDATA, static_cast<LONG_PTR>(state));
}

// In state 0 it only asks the run to stop, and the window stays open. In state 1 it does nothing,
// so a second request while canceling has no effect. State 2 closes the window with result 1,
// which makes DiagRunDialog open the report.
void pButtonAct(HWND window) {
    switch (GetWindowLongPtrW(window, GWLP_USERDATA)) {
        case 0:
            DiagCancel();
            pSetButton(window, 1);
            break;
        case 2:
            EndDialog(window, 1);
            break;
        default:
            break;
    }
}

INT_PTR CALLBACK pDialogProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG: {
            pSetButton(window, 0);
            for (uint32_t r = 0; r < DIAG_STEPS; ++r)
                SetDlgItemTextA(window, kLabelId + r, DiagGetLabel(r));
            if (HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1)))
                SetClassLongPtrW(window, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
            // Started last, when the button and labels are ready for the messages of the run.
            DiagRunStart(reinterpret_cast<uintptr_t>(window),
                         reinterpret_cast<const char16_t*>(lParam));
            return FALSE;  // the button state set the focus
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == kButtonId) pButtonAct(window);
            return TRUE;
        case WM_SYSCOMMAND:
            // The system uses the low four bits of the command itself, so they are masked off.
            // Closing the window acts like the button and cannot end the dialog while the steps
            // still run.
            if ((wParam & 0xFFF0) == SC_CLOSE) {
                pButtonAct(window);
                return TRUE;
            }
            return FALSE;
        case DIAG_MSG_END:
            // Result 0 closes the window without opening the report.
            EndDialog(window, 0);
            return TRUE;
        case DIAG_MSG_STATUS:
            SetDlgItemTextA(window, kStatusId + static_cast<int>(wParam),
                            lParam ? "Complete" : "Testing...");
            return TRUE;
        case DIAG_MSG_BUTTON:
            pSetButton(window, static_cast<uint32_t>(wParam));
            return TRUE;
        case WM_DESTROY:
            DiagRunFinish();
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

void DiagRunDialog(const char16_t* logPath) {
    InitCommonControls();
    ITemplate t;
    t.Word(1);       // version
    t.Word(0xFFFF);  // extended template
    t.Dword(0);      // help id
    t.Dword(0);      // extended style
    t.Dword(0x90C80AC8);
    // Must equal the number of pItem calls below: one button, and a label and a status for each of
    // the six steps, 13 in all.
    t.Word(1 + 2 * DIAG_STEPS);
    t.Word(0);
    t.Word(0);
    t.Word(190);
    t.Word(100);
    t.Word(0);  // no menu
    t.Word(0);  // no class
    char16_t title[128];
    // The limit on the title also keeps the template within its buffer.
    StrCopyW(title, AppGetProductName(), 128);
    t.Text(title);
    t.Word(11);  // points
    t.Word(0);   // weight
    t.Word(0);   // not italic, character set 0
    t.Text(u"MS Sans Serif");
    pItem(t, 0x50010001, 70, 80, 50, 12, kButtonId, 0x0080);
    for (uint32_t r = 0; r < DIAG_STEPS; ++r) {
        // Steps 0 to 5 sit at 10 to 60, above the button at 80.
        const int16_t y = static_cast<int16_t>(10 + 10 * r);
        pItem(t, 0x50000000, 10, y, 130, 8, kLabelId + r, 0x0082);
        pItem(t, 0x50000000, 140, y, 170, 8, kStatusId + r, 0x0082);
    }
    HWND owner = GetActiveWindow();
    if (owner) ShowWindow(owner, SW_HIDE);
    const INT_PTR result = DialogBoxIndirectParamW(
        GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(t.Data()), owner, pDialogProc,
        reinterpret_cast<LPARAM>(logPath));
    // The owner was hidden for the dialog and must be shown again on every path. It comes back
    // minimized when the report is about to open. A dialog that could not be created returns -1
    // and is treated like result 0.
    if (owner) ShowWindow(owner, result > 0 ? SW_SHOWMINIMIZED : SW_SHOWNORMAL);
    if (result > 0) OsUrlOpenWide(logPath);
}

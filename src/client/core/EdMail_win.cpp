// The crash dialog (an in-memory dialog template) and the report mail over
// Winsock. Nothing here depends on the rest of the client, so it works while
// the game is broken.

#include <windows.h>
#include <winsock2.h>

#include "Base/rtl/Str.h"
#include "client/core/EdMail.h"
#include "platform/OsDll.h"
#include "platform/OsStr.h"

namespace {

// ---- The mail thread ----

struct IMailJob {
    // The context holds the report as a pointer, so the report text must stay valid until the
    // thread is done with the job. Host, reply address, subject and notes have arrays of their own
    // in the context.
    EdMailContext context;
    uint32_t timeLimitMs;
};

// send may take less than it was given, so the loop moves on by the amount taken: of 3000 bytes, a
// call that takes 2048 leaves 952 for the next one. A result of 0 or SOCKET_ERROR gives up.
bool pSockSend(void* user, const void* data, uint32_t size) {
    SOCKET s = *static_cast<SOCKET*>(user);
    const char* p = static_cast<const char*>(data);
    while (size) {
        int n = send(s, p, static_cast<int>(size), 0);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<uint32_t>(n);
    }
    return true;
}

// recv already fits the transport's contract: 0 when the peer closed, SOCKET_ERROR (-1) on
// failure, which includes an expired SO_RCVTIMEO.
int32_t pSockRecv(void* user, void* buffer, uint32_t size) {
    return recv(*static_cast<SOCKET*>(user), static_cast<char*>(buffer), static_cast<int>(size), 0);
}

// The result starts at 1 and changes only through EdMailDialogue, so a failed lookup or connection
// reports the same as a failed dialogue. Once WSAStartup has succeeded, every path has to reach
// WSACleanup, hence no early return further down.
uint32_t pMailRun(const IMailJob& job) {
    WSADATA data;
    if (WSAStartup(0x0101, &data) != 0) return 1;
    uint32_t result = 1;
    SOCKET s = INVALID_SOCKET;
    // The port range is checked here because the cast to u_short below would wrap a larger value:
    // 65561 would become 25.
    hostent* h = data.wVersion == 0x0101 && job.context.port > 0 && job.context.port < 65536
                     ? gethostbyname(job.context.host)
                     : nullptr;
    if (h && h->h_addrtype == AF_INET && h->h_length == 4) {
        // The address list ends with a null pointer. A failed connection closes its socket and
        // resets s, which lets the loop try the next address; a connected s ends it.
        for (char** a = h->h_addr_list; *a && s == INVALID_SOCKET; ++a) {
            s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
            if (s == INVALID_SOCKET) break;
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(static_cast<u_short>(job.context.port));
            CopyMemory(&addr.sin_addr, *a, 4);
            if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
                closesocket(s);
                s = INVALID_SOCKET;
            }
        }
    }
    if (s != INVALID_SOCKET) {
        // Every wait is bounded by the send's time limit.
        DWORD limit = job.timeLimitMs;
        setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit);
        EdMailTransport t{pSockSend, pSockRecv, &s};
        result = EdMailDialogue(job.context, t);
        closesocket(s);
    }
    WSACleanup();
    return result;
}

// Runs as a thread or, for a waiting EdMailStart, as a plain call. It frees the job either way, so
// the job must not be touched afterwards. The return value becomes the exit code that the dialog's
// timer polls.
DWORD WINAPI pMailThread(void* arg) {
    auto* job = static_cast<IMailJob*>(arg);
    uint32_t result = pMailRun(*job);
    HeapFree(GetProcessHeap(), 0, job);
    return result;
}

// ---- The dialog ----

enum : int {
    kIdText1 = 1000,
    kIdText2 = 1001,
    kIdNotesLabel = 1002,
    kIdDetails = 1003,
    kIdNotes = 1004,
    kIdIncludeAddress = 1005,
    kIdShowDetails = 1006,
};

// State of one dialog. It lives on the stack of EdShowCrashDialog and is reached through
// DWLP_USER. The strings are borrowed; thread and font are released at WM_DESTROY at the latest.
struct IDialogRecord {
    uint32_t attempt;
    HANDLE thread;
    DWORD deadline;
    uint32_t secondsShown;
    const char* title;
    const char* sourceFile;
    int32_t line;
    uint32_t capacity;
    const char* report;
    const char* exeName;
    bool includeAddress;
    HFONT font;
};

// Builds the in-memory DLGTEMPLATEEX of the dialog.
class ITemplate {
public:
    // The total must stay within m_words. The template built below takes 176 of the 512 words: 32
    // for the header and 16 for each of the nine items.
    void Word(uint32_t w) { m_words[m_count++] = static_cast<WORD>(w); }
    void Dword(uint32_t d) { Word(d & 0xFFFF), Word(d >> 16); }
    void Text(const char* s) {
        while (*s) Word(static_cast<uint8_t>(*s++));
        Word(0);
    }
    // Item templates must start on a DWORD boundary, which is an even word index because m_words
    // itself is aligned to 4 bytes.
    void Align() {
        if (m_count & 1) Word(0);
    }
    // Writes one DLGITEMTEMPLATEEX, whose field order and widths are fixed. The 0xFFFF says that a
    // predefined class atom follows instead of a class name. Titles stay empty because
    // WM_INITDIALOG sets the texts.
    void Item(int id, WORD atom, int x, int y, int cx, int cy, DWORD style) {
        Align();
        Dword(0), Dword(0), Dword(WS_CHILD | WS_VISIBLE | style);
        Word(x), Word(y), Word(cx), Word(cy);
        Dword(static_cast<DWORD>(id));
        Word(0xFFFF), Word(atom);
        Word(0);  // no title
        Word(0);  // no creation data
    }
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words); }

private:
    alignas(4) WORD m_words[512] = {};
    uint32_t m_count = 0;
};

void pBuildTemplate(ITemplate& t) {
    t.Word(1), t.Word(0xFFFF);           // version, extended signature
    t.Dword(0), t.Dword(WS_EX_TOPMOST);  // help id, extended style
    t.Dword(0x90C80AC0);  // popup, visible, caption, system menu, modal frame, centred, font
    // The number of items, which must match the Item calls below.
    t.Word(9);
    // The height of 122 ends just under the notes box (84 + 33 = 117). The details box, from 121
    // to 247, therefore lies almost wholly outside the window until pShowDetails enlarges it.
    t.Word(0), t.Word(0), t.Word(420), t.Word(122);
    t.Word(0), t.Word(0), t.Word(0);  // no menu, the default class, an empty caption
    t.Word(8), t.Word(0),
        t.Word(0x0100);  // 8 point, weight, italic 0 and the default character set
    t.Text("MS Shell Dlg");
    const WORD kButton = 0x80, kEdit = 0x81, kStatic = 0x82;
    t.Item(kIdText1, kStatic, 10, 3, 399, 24, 0);
    t.Item(kIdText2, kStatic, 10, 30, 399, 16, 0);
    t.Item(kIdShowDetails, kButton, 10, 49, 66, 14, WS_TABSTOP);
    t.Item(IDOK, kButton, 212, 49, 120, 14, WS_TABSTOP | BS_DEFPUSHBUTTON);
    t.Item(IDCANCEL, kButton, 339, 49, 70, 14, WS_TABSTOP);
    t.Item(kIdIncludeAddress, kButton, 212, 64, 185, 10, WS_TABSTOP | BS_AUTOCHECKBOX);
    t.Item(kIdNotesLabel, kStatic, 10, 73, 399, 8, 0);
    t.Item(kIdNotes, kEdit, 10, 84, 399, 33,
           WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN);
    t.Item(kIdDetails, kEdit, 10, 121, 399, 126,
           WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_READONLY);
}

using ICreateFontIndirectA = HFONT(WINAPI*)(const LOGFONTA*);

HFONT pFixedFont() {
    // The font outlives this load: the dialog's user32 keeps gdi32 loaded.
    HOsDll gdi = OsDllLoad("Gdi32.dll");
    auto create = OsDllProc<ICreateFontIndirectA>(gdi, "CreateFontIndirectA");
    HFONT font = nullptr;
    // Without the entry point the result is null, and the details box keeps the dialog's own font.
    if (create) {
        LOGFONTA lf{};
        lf.lfHeight = -12;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        StrCopyA(lf.lfFaceName, "Courier New", sizeof lf.lfFaceName);
        font = create(&lf);
    }
    OsDllFree(gdi);
    return font;
}

void pMessage(HWND dialog, IDialogRecord* rec, uint32_t slot) {
    MessageBoxA(dialog, EdGetDialogText(slot), rec->exeName, MB_OK | MB_TASKMODAL);
}

// Slot 8 is a format string that takes the seconds left. The signed difference holds across a wrap
// of the tick count: from 0xFFFFFC18 to a deadline of 0x00000BB8 is 4000 ms, shown as 4. A
// deadline in the past shows 0.
void pShowCountdown(HWND dialog, IDialogRecord* rec) {
    DWORD now = GetTickCount();
    uint32_t seconds =
        static_cast<int32_t>(rec->deadline - now) > 0 ? (rec->deadline - now) / 1000 : 0;
    if (seconds == rec->secondsShown) return;
    rec->secondsShown = seconds;
    char text[128];
    StrPrintfA(text, sizeof text, EdGetDialogText(8), seconds);
    SetDlgItemTextA(dialog, IDOK, text);
}

// Leaves the thread null, so a repeated call does nothing and callers need not know whether an
// attempt was ever started.
void pStopThread(IDialogRecord* rec) {
    if (!rec->thread) return;
    DWORD code = 0;
    if (GetExitCodeThread(rec->thread, &code) && code == STILL_ACTIVE)
        TerminateThread(rec->thread, 1);
    CloseHandle(rec->thread);
    rec->thread = nullptr;
}

void pSendAttempt(HWND dialog, IDialogRecord* rec) {
    pStopThread(rec);
    if (rec->attempt++ == 0) SetTimer(dialog, 1, 50, nullptr);
    ShowWindow(GetDlgItem(dialog, kIdIncludeAddress), SW_HIDE);
    ShowWindow(GetDlgItem(dialog, IDCANCEL), SW_HIDE);
    // Hiding the box above does not change its check state, so this still reads the player's
    // choice.
    rec->includeAddress = IsDlgButtonChecked(dialog, kIdIncludeAddress) == BST_CHECKED;
    EnableWindow(GetDlgItem(dialog, kIdIncludeAddress), FALSE);
    char notes[1537] = {};
    // The buffers follow the edit limit of 512 characters: 513 UTF-16 units with the terminator,
    // and in UTF-8 at most 3 bytes per unit, so 512 * 3 + 1 = 1537.
    GetDlgItemTextA(dialog, kIdNotes, notes, sizeof notes);
    char16_t wide[513] = {};
    OsStrAnsiToWide(wide, notes, 513);
    char utf8[1537] = {};
    StrUtf16ToUtf8(utf8, wide, sizeof utf8);
    EnableWindow(GetDlgItem(dialog, kIdNotes), FALSE);
    rec->thread = reinterpret_cast<HANDLE>(
        EdMailStart(rec->exeName, EdMailGetConfig().endpoint, rec->title, rec->sourceFile,
                    static_cast<uint32_t>(rec->line), utf8, rec->capacity, rec->report, false,
                    rec->includeAddress));
    rec->deadline = GetTickCount() + EdMailGetConfig().timeLimitMs;
    // No countdown can reach this value, so the call below writes the button text at once.
    rec->secondsShown = 0xFFFFFFFF;
    pShowCountdown(dialog, rec);
}

void pShowDetails(HWND dialog) {
    RECT notes, details, window;
    GetWindowRect(GetDlgItem(dialog, kIdNotes), &notes);
    GetWindowRect(GetDlgItem(dialog, kIdDetails), &details);
    GetWindowRect(dialog, &window);
    // Growing by the distance between the two bottom edges keeps the lower margin. In dialog units
    // 247 - 117 = 130, so the height of 122 becomes 252, again 5 below the last box. Moving the
    // top up by half of it keeps the window's centre in place.
    LONG grow = details.bottom - notes.bottom;
    SetWindowPos(dialog, nullptr, window.left, window.top - grow / 2, window.right - window.left,
                 window.bottom - window.top + grow, SWP_NOZORDER);
    ShowWindow(GetDlgItem(dialog, kIdShowDetails), SW_HIDE);
    ShowWindow(GetDlgItem(dialog, kIdDetails), SW_SHOW);
}

INT_PTR CALLBACK pDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that arrive before WM_INITDIALOG find a null record, hence the checks on rec below.
    auto* rec = reinterpret_cast<IDialogRecord*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG: {
            rec = reinterpret_cast<IDialogRecord*>(lParam);
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            SetWindowTextA(dialog, rec->exeName);
            rec->font = pFixedFont();
            if (rec->font)
                SendDlgItemMessageA(dialog, kIdDetails, WM_SETFONT,
                                    reinterpret_cast<WPARAM>(rec->font), 0);
            SetDlgItemTextA(dialog, kIdDetails, rec->report);
            SendDlgItemMessageA(dialog, kIdNotes, EM_LIMITTEXT, 512, 0);
            static const int kIds[7] = {IDOK,          IDCANCEL,          kIdText1,      kIdText2,
                                        kIdNotesLabel, kIdIncludeAddress, kIdShowDetails};
            // Paired with kIds by position. Slots 6 and 7 are the result messages and 8 is the
            // countdown, so they are not set here.
            static const uint32_t kSlots[7] = {0, 1, 2, 3, 4, 5, 9};
            for (int i = 0; i < 7; ++i)
                SetDlgItemTextA(dialog, kIds[i], EdGetDialogText(kSlots[i]));
            ShowWindow(GetDlgItem(dialog, kIdDetails), SW_HIDE);
            CheckDlgButton(dialog, kIdIncludeAddress, BST_CHECKED);
            SetFocus(GetDlgItem(dialog, kIdNotes));
            // FALSE tells the dialog manager to leave the focus where it was just set.
            return FALSE;
        }
        case WM_COMMAND:
            if (!rec) break;
            switch (LOWORD(wParam)) {
                case kIdShowDetails:
                    pShowDetails(dialog);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(dialog, 0);
                    return TRUE;
                case IDOK:
                    // The button has two meanings: without a thread it starts an attempt; with one
                    // it closes the dialog, and WM_DESTROY then stops the thread.
                    if (rec->thread)
                        EndDialog(dialog, 0);
                    else
                        pSendAttempt(dialog, rec);
                    return TRUE;
            }
            break;
        case WM_SYSCOMMAND:
            // The system uses the low four bits of wParam itself, so they are masked off before
            // the comparison.
            if ((wParam & 0xFFF0) == SC_CLOSE) {
                EndDialog(dialog, 0);
                return TRUE;
            }
            break;
        case WM_TIMER: {
            if (!rec) break;
            pShowCountdown(dialog, rec);
            // Without a thread, as when EdMailStart could not create one, the code stays
            // STILL_ACTIVE and the attempt ends at the deadline.
            DWORD code = STILL_ACTIVE;
            if (rec->thread) GetExitCodeThread(rec->thread, &code);
            if (code == 0) {
                // The timer goes first because the message box runs a message loop of its own, in
                // which further ticks would open the message again.
                KillTimer(dialog, 1);
                pMessage(dialog, rec, 6);
                EndDialog(dialog, 1);
            } else if (code != STILL_ACTIVE ||
                       static_cast<int32_t>(GetTickCount() - rec->deadline) >= 0) {
                // The one endpoint has failed: no further attempt.
                KillTimer(dialog, 1);
                pStopThread(rec);
                ShowWindow(GetDlgItem(dialog, IDOK), SW_HIDE);
                pMessage(dialog, rec, 7);
            }
            return TRUE;
        }
        case WM_DESTROY:
            if (rec) {
                KillTimer(dialog, 1);
                pStopThread(rec);
                if (rec->font) DeleteObject(rec->font);
                rec->font = nullptr;
            }
            break;
    }
    return FALSE;
}

}  // namespace

// Returns 0 both for a waited call and for a failure. Without wait, the caller owns the returned
// handle and closes it, as pStopThread does.
uintptr_t EdMailStart(const char* exeName, const char* endpoint, const char* title,
                      const char* sourceFile, uint32_t line, const char* notesUtf8,
                      uint32_t capacity, const char* report, bool wait, bool includeAddress,
                      uint32_t* result) {
    auto* job =
        static_cast<IMailJob*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(IMailJob)));
    if (!job) {
        if (result) *result = 1;
        return 0;
    }
    EdMailPrepare(&job->context, exeName, endpoint, title, sourceFile, line, notesUtf8, report,
                  includeAddress);
    job->timeLimitMs = EdMailGetConfig().timeLimitMs;
    if (wait) {
        uint32_t r = pMailThread(job);
        if (result) *result = r;
        return 0;
    }
    HANDLE thread = CreateThread(nullptr, 0, pMailThread, job, 0, nullptr);
    // With no thread to run pMailThread, nothing else would free the job.
    if (!thread) HeapFree(GetProcessHeap(), 0, job);
    return reinterpret_cast<uintptr_t>(thread);
}

void EdShowCrashDialog(const char* exeName, const char* title, const char* sourceFile, int32_t line,
                       uint32_t capacity, const char* report) {
    if (EdDialogHook hook = EdGetDialogHook()) {
        // Answered without a window: the mail goes only when the answer says so.
        EdDialogAnswer answer{};
        hook(title, report, &answer);
        if (!answer.send) return;
        // The hook may have filled the array to its end, and the conversion needs a terminated
        // text.
        answer.notes[sizeof answer.notes - 1] = 0;
        char16_t wide[513] = {};
        OsStrAnsiToWide(wide, answer.notes, 513);
        char utf8[1537] = {};
        StrUtf16ToUtf8(utf8, wide, sizeof utf8);
        EdMailStart(exeName, EdMailGetConfig().endpoint, title, sourceFile,
                    static_cast<uint32_t>(line), utf8, capacity, report, true,
                    answer.includeAddress);
        return;
    }
    // The search covers windows of other processes too. The process id check drops a foreign one,
    // and the dialog then has no owner.
    HWND owner = FindWindowA("Halvoric_Dx_Window_Class", nullptr);
    if (owner) {
        DWORD pid = 0;
        GetWindowThreadProcessId(owner, &pid);
        if (pid != GetCurrentProcessId()) {
            owner = nullptr;
        } else if (GetWindowLongW(owner, GWL_EXSTYLE) & WS_EX_TOPMOST) {
            // The next window is looked up before hiding, while the owner still has its place in
            // the z-order.
            HWND next = GetWindow(owner, GW_HWNDNEXT);
            ShowWindow(owner, SW_HIDE);
            if (next) SetForegroundWindow(next);
        }
    }
    ShowCursor(TRUE);
    IDialogRecord rec{};
    rec.title = title;
    rec.sourceFile = sourceFile;
    rec.line = line;
    rec.capacity = capacity;
    rec.report = report;
    rec.exeName = exeName;
    // No constructor runs on this block. The zeroed memory supplies the m_count of 0 that Word
    // relies on.
    auto* t =
        static_cast<ITemplate*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(ITemplate)));
    if (!t) return;
    pBuildTemplate(*t);
    DialogBoxIndirectParamA(GetModuleHandleA(nullptr), t->Get(), owner, pDialogProc,
                            reinterpret_cast<LPARAM>(&rec));
    HeapFree(GetProcessHeap(), 0, t);
}

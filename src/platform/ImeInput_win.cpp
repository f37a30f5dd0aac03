// Windows side of the input methods: IMM32 loaded by name, the game window's
// input contexts, the reading functions of the input method's own file, and
// the system table that the portable input-method logic runs on.

#include <windows.h>

#include <imm.h>

#include <cstring>

#include "Base/rtl/Mem.h"
#include "platform/ImeApi.h"
#include "platform/ImeInput.h"
#include "platform/OsDll.h"
#include "platform/OsInput.h"
#include "platform/TsfClient.h"

namespace {

// The head of an input context as IMM32 keeps it (up to the private data).
struct ImeInputContext {
    // The order and sizes of these fields must match IMM32's own record, because lockImc returns a
    // pointer to that record and hPrivate is found purely by its offset.
    HWND hWnd;
    BOOL fOpen;
    POINT ptStatusWndPos;
    POINT ptSoftKbdPos;
    DWORD fdwConversion;
    DWORD fdwSentence;
    union {
        LOGFONTA A;
        LOGFONTW W;
    } lfFont;
    COMPOSITIONFORM cfCompForm;
    CANDIDATEFORM cfCandForm[4];
    HANDLE hCompStr;
    HANDLE hCandInfo;
    HANDLE hGuideLine;
    // wLockPrivate reads this handle. With 4-byte handles it lies 292 bytes in: 32 bytes before
    // the font, 92 for the wide font, 28 for the composition form, 128 for four candidate forms
    // and 12 for three handles.
    HANDLE hPrivate;
};

using GetContextProc = HIMC(WINAPI*)(HWND);
using LockImcProc = ImeInputContext*(WINAPI*)(HIMC);
using UnlockImcProc = BOOL(WINAPI*)(HIMC);
using ReleaseContextProc = BOOL(WINAPI*)(HWND, HIMC);
using AssociateContextProc = HIMC(WINAPI*)(HWND, HIMC);
using CreateContextProc = HIMC(WINAPI*)();
using DestroyContextProc = BOOL(WINAPI*)(HIMC);
using LockImccProc = void*(WINAPI*)(HANDLE);
using UnlockImccProc = BOOL(WINAPI*)(HANDLE);
using GetImccSizeProc = DWORD(WINAPI*)(HANDLE);
using GetConversionStatusProc = BOOL(WINAPI*)(HIMC, DWORD*, DWORD*);
using GetOpenStatusProc = BOOL(WINAPI*)(HIMC);
using GetImeFileNameProc = UINT(WINAPI*)(HKL, char*, UINT);
using GetVirtualKeyProc = UINT(WINAPI*)(HWND);
using NotifyImeProc = BOOL(WINAPI*)(HIMC, DWORD, DWORD, DWORD);
using DisableTfsProc = BOOL(WINAPI*)(DWORD);
using RestoreToolbarProc = void(WINAPI*)(DWORD);
using HideToolbarProc = DWORD(WINAPI*)();
using GetCompositionStringProc = LONG(WINAPI*)(HIMC, DWORD, void*, DWORD);
using GetCandidateListProc = DWORD(WINAPI*)(HIMC, DWORD, void*, DWORD);
using GetReadingStringProc = UINT(WINAPI*)(HIMC, UINT, wchar_t*, INT*, BOOL*, UINT*);
using ShowReadingWindowProc = BOOL(WINAPI*)(HIMC, BOOL);
using VersionSizeProc = DWORD(WINAPI*)(const char*, DWORD*);
using VersionInfoProc = BOOL(WINAPI*)(const char*, DWORD, DWORD, void*);
using VersionQueryProc = BOOL(WINAPI*)(const void*, const char*, void**, UINT*);

// The entry points are null until pLoadImm fills them and null again after pFreeImm, so the
// wrappers test a pointer before calling it.
struct ImeWinState {
    HOsDll imm = nullptr;
    bool immTried = false;
    GetContextProc getContext = nullptr;
    LockImcProc lockImc = nullptr;
    UnlockImcProc unlockImc = nullptr;
    ReleaseContextProc releaseContext = nullptr;
    AssociateContextProc associateContext = nullptr;
    CreateContextProc createContext = nullptr;
    DestroyContextProc destroyContext = nullptr;
    LockImccProc lockImcc = nullptr;
    UnlockImccProc unlockImcc = nullptr;
    GetImccSizeProc getImccSize = nullptr;
    GetConversionStatusProc getConversionStatus = nullptr;
    GetOpenStatusProc getOpenStatus = nullptr;
    GetImeFileNameProc getImeFileName = nullptr;
    GetVirtualKeyProc getVirtualKey = nullptr;
    NotifyImeProc notifyIme = nullptr;
    DisableTfsProc disableTfs = nullptr;
    RestoreToolbarProc restoreToolbar = nullptr;
    HideToolbarProc hideToolbar = nullptr;
    GetCompositionStringProc getCompositionString = nullptr;
    GetCandidateListProc getCandidateList = nullptr;

    HWND window = nullptr;
    // What the window had before pTakeContext detached it. Null is a possible value, so
    // contextTaken tells whether there is something to give back.
    HIMC savedContext = nullptr;
    bool contextTaken = false;
    HIMC privateContext = nullptr;
    DWORD toolbarState = 0;
    bool toolbarHidden = false;
    bool tsfReady = false;

    HOsDll imeFile = nullptr;
    GetReadingStringProc getReadingString = nullptr;
    ShowReadingWindowProc showReadingWindow = nullptr;

    // The context locked for its private data.
    HIMC lockedContext = nullptr;
    // wUnlockPrivate tests these fields one by one, so it undoes just the steps that wLockPrivate
    // completed.
    ImeInputContext* lockedInput = nullptr;
    HANDLE lockedPrivate = nullptr;
};

ImeWinState* g_win = nullptr;

// The state appears on first use and lasts until ImeShutdown deletes it, so a reference must not
// be kept past that call.
ImeWinState& pWin() {
    if (g_win == nullptr) g_win = new ImeWinState;
    return *g_win;
}

template <class T>
void pProc(T* slot, const char* name) {
    *slot = OsDllProc<T>(pWin().imm, name);
}

// The attempt is noted before it is made, so a failed load is not repeated until pFreeImm resets
// the state.
void pLoadImm() {
    ImeWinState& w = pWin();
    if (w.immTried) return;
    w.immTried = true;
    w.imm = OsDllLoad("imm32.dll");
    if (w.imm == nullptr) return;
    pProc(&w.getContext, "ImmGetContext");
    pProc(&w.lockImc, "ImmLockIMC");
    pProc(&w.unlockImc, "ImmUnlockIMC");
    pProc(&w.releaseContext, "ImmReleaseContext");
    pProc(&w.associateContext, "ImmAssociateContext");
    pProc(&w.createContext, "ImmCreateContext");
    pProc(&w.destroyContext, "ImmDestroyContext");
    pProc(&w.lockImcc, "ImmLockIMCC");
    pProc(&w.unlockImcc, "ImmUnlockIMCC");
    pProc(&w.getImccSize, "ImmGetIMCCSize");
    pProc(&w.getConversionStatus, "ImmGetConversionStatus");
    pProc(&w.getOpenStatus, "ImmGetOpenStatus");
    pProc(&w.getImeFileName, "ImmGetIMEFileNameA");
    pProc(&w.getVirtualKey, "ImmGetVirtualKey");
    pProc(&w.notifyIme, "ImmNotifyIME");
    pProc(&w.disableTfs, "ImmDisableTextFrameService");
    pProc(&w.restoreToolbar, "CtfImmRestoreToolbarWnd");
    pProc(&w.hideToolbar, "CtfImmHideToolbarWnd");
    // Every supported system has the wide entry points.
    pProc(&w.getCompositionString, "ImmGetCompositionStringW");
    pProc(&w.getCandidateList, "ImmGetCandidateListW");
    // With tsfReady set, wUseEngine can still switch to text services, so they are turned off for
    // the process only when it is clear.
    if (!w.tsfReady) {
        if (w.disableTfs) w.disableTfs(0xFFFFFFFFu);
        if (w.hideToolbar && w.restoreToolbar) {
            // The low bit of the result decides: with 5, 5 & 1 is 1, so the toolbar counts as
            // hidden and 5 is kept; with 4 the state is handed straight back and nothing is
            // remembered.
            DWORD state = w.hideToolbar();
            if (state & 1) {
                w.toolbarHidden = true;
                w.toolbarState = state;
            } else {
                w.restoreToolbar(state);
            }
        }
    }
}

// Callers run pGiveContextBack first: this forgets the saved and private contexts and drops the
// functions that could restore them.
void pFreeImm() {
    ImeWinState& w = pWin();
    if (w.imeFile) OsDllFree(w.imeFile);
    w.imeFile = nullptr;
    w.getReadingString = nullptr;
    w.showReadingWindow = nullptr;
    if (w.toolbarHidden && w.restoreToolbar) w.restoreToolbar(w.toolbarState);
    w.toolbarHidden = false;
    HOsDll imm = w.imm;
    ImeWinState fresh;
    fresh.window = w.window;
    fresh.tsfReady = w.tsfReady;
    // Only the window and tsfReady survive. immTried is cleared too, so a later pLoadImm loads
    // IMM32 afresh. The handle was copied out first, and by the time the library goes no pointer
    // into it is left in the state.
    w = fresh;
    OsDllFree(imm);
}

// The window's current context for one call.
struct ContextScope {
    HWND window;
    HIMC context = nullptr;
    // Pairs getting and releasing the context, so that early returns do not leak it. The context
    // stays null when the entry point is missing or the window has none.
    explicit ContextScope(uintptr_t wnd) : window(reinterpret_cast<HWND>(wnd)) {
        if (pWin().getContext) context = pWin().getContext(window);
    }
    ~ContextScope() {
        if (context && pWin().releaseContext) pWin().releaseContext(window, context);
    }
};

// As IMM32 defines it, a length of zero asks for the size, string sizes are in bytes and a
// negative result is an error. Without a context the answer is 0.
int32_t wCompositionString(uintptr_t window, uint32_t index, void* buffer, uint32_t bytes) {
    ContextScope c(window);
    if (!c.context || !pWin().getCompositionString) return 0;
    return pWin().getCompositionString(c.context, index, buffer, bytes);
}
uint32_t wCandidateList(uintptr_t window, uint32_t index, void* buffer, uint32_t bytes) {
    ContextScope c(window);
    if (!c.context || !pWin().getCandidateList) return 0;
    return pWin().getCandidateList(c.context, index, buffer, bytes);
}
bool wHasContext(uintptr_t window) {
    ContextScope c(window);
    return c.context != nullptr;
}
bool wOpenStatus(uintptr_t window) {
    ContextScope c(window);
    return c.context && pWin().getOpenStatus && pWin().getOpenStatus(c.context);
}
uint32_t wConversionMode(uintptr_t window) {
    ContextScope c(window);
    DWORD conversion = 0, sentence = 0;
    if (!c.context || !pWin().getConversionStatus ||
        !pWin().getConversionStatus(c.context, &conversion, &sentence))
        return 0;
    return conversion;
}
uint32_t wVirtualKey(uintptr_t window) {
    return pWin().getVirtualKey ? pWin().getVirtualKey(reinterpret_cast<HWND>(window)) : 0;
}
// Acts on the private context, not on whichever one the window holds, so it is false until
// pTakeContext has created one.
bool wNotify(uint32_t action, uint32_t index, uint32_t value) {
    ImeWinState& w = pWin();
    return w.privateContext && w.notifyIme && w.notifyIme(w.privateContext, action, index, value);
}
uint32_t wKeyboardLayout() {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(GetKeyboardLayout(0)));
}
uint32_t wWindowStyle(uintptr_t window) {
    return static_cast<uint32_t>(GetWindowLongW(reinterpret_cast<HWND>(window), GWL_STYLE));
}
bool wKeyDown(uint32_t vk) { return GetKeyState(static_cast<int>(vk)) < 0; }
bool wKeyToggled(uint32_t vk) { return (GetKeyState(static_cast<int>(vk)) & 1) != 0; }
// Layout 0x04110411 has the low word 0x0411, whose locale gives the text 932, built up as 9, 93,
// 932. A failed locale query gives 0.
uint32_t wCodePage(uint32_t layout) {
    char text[10] = {};
    LCID locale = MAKELCID(layout & 0xFFFFu, SORT_DEFAULT);
    if (!GetLocaleInfoA(locale, LOCALE_IDEFAULTANSICODEPAGE, text, sizeof(text))) return 0;
    uint32_t cp = 0;
    for (const char* p = text; *p >= '0' && *p <= '9'; ++p)
        cp = cp * 10 + static_cast<uint32_t>(*p - '0');
    return cp;
}
bool wIsLeadByte(uint32_t codePage, uint8_t byte) {
    return IsDBCSLeadByteEx(codePage, byte) != FALSE;
}
char16_t wConvertChar(uint32_t codePage, const uint8_t* bytes, uint32_t count) {
    wchar_t out[2] = {};
    int n = MultiByteToWideChar(codePage, 0, reinterpret_cast<const char*>(bytes),
                                static_cast<int>(count), out, 2);
    return n > 0 ? static_cast<char16_t>(out[0]) : u'?';
}
void wPost(const OsInputMsg* msg) { OsInputPostMessage(msg); }
bool wIsNt() { return (GetVersion() & 0x80000000u) == 0; }
bool wImeFileName(uint32_t layout, char* out, uint32_t size) {
    ImeWinState& w = pWin();
    if (!w.getImeFileName) return false;
    HKL hkl = reinterpret_cast<HKL>(static_cast<uintptr_t>(layout));
    return w.getImeFileName(hkl, out, size) != 0;
}
bool wImeFileVersion(const char* file, uint32_t* ms, uint32_t* ls) {
    HOsDll version = OsDllLoad("version.dll");
    auto size = OsDllProc<VersionSizeProc>(version, "GetFileVersionInfoSizeA");
    auto info = OsDllProc<VersionInfoProc>(version, "GetFileVersionInfoA");
    auto query = OsDllProc<VersionQueryProc>(version, "VerQueryValueA");
    bool ok = false;
    DWORD handle = 0;
    DWORD bytes = size && info && query ? size(file, &handle) : 0;
    if (bytes != 0 && bytes <= 0x2000) {
        void* data = ALLOC(bytes);
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT fixedSize = 0;
        // The query returns a pointer into data, so the numbers are copied out before the block is
        // freed.
        if (info(file, 0, bytes, data) &&
            query(data, "\\", reinterpret_cast<void**>(&fixed), &fixedSize) && fixed &&
            fixedSize >= sizeof(VS_FIXEDFILEINFO)) {
            *ms = fixed->dwFileVersionMS;
            *ls = fixed->dwFileVersionLS;
            ok = true;
        }
        FREE(data);
    }
    OsDllFree(version);
    return ok;
}
// Both pointers are cleared first because they belong to the previous layout's library. If the new
// layout names no file they stay null, and the old library remains loaded until the next load or
// pFreeImm.
void wLoadReadingFunctions(uint32_t layout) {
    ImeWinState& w = pWin();
    w.getReadingString = nullptr;
    w.showReadingWindow = nullptr;
    char file[260] = {};
    if (!wImeFileName(layout, file, sizeof(file)) || file[0] == 0) return;
    if (w.imeFile) OsDllFree(w.imeFile);
    w.imeFile = OsDllLoad(file);
    w.getReadingString = OsDllProc<GetReadingStringProc>(w.imeFile, "GetReadingString");
    w.showReadingWindow = OsDllProc<ShowReadingWindowProc>(w.imeFile, "ShowReadingWindow");
}
bool wHasReadingString() { return pWin().getReadingString != nullptr; }
// A null buffer asks for the length alone. With a buffer, size counts characters and the result is
// cut to what was copied. The two outputs are written only when both a context and the reading
// function exist.
uint32_t wReadingString(uintptr_t window, char16_t* buffer, uint32_t size, uint32_t* errorIndex,
                        bool* vertical) {
    ImeWinState& w = pWin();
    ContextScope c(window);
    if (!c.context || !w.getReadingString) return 0;
    INT error = 0;
    BOOL isVertical = FALSE;
    UINT maxLength = 0;
    wchar_t wide[256];
    // A request for 300 becomes 255, which keeps the copy within the 256 characters of wide.
    if (size > 255) size = 255;
    UINT n = w.getReadingString(c.context, size, buffer ? wide : nullptr, &error, &isVertical,
                                &maxLength);
    if (buffer != nullptr) {
        if (n > size) n = size;
        for (UINT i = 0; i < n; ++i) buffer[i] = static_cast<char16_t>(wide[i]);
    }
    *errorIndex = error < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(error);
    *vertical = isVertical != FALSE;
    return n;
}
void wShowReadingWindow(uintptr_t window, bool show) {
    ImeWinState& w = pWin();
    ContextScope c(window);
    if (c.context && w.showReadingWindow) w.showReadingWindow(c.context, show ? TRUE : FALSE);
}
// Locks the context, its record and its private block in turn, noting each in the state. A false
// result can leave earlier steps held, so wUnlockPrivate belongs after a failure as well as after
// a success.
bool wLockPrivate(uintptr_t window, uintptr_t* address, uint32_t* size) {
    ImeWinState& w = pWin();
    // The private-data places describe 32-bit input methods only.
    if (sizeof(void*) != 4 || !w.getContext || !w.lockImc || !w.lockImcc || !w.getImccSize)
        return false;
    HIMC context = w.getContext(reinterpret_cast<HWND>(window));
    if (context == nullptr) return false;
    w.lockedContext = context;
    w.lockedInput = w.lockImc(context);
    if (w.lockedInput == nullptr || w.lockedInput->hPrivate == nullptr) return false;
    w.lockedPrivate = w.lockedInput->hPrivate;
    void* data = w.lockImcc(w.lockedPrivate);
    if (data == nullptr) {
        w.lockedPrivate = nullptr;
        return false;
    }
    *address = reinterpret_cast<uintptr_t>(data);
    *size = w.getImccSize(w.lockedPrivate);
    return true;
}
// Works in the reverse order of wLockPrivate; clearing the fields makes a repeated call do
// nothing.
void wUnlockPrivate(uintptr_t window) {
    ImeWinState& w = pWin();
    if (w.lockedPrivate && w.unlockImcc) w.unlockImcc(w.lockedPrivate);
    if (w.lockedInput && w.unlockImc) w.unlockImc(w.lockedContext);
    if (w.lockedContext && w.releaseContext)
        w.releaseContext(reinterpret_cast<HWND>(window), w.lockedContext);
    w.lockedPrivate = nullptr;
    w.lockedInput = nullptr;
    w.lockedContext = nullptr;
}
// Zero is the one address refused. The caller must know that the whole range is readable, since
// memcpy cannot report failure.
bool wReadMemory(uintptr_t address, void* out, uint32_t bytes) {
    if (address == 0) return false;
    std::memcpy(out, reinterpret_cast<const void*>(address), bytes);
    return true;
}
// The value's type is not looked at: a string value "1" gives its character code, 0x31. Data
// longer than 64 bytes makes the query fail, and out is then left as it was.
bool wRegistryFirstByte(const char* key, const char* value, uint8_t* out) {
    HKEY k = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    BYTE data[64];
    DWORD size = sizeof(data), type = 0;
    bool ok = RegQueryValueExA(k, value, nullptr, &type, data, &size) == ERROR_SUCCESS && size >= 1;
    if (ok) *out = data[0];
    RegCloseKey(k);
    return ok;
}

// The window's own context is taken away (once) and the private one created (once).
void pTakeContext() {
    ImeWinState& w = pWin();
    if (w.window == nullptr) return;
    if (!w.contextTaken && w.associateContext) {
        // The call returns the context it replaces. A second round would save the null put there
        // by the first, which is why contextTaken guards it.
        w.savedContext = w.associateContext(w.window, nullptr);
        w.contextTaken = true;
    }
    if (w.privateContext == nullptr && w.createContext) w.privateContext = w.createContext();
}

// The saved context goes back before the private one is destroyed, so the window does not keep a
// destroyed context. Both steps use IMM32 pointers and therefore precede pFreeImm.
void pGiveContextBack() {
    ImeWinState& w = pWin();
    if (w.contextTaken && w.associateContext && w.window)
        w.associateContext(w.window, w.savedContext);
    w.contextTaken = false;
    w.savedContext = nullptr;
    if (w.privateContext && w.destroyContext) w.destroyContext(w.privateContext);
    w.privateContext = nullptr;
}

// Leaving IMM32 gives the contexts back, then unloads it, and then sets text services on or off.
// Returning loads it again if needed and takes the context anew.
void wUseEngine(uintptr_t window, bool tsf, bool enabled) {
    ImeWinState& w = pWin();
    if (tsf) {
        pGiveContextBack();
        pFreeImm();
        if (enabled)
            CtfEnable();
        else
            CtfDisable();
        return;
    }
    pLoadImm();
    pTakeContext();
    if (w.associateContext && w.window)
        w.associateContext(w.window, enabled ? w.privateContext : nullptr);
}

void wSetEnabled(uintptr_t window, bool enabled, bool tsf) {
    ImeWinState& w = pWin();
    if (tsf) {
        if (enabled)
            CtfEnable();
        else
            CtfDisable();
        return;
    }
    if (w.associateContext)
        w.associateContext(reinterpret_cast<HWND>(window), enabled ? w.privateContext : nullptr);
}

// Built at the first call and static, so the address handed to ImeStateInit stays good while the
// program runs.
const ImeImmApi& pApi() {
    static const ImeImmApi api = [] {
        ImeImmApi a{};
        a.compositionString = wCompositionString;
        a.candidateList = wCandidateList;
        a.hasContext = wHasContext;
        a.openStatus = wOpenStatus;
        a.conversionMode = wConversionMode;
        a.virtualKey = wVirtualKey;
        a.notify = wNotify;
        a.keyboardLayout = wKeyboardLayout;
        a.windowStyle = wWindowStyle;
        a.keyDown = wKeyDown;
        a.keyToggled = wKeyToggled;
        a.codePage = wCodePage;
        a.isLeadByte = wIsLeadByte;
        a.convertChar = wConvertChar;
        a.post = wPost;
        a.isNt = wIsNt;
        a.imeFileName = wImeFileName;
        a.imeFileVersion = wImeFileVersion;
        a.loadReadingFunctions = wLoadReadingFunctions;
        a.hasReadingString = wHasReadingString;
        a.readingString = wReadingString;
        a.showReadingWindow = wShowReadingWindow;
        a.lockPrivate = wLockPrivate;
        a.unlockPrivate = wUnlockPrivate;
        a.readMemory = wReadMemory;
        a.registryFirstByte = wRegistryFirstByte;
        a.useEngine = wUseEngine;
        a.setEnabled = wSetEnabled;
        a.ctfSetDocumentText = CtfSetDocumentText;
        a.ctfSetSelection = CtfSetSelection;
        a.ctfSetTextRect = CtfSetTextRect;
        a.ctfSelectCandidate = CtfSelectCandidate;
        a.ctfAbortCandidates = CtfAbortCandidates;
        a.ctfTerminateComposition = CtfTerminateComposition;
        return a;
    }();
    return api;
}

// The low byte is the major version: 0x23F00206, version 6.2, has 6 there and a clear top bit, so
// it passes.
bool pVistaOrLater() {
    DWORD v = GetVersion();
    return (v & 0x80000000u) == 0 && (v & 0xFFu) >= 6;
}

}  // namespace

void ImeInit() {
    ImeWinState& w = pWin();
    bool useTsf = false;
    // tsfReady has to be settled before pLoadImm, which reads it. Layout 0x04110411 is below the
    // limit and starts on text services; 0xE0010411 is not and starts on IMM32, though tsfReady
    // stays set.
    if (pVistaOrLater() && CtfInit()) {
        w.tsfReady = true;
        useTsf = wKeyboardLayout() < 0x20000000u;
    }
    ImeStateInit(&pApi(), w.tsfReady, useTsf);
    ImeUpdateLanguage(wKeyboardLayout());
    if (!useTsf) {
        pLoadImm();
        wLoadReadingFunctions(wKeyboardLayout());
    }
}

// Call it after ImeInit, which settles the engine. Text services receive the window even while
// IMM32 is in use, since wUseEngine may switch to them later.
void ImeSetWindow(uintptr_t window) {
    ImeWinState& w = pWin();
    w.window = reinterpret_cast<HWND>(window);
    if (w.tsfReady) CtfActivate(window);
    if (!ImeUseTsf()) pTakeContext();
}

// The context goes back while the window and IMM32 pointers are still known, and the libraries are
// freed before the state is deleted. A window of 0 keeps the stored one.
void ImeShutdown(uintptr_t window) {
    ImeWinState& w = pWin();
    if (window != 0) w.window = reinterpret_cast<HWND>(window);
    pGiveContextBack();
    if (w.tsfReady) CtfShutdown();
    ImeStateShutdown();
    pFreeImm();
    delete g_win;
    g_win = nullptr;
}

bool ImePeekMessage(void* message) {
    MSG* msg = static_cast<MSG*>(message);
    if (ImeUseTsf()) return CtfPeekMessage(msg);
    return PeekMessageA(msg, nullptr, 0, 0, PM_NOREMOVE) != FALSE;
}

int32_t ImeGetMessage(void* message, bool* consumed) {
    MSG* msg = static_cast<MSG*>(message);
    *consumed = false;
    int32_t got;
    if (ImeUseTsf()) {
        got = CtfGetMessage(msg);
        if (got > 0 && (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP))
            *consumed =
                CtfKeyConsumed(msg->message, msg->wParam, static_cast<uintptr_t>(msg->lParam));
        return got;
    }
    // GetMessageA gives 0 for WM_QUIT and -1 for an error; the message is put to ImeConsumesKey
    // only for a positive result.
    got = GetMessageA(msg, nullptr, 0, 0);
    if (got > 0) {
        OsInputMsg record{reinterpret_cast<uintptr_t>(msg->hwnd), msg->message, msg->wParam,
                          static_cast<uintptr_t>(msg->lParam), 0};
        *consumed = ImeConsumesKey(&record);
    }
    return got;
}

void ImeOnSetFocus() {
    ImeWinState& w = pWin();
    if (ImeUseTsf()) {
        CtfOnSetFocus();
        return;
    }
    // Acts only if pLoadImm found a toolbar to hide. ImeOnKillFocus shows it again with the state
    // kept from that time, so it is there while another window has the focus.
    if (w.toolbarHidden && w.hideToolbar) w.hideToolbar();
}

void ImeOnKillFocus() {
    ImeWinState& w = pWin();
    if (ImeUseTsf()) return;
    if (w.toolbarHidden && w.restoreToolbar) w.restoreToolbar(w.toolbarState);
}

// The flag is inverted because CtfOwnUi is true when text services draw. If they draw now and
// programDraws is true, false differs from true, so the composition ends before the switch;
// without a change it goes on undisturbed.
void ImeSetOwnUi(bool programDraws) {
    if (!ImeUseTsf()) return;
    bool textServicesDraw = !programDraws;
    if (CtfOwnUi() != textServicesDraw) {
        CtfTerminateComposition();
        CtfSetOwnUi(textServicesDraw);
    }
}

void ImeInputSetFullScreen(bool fullScreen) {
    if (ImeUseTsf()) CtfSetFullScreen(fullScreen);
}

void ImeSendPageDownKey() { keybd_event(VK_NEXT, 0, 0, 0); }

void ImeSendPageUpKey() { keybd_event(VK_PRIOR, 0, 0, 0); }

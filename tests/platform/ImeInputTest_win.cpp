// The input-method bindings against the system's own IMM32 and Text Services
// Framework (Wine's under Linux): loading by name, the game window's input
// contexts, the TSF thread manager and the text store seen through a context.

#include <windows.h>

#include <msctf.h>
#include <textstor.h>

#include <gtest/gtest.h>

#include <string>

#include "Base/rtl/Mem.h"
#include "platform/ImeBlock.h"
#include "platform/ImeInput.h"
#include "platform/OsDll.h"
#include "platform/OsInput.h"
#include "platform/TsfClient.h"

namespace {

// Puts the input-method bindings through two engines, IMM32 and the Text Services Framework, each
// against a real top-level window. The window tests feed document text and a selection to the
// bindings, then read the state back: through translated messages for IMM32, through edit sessions
// and the text store for TSF. Both use this helper; on a later call registration fails because the
// class already exists, yet creation still finds it. Each full run shuts its bindings down before
// destroying the window and drains the input queue last.
HWND MakeWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ImeTestWindow";
    RegisterClassW(&wc);
    return CreateWindowExW(0, L"ImeTestWindow", L"ime", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                           nullptr, nullptr, wc.hInstance, nullptr);
}

// Drains the input queue, freeing the blocks of the records.
void DrainQueue() {
    OsInputMsg m;
    while (OsInputQueueRead(&m, sizeof(m))) {
        // 0x0102 is WM_CHAR, whose data is not treated as a heap block. Any other record with
        // non-zero data has that address freed here.
        if (m.data != 0 && m.message != 0x0102) MemFree(reinterpret_cast<void*>(m.data));
    }
}

TEST(ImeInputWin, Imm32LoadsByNameWithItsEntryPoints) {
    HOsDll imm = OsDllLoad("imm32.dll");
    ASSERT_NE(imm, nullptr);
    // EXPECT inside the loop lets one run report every missing entry point, while the ASSERT above
    // stops before a null library is searched.
    for (const char* name :
         {"ImmGetContext", "ImmReleaseContext", "ImmAssociateContext", "ImmCreateContext",
          "ImmDestroyContext", "ImmGetCompositionStringW", "ImmGetCandidateListW",
          "ImmGetOpenStatus", "ImmGetConversionStatus", "ImmNotifyIME", "ImmLockIMC"})
        EXPECT_NE(OsDllSymbol(imm, name), nullptr) << name;
    OsDllFree(imm);
}

TEST(ImeInputWin, WindowContextsAndAnEmptyCompositionUnderImm32) {
    HWND window = MakeWindow();
    ASSERT_NE(window, nullptr);
    ImeInit();
    ImeSetWindow(reinterpret_cast<uintptr_t>(window));
    // Drive the IMM32 path whichever engine the system chose.
    ImeSetUseTsf(false);
    ImeEnable(reinterpret_cast<uintptr_t>(window));
    ImeSetText(u"abc", 3);
    // Start and end both at 3 put an empty selection after "abc". The block checked below
    // therefore reports start 3 with the text unchanged.
    ImeSetSelection(3, 3, 3);
    // A result message with no string in the context inserts nothing.
    OsInputMsg composition{reinterpret_cast<uintptr_t>(window), 0x010F, 0, 0x0800, 0};
    EXPECT_TRUE(ImeWindowMessage(&composition));
    OsInputEvent e{};
    ASSERT_TRUE(ImeTranslate(&composition, &e));
    ASSERT_EQ(e.kind, OS_INPUT_IME_COMPOSITION);
    auto* b = reinterpret_cast<const ImeCompositionBlock*>(e.data);
    EXPECT_EQ(std::u16string(ImeCompositionBlockText(b)), u"abc");
    EXPECT_EQ(b->start, 3u);
    EXPECT_EQ(b->composing, 0u);
    // The event carries its block as an integer address and the receiver frees it. This must
    // follow the last read through b and come before e is reused below.
    MemFree(reinterpret_cast<void*>(e.data));
    // The mode record of the current layout (Wine's US layout: no input method, class 0).
    OsInputMsg context{reinterpret_cast<uintptr_t>(window), 0x0281, 1, 0, 0};
    ASSERT_TRUE(ImeTranslate(&context, &e));
    EXPECT_EQ(e.kind, OS_INPUT_IME_WORDS);
    // The expected class is computed from the thread's current layout, so the check also holds
    // where that layout is not the US one.
    EXPECT_EQ(e.flag, ImeGetLanguageClass(static_cast<uint32_t>(
                          reinterpret_cast<uintptr_t>(GetKeyboardLayout(0)))));
    // No candidate list without an input method: the default procedure runs.
    OsInputMsg open{reinterpret_cast<uintptr_t>(window), 0x0282, 3, 1, 0};
    EXPECT_FALSE(ImeWindowMessage(&open));
    EXPECT_EQ(open.data, 0u);
    ImeCloseCandidates(0);
    ImeCancelComposition();
    // Disabling and shutting down take the window handle, so both come before DestroyWindow.
    ImeDisable(reinterpret_cast<uintptr_t>(window));
    ImeShutdown(reinterpret_cast<uintptr_t>(window));
    DestroyWindow(window);
    DrainQueue();
}

// An edit session that reads the whole document through the context.
class ReadSession : public ITfEditSession {
public:
    // The context pointer is borrowed without a reference, so the caller must keep the context
    // alive while the session is in use.
    explicit ReadSession(ITfContext* context) : m_context(context) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, __uuidof(ITfEditSession))) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are constants because the session lives on the test's stack: Release never
    // deletes it, and QueryInterface need not add a reference. It must outlive every request that
    // uses it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // Works in two ways: with store set it reads formatted text straight from the store; otherwise
    // it reads plain text through a range of the context.
    HRESULT STDMETHODCALLTYPE DoEditSession(TfEditCookie cookie) override {
        ++calls;
        if (store != nullptr) {
            // Inside the session the document lock is held: the store reads.
            IDataObject* data = nullptr;
            // An end of -1 means the end of the document, so start 1 in "hello" yields "ello".
            if (SUCCEEDED(store->GetFormattedText(1, -1, &data)) && data) {
                FORMATETC format{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
                STGMEDIUM medium{};
                if (SUCCEEDED(data->GetData(&format, &medium))) {
                    auto* p = static_cast<const char16_t*>(GlobalLock(medium.hGlobal));
                    if (p) formatted = p;
                    GlobalUnlock(medium.hGlobal);
                    // The receiver owns the returned medium. The text has already been copied into
                    // formatted, so the handle can go.
                    GlobalFree(medium.hGlobal);
                }
                format.cfFormat = CF_TEXT;
                // Keeps the answer for a format other than Unicode text; the test compares it
                // after the session.
                wrongFormat = data->QueryGetData(&format);
                data->Release();
            }
            return S_OK;
        }
        ITfRange* range = nullptr;
        if (FAILED(m_context->GetStart(cookie, &range))) return S_OK;
        LONG shifted = 0;
        // GetStart gives an empty range at the front. Shifting its end by 100 stops at the end of
        // the document, after 5 characters for "hello".
        range->ShiftEnd(cookie, 100, &shifted, nullptr);
        WCHAR buffer[32] = {};
        ULONG n = 0;
        // GetText reports a length rather than promising a terminator, so the string is built from
        // n.
        if (SUCCEEDED(range->GetText(cookie, 0, buffer, 32, &n))) text.assign(buffer, buffer + n);
        range->Release();
        return S_OK;
    }
    int calls = 0;
    std::u16string text;
    ITextStoreACP* store = nullptr;
    std::u16string formatted;
    HRESULT wrongFormat = S_OK;

private:
    ITfContext* m_context;
};

TEST(ImeInputWin, TextServicesThreadManagerAndTheDocument) {
    HWND window = MakeWindow();
    ASSERT_NE(window, nullptr);
    if (!CtfInit()) GTEST_SKIP() << "no Text Services Framework";
    CtfActivate(reinterpret_cast<uintptr_t>(window));
    CtfEnable();
    CtfSetDocumentText(u"hello", 5);
    CtfSetSelection(5, 5, 0);
    CtfSetTextRect(1, 2, 30, 20);

    // The focused document's context reaches the text store.
    ITfThreadMgr* mgr = nullptr;
    const CLSID threadMgr = {
        0x529a9e6b, 0x6587, 0x4f23, {0xab, 0x9e, 0x9c, 0x7d, 0x68, 0x3e, 0x3c, 0x50}};
    using CreateProc = HRESULT(WINAPI*)(REFCLSID, IUnknown*, DWORD, REFIID, void**);
    HOsDll ole = OsDllLoad("ole32.dll");
    auto create = OsDllProc<CreateProc>(ole, "CoCreateInstance");
    ASSERT_NE(create, nullptr);
    ASSERT_TRUE(SUCCEEDED(create(threadMgr, nullptr, CLSCTX_INPROC_SERVER, __uuidof(ITfThreadMgr),
                                 reinterpret_cast<void**>(&mgr))));
    ITfDocumentMgr* doc = nullptr;
    // The focus is found only if this manager shares its state with the one the bindings use on
    // this thread.
    ASSERT_TRUE(SUCCEEDED(mgr->GetFocus(&doc)));
    ASSERT_NE(doc, nullptr);
    ITfContext* context = nullptr;
    ASSERT_TRUE(SUCCEEDED(doc->GetTop(&context)));
    ASSERT_NE(context, nullptr);
    ITfContextView* view = nullptr;
    if (SUCCEEDED(context->GetActiveView(&view)) && view) {
        HWND got = nullptr;
        if (SUCCEEDED(view->GetWnd(&got))) {
            EXPECT_EQ(got, window);
        }
        view->Release();
    }
    ReadSession session(context);
    TfClientId id = 0;
    // Supplies the client id that RequestEditSession needs; the Deactivate near the end balances
    // it.
    mgr->Activate(&id);
    HRESULT result = E_FAIL;
    EXPECT_TRUE(
        SUCCEEDED(context->RequestEditSession(id, &session, TF_ES_SYNC | TF_ES_READ, &result)));
    // TF_ES_SYNC runs the session before the request returns, so the count can be checked at once.
    EXPECT_EQ(session.calls, 1);

    // The store itself: the context's sink is advised, so another is refused;
    // reading needs the document lock, which the sink is granted.
    auto* store = static_cast<ITextStoreACP*>(CtfGetTextStore());
    ASSERT_NE(store, nullptr);
    // 0x80040201 is CONNECT_E_ADVISELIMIT: the store refuses because its sink is taken.
    EXPECT_EQ(
        store->AdviseSink(__uuidof(ITextStoreACPSink), reinterpret_cast<IUnknown*>(&session), 0),
        static_cast<HRESULT>(0x80040201u));
    WCHAR buffer[8];
    ULONG got = 0, runs = 0;
    LONG next = 0;
    EXPECT_EQ(store->GetText(0, -1, buffer, 8, &got, nullptr, 0, &runs, &next), TS_E_NOLOCK);
    HWND storeWindow = nullptr;
    EXPECT_EQ(store->GetWnd(0, &storeWindow), S_OK);
    EXPECT_EQ(storeWindow, window);
    LONG qs = 0, qe = 0;
    EXPECT_EQ(store->QueryInsert(1, 5, 0, &qs, &qe), S_OK);
    // The text has 5 characters, so an end of 5 is accepted above and 6 is out of range.
    EXPECT_EQ(store->QueryInsert(1, 6, 0, &qs, &qe), E_INVALIDARG);
    HRESULT lockResult = E_FAIL;
    // The return value covers the request and lockResult the locked session itself. The lock ends
    // with the call, so the next read fails again with TS_E_NOLOCK.
    EXPECT_EQ(store->RequestLock(TS_LF_READ | TS_LF_SYNC, &lockResult), S_OK);
    EXPECT_TRUE(SUCCEEDED(lockResult));
    IDataObject* data = nullptr;
    EXPECT_EQ(store->GetFormattedText(0, -1, &data), TS_E_NOLOCK);
    // Switches the session to reading the store, which works there because the context holds the
    // lock around DoEditSession.
    session.store = store;
    EXPECT_TRUE(
        SUCCEEDED(context->RequestEditSession(id, &session, TF_ES_SYNC | TF_ES_READ, &result)));
    EXPECT_EQ(session.formatted, u"ello");
    EXPECT_EQ(session.wrongFormat, DV_E_TYMED);
    // Text orientation is offered with its default 0; other attributes are not.
    const GUID orientation = {
        0x6bab707f, 0x8785, 0x4c39, {0x8b, 0x52, 0x96, 0xf8, 0x78, 0x30, 0x3f, 0xfb}};
    const GUID other = {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
    TS_ATTRID ids[] = {orientation, other};
    EXPECT_EQ(store->RequestSupportedAttrs(0, 2, ids), S_OK);
    TS_ATTRVAL values[3] = {};
    ULONG fetched = 0;
    EXPECT_EQ(store->RetrieveRequestedAttrs(3, values, &fetched), S_OK);
    // Two attributes were requested with room for three values, but only the supported one comes
    // back.
    ASSERT_EQ(fetched, 1u);
    EXPECT_TRUE(IsEqualGUID(values[0].idAttr, orientation));
    EXPECT_EQ(values[0].varValue.vt, VT_I4);
    EXPECT_EQ(values[0].varValue.lVal, 0);
    EXPECT_EQ(store->RetrieveRequestedAttrs(3, values, &fetched), S_OK);
    EXPECT_EQ(fetched, 0u);  // retrieved once
    EXPECT_EQ(store->RequestAttrsAtPosition(6, 1, ids, 0), TS_E_INVALIDPOS);
    store->Release();
    mgr->Deactivate();
    context->Release();
    doc->Release();
    mgr->Release();

    // Over a full-screen display the program takes the text services'
    // contents even when they were asked to draw them.
    EXPECT_FALSE(CtfServicesDraw());
    CtfSetOwnUi(true);
    EXPECT_TRUE(CtfServicesDraw());
    CtfSetFullScreen(true);
    EXPECT_FALSE(CtfServicesDraw());
    // Full screen only masks the setting: CtfOwnUi stays true, and drawing resumes below without
    // setting it again.
    EXPECT_TRUE(CtfOwnUi());
    CtfSetFullScreen(false);
    EXPECT_TRUE(CtfServicesDraw());
    CtfSetOwnUi(false);

    // The test's own references are released by now. The bindings close before ole32 is freed and
    // the window destroyed.
    CtfDisable();
    CtfShutdown();
    OsDllFree(ole);
    DestroyWindow(window);
    DrainQueue();
}

}  // namespace

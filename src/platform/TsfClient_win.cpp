// The Text Services Framework client: thread manager, document managers, the
// COM text store over the portable document, the composition and edit sinks,
// and the UI-element sink that hands candidate lists and reading strings to
// the program in UI-less mode. COM comes from ole32 loaded by name.

#include <windows.h>

#include <msctf.h>
#include <textstor.h>

#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "platform/ImeBlock.h"
#include "platform/ImeInput.h"
#include "platform/OsComObject_win.h"
#include "platform/OsDll.h"
#include "platform/OsInput.h"
#include "platform/TsfClient.h"
#include "platform/TsfStore.h"

namespace {

// Published identifiers that mingw-w64's headers leave to a library.
const CLSID kClsidThreadMgr = {
    0x529a9e6b, 0x6587, 0x4f23, {0xab, 0x9e, 0x9c, 0x7d, 0x68, 0x3e, 0x3c, 0x50}};
const CLSID kClsidCategoryMgr = {
    0xa4b544a1, 0x438d, 0x4b41, {0x93, 0x25, 0x86, 0x95, 0x23, 0xe2, 0xd6, 0xc7}};
const CLSID kClsidDisplayAttributeMgr = {
    0x3ce74de4, 0x53d3, 0x4d74, {0x8b, 0x83, 0x43, 0x1b, 0x38, 0x28, 0xba, 0x53}};
const CLSID kClsidProfiles = {
    0x33c53a50, 0xf456, 0x4884, {0xb0, 0x49, 0x85, 0xfd, 0x64, 0x3e, 0xcf, 0xed}};
const IID kIidCandidateListUiElement = {
    0xea1ea138, 0x19df, 0x11d7, {0xa6, 0xd2, 0x00, 0x06, 0x5b, 0x84, 0x43, 0x5c}};
const IID kIidReadingUiElement = {
    0xea1ea139, 0x19df, 0x11d7, {0xa6, 0xd2, 0x00, 0x06, 0x5b, 0x84, 0x43, 0x5c}};
const IID kIidCandidateBehavior = {
    0x85fad185, 0x58ce, 0x497a, {0x94, 0x60, 0x35, 0x53, 0x66, 0xb6, 0x4b, 0x9a}};
// The property that holds, as a VT_I4 atom, the GUID of a range's display attribute;
// pReadAttributes asks for changes of this one alone.
const GUID kGuidPropAttribute = {
    0x34b45670, 0x7526, 0x11d2, {0xa1, 0x47, 0x00, 0x10, 0x5a, 0x27, 0x99, 0xb5}};
const GUID kGuidTipKeyboard = {
    0x34745c63, 0xb2f0, 0x4784, {0x8b, 0x67, 0x5e, 0x12, 0xc8, 0x70, 0x1a, 0x31}};
// This and the next are the two compartments watched for the input mode: open or closed, and for
// Korean a mode value that pOnState reads instead.
const GUID kCompartmentOpenClose = {
    0x58273aad, 0x01bb, 0x4164, {0x95, 0xc6, 0x75, 0x5b, 0xa0, 0xb5, 0x16, 0x2d}};
const GUID kCompartmentKoreanMode = {
    0x91656349, 0x4ba9, 0x4143, {0xa1, 0xae, 0x7f, 0xbc, 0x20, 0xb6, 0x31, 0xbc}};
// The one profile for which OnActivated sets candidateFlagB to 0; activating any other text
// service sets it to 1.
const GUID kProfileKeepsFlagB = {
    0x037b2c25, 0x480c, 0x4d7f, {0xb0, 0x27, 0xd6, 0xca, 0x6b, 0x69, 0x78, 0x8a}};
// With the two below, the attributes the text store can answer for. An id that matches none of the
// three is passed over by pRequestAttrs.
const GUID kGuidPropModeBias = {
    0x372e0716, 0x974f, 0x40ac, {0xa0, 0x88, 0x08, 0xcd, 0xc9, 0x2e, 0xbf, 0xbc}};
const GUID kAttrTextOrientation = {
    0x6bab707f, 0x8785, 0x4c39, {0x8b, 0x52, 0x96, 0xf8, 0x78, 0x30, 0x3f, 0xfb}};
const GUID kAttrVerticalWriting = {
    0x6bba8195, 0x046f, 0x4ea9, {0xb3, 0x11, 0x97, 0xfd, 0x66, 0xc4, 0x27, 0x4b}};
// Decides pLayoutFlag for language 0x0804: a candidate list with this GUID gets 0, one with
// another GUID gets 1.
const GUID kPrcCandidateGuid = {
    0x414ac301, 0x8d95, 0x43c8, {0x99, 0xd0, 0x3f, 0x25, 0xe4, 0x07, 0x69, 0x45}};

// Constants that mingw-w64's headers lack.
constexpr HRESULT kConnectAdviseLimit = static_cast<HRESULT>(0x80040201u);
constexpr HRESULT kConnectNoConnection = static_cast<HRESULT>(0x80040200u);
constexpr DWORD kClueString = 0x8;            // candidate list update: the strings changed
// Passed to ActivateEx to ask the text services to leave their windows to the program; the plain
// Activate that serves as the fallback takes no such flag.
constexpr DWORD kActivateUiElementsOnly = 4;  // UI-less mode

// The UI-element interfaces that mingw-w64's msctf.h does not declare.
struct ITfUIElementX : public IUnknown {
    // The order of these methods, and of those in the interfaces derived from this one, is the
    // vtable layout that calls go through. Moving, adding or dropping one would make calls land on
    // a different method without a word from the compiler, because pElement only casts the
    // pointer.
    virtual HRESULT STDMETHODCALLTYPE GetDescription(BSTR* description) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetGUID(GUID* guid) = 0;
    virtual HRESULT STDMETHODCALLTYPE Show(BOOL show) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsShown(BOOL* shown) = 0;
};
struct ITfCandidateListUIElementX : public ITfUIElementX {
    virtual HRESULT STDMETHODCALLTYPE GetUpdatedFlags(DWORD* flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDocumentMgr(ITfDocumentMgr** mgr) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCount(UINT* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSelection(UINT* index) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetString(UINT index, BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPageIndex(UINT* index, UINT size, UINT* pages) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPageIndex(UINT* index, UINT pages) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPage(UINT* page) = 0;
};
struct ITfCandidateListUIElementBehaviorX : public ITfCandidateListUIElementX {
    // This interface is reached only through QueryInterface in Behavior; for a candidate list that
    // does not offer it, selecting or aborting from the program does nothing.
    virtual HRESULT STDMETHODCALLTYPE SetSelection(UINT index) = 0;
    virtual HRESULT STDMETHODCALLTYPE Finalize() = 0;
    virtual HRESULT STDMETHODCALLTYPE Abort() = 0;
};
struct ITfReadingInformationUIElementX : public ITfUIElementX {
    virtual HRESULT STDMETHODCALLTYPE GetUpdatedFlags(DWORD* flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetContext(ITfContext** context) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetString(BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMaxReadingStringLength(UINT* length) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetErrorIndex(UINT* index) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsVerticalOrderPreferred(BOOL* vertical) = 0;
};

using CoInitializeProc = HRESULT(WINAPI*)(void*);
using CoUninitializeProc = void(WINAPI*)();
using CoCreateInstanceProc = HRESULT(WINAPI*)(REFCLSID, IUnknown*, DWORD, REFIID, void**);
using SysFreeStringProc = void(WINAPI*)(BSTR);
using SysStringLenProc = UINT(WINAPI*)(BSTR);

// Gives up the reference and clears the pointer, so a second release of the same field does
// nothing. CtfShutdown relies on this to run over fields that were never filled.
template <class T>
void pRelease(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

class CoTextStoreACP;
class CtfUiElementSink;
class CtfEditSink;
class CtfProfileSink;
class CtfCompartment;
using VariantClearProc = HRESULT(WINAPI*)(VARIANT*);

// Everything the client holds, created by CtfInit and deleted by CtfShutdown. An interface pointer
// here owns a reference; a null pointer or an invalid cookie means that its step did not succeed,
// which lets CtfShutdown undo a start that stopped half way.
struct CtfState {
    HOsDll ole = nullptr;
    HOsDll oleAut = nullptr;
    CoUninitializeProc coUninitialize = nullptr;
    SysFreeStringProc sysFreeString = nullptr;
    SysStringLenProc sysStringLen = nullptr;
    VariantClearProc variantClear = nullptr;
    bool comStarted = false;
    ITfThreadMgr* threadMgr = nullptr;
    ITfCategoryMgr* categoryMgr = nullptr;
    ITfDisplayAttributeMgr* displayMgr = nullptr;
    ITfInputProcessorProfiles* profiles = nullptr;
    ITfKeystrokeMgr* keystrokeMgr = nullptr;
    ITfMessagePump* pump = nullptr;
    // The thread manager's focus moves between these two. emptyDoc gets no context, so with it in
    // focus the text services have no text to work on, while programDoc carries the context of the
    // text store.
    ITfDocumentMgr* emptyDoc = nullptr;
    ITfDocumentMgr* programDoc = nullptr;
    TfClientId clientId = 0;
    bool activated = false;
    CtfUiElementSink* uiSink = nullptr;
    DWORD uiCookie = TF_INVALID_COOKIE;
    CtfProfileSink* profileSink = nullptr;
    DWORD profileCookie = TF_INVALID_COOKIE;
    CtfCompartment* compartments = nullptr;
    CoTextStoreACP* store = nullptr;
    ITfContext* context = nullptr;
    TfEditCookie editCookie = 0;
    CtfEditSink* editSink = nullptr;
    DWORD editCookieSink = TF_INVALID_COOKIE;
    HWND window = nullptr;
    bool documentActive = false;
    // Set first in CtfShutdown, so callbacks that arrive during the teardown post no more mode or
    // composition records.
    bool closing = false;
    // True when the text services are to draw their own windows instead of the program; fullScreen
    // overrules it in CtfServicesDraw.
    bool ownUi = false;
    bool fullScreen = false;
    uint32_t candidateFlagB = 1;
};

CtfState* g_ctf = nullptr;

// Queues a message whose last field is the address of a data block, so the block has to outlive
// this call. The unused first parameter gives the function the shape of a store callback, as it is
// also handed to TsfStoreInit. Without a client the window is 0.
void pPostData(void*, uint32_t message, void* data) {
    OsInputMsg msg{g_ctf ? reinterpret_cast<uintptr_t>(g_ctf->window) : 0, message, 0, 0,
                   reinterpret_cast<uintptr_t>(data)};
    OsInputPostMessage(&msg);
}

void pPostEmpty(uint32_t message) {
    OsInputMsg msg{reinterpret_cast<uintptr_t>(g_ctf->window), message, 0, 0, 0};
    OsInputPostMessage(&msg);
}

// Copies a BSTR into 16-bit text (at most 255 characters); frees it.
uint32_t pTakeBstr(BSTR text, char16_t out[256]) {
    // The length comes from SysStringLen, not from a terminating zero, and text beyond 255
    // characters is cut to leave room for the zero. The output is terminated in every case, also
    // for a null text or when SysStringLen could not be loaded.
    uint32_t n = 0;
    if (text != nullptr) {
        uint32_t length = g_ctf->sysStringLen ? g_ctf->sysStringLen(text) : 0;
        for (; n < length && n < 255; ++n) out[n] = static_cast<char16_t>(text[n]);
        if (g_ctf->sysFreeString) g_ctf->sysFreeString(text);
    }
    out[n] = 0;
    return n;
}

// --- the data object of formatted text: the text as CF_UNICODETEXT --------

class CtfDataOjb final : public COsComObject<IDataObject> {
public:
    // Keeps its own copy with a terminating zero. An empty text, or an allocation that fails,
    // leaves m_text null and m_length 0, and the object then delivers just the terminator.
    // GMEM_FIXED makes the handle the address itself, hence the plain cast.
    CtfDataOjb(const char16_t* text, uint32_t length) {
        if (length == 0) return;
        m_text = GlobalAlloc(GMEM_FIXED, 2 * (length + 1));
        if (m_text == nullptr) return;
        auto* out = static_cast<char16_t*>(m_text);
        std::memcpy(out, text, 2 * length);
        out[length] = 0;
        m_length = length;
    }
    ~CtfDataOjb() override {
        if (m_text) GlobalFree(m_text);
    }
    void* Interface(REFIID riid) override { return OsComAnswer<IDataObject>(this, riid); }
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (!format || !medium || format->cfFormat != CF_UNICODETEXT) return E_INVALIDARG;
        // GMEM_ZEROINIT supplies the terminator when there is no text, since GetDataHere then
        // copies nothing. The block passes to the caller on success and is freed here otherwise.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, pBytes());
        if (block == nullptr) return E_OUTOFMEMORY;
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        medium->pUnkForRelease = nullptr;
        HRESULT hr = GetDataHere(format, medium);
        if (FAILED(hr)) {
            GlobalFree(block);
            medium->hGlobal = nullptr;
        }
        return hr;
    }
    // Fills a block that the caller provides. It must hold the text and its zero: 5 characters
    // need 2 bytes times 6, which is 12, and a smaller block gives STG_E_MEDIUMFULL with nothing
    // written.
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override {
        if (!format || !medium) return E_INVALIDARG;
        if (format->cfFormat != CF_UNICODETEXT) return DV_E_CLIPFORMAT;
        if (!(medium->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
        void* p = GlobalLock(medium->hGlobal);
        if (p == nullptr) return E_FAIL;
        HRESULT hr = S_OK;
        if (GlobalSize(medium->hGlobal) < pBytes())
            hr = STG_E_MEDIUMFULL;
        else if (m_text)
            std::memcpy(p, m_text, pBytes());
        GlobalUnlock(medium->hGlobal);
        return hr;
    }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        if (!format) return E_INVALIDARG;
        if (!(format->dwAspect & DVASPECT_CONTENT)) return DV_E_DVASPECT;
        return format->cfFormat == CF_UNICODETEXT && (format->tymed & TYMED_HGLOBAL) ? S_OK
                                                                                     : DV_E_TYMED;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        if (out) out->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, WINBOOL) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

private:
    SIZE_T pBytes() const { return 2 * (m_length + 1); }
    HGLOBAL m_text = nullptr;
    uint32_t m_length = 0;
};

// --- the text store -------------------------------------------------------

class CoTextStoreACP final : public COsComObject<ITextStoreACP, ITfContextOwnerCompositionSink> {
public:
    // Hands the portable document its callbacks: pGranted and pLayout return to this object
    // through the stored this pointer, and pPostData feeds the input queue. The document does the
    // text and lock work, while this class translates between it and the COM types.
    CoTextStoreACP(HWND window, LONG modeBiasNone) : m_window(window) {
        TsfStoreInit(&m_doc, TsfStoreSink{this, pGranted, pLayout, pPostData});
        m_doc.sinkAdvised = false;
        m_attrs[0] = {0, &kGuidPropModeBias, VT_I4, modeBiasNone, 0};
        m_attrs[1] = {0, &kAttrTextOrientation, VT_I4, 0, 0};
        m_attrs[2] = {0, &kAttrVerticalWriting, VT_BOOL, 0, 0};
    }
    TsfStore& Doc() { return m_doc; }

    ~CoTextStoreACP() override {
        pRelease(m_sinkUnknown);
        pRelease(m_sink);
        pRelease(m_services);
        TsfStoreShutdown(&m_doc);
    }
    void* Interface(REFIID riid) override {
        if (void* store = OsComAnswer<ITextStoreACP>(this, riid)) return store;
        return OsComAnswer<ITfContextOwnerCompositionSink>(this, riid);
    }

    // ITextStoreACP
    HRESULT STDMETHODCALLTYPE AdviseSink(REFIID riid, IUnknown* punk, DWORD mask) override {
        if (punk == nullptr) return E_INVALIDARG;
        // COM identity is compared through IUnknown, as pointers to other interfaces of the same
        // object may differ. The reference taken here is kept in m_sinkUnknown on success and
        // released on the other ways out.
        IUnknown* id = nullptr;
        punk->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&id));
        // There is room for one sink. The same sink advising again just changes its mask; a
        // different one is refused until the first is unadvised.
        if (m_sinkUnknown != nullptr) {
            bool same = id == m_sinkUnknown;
            if (id) id->Release();
            if (!same) return kConnectAdviseLimit;
            m_mask = mask;
            return S_OK;
        }
        if (!IsEqualIID(riid, __uuidof(ITextStoreACPSink))) {
            if (id) id->Release();
            return E_INVALIDARG;
        }
        if (FAILED(punk->QueryInterface(__uuidof(ITextStoreACPSink),
                                        reinterpret_cast<void**>(&m_sink)))) {
            if (id) id->Release();
            return E_UNEXPECTED;
        }
        punk->QueryInterface(__uuidof(ITextStoreACPServices),
                             reinterpret_cast<void**>(&m_services));
        m_sinkUnknown = id;
        m_mask = mask;
        m_doc.sinkAdvised = true;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UnadviseSink(IUnknown* punk) override {
        IUnknown* id = nullptr;
        if (punk) punk->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&id));
        bool same = id != nullptr && id == m_sinkUnknown;
        if (id) id->Release();
        if (!same) return kConnectNoConnection;
        pRelease(m_sinkUnknown);
        pRelease(m_sink);
        pRelease(m_services);
        m_doc.sinkAdvised = false;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RequestLock(DWORD flags, HRESULT* result) override {
        // The document works with a plain int32_t, so the session's result passes through r. While
        // this call runs the document can come back through pGranted into OnLockGranted, where the
        // text services read and edit.
        int32_t r = 0;
        HRESULT hr = TsfStoreRequestLock(&m_doc, flags, result ? &r : nullptr);
        if (result) *result = r;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE GetStatus(TS_STATUS* status) override {
        if (status == nullptr) return E_INVALIDARG;
        status->dwDynamicFlags = 0;
        status->dwStaticFlags = TS_SS_NOHIDDENTEXT;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE QueryInsert(LONG start, LONG end, ULONG, LONG* outStart,
                                          LONG* outEnd) override {
        if (!outStart || !outEnd) return E_INVALIDARG;
        int32_t s = 0, e = 0;
        HRESULT hr = TsfStoreQueryInsert(&m_doc, start, end, &s, &e);
        if (SUCCEEDED(hr)) {
            *outStart = s;
            *outEnd = e;
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE GetSelection(ULONG index, ULONG count, TS_SELECTION_ACP* out,
                                           ULONG* fetched) override {
        if (!fetched || (count && !out)) return E_INVALIDARG;
        // At most one entry of out is written, whatever count says, and it stays untouched when
        // the call fails or n is 0; fetched is set either way.
        TsfSelection sel{};
        uint32_t n = 0;
        HRESULT hr = TsfStoreGetSelection(&m_doc, index, count, &sel, &n);
        *fetched = n;
        if (SUCCEEDED(hr) && n) {
            out->acpStart = static_cast<LONG>(sel.start);
            out->acpEnd = static_cast<LONG>(sel.end);
            out->style.ase = static_cast<TsActiveSelEnd>(sel.activeEnd);
            out->style.fInterimChar = sel.interim;
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE SetSelection(ULONG count, const TS_SELECTION_ACP* sel) override {
        if (count && !sel) return E_INVALIDARG;
        TsfSelection s{};
        if (count) {
            // Only the first selection is used. Negative positions become 0 before the cast, since
            // -1 would otherwise turn into 4294967295.
            s.start = sel->acpStart < 0 ? 0 : static_cast<uint32_t>(sel->acpStart);
            s.end = sel->acpEnd < 0 ? 0 : static_cast<uint32_t>(sel->acpEnd);
            s.activeEnd = static_cast<uint32_t>(sel->style.ase);
            s.interim = sel->style.fInterimChar != FALSE;
        }
        return TsfStoreSetSelection(&m_doc, count, &s);
    }
    HRESULT STDMETHODCALLTYPE GetText(LONG start, LONG end, WCHAR* plain, ULONG plainSize,
                                      ULONG* plainRet, TS_RUNINFO* runs, ULONG runSize,
                                      ULONG* runRet, LONG* next) override {
        if (!plainRet || !runRet || !next) return E_INVALIDARG;
        uint32_t length = 0, run = 0;
        int32_t n = 0;
        // Copied through a 16-bit buffer so the store stays portable.
        char16_t* buffer = plainSize && plain ? reinterpret_cast<char16_t*>(plain) : nullptr;
        // Without a buffer the size goes in as 0, so a caller can ask for run information alone.
        // The document reports one run length at most, and it is returned as a single plain run,
        // in line with the TS_SS_NOHIDDENTEXT of GetStatus.
        HRESULT hr = TsfStoreGetText(&m_doc, start, end, buffer, buffer ? plainSize : 0, &length,
                                     runSize > 0 && runs, &run, &n);
        *plainRet = length;
        *runRet = 0;
        *next = n;
        if (SUCCEEDED(hr) && runSize > 0 && runs && run > 0) {
            runs[0].uCount = run;
            runs[0].type = TS_RT_PLAIN;
            *runRet = 1;
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE SetText(DWORD, LONG start, LONG end, const WCHAR* text, ULONG count,
                                      TS_TEXTCHANGE* change) override {
        TsfChange c{};
        HRESULT hr =
            TsfStoreSetText(&m_doc, start, end, reinterpret_cast<const char16_t*>(text), count, &c);
        if (SUCCEEDED(hr) && change)
            *change = TS_TEXTCHANGE{LONG(c.start), LONG(c.oldEnd), LONG(c.newEnd)};
        return hr;
    }
    HRESULT STDMETHODCALLTYPE GetFormattedText(LONG start, LONG end, IDataObject** out) override {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        uint32_t length = TsfStoreLength(&m_doc), run = 0;
        int32_t next = 0;
        // One more than the length of the whole document, so any range of it fits and the size is
        // not 0 even for an empty document.
        uint32_t size = length + 1;
        Array<char16_t> text;
        text.GrowCount(size, true);
        uint32_t n = 0;
        HRESULT hr = TsfStoreGetText(&m_doc, start, end, text.Data(), size, &n, false, &run, &next);
        if (FAILED(hr)) return hr;
        auto* data = new CtfDataOjb(text.Data(), n);
        hr = data->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(out));
        // Drops the reference from creation. After a successful QueryInterface the caller's
        // reference remains; after a failed one the object goes away here.
        data->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE GetEmbedded(LONG, REFGUID, REFIID, IUnknown**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE QueryInsertEmbedded(const GUID*, const FORMATETC*,
                                                  WINBOOL* insertable) override {
        if (insertable) *insertable = FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE InsertEmbedded(DWORD, LONG, LONG, IDataObject*,
                                             TS_TEXTCHANGE*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE InsertTextAtSelection(DWORD flags, const WCHAR* text, ULONG count,
                                                    LONG* outStart, LONG* outEnd,
                                                    TS_TEXTCHANGE* change) override {
        int32_t s = 0, e = 0;
        TsfChange c{};
        HRESULT hr = TsfStoreInsertAtSelection(
            &m_doc, flags, reinterpret_cast<const char16_t*>(text), count, &s, &e, &c);
        if (SUCCEEDED(hr)) {
            // The flags decide which outputs are filled: no positions under TS_IAS_NOQUERY, and no
            // change under TS_IAS_QUERYONLY, as then nothing was inserted.
            if (outStart && !(flags & TS_IAS_NOQUERY)) *outStart = s;
            if (outEnd && !(flags & TS_IAS_NOQUERY)) *outEnd = e;
            if (change && !(flags & TS_IAS_QUERYONLY))
                *change = TS_TEXTCHANGE{LONG(c.start), LONG(c.oldEnd), LONG(c.newEnd)};
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE InsertEmbeddedAtSelection(DWORD, IDataObject*, LONG*, LONG*,
                                                        TS_TEXTCHANGE*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE RequestSupportedAttrs(DWORD flags, ULONG count,
                                                    const TS_ATTRID* ids) override {
        pRequestAttrs(flags, count, ids);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RequestAttrsAtPosition(LONG pos, ULONG count, const TS_ATTRID* ids,
                                                     DWORD flags) override {
        if (pos < 0 || static_cast<uint32_t>(pos) > TsfStoreLength(&m_doc)) return TS_E_INVALIDPOS;
        pRequestAttrs(flags, count, ids);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RequestAttrsTransitioningAtPosition(LONG, ULONG, const TS_ATTRID*,
                                                                  DWORD) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE FindNextAttrTransition(LONG, LONG, ULONG, const TS_ATTRID*, DWORD,
                                                     LONG*, WINBOOL*, LONG*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE RetrieveRequestedAttrs(ULONG count, TS_ATTRVAL* values,
                                                     ULONG* fetched) override {
        ULONG n = 0;
        // Answers the slots marked by the last request and clears each one it returns. When count
        // is used up the rest stay marked, so a second call gets them.
        for (AttrSlot& a : m_attrs) {
            if (a.state == 0) continue;
            if (n >= count || values == nullptr) break;
            TS_ATTRVAL& v = values[n++];
            v.idAttr = *a.id;
            v.dwOverlapId = 0;
            v.varValue.vt = a.type;
            // State 5 contains bit 4 and takes the default directly; state 1 takes value, into
            // which pRequestAttrs has copied the default.
            LONG value = (a.state & 4) ? a.defaultValue : a.value;
            if (a.type == VT_BOOL)
                v.varValue.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
            else
                v.varValue.lVal = value;
            a.value = 0;
            a.state = 0;
        }
        if (fetched) *fetched = n;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetEndACP(LONG* end) override {
        if (!end) return E_INVALIDARG;
        int32_t e = 0;
        HRESULT hr = TsfStoreGetEnd(&m_doc, &e);
        *end = e;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE GetActiveView(TsViewCookie* view) override {
        // There is a single view, cookie 0, and GetTextExt, GetScreenExt and GetWnd reject any
        // other.
        if (!view) return E_INVALIDARG;
        *view = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetACPFromPoint(TsViewCookie, const POINT*, DWORD, LONG*) override {
        return E_NOTIMPL;
    }
    // Ignores the range and answers with the one rectangle set by CtfSetTextRect. clipped is
    // worked out first, in client coordinates: with a client 800 wide, a rectangle from 790 to 810
    // is clipped. Only then is the rectangle mapped to the screen, as the interface wants screen
    // coordinates.
    HRESULT STDMETHODCALLTYPE GetTextExt(TsViewCookie view, LONG, LONG, RECT* rect,
                                         WINBOOL* clipped) override {
        if (!rect || !clipped || view != 0) return E_INVALIDARG;
        if (m_window == nullptr) return TS_E_NOLAYOUT;
        if (!(m_doc.lock & TS_LF_READ)) return TS_E_NOLOCK;
        RECT client;
        GetClientRect(m_window, &client);
        RECT r{m_doc.rect[0], m_doc.rect[1], m_doc.rect[2], m_doc.rect[3]};
        *clipped = !(r.left >= client.left && r.top >= client.top && r.right <= client.right &&
                     r.bottom <= client.bottom);
        MapWindowPoints(m_window, nullptr, reinterpret_cast<POINT*>(&r), 2);
        *rect = r;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetScreenExt(TsViewCookie view, RECT* rect) override {
        if (!rect || view != 0) return E_INVALIDARG;
        if (m_window == nullptr) return TS_E_NOLAYOUT;
        GetClientRect(m_window, rect);
        MapWindowPoints(m_window, nullptr, reinterpret_cast<POINT*>(rect), 2);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetWnd(TsViewCookie view, HWND* window) override {
        if (!window || view != 0) return E_INVALIDARG;
        *window = m_window;
        return S_OK;
    }

    // ITfContextOwnerCompositionSink
    HRESULT STDMETHODCALLTYPE OnStartComposition(ITfCompositionView*, WINBOOL* ok) override {
        if (ok) *ok = TRUE;
        TsfStoreCompositionStart(&m_doc);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnUpdateComposition(ITfCompositionView* view,
                                                  ITfRange* newRange) override {
        // Extents come as start and length, while the document takes start and end: start 3 with
        // length 4 becomes 3 to 7. If either range cannot be read, as with a null newRange, the
        // update is skipped.
        LONG cs = 0, cl = 0, ns = 0, nl = 0;
        if (!pExtent(view, &cs, &cl) || !pRangeExtent(newRange, &ns, &nl)) return S_OK;
        TsfStoreCompositionUpdate(&m_doc, cs, cs + cl, ns, ns + nl);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnEndComposition(ITfCompositionView* view) override {
        LONG s = 0, l = 0;
        // Unlike an update, an end is not skipped: the document is told even when the extent
        // cannot be read, and read says whether s counts.
        bool read = pExtent(view, &s, &l);
        TsfStoreCompositionEnd(&m_doc, read, s);
        return S_OK;
    }

    void SendLayoutChange() {
        if (m_sink && (m_mask & TS_AS_LAYOUT_CHANGE)) m_sink->OnLayoutChange(TS_LC_CHANGE, 0);
    }
    void SendLockGranted(DWORD flags, HRESULT* result) {
        *result = m_sink ? m_sink->OnLockGranted(flags) : S_OK;
    }

private:
    struct AttrSlot {
        uint32_t state;  // 0 none, 1 requested, 5 requested with its default
        const GUID* id;
        VARTYPE type;
        LONG defaultValue;
        LONG value;
    };
    // Each request starts from scratch: slots not named in ids are cleared, so a request replaces
    // the one before it. With TS_ATTR_FIND_WANT_VALUE a match is marked 5, else 1; both deliver
    // the default in RetrieveRequestedAttrs.
    void pRequestAttrs(DWORD flags, ULONG count, const TS_ATTRID* ids) {
        for (AttrSlot& a : m_attrs) {
            a.state = 0;
            a.value = 0;
            for (ULONG i = 0; ids && i < count; ++i) {
                if (!IsEqualGUID(ids[i], *a.id)) continue;
                if (flags & TS_ATTR_FIND_WANT_VALUE) {
                    a.state = 5;
                } else {
                    a.state = 1;
                    a.value = a.defaultValue;
                }
            }
        }
    }
    static int32_t pGranted(void* self, uint32_t flags) {
        HRESULT r = S_OK;
        static_cast<CoTextStoreACP*>(self)->SendLockGranted(flags, &r);
        return r;
    }
    static void pLayout(void* self) { static_cast<CoTextStoreACP*>(self)->SendLayoutChange(); }
    // Character positions exist only on ITfRangeACP, so a null range or one that does not offer
    // that interface yields false, and the callers then leave the extent unused.
    static bool pRangeExtent(ITfRange* range, LONG* start, LONG* length) {
        if (range == nullptr) return false;
        ITfRangeACP* acp = nullptr;
        if (FAILED(range->QueryInterface(__uuidof(ITfRangeACP), reinterpret_cast<void**>(&acp))))
            return false;
        bool ok = SUCCEEDED(acp->GetExtent(start, length));
        acp->Release();
        return ok;
    }
    static bool pExtent(ITfCompositionView* view, LONG* start, LONG* length) {
        ITfRange* range = nullptr;
        if (view == nullptr || FAILED(view->GetRange(&range))) return false;
        bool ok = pRangeExtent(range, start, length);
        range->Release();
        return ok;
    }

    HWND m_window;
    IUnknown* m_sinkUnknown = nullptr;
    ITextStoreACPSink* m_sink = nullptr;
    ITextStoreACPServices* m_services = nullptr;
    DWORD m_mask = 0;
    TsfStore m_doc;
    AttrSlot m_attrs[3] = {};
};

// --- the text edit sink: after every edit the composition is posted -------

class CtfEditSink final : public COsComObject<ITfTextEditSink> {
public:
    // The flag must be cleared after unadvising and before the last release, as CtfShutdown does;
    // the other sinks keep the same rule.
    ~CtfEditSink() override { ASSERTMSG(!advised, "Ctf: sink released while still advised"); }
    void* Interface(REFIID riid) override { return OsComAnswer<ITfTextEditSink>(this, riid); }
    bool advised = false;
    HRESULT STDMETHODCALLTYPE OnEndEdit(ITfContext* context, TfEditCookie cookie,
                                        ITfEditRecord* record) override {
        if (g_ctf == nullptr || g_ctf->store == nullptr) return S_OK;
        // Attributes are stored before the composition is posted, so that the post is made with
        // those of this edit in place. During shutdown the post is left out.
        if (context && record) pReadAttributes(context, cookie, record);
        if (!g_ctf->closing) TsfStorePostComposition(&g_ctf->store->Doc());
        return S_OK;
    }

private:
    // The display attribute of each changed range (bAttr through the GUID atom).
    static void pReadAttributes(ITfContext* context, TfEditCookie cookie, ITfEditRecord* record) {
        const GUID* props[] = {&kGuidPropAttribute};
        IEnumTfRanges* ranges = nullptr;
        if (FAILED(record->GetTextAndPropertyUpdates(0, props, 1, &ranges)) || ranges == nullptr)
            return;
        ITfProperty* property = nullptr;
        if (SUCCEEDED(context->GetProperty(kGuidPropAttribute, &property)) && property) {
            ITfRange* range = nullptr;
            while (ranges->Next(1, &range, nullptr) == S_OK && range) {
                VARIANT value;
                // VariantClear needs a valid type even if GetValue fails without touching the
                // variant. The VT_I4 branch needs no clearing, as an integer owns nothing.
                value.vt = VT_EMPTY;
                if (SUCCEEDED(property->GetValue(cookie, range, &value)) && value.vt == VT_I4) {
                    uint32_t attribute = pAttribute(static_cast<TfGuidAtom>(value.lVal));
                    ITfRangeACP* acp = nullptr;
                    LONG start = 0, length = 0;
                    if (SUCCEEDED(range->QueryInterface(__uuidof(ITfRangeACP),
                                                        reinterpret_cast<void**>(&acp)))) {
                        if (SUCCEEDED(acp->GetExtent(&start, &length)))
                            TsfStoreSetAttribute(&g_ctf->store->Doc(), start, start + length,
                                                 attribute);
                        acp->Release();
                    }
                } else if (g_ctf->variantClear) {
                    g_ctf->variantClear(&value);
                }
                range->Release();
                range = nullptr;
            }
            property->Release();
        }
        ranges->Release();
    }
    // Goes from the atom to its GUID, from there to the display attribute, and takes its bAttr if
    // that lies in 0 to 5. A step that fails, or a value outside the range, gives IME_ATTR_OTHER,
    // so the document gets a defined attribute in every case.
    static uint32_t pAttribute(TfGuidAtom atom) {
        GUID guid{};
        if (!g_ctf->categoryMgr || !g_ctf->displayMgr ||
            FAILED(g_ctf->categoryMgr->GetGUID(atom, &guid)))
            return IME_ATTR_OTHER;
        ITfDisplayAttributeInfo* info = nullptr;
        if (FAILED(g_ctf->displayMgr->GetDisplayAttributeInfo(guid, &info, nullptr)) ||
            info == nullptr)
            return IME_ATTR_OTHER;
        TF_DISPLAYATTRIBUTE da{};
        uint32_t attribute = IME_ATTR_OTHER;
        if (SUCCEEDED(info->GetAttributeInfo(&da)) && da.bAttr >= 0 && da.bAttr <= 5)
            attribute = static_cast<uint32_t>(da.bAttr);
        info->Release();
        return attribute;
    }
};

// --- input mode: profile activation and compartments -----------------------

bool pCompartmentValue(const GUID& guid, int32_t* out);

// Posts the mode record for a language while the program's document has the focus.
void pPostMode(uint32_t language, bool on) {
    // Mode changes that arrive while the program's document is inactive are dropped, not kept;
    // CtfEnable makes up for it by posting the current state.
    if (g_ctf == nullptr || !g_ctf->documentActive || g_ctf->closing) return;
    pPostData(nullptr, IME_MSG_EVENT, TsfModeEventBlock(language, on));
}

uint32_t pCurrentLanguage() {
    LANGID language = 0;
    if (g_ctf && g_ctf->profiles) g_ctf->profiles->GetCurrentLanguage(&language);
    return language;
}

// The low ten bits are the primary language: 0x0412 gives 0x12, and then only the Korean
// compartment counts, with only the value 1 as on. For other languages any non-zero value of the
// given compartment is on. A compartment that is not watched or holds no integer reads as off.
bool pOnState(uint32_t language, const GUID& changed) {
    int32_t value = 0;
    if ((language & 0x3FFu) == 0x12)
        return pCompartmentValue(kCompartmentKoreanMode, &value) && value == 1;
    return pCompartmentValue(changed, &value) && value != 0;
}

// Watches compartments for changes of the input mode and keeps their pointers, which
// pCompartmentValue uses to read the values; a compartment that is not watched therefore cannot be
// read.
class CtfCompartment final : public COsComObject<ITfCompartmentEventSink> {
public:
    ~CtfCompartment() override { ASSERTMSG(!advised, "Ctf: sink released while still advised"); }
    void* Interface(REFIID riid) override {
        return OsComAnswer<ITfCompartmentEventSink>(this, riid);
    }
    bool advised = false;
    HRESULT STDMETHODCALLTYPE OnChange(REFGUID guid) override {
        uint32_t language = pCurrentLanguage();
        pPostMode(language, pOnState(language, guid));
        return S_OK;
    }

    // Advises on a compartment of the thread manager (anew when already watched).
    void Add(const GUID& guid) {
        // Removing first keeps one entry per GUID, so a change is not reported twice.
        Remove(guid);
        ITfCompartmentMgr* mgr = nullptr;
        if (!g_ctf->threadMgr || FAILED(g_ctf->threadMgr->QueryInterface(
                                     __uuidof(ITfCompartmentMgr), reinterpret_cast<void**>(&mgr))))
            return;
        Entry e{guid, nullptr, TF_INVALID_COOKIE};
        ITfSource* source = nullptr;
        // Each step runs only if the one before it worked, and an entry is added only once the
        // sink is advised. The entry then owns the compartment; otherwise its reference is given
        // back here.
        if (SUCCEEDED(mgr->GetCompartment(guid, &e.compartment)) && e.compartment &&
            SUCCEEDED(e.compartment->QueryInterface(__uuidof(ITfSource),
                                                    reinterpret_cast<void**>(&source))) &&
            SUCCEEDED(source->AdviseSink(__uuidof(ITfCompartmentEventSink),
                                         static_cast<ITfCompartmentEventSink*>(this), &e.cookie))) {
            m_entries.Append(e);
            advised = true;
        } else {
            pRelease(e.compartment);
        }
        pRelease(source);
        mgr->Release();
    }
    void Remove(const GUID& guid) {
        for (uint32_t i = 0; i < m_entries.Count(); ++i) {
            if (!IsEqualGUID(m_entries[i].guid, guid)) continue;
            pUnadvise(m_entries[i]);
            m_entries.RemoveOrdered(i);
            return;
        }
    }
    // Has to run before the object's last release: it cuts the subscriptions that could still call
    // it and clears advised, which the destructor checks.
    void RemoveAll() {
        for (Entry& e : m_entries) pUnadvise(e);
        m_entries.Free();
        advised = false;
    }
    // The pointer is borrowed from the entry and must not be released; it lasts only until Add,
    // Remove or RemoveAll drops that entry.
    ITfCompartment* Find(const GUID& guid) {
        for (Entry& e : m_entries)
            if (IsEqualGUID(e.guid, guid)) return e.compartment;
        return nullptr;
    }

private:
    struct Entry {
        GUID guid;
        ITfCompartment* compartment;
        DWORD cookie;
    };
    static void pUnadvise(Entry& e) {
        ITfSource* source = nullptr;
        if (e.compartment && e.cookie != TF_INVALID_COOKIE &&
            SUCCEEDED(e.compartment->QueryInterface(__uuidof(ITfSource),
                                                    reinterpret_cast<void**>(&source)))) {
            source->UnadviseSink(e.cookie);
            source->Release();
        }
        pRelease(e.compartment);
    }
    Array<Entry> m_entries{ArrayStep{10}};
};

// Only a VT_I4 is taken as a value. A compartment that was never set reads as VT_EMPTY and gives
// false, and out then keeps what it had.
bool pCompartmentValue(const GUID& guid, int32_t* out) {
    ITfCompartment* c = g_ctf && g_ctf->compartments ? g_ctf->compartments->Find(guid) : nullptr;
    if (c == nullptr) return false;
    VARIANT value;
    value.vt = VT_EMPTY;
    if (FAILED(c->GetValue(&value))) return false;
    if (value.vt != VT_I4) {
        if (g_ctf->variantClear) g_ctf->variantClear(&value);
        return false;
    }
    *out = value.lVal;
    return true;
}

class CtfProfileSink final : public COsComObject<ITfInputProcessorProfileActivationSink> {
public:
    ~CtfProfileSink() override { ASSERTMSG(!advised, "Ctf: sink released while still advised"); }
    void* Interface(REFIID riid) override {
        return OsComAnswer<ITfInputProcessorProfileActivationSink>(this, riid);
    }
    bool advised = false;
    HRESULT STDMETHODCALLTYPE OnActivated(DWORD type, LANGID language, REFCLSID, REFGUID category,
                                          REFGUID profile, HKL, DWORD flags) override {
        // Deactivations and profiles of other categories are ignored: a switch can report both the
        // profile that goes and the one that comes, and only the new state matters.
        if (!(flags & TF_IPSINK_FLAG_ACTIVE) || !IsEqualGUID(category, kGuidTipKeyboard))
            return S_OK;
        pPostMode(language, pOnState(language, kCompartmentOpenClose));
        // For a plain keyboard layout the flag and the watched compartments stay as they are. For
        // a text service both are set anew, since Add drops the old entry first.
        if (type == TF_PROFILETYPE_KEYBOARDLAYOUT) return S_OK;
        g_ctf->candidateFlagB = IsEqualGUID(profile, kProfileKeepsFlagB) ? 0u : 1u;
        if (g_ctf->compartments) {
            g_ctf->compartments->Add(kCompartmentOpenClose);
            g_ctf->compartments->Add(kCompartmentKoreanMode);
        }
        return S_OK;
    }

private:
};

// --- UI elements: candidate lists and reading strings ---------------------

class CtfUiElementSink final : public COsComObject<ITfUIElementSink> {
public:
    ~CtfUiElementSink() override { ASSERTMSG(!advised, "Ctf: sink released while still advised"); }
    void* Interface(REFIID riid) override { return OsComAnswer<ITfUIElementSink>(this, riid); }
    bool advised = false;
    // Decides who shows an element. TRUE in show leaves it to the text service; FALSE means that
    // the program draws it from the posted records, which is the answer for candidate lists and
    // reading strings alone. An element that cannot be fetched keeps TRUE.
    HRESULT STDMETHODCALLTYPE BeginUIElement(DWORD id, WINBOOL* show) override {
        if (show) *show = TRUE;
        if (CtfServicesDraw()) return S_OK;
        ITfUIElementX* element = pElement(id);
        if (element == nullptr) return S_OK;
        ITfCandidateListUIElementX* list = nullptr;
        ITfReadingInformationUIElementX* reading = nullptr;
        if (SUCCEEDED(element->QueryInterface(kIidCandidateListUiElement,
                                              reinterpret_cast<void**>(&list)))) {
            if (show) *show = FALSE;
            m_current = id;
            m_layoutFlag = pLayoutFlag(element);
            // Counts the open lists, as one may begin before another ends; Behavior,
            // CandidatesOpen and the closing message depend on this number.
            ++m_openCandidates;
            list->Release();
        } else if (SUCCEEDED(element->QueryInterface(kIidReadingUiElement,
                                                     reinterpret_cast<void**>(&reading)))) {
            if (show) *show = FALSE;
            reading->Release();
        }
        element->Release();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UpdateUIElement(DWORD id) override {
        if (CtfServicesDraw()) return S_OK;
        ITfUIElementX* element = pElement(id);
        if (element == nullptr) return S_OK;
        ITfCandidateListUIElementX* list = nullptr;
        ITfReadingInformationUIElementX* reading = nullptr;
        if (SUCCEEDED(element->QueryInterface(kIidCandidateListUiElement,
                                              reinterpret_cast<void**>(&list)))) {
            m_current = id;
            pUpdateCandidates(list);
            list->Release();
        } else if (SUCCEEDED(element->QueryInterface(kIidReadingUiElement,
                                                     reinterpret_cast<void**>(&reading)))) {
            BSTR text = nullptr;
            UINT error = 0;
            BOOL vertical = FALSE;
            char16_t chars[256];
            // A reading string that cannot be fetched is posted as empty, and a missing error
            // position as IME_NO_INDEX, so the update still leads to a record.
            uint32_t n = SUCCEEDED(reading->GetString(&text)) ? pTakeBstr(text, chars) : 0;
            uint32_t errorIndex = SUCCEEDED(reading->GetErrorIndex(&error)) ? error : IME_NO_INDEX;
            reading->IsVerticalOrderPreferred(&vertical);
            pPostData(nullptr, IME_MSG_TSF_READING,
                      TsfReadingBlock(chars, n, errorIndex, vertical != FALSE));
            reading->Release();
        }
        element->Release();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EndUIElement(DWORD id) override {
        if (CtfServicesDraw()) return S_OK;
        ITfUIElementX* element = pElement(id);
        if (element == nullptr) return S_OK;
        ITfCandidateListUIElementX* list = nullptr;
        ITfReadingInformationUIElementX* reading = nullptr;
        if (SUCCEEDED(element->QueryInterface(kIidCandidateListUiElement,
                                              reinterpret_cast<void**>(&list)))) {
            // The test for zero covers a list that began while the text services drew it and so
            // was not counted. Only the end of the last open list closes the candidates, and
            // m_shown goes back to false so that the next list starts with the FIRST message.
            if (m_openCandidates > 0 && --m_openCandidates == 0) {
                m_shown = false;
                pPostEmpty(IME_MSG_CANDIDATES_CLOSED);
            }
            list->Release();
        } else if (SUCCEEDED(element->QueryInterface(kIidReadingUiElement,
                                                     reinterpret_cast<void**>(&reading)))) {
            pPostEmpty(IME_MSG_TSF_READING_CLOSED);
            reading->Release();
        }
        element->Release();
        return S_OK;
    }

    // The current candidate element's behaviour, or null.
    ITfCandidateListUIElementBehaviorX* Behavior() {
        // The caller gets its own reference and must release it. Null comes back when no list is
        // open, the element is gone or the list cannot be driven from outside.
        if (m_openCandidates == 0) return nullptr;
        ITfUIElementX* element = pElement(m_current);
        if (element == nullptr) return nullptr;
        ITfCandidateListUIElementBehaviorX* b = nullptr;
        element->QueryInterface(kIidCandidateBehavior, reinterpret_cast<void**>(&b));
        element->Release();
        return b;
    }
    bool CandidatesOpen() const { return m_openCandidates > 0; }

private:
    // Returns the element with a reference that the caller releases. The cast replaces the
    // header's interface with the one declared above, which works only while both describe the
    // same vtable.
    static ITfUIElementX* pElement(DWORD id) {
        ITfUIElementMgr* mgr = nullptr;
        if (!g_ctf->threadMgr || FAILED(g_ctf->threadMgr->QueryInterface(
                                     __uuidof(ITfUIElementMgr), reinterpret_cast<void**>(&mgr))))
            return nullptr;
        ITfUIElement* element = nullptr;
        mgr->GetUIElement(id, &element);
        mgr->Release();
        return reinterpret_cast<ITfUIElementX*>(element);
    }
    // By example: 0x0411 has primary 0x11 and gives 1; 0x0412 gives 0; 0x0404 has primary 4 and
    // sub 1 and gives 1; 0x0804 has sub 2 and gives 0 only for a list with kPrcCandidateGuid, else
    // 1. A GUID that cannot be read counts as a different one.
    static uint32_t pLayoutFlag(ITfUIElementX* element) {
        LANGID language = 0;
        if (g_ctf->profiles) g_ctf->profiles->GetCurrentLanguage(&language);
        uint32_t primary = language & 0x3FFu, sub = language >> 10;
        if (primary == 0x11) return 1;
        if (primary != 0x04) return 0;
        if (sub != 2) return 1;
        GUID guid{};
        return SUCCEEDED(element->GetGUID(&guid)) && IsEqualGUID(guid, kPrcCandidateGuid) ? 0u : 1u;
    }
    void pUpdateCandidates(ITfCandidateListUIElementX* list) {
        UINT count = 0, selection = 0, page = 0, pages = 0;
        list->GetCount(&count);
        DWORD flags = 0;
        list->GetUpdatedFlags(&flags);
        Array<uint32_t> starts;
        // Asked first for the number of pages alone, then for their first indexes. The second
        // answer is held to the array's size in case it reports more pages than there is room for.
        list->GetPageIndex(nullptr, 0, &pages);
        if (pages > 0) {
            starts.GrowCount(pages, true);
            list->GetPageIndex(reinterpret_cast<UINT*>(starts.Data()), pages, &pages);
            if (pages > starts.Count()) pages = starts.Count();
            starts.SetCount(pages);
        }
        // New strings mean new pages: the list is divided afresh and told of the division, so that
        // its own page number, read further down, refers to the same pages as starts.
        if (flags & kClueString) {
            Array<uint32_t> fresh;
            TsfPageCandidates(starts.Data(), starts.Count(), count, &fresh);
            if (fresh.Count())
                list->SetPageIndex(reinterpret_cast<UINT*>(fresh.Data()), fresh.Count());
            starts = fresh;
        }
        uint32_t sel = SUCCEEDED(list->GetSelection(&selection)) ? selection : IME_NO_INDEX;
        list->GetCurrentPage(&page);
        uint32_t start = 0, entries = 0;
        TsfCandidatePage(count, page, starts.Data(), starts.Count(), &start, &entries);
        // Room for ten entries of 255 characters and a zero, so the count from TsfCandidatePage
        // must not exceed 10. The buffers live only during this call.
        char16_t texts[10][256];
        const char16_t* strings[10];
        uint32_t lengths[10];
        for (uint32_t i = 0; i < entries; ++i) {
            BSTR text = nullptr;
            // Strings are numbered over the whole list: with start 9, the entry i = 2 is string
            // 11. One that cannot be fetched becomes empty instead of ending the page.
            lengths[i] =
                SUCCEEDED(list->GetString(start + i, &text)) ? pTakeBstr(text, texts[i]) : 0;
            if (lengths[i] == 0) texts[i][0] = 0;
            strings[i] = texts[i];
        }
        void* block = TsfCandidateBlock(m_layoutFlag, g_ctf->candidateFlagB, count, sel, start,
                                        strings, lengths, entries);
        // The first post of a list uses a message of its own, and m_shown keeps it apart from
        // later ones until EndUIElement resets it.
        pPostData(nullptr, m_shown ? IME_MSG_CANDIDATES : IME_MSG_CANDIDATES_FIRST, block);
        m_shown = true;
    }

    DWORD m_current = 0;
    uint32_t m_openCandidates = 0;
    uint32_t m_layoutFlag = 0;
    bool m_shown = false;
};

template <class T>
HRESULT pCreate(CoCreateInstanceProc create, REFCLSID clsid, T** out) {
    return create(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(T), reinterpret_cast<void**>(out));
}

}  // namespace

// Sets up what needs no window; CtfActivate does the rest. While a client exists a further call
// returns true at once. The steps are chained through ok, so after a failure the following ones do
// not run, and CtfShutdown takes back what was done.
bool CtfInit() {
    if (g_ctf != nullptr) return true;
    g_ctf = new CtfState;
    CtfState& c = *g_ctf;
    c.ole = OsDllLoad("ole32.dll");
    c.oleAut = OsDllLoad("oleaut32.dll");
    auto coInitialize = OsDllProc<CoInitializeProc>(c.ole, "CoInitialize");
    auto coCreate = OsDllProc<CoCreateInstanceProc>(c.ole, "CoCreateInstance");
    c.coUninitialize = OsDllProc<CoUninitializeProc>(c.ole, "CoUninitialize");
    c.sysFreeString = OsDllProc<SysFreeStringProc>(c.oleAut, "SysFreeString");
    c.sysStringLen = OsDllProc<SysStringLenProc>(c.oleAut, "SysStringLen");
    c.variantClear = OsDllProc<VariantClearProc>(c.oleAut, "VariantClear");
    // The oleaut32 functions are not required here, as their users check the pointers.
    bool ok = coInitialize && coCreate && c.coUninitialize;
    // Remembered on its own, because CoUninitialize has to be called exactly when this succeeded,
    // also if a later step fails.
    if (ok) c.comStarted = SUCCEEDED(coInitialize(nullptr));
    ok = ok && c.comStarted;
    ok = ok && SUCCEEDED(pCreate(coCreate, kClsidThreadMgr, &c.threadMgr));
    ok = ok && SUCCEEDED(pCreate(coCreate, kClsidCategoryMgr, &c.categoryMgr));
    ok = ok && SUCCEEDED(pCreate(coCreate, kClsidDisplayAttributeMgr, &c.displayMgr));
    ok = ok && SUCCEEDED(pCreate(coCreate, kClsidProfiles, &c.profiles));
    // The keystroke manager is optional, hence no effect on ok: without it CtfKeyConsumed reports
    // no key as consumed.
    if (ok)
        c.threadMgr->QueryInterface(__uuidof(ITfKeystrokeMgr),
                                    reinterpret_cast<void**>(&c.keystrokeMgr));
    ok = ok && SUCCEEDED(c.threadMgr->QueryInterface(__uuidof(ITfMessagePump),
                                                     reinterpret_cast<void**>(&c.pump)));
    ok = ok && SUCCEEDED(c.threadMgr->CreateDocumentMgr(&c.emptyDoc));
    ok = ok && SUCCEEDED(c.threadMgr->CreateDocumentMgr(&c.programDoc));
    if (ok) {
        c.uiSink = new CtfUiElementSink;
        ITfSource* source = nullptr;
        ok = SUCCEEDED(c.threadMgr->QueryInterface(__uuidof(ITfSource),
                                                   reinterpret_cast<void**>(&source))) &&
             SUCCEEDED(source->AdviseSink(__uuidof(ITfUIElementSink),
                                          static_cast<ITfUIElementSink*>(c.uiSink), &c.uiCookie));
        c.uiSink->advised = ok;
        if (ok) {
            c.profileSink = new CtfProfileSink;
            ok = SUCCEEDED(source->AdviseSink(
                __uuidof(ITfInputProcessorProfileActivationSink),
                static_cast<ITfInputProcessorProfileActivationSink*>(c.profileSink),
                &c.profileCookie));
            c.profileSink->advised = ok;
        }
        if (source) source->Release();
    }
    if (!ok) CtfShutdown();
    return ok;
}

// Runs after CtfInit and before CtfEnable, which gives the focus to the document filled here. A
// step that fails returns early and leaves the later fields null, a state that the other functions
// and CtfShutdown check for.
void CtfActivate(uintptr_t window) {
    if (g_ctf == nullptr || g_ctf->threadMgr == nullptr) return;
    CtfState& c = *g_ctf;
    c.window = reinterpret_cast<HWND>(window);
    // ActivateEx is tried first because only it can ask for UI-less mode; where the interface is
    // lacking or the call fails, the plain Activate below still starts the text services.
    ITfThreadMgrEx* ex = nullptr;
    if (SUCCEEDED(
            c.threadMgr->QueryInterface(__uuidof(ITfThreadMgrEx), reinterpret_cast<void**>(&ex)))) {
        c.activated = SUCCEEDED(ex->ActivateEx(&c.clientId, kActivateUiElementsOnly));
        ex->Release();
    }
    if (!c.activated) c.activated = SUCCEEDED(c.threadMgr->Activate(&c.clientId));
    TfGuidAtom none = 0;
    const GUID modeBiasNone = {};
    // The atom becomes the default that the store reports for the mode bias; if it cannot be
    // registered 0 is used.
    if (!c.categoryMgr || FAILED(c.categoryMgr->RegisterGUID(modeBiasNone, &none))) none = 0;
    c.store = new CoTextStoreACP(c.window, static_cast<LONG>(none));
    if (FAILED(c.programDoc->CreateContext(c.clientId, 0, static_cast<ITextStoreACP*>(c.store),
                                           &c.context, &c.editCookie))) {
        c.context = nullptr;
        return;
    }
    c.compartments = new CtfCompartment;
    c.compartments->Add(kCompartmentOpenClose);
    c.compartments->Add(kCompartmentKoreanMode);
    if (FAILED(c.programDoc->Push(c.context))) return;
    ITfSource* source = nullptr;
    if (SUCCEEDED(
            c.context->QueryInterface(__uuidof(ITfSource), reinterpret_cast<void**>(&source)))) {
        c.editSink = new CtfEditSink;
        // The cookie stays invalid when advising fails, which keeps CtfShutdown from unadvising a
        // sink that was not accepted.
        if (FAILED(source->AdviseSink(__uuidof(ITfTextEditSink),
                                      static_cast<ITfTextEditSink*>(c.editSink),
                                      &c.editCookieSink)))
            c.editCookieSink = TF_INVALID_COOKIE;
        else
            c.editSink->advised = true;
        source->Release();
    }
}

// The order matters. Sinks are unadvised while their sources still exist, contexts and documents
// go before Deactivate, the thread manager after it, CoUninitialize after the client's last
// release, and the DLLs at the very end, as their code serves all those calls.
void CtfShutdown() {
    if (g_ctf == nullptr) return;
    CtfState& c = *g_ctf;
    c.closing = true;
    if (c.context && c.editCookieSink != TF_INVALID_COOKIE) {
        ITfSource* source = nullptr;
        if (SUCCEEDED(c.context->QueryInterface(__uuidof(ITfSource),
                                                reinterpret_cast<void**>(&source)))) {
            source->UnadviseSink(c.editCookieSink);
            c.editCookieSink = TF_INVALID_COOKIE;
            source->Release();
        }
    }
    // The destructor asserts on advised, so it is cleared before the release that may run it.
    if (c.editSink) c.editSink->advised = false;
    pRelease(c.editSink);
    pRelease(c.context);
    // Gives up the client's own reference only; the store lives on while someone still holds a
    // pointer from CtfGetTextStore.
    if (c.store) c.store->Release();
    c.store = nullptr;
    pRelease(c.displayMgr);
    pRelease(c.emptyDoc);
    if (c.programDoc) c.programDoc->Pop(TF_POPF_ALL);
    pRelease(c.programDoc);
    pRelease(c.pump);
    pRelease(c.keystrokeMgr);
    pRelease(c.categoryMgr);
    ITfSource* source = nullptr;
    if (c.threadMgr && SUCCEEDED(c.threadMgr->QueryInterface(__uuidof(ITfSource),
                                                             reinterpret_cast<void**>(&source)))) {
        if (c.uiCookie != TF_INVALID_COOKIE) source->UnadviseSink(c.uiCookie);
        if (c.profileCookie != TF_INVALID_COOKIE) source->UnadviseSink(c.profileCookie);
        source->Release();
    }
    if (c.uiSink) c.uiSink->advised = false;
    if (c.profileSink) c.profileSink->advised = false;
    c.uiCookie = c.profileCookie = TF_INVALID_COOKIE;
    pRelease(c.uiSink);
    pRelease(c.profileSink);
    if (c.compartments) c.compartments->RemoveAll();
    pRelease(c.compartments);
    pRelease(c.profiles);
    if (c.threadMgr && c.activated) c.threadMgr->Deactivate();
    pRelease(c.threadMgr);
    // Balances the CoInitialize of CtfInit. It stands after the last release because COM
    // interfaces must not be used once COM is shut down on the thread.
    if (c.comStarted && c.coUninitialize) c.coUninitialize();
    OsDllFree(c.oleAut);
    OsDllFree(c.ole);
    delete g_ctf;
    g_ctf = nullptr;
}

void CtfEnable() {
    if (g_ctf == nullptr || g_ctf->threadMgr == nullptr) return;
    g_ctf->threadMgr->SetFocus(g_ctf->programDoc);
    // Must be set before pPostMode, which drops the record without it. The state is posted here
    // because changes during the inactive time were not.
    g_ctf->documentActive = true;
    uint32_t language = pCurrentLanguage();
    pPostMode(language, pOnState(language, kCompartmentOpenClose));
}

void CtfDisable() {
    if (g_ctf == nullptr || g_ctf->threadMgr == nullptr) return;
    // The focus goes to the document without a context, so the text services find nothing to
    // compose in, while the program's document and its text stay as they are.
    g_ctf->threadMgr->SetFocus(g_ctf->emptyDoc);
    g_ctf->documentActive = false;
}

void CtfOnSetFocus() {
    if (g_ctf == nullptr || g_ctf->threadMgr == nullptr) return;
    // Puts back the document that belongs to the current state, changing neither documentActive
    // nor the mode, so it can be repeated at will.
    g_ctf->threadMgr->SetFocus(g_ctf->documentActive ? g_ctf->programDoc : g_ctf->emptyDoc);
}

void CtfSetOwnUi(bool textServicesDraw) {
    if (g_ctf) g_ctf->ownUi = textServicesDraw;
}

bool CtfOwnUi() { return g_ctf && g_ctf->ownUi; }

void CtfSetFullScreen(bool fullScreen) {
    if (g_ctf == nullptr) return;
    // Only a change of CtfServicesDraw counts: with ownUi off it is false in both display modes,
    // and a running composition goes on undisturbed.
    const bool before = CtfServicesDraw();
    g_ctf->fullScreen = fullScreen;
    // A composition shown one way is not carried over to the other.
    if (CtfServicesDraw() != before) CtfTerminateComposition();
}

bool CtfServicesDraw() { return g_ctf && g_ctf->ownUi && !g_ctf->fullScreen; }

bool CtfPeekMessage(void* message) {
    if (g_ctf == nullptr || g_ctf->pump == nullptr) return false;
    BOOL got = FALSE;
    // PM_NOREMOVE leaves the message in the queue for CtfGetMessage. Two answers are combined: the
    // call must succeed, and got must say that a message is there.
    return g_ctf->pump->PeekMessageA(static_cast<MSG*>(message), nullptr, 0, 0, PM_NOREMOVE,
                                     &got) == S_OK &&
           got;
}

int32_t CtfGetMessage(void* message) {
    if (g_ctf == nullptr || g_ctf->pump == nullptr) return -1;
    BOOL got = FALSE;
    // Follows the convention of GetMessage: -1 for an error or a missing pump, 0 for WM_QUIT,
    // non-zero for another message. A caller that tests for non-zero alone would take an error for
    // a message.
    if (g_ctf->pump->GetMessageA(static_cast<MSG*>(message), nullptr, 0, 0, &got) != S_OK)
        return -1;
    return got;
}

bool CtfKeyConsumed(uint32_t message, uintptr_t wParam, uintptr_t lParam) {
    ITfKeystrokeMgr* k = g_ctf ? g_ctf->keystrokeMgr : nullptr;
    if (k == nullptr) return false;
    BOOL eaten = FALSE;
    // The test call only asks; if it reports the key as eaten the key is really handed over, and
    // the second answer decides. On true the text services have taken the key, so the caller
    // should not process it further.
    if (message == WM_KEYDOWN) {
        if (k->TestKeyDown(wParam, static_cast<LPARAM>(lParam), &eaten) != S_OK || !eaten)
            return false;
        return k->KeyDown(wParam, static_cast<LPARAM>(lParam), &eaten) == S_OK && eaten;
    }
    if (message == WM_KEYUP) {
        if (k->TestKeyUp(wParam, static_cast<LPARAM>(lParam), &eaten) != S_OK || !eaten)
            return false;
        return k->KeyUp(wParam, static_cast<LPARAM>(lParam), &eaten) == S_OK && eaten;
    }
    return false;
}

void CtfSetDocumentText(const char16_t* text, uint32_t count) {
    if (g_ctf && g_ctf->store) TsfStoreSetDocument(&g_ctf->store->Doc(), text, count);
}

void CtfSetSelection(uint32_t activeEnd, uint32_t a, uint32_t b) {
    if (g_ctf && g_ctf->store) TsfStoreSetEditSelection(&g_ctf->store->Doc(), activeEnd, a, b);
}

void CtfSetTextRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (g_ctf == nullptr || g_ctf->store == nullptr) return;
    // These are client coordinates; GetTextExt maps them to the screen when asked. Nothing is
    // announced here, so the text services see the new place at their next query.
    int32_t* r = g_ctf->store->Doc().rect;
    r[0] = left;
    r[1] = top;
    r[2] = right;
    r[3] = bottom;
}

void CtfTerminateComposition() {
    if (g_ctf == nullptr || g_ctf->store == nullptr) return;
    // Cleared first, so the document no longer counts as composing if the call below brings
    // OnEndComposition back into the store. The null view ends every composition of the context,
    // not a particular one.
    g_ctf->store->Doc().composing = false;
    ITfContextOwnerCompositionServices* services = nullptr;
    if (g_ctf->context &&
        SUCCEEDED(g_ctf->context->QueryInterface(__uuidof(ITfContextOwnerCompositionServices),
                                                 reinterpret_cast<void**>(&services)))) {
        services->TerminateComposition(nullptr);
        services->Release();
    }
}

void CtfSelectCandidate(uint32_t index) {
    if (g_ctf == nullptr || g_ctf->uiSink == nullptr || !g_ctf->uiSink->CandidatesOpen()) return;
    ITfCandidateListUIElementBehaviorX* b = g_ctf->uiSink->Behavior();
    if (b == nullptr) return;
    // Moves the list's selection only; Finalize, which would accept the candidate, is not called.
    b->SetSelection(index);
    b->Release();
}

void CtfAbortCandidates() {
    if (g_ctf == nullptr || g_ctf->uiSink == nullptr || !g_ctf->uiSink->CandidatesOpen()) return;
    ITfCandidateListUIElementBehaviorX* b = g_ctf->uiSink->Behavior();
    if (b == nullptr) return;
    b->Abort();
    b->Release();
}

void* CtfGetTextStore() {
    if (g_ctf == nullptr || g_ctf->store == nullptr) return nullptr;
    // This is the caller's own reference, to be given back with Release. The cast before the
    // conversion to void matters: the class has more than one interface, and the caller reads the
    // address as an ITextStoreACP.
    g_ctf->store->AddRef();
    return static_cast<ITextStoreACP*>(g_ctf->store);
}

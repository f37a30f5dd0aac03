/*
 * Finds the size of local video memory in bytes by trying two system sources in turn. The first
 * walks the DxDiag container tree through COM and parses a display-memory string. The second loads
 * the DirectDraw library at run time and asks the driver object for its total. Each source reports
 * failure as 0, and that value alone decides whether the next one runs. Only the DxDiag step goes
 * through the guard.
 */
#include "Engine/graphics/DxCommon/GrDxVidMem.h"

#include <windows.h>

#include <ddraw.h>
#include <dxdiag.h>
#include <oleauto.h>

#include <cstdlib>

#include "Base/rtl/Log.h"
#include "Engine/graphics/DxCommon/GrDxGuard.h"
#include "platform/OsDll.h"

namespace {

// The identifiers, defined here rather than taken from a GUID library.
const GUID kClsidDxDiagProvider = {
    0xA65B8071, 0x3BFE, 0x4213, {0x9A, 0x5B, 0x49, 0x1D, 0xA4, 0x46, 0x1C, 0xA7}};
const GUID kIidDxDiagProvider = {
    0x9C6B4CB0, 0x23F8, 0x49CC, {0xA3, 0xED, 0x45, 0xA5, 0x50, 0x00, 0xA6, 0xD2}};
const GUID kIidDirectDraw7 = {
    0x15e65ec0, 0x3b9c, 0x11d2, {0xb9, 0x2f, 0x00, 0x60, 0x97, 0x97, 0xea, 0x5b}};

uint64_t pFromDxDiag() {
    uint64_t bytes = 0;
    // S_FALSE, meaning COM was already initialized on this thread, also counts as success and
    // needs its own CoUninitialize. After a failure the query is still tried, but must not
    // uninitialize.
    HRESULT init = CoInitialize(nullptr);
    IDxDiagProvider* provider = nullptr;
    IDxDiagContainer* root = nullptr;
    IDxDiagContainer* devices = nullptr;
    IDxDiagContainer* first = nullptr;
    if (SUCCEEDED(CoCreateInstance(kClsidDxDiagProvider, nullptr, CLSCTX_INPROC_SERVER,
                                   kIidDxDiagProvider, reinterpret_cast<void**>(&provider)))) {
        DXDIAG_INIT_PARAMS params{};
        params.dwSize = sizeof(params);
        params.dwDxDiagHeaderVersion = 111;
        params.bAllowWHQLChecks = FALSE;
        params.pReserved = nullptr;
        if (SUCCEEDED(provider->Initialize(&params)) &&
            SUCCEEDED(provider->GetRootContainer(&root)) &&
            SUCCEEDED(root->GetChildContainer(L"DxDiag_DisplayDevices", &devices)) &&
            SUCCEEDED(devices->GetChildContainer(L"0", &first))) {
            VARIANT value;
            VariantInit(&value);
            if (SUCCEEDED(first->GetProp(L"szDisplayMemoryEnglish", &value)) &&
                value.vt == VT_BSTR && value.bstrVal != nullptr) {
                char text[64];
                int n = WideCharToMultiByte(CP_ACP, 0, value.bstrVal, -1, text, sizeof(text),
                                            nullptr, nullptr);
                // With a source length of -1 the count includes the terminator, so a positive n
                // means text is a terminated string. A string too long for the buffer gives 0.
                if (n > 0) bytes = GrDxVideoMemoryFromText(text);
            }
            VariantClear(&value);
        }
    }
    // Children go before their parents, and all interfaces before CoUninitialize.
    if (first) first->Release();
    if (devices) devices->Release();
    if (root) root->Release();
    if (provider) provider->Release();
    if (SUCCEEDED(init)) CoUninitialize();
    return bytes;
}

using DirectDrawCreateProc = HRESULT(WINAPI*)(GUID*, LPDIRECTDRAW*, IUnknown*);

uint64_t pFromDirectDraw() {
    HOsDll lib = OsDllLoad("ddraw.dll");
    if (lib == nullptr) return 0;
    uint64_t bytes = 0;
    auto create = OsDllProc<DirectDrawCreateProc>(lib, "DirectDrawCreate");
    IDirectDraw* dd = nullptr;
    if (create && SUCCEEDED(create(nullptr, &dd, nullptr)) && dd) {
        IDirectDraw7* dd7 = nullptr;
        if (SUCCEEDED(dd->QueryInterface(kIidDirectDraw7, reinterpret_cast<void**>(&dd7))) && dd7) {
            DDSCAPS2 caps{};
            caps.dwCaps = DDSCAPS_LOCALVIDMEM | DDSCAPS_3DDEVICE;
            DWORD total = 0;
            DWORD free = 0;
            // The total is taken, not the free amount, so the answer doesn't depend on current
            // usage.
            if (SUCCEEDED(dd7->GetAvailableVidMem(&caps, &total, &free))) bytes = total;
            dd7->Release();
        }
        dd->Release();
    }
    // The library's code must stay loaded until both interfaces are released.
    OsDllFree(lib);
    return bytes;
}

}  // namespace

// Parsing stops at the first character that isn't part of the number: "256 MB" gives 256, then
// 268435456 bytes. Text without a leading number gives 0, and oversized values saturate.
uint64_t GrDxVideoMemoryFromText(const char* text) {
    if (text == nullptr) return 0;
    unsigned long long mb = std::strtoull(text, nullptr, 0);
    // Megabytes beyond 2^44 would not fit the shift either.
    if (mb > (~0ull >> 20)) return ~0ull;
    return static_cast<uint64_t>(mb) << 20;
}

uint64_t GrDxGuardedVideoMemoryQuery(uint64_t (*query)()) {
    uint64_t bytes = 0;
    if (GrDxGuard([&] { bytes = query(); })) return bytes;
    LogPrintfA(kLogError, "Exception while retrieving local video memory from dxdiag.");
    return 0;
}

uint64_t GrDxQueryVideoMemory() {
    uint64_t bytes = GrDxGuardedVideoMemoryQuery(pFromDxDiag);
    if (bytes == 0) bytes = pFromDirectDraw();
    return bytes;
}

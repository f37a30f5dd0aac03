// The Game Explorer through its COM interface.

#include "platform/InGameExplorer_win.h"

#include <cstring>

#include "Base/rtl/Log.h"
#include "Base/rtl/Path.h"
#include "Base/rtl/Str.h"

const GUID kClsidGameExplorer = {
    0x9a5ea990, 0x3034, 0x4d6f, {0x91, 0x28, 0x01, 0xf3, 0xc6, 0x10, 0x22, 0xbc}};
const GUID kIidGameExplorer = {
    0xe7b2fb72, 0xd728, 0x49b3, {0xa5, 0xf2, 0x18, 0xeb, 0xf5, 0xf1, 0x34, 0x9e}};

namespace {

const wchar_t* pW(const char16_t* s) { return reinterpret_cast<const wchar_t*>(s); }

// Runs call with the Game Explorer on a thread that has COM for the call.
template <class F>
HRESULT pWithGameExplorer(F call, bool* created = nullptr) {
    const HRESULT init = CoInitialize(nullptr);
    IGameExplorerX* explorer = nullptr;
    HRESULT hr = CoCreateInstance(kClsidGameExplorer, nullptr, CLSCTX_INPROC_SERVER,
                                  kIidGameExplorer, reinterpret_cast<void**>(&explorer));
    if (created) *created = SUCCEEDED(hr) && explorer;
    if (SUCCEEDED(hr) && explorer) {
        hr = call(explorer);
        explorer->Release();
    } else if (SUCCEEDED(hr)) {
        hr = E_NOINTERFACE;
    }
    if (SUCCEEDED(init)) CoUninitialize();
    return hr;
}

}  // namespace

CInGameExplorerAction::CInGameExplorerAction(uint32_t flags, const uint8_t identity[16],
                                             const char16_t* exe)
    : CInAction(flags) {
    memcpy(&m_identity, identity, sizeof(m_identity));
    StrCopyW(m_exe, exe, MAX_PATH);
}

bool CInGameExplorerAction::Do() {
    char16_t folder[MAX_PATH];
    PathGetDir(folder, m_exe, MAX_PATH);
    const int scope =
        (Flags() & IN_ACTION_MACHINE) ? IN_GAME_SCOPE_ALL_USERS : IN_GAME_SCOPE_CURRENT_USER;
    const HRESULT hr = pWithGameExplorer([&](IGameExplorerX* explorer) {
        BSTR exe = SysAllocString(pW(m_exe));
        BSTR dir = SysAllocString(pW(folder));
        GUID id = m_identity;
        const HRESULT r = exe && dir ? explorer->AddGame(exe, dir, scope, &id) : E_OUTOFMEMORY;
        SysFreeString(exe);
        SysFreeString(dir);
        return r;
    });
    if (FAILED(hr)) {
        LogPrintfA(kLogError, "AddGame failed with 0x%08x", static_cast<unsigned>(hr));
        m_exe[0] = 0;
        return false;
    }
    return true;
}

void CInGameExplorerAction::Undo() {
    if (!m_exe[0]) return;
    const GUID id = m_identity;
    pWithGameExplorer([&](IGameExplorerX* explorer) { return explorer->RemoveGame(id); });
}

HRESULT InGameExplorerVerify(const char16_t* exe, BOOL* granted, bool* created) {
    *granted = FALSE;
    return pWithGameExplorer(
        [&](IGameExplorerX* explorer) {
            BSTR path = SysAllocString(pW(exe));
            const HRESULT r = path ? explorer->VerifyAccess(path, granted) : E_OUTOFMEMORY;
            SysFreeString(path);
            return r;
        },
        created);
}

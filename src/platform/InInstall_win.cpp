#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Path.h"
#include "Base/rtl/Product.h"
#include "Base/rtl/Str.h"
#include "platform/InAction.h"
#include "platform/InGameExplorer_win.h"
#include "platform/InInstall.h"
#include "platform/OsDll.h"
#include "platform/OsPatch.h"
#include "platform/OsPath.h"
#include "platform/OsReg.h"
#include "platform/OsStr.h"
#include "platform/OsStr_win.h"

namespace {

constexpr uint32_t kPath = MAX_PATH;
constexpr uint32_t kCreateBit = 0x8000;
// The program's install identity (Game Explorer instance id).
constexpr uint8_t kIdentity[16] = {0x3c, 0x6f, 0x1a, 0x52, 0x9e, 0x07, 0x4b, 0x41,
                                   0xa8, 0x2d, 0x5e, 0x90, 0x13, 0xc4, 0x77, 0x6b};

struct InState {
    bool ready = false;
    char texts[IN_TEXT_COUNT][260] = {};
    char16_t displayName[260] = {};
    char16_t productKey[260] = {};
    char16_t productName[64] = {};
    uint32_t runningFromInstall = 0;
    InInstallHooks hooks{};
};

InState& pSt() {
    static InState state;
    return state;
}

InState& pReady() {
    InState& st = pSt();
    ASSERTMSG(st.ready, "the install module is not initialised");
    return st;
}

const wchar_t* pW(const char16_t* s) { return reinterpret_cast<const wchar_t*>(s); }

bool pIsVistaOrLater() {
    OSVERSIONINFOW v{};
    v.dwOSVersionInfoSize = sizeof(v);
    GetVersionExW(&v);
    return v.dwMajorVersion >= 6;
}

bool pSameFile(const char16_t* a, const char16_t* b) { return StrCmpIW(a, b) == 0; }

// The product key under a root: the key, the root where "Path" was found.
HOsRegKey pOpenProductKey(HOsRegKey root, uint32_t access) {
    return OsRegOpenKey(root, pSt().productKey, access);
}

// Reads a string of the product key, current user first; *scope: 2 or 1.
bool pReadProductString(const char16_t* name, char16_t* out, uint32_t n, uint32_t* scope) {
    const HOsRegKey roots[2] = {OS_REG_CURRENT_USER, OS_REG_LOCAL_MACHINE};
    const uint32_t scopes[2] = {IN_SCOPE_USER, IN_SCOPE_MACHINE};
    out[0] = 0;
    for (uint32_t i = 0; i < 2; ++i) {
        HOsRegKey k = pOpenProductKey(roots[i], OS_REG_READ);
        if (!k) continue;
        bool ok = OsRegQueryString(k, name, n, out) && out[0] != 0;
        OsRegCloseKey(k);
        if (ok) {
            if (scope) *scope = scopes[i];
            return true;
        }
    }
    return false;
}

HOsRegKey pRootOfScope(uint32_t scope) {
    return scope == IN_SCOPE_USER ? OS_REG_CURRENT_USER : OS_REG_LOCAL_MACHINE;
}

// ---- Actions

class CInDirAction : public CInAction {
public:
    CInDirAction(uint32_t flags, const char16_t* path, bool keep) : CInAction(flags), m_keep(keep) {
        StrCopyW(m_path, path, kPath);
    }
    bool Do() override {
        uint32_t r = PathCreateDirectory(m_path, PATH_DIR_ALL_LEVELS);
        if (r == PATH_CREATE_OK || r == PATH_CREATE_EXISTS) return true;
        m_path[0] = 0;
        return false;
    }
    void Undo() override {
        if (m_keep || !m_path[0]) return;
        PathRemoveDirectory(m_path, PATH_DIR_ALL_LEVELS);
    }

private:
    char16_t m_path[kPath];
    bool m_keep;
};

void pStartUninstallScript(const char16_t* exe);

class CInExeAction : public CInAction {
public:
    CInExeAction(uint32_t flags, const char16_t* path, const void* data, uint32_t size)
        : CInAction(flags), m_data(data), m_size(size) {
        StrCopyW(m_path, path, kPath);
    }
    bool Do() override {
        // Default security: the written program keeps its folder's permissions.
        if (OsPatchWriteFile(m_path, m_data, m_size, 0)) return true;
        OsDeleteFile(m_path);
        m_path[0] = 0;
        return false;
    }
    void Undo() override {
        if (!m_path[0]) return;
        if (OsDeleteFile(m_path)) return;
        char16_t self[kPath];
        GetExeName(self, kPath);
        if (pSameFile(self, m_path)) pStartUninstallScript(m_path);
    }

private:
    char16_t m_path[kPath];
    const void* m_data;
    uint32_t m_size;
};

class CInRegAction : public CInAction {
public:
    CInRegAction(uint32_t flags, HOsRegKey root, const char16_t* key, const char16_t* name,
                 const char16_t* text, const uint32_t* dword)
        : CInAction(flags), m_root(root), m_dword(dword ? *dword : 0), m_isDword(dword) {
        StrCopyW(m_key, key, kPath);
        StrCopyW(m_name, name ? name : u"", 64);
        StrCopyW(m_text, text ? text : u"", kPath);
    }
    bool Do() override {
        HOsRegKey k = OsRegCreateKey(m_root, m_key, OS_REG_ALL);
        bool ok = k != nullptr;
        if (ok && m_name[0])
            ok = m_isDword ? OsRegSetDword(k, m_name, m_dword) : OsRegSetString(k, m_name, m_text);
        OsRegCloseKey(k);
        if (!ok) m_key[0] = 0;
        return ok;
    }
    void Undo() override {
        if (!m_key[0]) return;
        HOsRegKey k = OsRegOpenKey(m_root, m_key, OS_REG_ALL);
        if (k && m_name[0]) OsRegDeleteValue(k, m_name);
        OsRegCloseKey(k);
        // Deleting a key that still has subkeys or values fails and keeps it.
        if (!pKeyHasContent()) RegDeleteKeyW(static_cast<HKEY>(m_root), pW(m_key));
    }

private:
    bool pKeyHasContent() {
        HOsRegKey k = OsRegOpenKey(m_root, m_key, OS_REG_READ);
        if (!k) return false;
        DWORD subkeys = 0, values = 0;
        RegQueryInfoKeyW(static_cast<HKEY>(k), nullptr, nullptr, nullptr, &subkeys, nullptr,
                         nullptr, &values, nullptr, nullptr, nullptr, nullptr);
        OsRegCloseKey(k);
        return subkeys != 0 || values != 0;
    }
    HOsRegKey m_root;
    char16_t m_key[kPath];
    char16_t m_name[64];
    char16_t m_text[kPath];
    uint32_t m_dword;
    bool m_isDword;
};

class CInShortcutAction : public CInAction {
public:
    CInShortcutAction(uint32_t flags, const char16_t* folder, const char16_t* name,
                      const char16_t* target, const char16_t* args)
        : CInAction(flags) {
        char16_t file[kPath];
        PathCombine(file, folder, name, kPath);
        StrCatW(file, u".lnk", kPath);
        StrCopyW(m_path, file, kPath);
        StrCopyW(m_folder, folder, kPath);
        StrCopyW(m_target, target, kPath);
        StrCopyW(m_args, args ? args : u"", kPath);
    }
    bool Do() override {
        bool ok = false;
        HRESULT init = CoInitialize(nullptr);
        IShellLinkW* link = nullptr;
        if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_IShellLinkW, reinterpret_cast<void**>(&link)))) {
            link->SetPath(pW(m_target));
            if (m_args[0]) link->SetArguments(pW(m_args));
            IPersistFile* file = nullptr;
            if (SUCCEEDED(
                    link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
                ok = SUCCEEDED(file->Save(pW(m_path), TRUE));
                file->Release();
            }
            link->Release();
        }
        if (SUCCEEDED(init)) CoUninitialize();
        if (ok && (Flags() & IN_ACTION_NOTIFY))
            SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHW, m_folder, nullptr);
        if (!ok) m_path[0] = 0;
        return ok;
    }
    void Undo() override {
        if (m_path[0]) OsDeleteFile(m_path);
    }

private:
    char16_t m_path[kPath];
    char16_t m_folder[kPath];
    char16_t m_target[kPath];
    char16_t m_args[kPath];
};

// An internet shortcut: the .url file's own text form.
class CInUrlAction : public CInAction {
public:
    CInUrlAction(uint32_t flags, const char16_t* folder, const char16_t* name, const char* url)
        : CInAction(flags) {
        PathCombine(m_path, folder, name, kPath);
        StrCatW(m_path, u".url", kPath);
        StrPrintfA(m_text, sizeof(m_text), "[InternetShortcut]\r\nURL=%s\r\n", url);
    }
    bool Do() override {
        if (OsPatchWriteFile(m_path, m_text, StrLenA(m_text), 0)) return true;
        m_path[0] = 0;
        return false;
    }
    void Undo() override {
        if (m_path[0]) OsDeleteFile(m_path);
    }

private:
    char16_t m_path[kPath];
    char m_text[600];
};

// A file created anew with a copy of its data.
class CInFileAction : public CInAction {
public:
    CInFileAction(uint32_t flags, const char16_t* path, const void* data, uint32_t size)
        : CInAction(flags), m_data(static_cast<const uint8_t*>(data), size) {
        StrCopyW(m_path, path, kPath);
    }
    bool Do() override {
        HANDLE h = OsCreateFile(m_path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD wrote = 0;
        bool ok = h != INVALID_HANDLE_VALUE &&
                  WriteFile(h, m_data.Data(), m_data.Count(), &wrote, nullptr) &&
                  wrote == m_data.Count();
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        if (!ok) {
            if (h != INVALID_HANDLE_VALUE) OsDeleteFile(m_path);
            m_path[0] = 0;
        }
        return ok;
    }
    void Undo() override {
        if (m_path[0]) OsDeleteFile(m_path);
    }

private:
    char16_t m_path[kPath];
    Array<uint8_t> m_data;
};

// Deletes a file of the program's own on uninstall.
class CInDeleteFileAction : public CInAction {
public:
    CInDeleteFileAction(const char16_t* path) : CInAction(0) { StrCopyW(m_path, path, kPath); }
    bool Do() override { return true; }
    void Undo() override { OsDeleteFile(m_path); }

private:
    char16_t m_path[kPath];
};

void pAddReg(CInActionList* list, const char16_t* key, const char16_t* name, const char16_t* text) {
    list->Add(new CInRegAction(IN_ACTION_MACHINE, OS_REG_LOCAL_MACHINE, key, name, text, nullptr));
    list->Add(new CInRegAction(IN_ACTION_USER, OS_REG_CURRENT_USER, key, name, text, nullptr));
}

void pGuidText(char16_t* out, uint32_t n) {
    const uint8_t* g = kIdentity;
    StrPrintfW(out, n, u"{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
               g[3], g[2], g[1], g[0], g[5], g[4], g[7], g[6], g[8], g[9], g[10], g[11], g[12],
               g[13], g[14], g[15]);
}

void pWide(char16_t* out, const char* text, uint32_t n) { OsStrAnsiToWide(out, text, n); }

void pAddGameExplorerActions(CInActionList* list, const char16_t* exe, bool vista) {
    char16_t guid[64];
    pGuidText(guid, 64);
    char16_t dir[kPath];
    PathGetDir(dir, exe, kPath);
    const struct {
        uint32_t folder;
        uint32_t flags;
    } rows[] = {{CSIDL_COMMON_APPDATA, 13}, {CSIDL_LOCAL_APPDATA, 14}};
    char16_t name9[260], name10[260], url11[260], url12[260];
    pWide(name9, InGetText(9), 260);
    pWide(name10, InGetText(10), 260);
    pWide(url11, InGetText(11), 260);
    pWide(url12, InGetText(12), 260);
    for (const auto& r : rows) {
        char16_t base[kPath];
        if (!InGetSpecialFolder(r.folder | kCreateBit, kPath, base)) continue;
        StrCatW(base, u"\\Microsoft\\Windows\\GameExplorer\\", kPath);
        StrCatW(base, guid, kPath);
        char16_t folder[kPath];
        if (vista) list->Add(new CInGameExplorerAction(r.flags, kIdentity, exe));
        StrPrintfW(folder, kPath, u"%s\\PlayTasks\\0\\", base);
        list->Add(new CInDirAction(r.flags, folder, false));
        list->Add(new CInShortcutAction(r.flags, folder, u"Play", exe, nullptr));
        StrPrintfW(folder, kPath, u"%s\\SupportTasks\\0\\", base);
        list->Add(new CInDirAction(r.flags, folder, false));
        list->Add(new CInShortcutAction(r.flags, folder, name9, url11, nullptr));
        StrPrintfW(folder, kPath, u"%s\\SupportTasks\\1\\", base);
        list->Add(new CInDirAction(r.flags, folder, false));
        list->Add(new CInShortcutAction(r.flags, folder, name10, url12, nullptr));
    }
    if (GetSystemMetrics(SM_MEDIACENTER)) {
        char16_t mce[kPath];
        bool found = vista ? InGetSpecialFolder(CSIDL_COMMON_APPDATA | kCreateBit, kPath, mce)
                           : InGetSpecialFolder(CSIDL_COMMON_STARTMENU | kCreateBit, kPath, mce);
        if (found) {
            StrCatW(mce,
                    vista ? u"\\Media Center Programs"
                          : u"\\Programs\\Accessories\\Media Center\\Media Center Programs",
                    kPath);
            const uint32_t flags = IN_ACTION_MACHINE | IN_ACTION_OPTIONAL;
            list->Add(new CInDirAction(flags, mce, false));
            char16_t title[260];
            InGetTextW(0, 260, title);
            list->Add(new CInShortcutAction(flags, dir, title, exe, u"-mce"));
            char16_t link[kPath];
            PathCombine(link, dir, title, kPath);
            StrCatW(link, u".lnk", kPath);
            char linkA[kPath];
            OsStrWideToAnsi(linkA, link, kPath);
            char text[1024];
            InMceText(text, sizeof(text), InGetText(0), linkA);
            char16_t file[kPath];
            StrPrintfW(file, kPath, u"%s\\%s.mcl", mce, InGetDisplayName());
            list->Add(new CInFileAction(flags, file, text, StrLenA(text)));
            uint32_t size = 0;
            const uint8_t* image = InGetMceImage(&size);
            StrPrintfW(file, kPath, u"%s\\%s.jpg", mce, InGetDisplayName());
            list->Add(new CInFileAction(flags, file, image, size));
        }
    }
    if (!vista) {
        char16_t key[kPath];
        StrPrintfW(key, kPath,
                   u"Software\\Microsoft\\Windows\\CurrentVersion\\GameUX\\"
                   u"GamesToFindOnWindowsUpgrade\\%s",
                   guid);
        list->Add(new CInRegAction(IN_ACTION_MACHINE, OS_REG_LOCAL_MACHINE, key, u"GDFBinaryPath",
                                   exe, nullptr));
        list->Add(new CInRegAction(IN_ACTION_MACHINE, OS_REG_LOCAL_MACHINE, key, u"GameInstallPath",
                                   dir, nullptr));
        StrPrintfW(key, kPath,
                   u"Software\\Classes\\Software\\Microsoft\\Windows\\CurrentVersion\\GameUX\\"
                   u"GamesToFindOnWindowsUpgrade\\%s",
                   guid);
        list->Add(new CInRegAction(IN_ACTION_USER, OS_REG_CURRENT_USER, key, u"GDFBinaryPath", exe,
                                   nullptr));
        list->Add(new CInRegAction(IN_ACTION_USER, OS_REG_CURRENT_USER, key, u"GameInstallPath",
                                   dir, nullptr));
    }
}

// ---- The uninstall script

void pStartUninstallScript(const char16_t* exe) {
    char16_t temp[kPath];
    GetTempDir(temp, kPath);
    // A fresh name of our own, created exclusively, so no other file is used.
    char16_t script[kPath];
    HANDLE h = INVALID_HANDLE_VALUE;
    for (uint32_t i = 0; i < 100 && h == INVALID_HANDLE_VALUE; ++i) {
        char16_t name[64];
        StrPrintfW(name, 64, u"_uninzv$%08x%02u.bat",
                   unsigned(GetCurrentProcessId() ^ GetTickCount()), i);
        PathCombine(script, temp, name, kPath);
        h = OsCreateFile(script, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    }
    if (h == INVALID_HANDLE_VALUE) return;
    char exeA[kPath], dirA[kPath], scriptA[kPath];
    char16_t dir[kPath];
    PathGetDir(dir, exe, kPath);
    uint32_t len = StrLenW(dir);
    if (len > 3 && dir[len - 1] == u'\\') dir[len - 1] = 0;
    OsStrWideToAnsi(exeA, exe, kPath);
    OsStrWideToAnsi(dirA, dir, kPath);
    OsStrWideToAnsi(scriptA, script, kPath);
    char text[2048];
    InUninstallScriptText(text, sizeof(text), exeA, dirA, scriptA);
    DWORD wrote = 0;
    bool ok = WriteFile(h, text, StrLenA(text), &wrote, nullptr) && wrote == StrLenA(text);
    CloseHandle(h);
    if (!ok) {
        OsDeleteFile(script);
        return;
    }
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = pW(script);
    info.lpDirectory = pW(temp);
    info.nShow = SW_HIDE;
    if (ShellExecuteExW(&info) && info.hProcess) {
        SetPriorityClass(info.hProcess, IDLE_PRIORITY_CLASS);
        CloseHandle(info.hProcess);
    }
}

}  // namespace

void InSetInstallHooks(const InInstallHooks* hooks) {
    pSt().hooks = hooks ? *hooks : InInstallHooks{};
}

void InInstallInit(const char* const* texts, uint32_t count) {
    InState& st = pSt();
    ASSERTMSG(!st.ready, "the install module is initialised twice");
    ASSERT(texts && count == IN_TEXT_COUNT);
    for (uint32_t i = 0; i < IN_TEXT_COUNT; ++i)
        StrCopyA(st.texts[i], texts[i] ? texts[i] : "", sizeof(st.texts[i]));
    OsStrAnsiToWide(st.displayName, st.texts[0], 260);
    StrCopyW(st.productName, AppGetProductName(), 64);
    StrPrintfW(st.productKey, 260, u"Software\\Halvoric\\%s", st.productName);
    st.ready = true;
}

void InInstallShutdown() {
    InInstallHooks hooks = pSt().hooks;
    pSt() = InState{};
    pSt().hooks = hooks;
}

const char* InGetText(uint32_t index) {
    ASSERT(index < IN_TEXT_COUNT);
    return pReady().texts[index];
}

void InGetTextW(uint32_t index, uint32_t n, char16_t* out) {
    ASSERT(out && n);
    OsStrAnsiToWide(out, InGetText(index), n);
}

const char16_t* InGetDisplayName() { return pReady().displayName; }

bool InGetSpecialFolder(uint32_t id, uint32_t n, char16_t* out) {
    ASSERT(out && n >= kPath);
    out[0] = 0;
    using GetFolderPath = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, wchar_t*);
    HOsDll lib = OsDllLoad("shfolder.dll");
    if (lib) {
        auto get = OsDllProc<GetFolderPath>(lib, "SHGetFolderPathW");
        if (get && FAILED(get(nullptr, int(id), nullptr, 0, reinterpret_cast<wchar_t*>(out))))
            out[0] = 0;
        OsDllFree(lib);
    }
    if (!out[0]) {
        LPITEMIDLIST items = nullptr;
        if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, int(id & ~kCreateBit), &items))) {
            wchar_t wide[MAX_PATH];
            if (SHGetPathFromIDListW(items, wide))
                StrCopyW(out, reinterpret_cast<char16_t*>(wide), n);
            CoTaskMemFree(items);
        }
    }
    return out[0] != 0;
}

bool InGetInstallPath(uint32_t n, char16_t* out, uint32_t* scope) {
    pReady();
    ASSERT(out && n);
    char16_t raw[kPath];
    if (!pReadProductString(u"Path", raw, kPath, scope) || !PathGetFullPath(out, raw, n)) {
        out[0] = 0;
        return false;
    }
    return true;
}

namespace {

// files: false leaves out every action on files and folders (an uninstall
// whose registered path is not the program's own).
void pBuildActions(CInActionList* list, const char16_t* exe, const char16_t* write,
                   const void* data, uint32_t size, bool files) {
    InState& st = pReady();
    const bool vista = pIsVistaOrLater();
    char16_t dir[kPath];
    PathGetDir(dir, exe, kPath);
    char16_t self[kPath];
    GetExeName(self, kPath);
    if (files) {
        list->Add(new CInDirAction(0, dir, false));
        list->Add(new CInExeAction(0, write, data, size));
    }
    pAddReg(list, u"Software\\Halvoric\\", nullptr, nullptr);
    pAddReg(list, st.productKey, u"Path", exe);
    pAddReg(list, st.productKey, u"Src", self);
    pAddGameExplorerActions(list, exe, vista);
    if (!vista) {
        const bool nt = (GetVersion() & 0x80000000u) == 0;
        struct Row {
            uint32_t folder;
            uint32_t flags;
            bool sub;
        };
        static const Row kNt[] = {{CSIDL_COMMON_PROGRAMS, 5, true},
                                  {CSIDL_PROGRAMS, 6, true},
                                  {CSIDL_COMMON_DESKTOPDIRECTORY, 13, false},
                                  {CSIDL_DESKTOP, 14, false}};
        static const Row k9x[] = {{CSIDL_PROGRAMS, 5, true}, {CSIDL_DESKTOP, 13, false}};
        const Row* rows = nt ? kNt : k9x;
        const uint32_t count = nt ? 4 : 2;
        for (uint32_t i = 0; i < count; ++i) {
            char16_t folder[kPath];
            if (!InGetSpecialFolder(rows[i].folder | (nt ? kCreateBit : 0), kPath, folder))
                continue;
            if (rows[i].sub) PathCombine(folder, folder, st.displayName, kPath);
            list->Add(new CInDirAction(rows[i].flags, folder, true));
            list->Add(new CInShortcutAction(rows[i].flags, folder, st.displayName, exe, nullptr));
            if (rows[i].sub) {
                char16_t name[260];
                InGetTextW(9, 260, name);
                list->Add(new CInUrlAction(rows[i].flags, folder, name, st.texts[11]));
                InGetTextW(10, 260, name);
                list->Add(new CInUrlAction(rows[i].flags, folder, name, st.texts[12]));
            }
        }
    }
    char16_t key[kPath];
    StrPrintfW(key, kPath, u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%s",
               AppGetProductName());
    pAddReg(list, key, nullptr, nullptr);
    pAddReg(list, key, u"DisplayName", st.displayName);
    char16_t command[kPath + 16];
    StrPrintfW(command, kPath + 16, u"\"%s\" -uninstall", exe);
    pAddReg(list, key, u"UninstallString", command);
    if (data == nullptr && files) {
        // Only the program's own files beside it, never a pattern.
        char16_t file[kPath];
        PathSetExtension(file, exe, u".dat", kPath);
        list->Add(new CInDeleteFileAction(file));
        PathSetExtension(file, exe, u".tmp", kPath);
        list->Add(new CInDeleteFileAction(file));
        static const char16_t* const kLogs[] = {u"Halvoric.log", u"NetworkDiag.log"};
        for (const char16_t* log : kLogs) {
            PathCombine(file, dir, log, kPath);
            list->Add(new CInDeleteFileAction(file));
        }
    }
}

}  // namespace

void InBuildInstallActions(CInActionList* list, const char16_t* exe, const char16_t* write,
                           const void* data, uint32_t size) {
    pBuildActions(list, exe, write, data, size, true);
}

bool InInstallFiles(const void* data, uint32_t size, const char16_t* target) {
    pReady();
    ASSERT(target);
    char16_t self[kPath], write[kPath];
    GetExeName(self, kPath);
    if (pSameFile(self, target))
        PathSetExtension(write, target, u".tmp", kPath);
    else
        StrCopyW(write, target, kPath);
    CInActionList list;
    InBuildInstallActions(&list, target, write, data, size);
    uint32_t scope = 0;
    return InRunActions(&list, &scope);
}

uint32_t InInstallTo(const void* data, uint32_t size, const char16_t* target, uint32_t arg) {
    if (!InInstallFiles(data, size, target)) return 0;
    char16_t self[kPath], write[kPath];
    GetExeName(self, kPath);
    if (pSameFile(self, target))
        PathSetExtension(write, target, u".tmp", kPath);
    else
        StrCopyW(write, target, kPath);
    return OsPatchRun(data, size, write, arg);
}

void InUninstallQuiet() {
    InState& st = pReady();
    char16_t exe[kPath];
    uint32_t scope = 0;
    if (!InGetInstallPath(kPath, exe, &scope)) return;
    const bool ours = InUninstallPathIsOurs(exe);
    // A registered path that is not the program's own keeps its files.
    if (!ours) LogPrintfA(kLogError, "Uninstall: the registered path is not the program's own");
    CInActionList list;
    pBuildActions(&list, exe, exe, nullptr, 0, ours);
    InUndoActions(&list, scope);
    InSetSource(st.productName, nullptr);
}

void InUninstall() {
    InUninstallQuiet();
    char16_t text[260], title[260];
    InGetTextW(14, 260, text);
    InGetTextW(0, 260, title);
    MessageBoxW(GetActiveWindow(), pW(text), pW(title), MB_OK);
}

uint32_t MainInstIsRunningFromInstall() { return pSt().runningFromInstall; }

uint32_t MainInstCheck(uint32_t arg) {
    InState& st = pReady();
    if (!InVerifyGameAccess()) return 0;
    char16_t installed[kPath];
    if (!InGetInstallPath(kPath, installed)) return 1;
    char16_t self[kPath];
    GetExeName(self, kPath);
    if (StrCmpIW(PathFindExtension(self), u".exe") != 0) return 1;
    const bool uninstall = st.hooks.uninstallOption && st.hooks.uninstallOption();
    if (!uninstall) {
        char16_t archive[kPath], dir[kPath], name[64];
        PathGetDir(dir, self, kPath);
        StrPrintfW(name, 64, u"%s.dat", ProductGetShortName());
        PathCombine(archive, dir, name, kPath);
        if (pSameFile(self, installed) || PathIsFile(archive)) {
            st.runningFromInstall = 1;
            return 1;
        }
    }
    // Without the choice dialog the run goes on, or the uninstall asked for runs.
    uint32_t choice = st.hooks.showChoice ? st.hooks.showChoice(installed, uninstall, arg)
                                          : (uninstall ? 2u : 1u);
    switch (choice) {
        case 0:
            if (!PathIsFile(installed)) return 1;
            OsPatchRun(nullptr, 0, installed, arg);
            return 0;
        case 1:
            st.runningFromInstall = 0;
            return 1;
        case 2:
            InUninstall();
            return 0;
        case 3:
            return 0;
        default:
            ASSERTMSG(false, "unknown install choice");
            return 0;
    }
}

void InGetUserDir(char16_t* out, uint32_t n) {
    ASSERT(out && n);
    InState& st = pReady();
    if (!pIsVistaOrLater()) {
        PathGetModuleDir(out, n);
        return;
    }
    char16_t docs[kPath];
    GetPersonalDir(docs, kPath);
    PathCombine(out, docs, st.displayName, n);
}

void InGetSource(char16_t* out, uint32_t n) {
    pReady();
    pReadProductString(u"CD", out, n, nullptr);
}

void InSetSource(const char16_t* product, const char16_t* text) {
    ASSERT(product);
    char16_t key[kPath];
    StrPrintfW(key, kPath, u"Software\\Halvoric\\%s", product);
    const HOsRegKey roots[2] = {OS_REG_LOCAL_MACHINE, OS_REG_CURRENT_USER};
    for (HOsRegKey root : roots) {
        if (text) {
            HOsRegKey k = OsRegCreateKey(root, key, OS_REG_ALL);
            OsRegSetString(k, u"CD", text);
            OsRegCloseKey(k);
        } else {
            RegDeleteKeyW(static_cast<HKEY>(root), pW(key));
        }
    }
}

void InSetChapter(uint32_t number) {
    char16_t path[kPath];
    uint32_t scope = 0;
    if (!pReadProductString(u"Path", path, kPath, &scope)) return;
    HOsRegKey k = pOpenProductKey(pRootOfScope(scope), OS_REG_ALL);
    char16_t name[32];
    StrPrintfW(name, 32, u"%s %d", u"Chapter", int(number));
    OsRegSetString(k, name, u"1");
    OsRegCloseKey(k);
}

int32_t InGetTerritory() {
    pReady();
    const HOsRegKey roots[2] = {OS_REG_CURRENT_USER, OS_REG_LOCAL_MACHINE};
    for (HOsRegKey root : roots) {
        HOsRegKey k = pOpenProductKey(root, OS_REG_READ);
        uint32_t v = 0;
        uint32_t ok = OsRegQueryDword(k, u"Territory", &v);
        OsRegCloseKey(k);
        if (ok) return int32_t(v);
    }
    return -1;
}

void InSetTerritory(uint32_t value) {
    char16_t path[kPath];
    uint32_t scope = 0;
    if (!pReadProductString(u"Path", path, kPath, &scope)) return;
    HOsRegKey k = pOpenProductKey(pRootOfScope(scope), OS_REG_ALL);
    OsRegSetDword(k, u"Territory", value);
    OsRegCloseKey(k);
}

void InSetDialogTexts(uint32_t count, void* dialog, const uint32_t* controlIds,
                      const uint32_t* textIndexes) {
    ASSERT(dialog && controlIds && textIndexes);
    HWND d = static_cast<HWND>(dialog);
    for (uint32_t i = 0; i < count; ++i) {
        char16_t text[260];
        InGetTextW(textIndexes[i], 260, text);
        HWND w = controlIds[i] == 0 ? d : GetDlgItem(d, int(controlIds[i]));
        if (w) SetWindowTextW(w, pW(text));
    }
}

bool InShellExecute(void* record) {
    ASSERT(record);
    SHELLEXECUTEINFOW* info = static_cast<SHELLEXECUTEINFOW*>(record);
    ASSERT(info->lpFile && (info->fMask & SEE_MASK_UNICODE));
    if (!OsAnsiMode) return ShellExecuteExW(info) != 0;
    char file[MAX_PATH], params[1024], dir[MAX_PATH];
    auto narrow = [](char* out, uint32_t n, const wchar_t* s) -> const char* {
        if (!s) return nullptr;
        OsStrWideToAnsi(out, reinterpret_cast<const char16_t*>(s), n);
        return out;
    };
    SHELLEXECUTEINFOA a{};
    a.cbSize = sizeof(a);
    a.fMask = info->fMask & ~ULONG(SEE_MASK_UNICODE);
    a.hwnd = info->hwnd;
    a.lpVerb = info->lpVerb && info->lpVerb[0] == L'o' ? "open" : nullptr;
    a.lpFile = narrow(file, MAX_PATH, info->lpFile);
    a.lpParameters = narrow(params, sizeof(params), info->lpParameters);
    a.lpDirectory = narrow(dir, MAX_PATH, info->lpDirectory);
    a.nShow = info->nShow;
    BOOL ok = ShellExecuteExA(&a);
    info->hInstApp = a.hInstApp;
    info->hProcess = a.hProcess;
    return ok != 0;
}

uint32_t InVerifyGameAccess() {
    if (!pIsVistaOrLater()) return 1;
    char16_t self[kPath];
    GetExeName(self, kPath);
    BOOL granted = FALSE;
    bool created = false;
    const HRESULT hr = InGameExplorerVerify(self, &granted, &created);
    // Without a Game Explorer there are no parental controls to ask.
    if (!created) return 1;
    if (FAILED(hr) || !granted)
        LogPrintfA(kLogError, "VerifyAccess failed or denied access with 0x%08x - %u",
                   static_cast<unsigned>(hr), static_cast<unsigned>(granted));
    return SUCCEEDED(hr) && granted ? 1 : 0;
}

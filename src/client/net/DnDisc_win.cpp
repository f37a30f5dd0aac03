// The install values that the disc install reads and writes: the source
// folder ("CD") and the installed chapters, under the product key in the
// current user's registry first, then the machine's.
#include <windows.h>

#include <cstdio>

#include "client/net/DnDisc.h"
#include "client/net/DnDlg.h"
#include "platform/OsPath.h"

namespace {

const wchar_t kProductKey[] = L"Software\\Halvoric\\Zarvane";

// The string value from the first root that has it; false when none has.
bool pReadString(const wchar_t* name, wchar_t* out, DWORD chars, HKEY* root) {
    const HKEY roots[2] = {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE};
    for (HKEY r : roots) {
        HKEY key;
        if (RegOpenKeyExW(r, kProductKey, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
        DWORD type = 0, bytes = (chars - 1) * sizeof(wchar_t);
        LONG rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(out), &bytes);
        RegCloseKey(key);
        if (rc == ERROR_SUCCESS && type == REG_SZ) {
            out[bytes / sizeof(wchar_t)] = 0;
            if (root) *root = r;
            return true;
        }
    }
    return false;
}

}  // namespace

void DnDiscGetSource(char16_t* out, uint32_t size) {
    out[0] = 0;
    wchar_t value[MAX_PATH + 1] = {};
    if (size != 0 && pReadString(L"CD", value, MAX_PATH + 1, nullptr)) {
        uint32_t i = 0;
        for (; i + 1 < size && value[i] != 0; ++i) out[i] = static_cast<char16_t>(value[i]);
        out[i] = 0;
    }
}

void DnDiscSetChapter(uint32_t chapter) {
    wchar_t path[MAX_PATH + 1];
    HKEY root;
    if (!pReadString(L"Path", path, MAX_PATH + 1, &root)) return;
    HKEY key;
    if (RegOpenKeyExW(root, kProductKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    wchar_t name[32];
    swprintf(name, 32, L"%ls %d", L"Chapter", static_cast<int>(chapter));
    const wchar_t one[] = L"1";
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(one), sizeof(one));
    RegCloseKey(key);
}

void DnDiscShowError(const char* text) { DnShowError(text); }

bool DnDiscFullPath(char16_t* out, const char16_t* path, uint32_t size) {
    return PathGetFullPath(out, path, size);
}

bool DnDiscReadFile(const char16_t* path, std::vector<uint8_t>* out) {
    // A disc's description is a few lines; anything larger is not one.
    constexpr DWORD kMaxBytes = 64 * 1024;
    HANDLE f = CreateFileW(reinterpret_cast<const wchar_t*>(path), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD size = GetFileSize(f, nullptr);
    bool ok = size != INVALID_FILE_SIZE && size <= kMaxBytes;
    if (ok) {
        out->resize(size);
        DWORD read = 0;
        ok = size == 0 || (ReadFile(f, out->data(), size, &read, nullptr) && read == size);
    }
    CloseHandle(f);
    return ok;
}

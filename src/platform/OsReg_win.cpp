#include "platform/OsReg.h"

#include <windows.h>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Str.h"
#include "platform/OsStr.h"
#include "platform/OsStr_win.h"

const HOsRegKey OS_REG_LOCAL_MACHINE = reinterpret_cast<HOsRegKey>(HKEY_LOCAL_MACHINE);
const HOsRegKey OS_REG_CURRENT_USER = reinterpret_cast<HOsRegKey>(HKEY_CURRENT_USER);

namespace {

HKEY pKey(HOsRegKey key) { return reinterpret_cast<HKEY>(key); }
const wchar_t* pW(const char16_t* s) { return reinterpret_cast<const wchar_t*>(s); }

// Windows 95, 98 and Me have only the 8-bit registry calls: names and string
// values go through 8-bit text of at most 260 characters.
struct Ansi {
    char text[MAX_PATH + 1];
    const char* p;
    explicit Ansi(const char16_t* s) : p(nullptr) {
        if (s) {
            OsStrWideToAnsi(text, s, MAX_PATH + 1);
            p = text;
        }
    }
};

}  // namespace

HOsRegKey OsRegCreateKey(HOsRegKey root, const char16_t* subkey, uint32_t access) {
    ASSERT(root);
    ASSERT(subkey);
    HKEY out = nullptr;
    DWORD disposition = 0;
    LONG r = OsAnsiMode
                 ? RegCreateKeyExA(pKey(root), Ansi(subkey).p, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                   access, nullptr, &out, &disposition)
                 : RegCreateKeyExW(pKey(root), pW(subkey), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                   access, nullptr, &out, &disposition);
    return r == ERROR_SUCCESS ? out : nullptr;
}

HOsRegKey OsRegOpenKey(HOsRegKey root, const char16_t* subkey, uint32_t access) {
    ASSERT(root);
    ASSERT(subkey);
    HKEY out = nullptr;
    LONG r = OsAnsiMode ? RegOpenKeyExA(pKey(root), Ansi(subkey).p, 0, access, &out)
                        : RegOpenKeyExW(pKey(root), pW(subkey), 0, access, &out);
    return r == ERROR_SUCCESS ? out : nullptr;
}

void OsRegDeleteKey(HOsRegKey key, const char16_t* subkey) {
    if (!key) return;
    ASSERT(subkey);
    if (OsAnsiMode)
        RegDeleteKeyA(pKey(key), Ansi(subkey).p);
    else
        RegDeleteKeyW(pKey(key), pW(subkey));
}

void OsRegCloseKey(HOsRegKey key) {
    if (key) RegCloseKey(pKey(key));
}

bool OsRegQueryString(HOsRegKey key, const char16_t* name, uint32_t n, char16_t* out) {
    ASSERT(out && n);
    out[0] = 0;
    if (!key) return false;
    DWORD type = 0;
    DWORD bytes = n * sizeof(char16_t);
    LONG r =
        RegQueryValueExW(pKey(key), pW(name), nullptr, &type, reinterpret_cast<BYTE*>(out), &bytes);
    if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        out[0] = 0;
        return false;
    }
    uint32_t chars = bytes / sizeof(char16_t);
    if (chars < n) out[chars] = 0;
    out[n - 1] = 0;
    return true;
}

uint32_t OsRegQueryDword(HOsRegKey key, const char16_t* name, uint32_t* value) {
    ASSERT(value);
    if (!key) return 0;
    DWORD type = 0;
    DWORD v = 0;
    DWORD bytes = sizeof(v);
    LONG r = OsAnsiMode ? RegQueryValueExA(pKey(key), Ansi(name).p, nullptr, &type,
                                           reinterpret_cast<BYTE*>(&v), &bytes)
                        : RegQueryValueExW(pKey(key), pW(name), nullptr, &type,
                                           reinterpret_cast<BYTE*>(&v), &bytes);
    if (r != ERROR_SUCCESS || type != REG_DWORD || bytes != sizeof(v)) {
        *value = 0;
        return 0;
    }
    *value = v;
    return 1;
}

bool OsRegSetString(HOsRegKey key, const char16_t* name, const char16_t* text) {
    if (!key) return false;
    ASSERT(text);
    if (OsAnsiMode) {
        Ansi a(text);
        return RegSetValueExA(pKey(key), Ansi(name).p, 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(a.p),
                              StrLenA(a.p) + 1) == ERROR_SUCCESS;
    }
    DWORD bytes = DWORD((StrLenW(text) + 1) * sizeof(char16_t));
    return RegSetValueExW(pKey(key), pW(name), 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                          bytes) == ERROR_SUCCESS;
}

bool OsRegSetDword(HOsRegKey key, const char16_t* name, uint32_t value) {
    if (!key) return false;
    DWORD v = value;
    if (OsAnsiMode)
        return RegSetValueExA(pKey(key), Ansi(name).p, 0, REG_DWORD,
                              reinterpret_cast<const BYTE*>(&v), sizeof(v)) == ERROR_SUCCESS;
    return RegSetValueExW(pKey(key), pW(name), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v),
                          sizeof(v)) == ERROR_SUCCESS;
}

bool OsRegDeleteValue(HOsRegKey key, const char16_t* name) {
    if (!key) return false;
    LONG r = OsAnsiMode ? RegDeleteValueA(pKey(key), Ansi(name).p)
                        : RegDeleteValueW(pKey(key), pW(name));
    return r == ERROR_SUCCESS;
}

void OsRegReadSoftwareString(const char16_t* path, const char16_t* name, char16_t* out,
                             uint32_t n) {
    ASSERT(path && name && out && n);
    out[0] = 0;
    char16_t subkey[MAX_PATH];
    StrCopyW(subkey, u"Software\\", MAX_PATH);
    StrCatW(subkey, path, MAX_PATH);
    HOsRegKey key = OsRegOpenKey(OS_REG_LOCAL_MACHINE, subkey, OS_REG_READ);
    if (!key) key = OsRegOpenKey(OS_REG_CURRENT_USER, subkey, OS_REG_READ);
    if (!key) return;
    OsRegQueryString(key, name, n, out);
    OsRegCloseKey(key);
}

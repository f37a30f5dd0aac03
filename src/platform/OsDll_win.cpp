// Libraries by name through LoadLibrary and GetProcAddress.

#include <windows.h>

#include "Base/rtl/Log.h"
#include "platform/OsDll.h"

HOsDll OsDllLoad(const char* name) {
    HMODULE lib = LoadLibraryA(name);
    if (lib == nullptr)
        LogPrintfA(kLogError, "OsDll: %s not loaded [%u]", name,
                   static_cast<unsigned>(GetLastError()));
    return reinterpret_cast<HOsDll>(lib);
}

HOsDll OsDllLoadPath(const char16_t* path, uint32_t* error) {
    HMODULE lib = LoadLibraryW(reinterpret_cast<const wchar_t*>(path));
    *error = lib == nullptr ? static_cast<uint32_t>(GetLastError()) : 0;
    return reinterpret_cast<HOsDll>(lib);
}

void* OsDllSymbol(HOsDll lib, const char* name) {
    if (lib == nullptr) return nullptr;
    void* proc = reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(lib), name));
    if (proc == nullptr) LogPrintfA(kLogError, "OsDll: entry %s missing", name);
    return proc;
}

void OsDllFree(HOsDll lib) {
    if (lib != nullptr) FreeLibrary(reinterpret_cast<HMODULE>(lib));
}

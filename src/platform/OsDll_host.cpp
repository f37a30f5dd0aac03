// Off Windows no library is loaded by name: every load is missing.

#include "platform/OsDll.h"

void OsDllRestrictSearch() {}

HOsDll OsDllLoad(const char*) { return nullptr; }

HOsDll OsDllLoadPath(const char16_t*, uint32_t* error) {
    *error = 2;  // as the system's "file not found"
    return nullptr;
}

HOsDll OsDllLoadFromProgramDir(const char*) { return nullptr; }

void* OsDllSymbol(HOsDll, const char*) { return nullptr; }

void* OsDllSymbolOrdinal(HOsDll, uint32_t) { return nullptr; }

void OsDllFree(HOsDll) {}

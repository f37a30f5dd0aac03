// Off Windows no library is loaded by name: every load is missing.

#include "platform/OsDll.h"

HOsDll OsDllLoad(const char*) { return nullptr; }

void* OsDllSymbol(HOsDll, const char*) { return nullptr; }

void OsDllFree(HOsDll) {}

// The host build records no install: no disc source, no chapters; errors go
// to the log (no user is there to close a window).
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "client/net/DnDisc.h"

void DnDiscGetSource(char16_t* out, uint32_t size) {
    if (size != 0) out[0] = 0;
}

void DnDiscSetChapter(uint32_t) {}

void DnDiscShowError(const char* text) { LogPrintfA(0, "Dn: %s", text); }

bool DnDiscFullPath(char16_t* out, const char16_t* path, uint32_t size) {
    StrCopyW(out, path, size);
    return true;
}

bool DnDiscReadFile(const char16_t*, std::vector<uint8_t>*) { return false; }

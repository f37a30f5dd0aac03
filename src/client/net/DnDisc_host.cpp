// The host build records no install: no disc source, no chapters; errors go
// to the log (no user is there to close a window).
#include "Base/rtl/Log.h"
#include "client/net/DnDisc.h"

void DnDiscGetSource(char16_t* out, uint32_t size) {
    if (size != 0) out[0] = 0;
}

void DnDiscSetChapter(uint32_t) {}

void DnDiscShowError(const char* text) { LogPrintfA(0, "Dn: %s", text); }

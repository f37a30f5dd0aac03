/*
 * Redirects lookups of names made of "file" and a number to the address the settings give, and
 * hands the rest to ExeAddrLookup unchanged.
 */
#include "client/net/DnResolve.h"

#include "Base/rtl/Str.h"
#include "client/core/CfgSettings.h"

bool DnResolveKey(const char16_t* host, char* key, uint32_t size) {
    const char16_t* p = host;
    const char16_t prefix[] = u"file";
    for (uint32_t i = 0; i < 4; ++i, ++p) {
        char16_t c = *p;
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != prefix[i]) return false;
    }
    uint32_t n = 0;
    uint32_t digits = 0;
    // Reading stops after three digits, so "File12.x" gives "file.12", while "File0042" still has
    // a digit left and is refused below.
    while (*p >= u'0' && *p <= u'9' && digits < 3) {
        n = n * 10 + static_cast<uint32_t>(*p - u'0');
        ++p;
        ++digits;
    }
    if (digits == 0 || (*p != 0 && *p != u'.')) return false;
    StrPrintfA(key, size, "file.%u", n);
    return true;
}

void DnResolveLookup(uint32_t* requestId, ExeAddrProc proc, const char16_t* host, uint32_t port,
                     uint32_t user) {
    char key[16];
    const char* mapped = DnResolveKey(host, key, sizeof(key)) ? CfgSettingsGet(key) : nullptr;
    // A missing or empty setting falls back to the host name itself.
    if (mapped == nullptr || mapped[0] == 0) {
        ExeAddrLookup(requestId, proc, host, port, user);
        return;
    }
    char16_t text[64];
    StrUtf8ToUtf16(text, mapped, 64);
    ExeAddrLookup(requestId, proc, text, port, user);
}

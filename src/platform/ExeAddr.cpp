// Address parsing, formatting and comparison (portable part of ExeAddr).

#include "platform/ExeAddr.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"

#define EXEADDR_CHECK(expr, line)                                         \
    do {                                                                  \
        if (!(expr)) [[unlikely]]                                         \
            EdAssertFailed(#expr, "ExeAddr", static_cast<int32_t>(line)); \
    } while (0)

namespace {

bool pIsSpace(char16_t c) { return c == u' ' || (c >= 9 && c <= 13); }

int pDigit(char16_t c, uint32_t base) {
    int v;
    if (c >= u'0' && c <= u'9')
        v = c - u'0';
    else if (c >= u'a' && c <= u'f')
        v = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        v = c - u'A' + 10;
    else
        return -1;
    return v < static_cast<int>(base) ? v : -1;
}

}  // namespace

uint16_t ExeAddrHostToNet16(uint16_t v) {
    uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    uint16_t r;
    MemCopy(&r, b, 2);
    return r;
}

uint32_t ExeAddrHostToNet32(uint32_t v) {
    uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                    static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    uint32_t r;
    MemCopy(&r, b, 4);
    return r;
}

uint32_t ExeAddrReadNumber(const char16_t** text, bool* ok) {
    const char16_t* p = *text;
    while (pIsSpace(*p)) ++p;
    uint32_t base = 10;
    if (p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && pDigit(p[2], 16) >= 0) {
        base = 16;
        p += 2;
    } else if (p[0] == u'0') {
        base = 8;
    }
    uint64_t value = 0;
    bool any = false;
    bool overflow = false;
    for (int d; (d = pDigit(*p, base)) >= 0; ++p) {
        any = true;
        value = value * base + static_cast<uint32_t>(d);
        if (value > 0xFFFFFFFFu) {
            overflow = true;
            value = 0xFFFFFFFFu;
        }
    }
    *ok = any && !overflow;
    if (any) *text = p;
    return static_cast<uint32_t>(value);
}

uint32_t ExeAddrParseDotted(const char16_t** text) {
    const char16_t* p = *text;
    while (pIsSpace(*p)) ++p;
    uint32_t address = 0;
    for (uint32_t part = 0; part < 4; ++part) {
        if (*p < u'0' || *p > u'9') return 0;
        bool ok;
        uint32_t v = ExeAddrReadNumber(&p, &ok);
        if (!ok || v >= 256) return 0;
        address |= v << (24 - 8 * part);
        char16_t c = *p;
        if (c == 0 || c == u':' || pIsSpace(c)) break;
        if (part == 3 || c != u'.') return 0;
        ++p;
    }
    *text = p;
    return address;
}

uint32_t ExeAddrParse(ExeAddr* out, const char16_t* text, uint32_t defaultPort) {
    EXEADDR_CHECK(out != nullptr, 350);
    EXEADDR_CHECK(text != nullptr, 351);
    MemZero(out, sizeof(ExeAddr));
    const char16_t* p = text;
    uint32_t address = ExeAddrParseDotted(&p);
    if (address == 0) return 0;
    uint32_t port = defaultPort;
    if (*p == u':') {
        ++p;
        bool ok;
        port = ExeAddrReadNumber(&p, &ok);
        if (!ok) return 0;
    }
    if (port == 0 || port > 65535) return 0;
    ExeAddrSet(out, address, port);
    return 1;
}

void ExeAddrFormat(const ExeAddr* addr, char16_t* out, uint32_t capacity, uint32_t form) {
    EXEADDR_CHECK(out != nullptr, 331);
    EXEADDR_CHECK(form < 2, 337);
    uint32_t a = ExeAddrGetHost(addr);
    if (form == 0)
        StrPrintfW(out, capacity, u"%u.%u.%u.%u", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF,
                   a & 0xFF);
    else
        StrPrintfW(out, capacity, u"%u.%u.%u.%u:%u", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF,
                   a & 0xFF, ExeAddrGetPort(addr));
}

uint32_t ExeAddrGetPort(const ExeAddr* addr) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&addr->port);
    return (static_cast<uint32_t>(b[0]) << 8) | b[1];
}

void ExeAddrSetPort(ExeAddr* addr, uint32_t port) {
    addr->port = ExeAddrHostToNet16(static_cast<uint16_t>(port));
}

uint32_t ExeAddrGetHost(const ExeAddr* addr) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&addr->address);
    return (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
           (static_cast<uint32_t>(b[2]) << 8) | b[3];
}

void ExeAddrSet(ExeAddr* addr, uint32_t hostAddress, uint32_t port) {
    MemZero(addr, sizeof(ExeAddr));
    addr->family = 2;
    ExeAddrSetPort(addr, port);
    addr->address = ExeAddrHostToNet32(hostAddress);
}

int32_t ExeAddrCompare(const ExeAddr* a, const ExeAddr* b) {
    uint32_t ha = ExeAddrGetHost(a), hb = ExeAddrGetHost(b);
    if (ha != hb) return static_cast<int32_t>(ha - hb);
    return static_cast<int32_t>(ExeAddrGetPort(a)) - static_cast<int32_t>(ExeAddrGetPort(b));
}

bool ExeAddrEqual(const ExeAddr* a, const ExeAddr* b) { return a->address == b->address; }

uint32_t ExeAddrSplitHost(const char* text, char* host, uint32_t capacity, uint32_t defaultPort) {
    StrCopyA(host, text, capacity);
    char* colon = nullptr;
    for (char* p = host; *p; ++p)
        if (*p == ':') colon = p;
    if (colon == nullptr) return defaultPort;
    *colon = 0;
    char16_t digits[16];
    uint32_t i = 0;
    for (const char* p = colon + 1; *p && i < 15; ++p) digits[i++] = static_cast<unsigned char>(*p);
    digits[i] = 0;
    const char16_t* q = digits;
    bool ok;
    uint32_t port = ExeAddrReadNumber(&q, &ok);
    return ok && port != 0 && port <= 65535 ? port : defaultPort;
}

uint32_t ExeAddrNextRequestId(uint32_t counter) {
    EXEADDR_CHECK((counter & 1) != 0, 503);
    return counter + 2;
}

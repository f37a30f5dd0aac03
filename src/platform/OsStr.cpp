#include "platform/OsStr.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"

namespace IOsStr {

// Windows-1252 characters 0x80-0x9F; the five unassigned bytes map to the
// C1 control of the same value, as Windows does.
const char16_t k1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char p1252FromWide(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (uint32_t i = 0; i < 32; ++i) {
        if (k1252High[i] == c) return static_cast<char>(0x80 + i);
    }
    return '?';
}

uint32_t pPortableWideToAnsi(char* dst, uint32_t n, const char16_t* src, uint32_t codePage) {
    if (codePage == OS_CP_UTF8) {
        uint32_t need = StrUtf8SizeBound(src);
        char* tmp = static_cast<char*>(MemAlloc(need, 0, "OsStr", 60));
        uint32_t len = StrUtf16ToUtf8(tmp, src, need);
        for (uint32_t i = 0; i < len && i < n; ++i) dst[i] = tmp[i];
        MemFree(tmp);
        return len;
    }
    if (codePage != OS_CP_ANSI && codePage != OS_CP_WESTERN) return 0;
    uint32_t len = StrLenW(src);
    for (uint32_t i = 0; i < len && i < n; ++i) dst[i] = p1252FromWide(src[i]);
    return len;
}

uint32_t pPortableAnsiToWide(char16_t* dst, uint32_t n, const char* src, uint32_t codePage) {
    if (codePage == OS_CP_UTF8) {
        uint32_t bytes = StrLenA(src);
        char16_t* tmp = static_cast<char16_t*>(MemAlloc((bytes + 1) * 2, 0, "OsStr", 80));
        uint32_t len = StrUtf8ToUtf16(tmp, src, bytes + 1);
        for (uint32_t i = 0; i < len && i < n; ++i) dst[i] = tmp[i];
        MemFree(tmp);
        return len;
    }
    if (codePage != OS_CP_ANSI && codePage != OS_CP_WESTERN) return 0;
    uint32_t len = StrLenA(src);
    for (uint32_t i = 0; i < len && i < n; ++i) {
        uint8_t b = static_cast<uint8_t>(src[i]);
        dst[i] = b >= 0x80 && b < 0xA0 ? k1252High[b - 0x80] : b;
    }
    return len;
}

const OsStrCodec kPortable = {pPortableWideToAnsi, pPortableAnsiToWide};
const OsStrCodec* s_codec = &kPortable;

}  // namespace IOsStr

using namespace IOsStr;

namespace {

// Terminates a converted text of need units in a buffer of n units: a failed
// conversion of a nonempty text gives an empty one, a long one is cut. n = 0
// only asks for the size.
template <class D, class S>
uint32_t pTerminate(D* dst, const S* src, uint32_t n, uint32_t need) {
    if (n == 0) return need;
    if (need == 0 && src[0] != 0) {
        dst[0] = 0;
        return 0;
    }
    if (need >= n) {
        dst[n - 1] = 0;
        return n - 1;
    }
    dst[need] = 0;
    return need;
}

}  // namespace

void OsStrSetCodec(const OsStrCodec* codec) { s_codec = codec != nullptr ? codec : &kPortable; }

uint32_t OsStrWideToAnsiCp(char* dst, const char16_t* src, uint32_t n, uint32_t codePage) {
    if (dst == nullptr) EdAssertFailed("dst", "OsStr", 31);
    if (n == 0xFFFFFFFFu) EdAssertFailed("n", "OsStr", 32);
    uint32_t need = s_codec->wideToAnsi(dst, n, src, codePage);
    return pTerminate(dst, src, n, need);
}

uint32_t OsStrWideToAnsi(char* dst, const char16_t* src, uint32_t n) {
    return OsStrWideToAnsiCp(dst, src, n, OS_CP_ANSI);
}

uint32_t OsStrAnsiToWideCp(char16_t* dst, const char* src, uint32_t n, uint32_t codePage) {
    if (dst == nullptr) EdAssertFailed("dst", "OsStr", 51);
    if (n == 0xFFFFFFFFu) EdAssertFailed("n", "OsStr", 52);
    uint32_t need = s_codec->ansiToWide(dst, n, src, codePage);
    return pTerminate(dst, src, n, need);
}

uint32_t OsStrAnsiToWide(char16_t* dst, const char* src, uint32_t n) {
    return OsStrAnsiToWideCp(dst, src, n, OS_CP_ANSI);
}

int32_t OsInterlockedAdd(volatile int32_t* target, int32_t value) {
    return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}

int32_t OsInterlockedExchange(volatile int32_t* target, int32_t value) {
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}

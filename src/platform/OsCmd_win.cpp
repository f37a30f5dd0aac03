// The command line, taken once at static initialisation: the wide line when
// the system gives one, else the ANSI line converted into a heap block.

#include <windows.h>

#include <cstdlib>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "platform/OsCmd.h"
#include "platform/OsStr.h"

namespace {

struct OsCmdLine {
    uint32_t owned = 0;
    const char16_t* text = nullptr;

    OsCmdLine() {
        const wchar_t* wide = GetCommandLineW();
        if (wide != nullptr && wide[0] != 0) {
            text = reinterpret_cast<const char16_t*>(wide);
            return;
        }
        const char* ansi = GetCommandLineA();
        ASSERTMSG(ansi != nullptr && ansi[0] != 0, "command line");
        uint32_t n = static_cast<uint32_t>(lstrlenA(ansi)) + 1;
        auto* block = static_cast<char16_t*>(MemAlloc(n * sizeof(char16_t), 0, "OsCmd", 0));
        OsStrAnsiToWide(block, ansi, n);
        text = block;
        owned = 1;
    }
    ~OsCmdLine() {
        if (owned) MemFree(const_cast<char16_t*>(text));
    }
};

OsCmdLine& pLine() {
    static OsCmdLine line;
    return line;
}

const OsCmdLine& s_init = pLine();

}  // namespace

const char16_t* OsCmdGetLine() { return pLine().text; }

namespace {

// True when the 16-bit text needle occurs in hay[0, n).
bool pContains(const char16_t* hay, uint32_t n, const char16_t* needle) {
    const uint32_t m = static_cast<uint32_t>(lstrlenW(reinterpret_cast<const wchar_t*>(needle)));
    if (m == 0 || m > n) return false;
    for (uint32_t i = 0; i + m <= n; ++i)
        if (MemCompare(hay + i, needle, m * sizeof(char16_t)) == 0) return true;
    return false;
}

// The runtime's argv strings split from the erased part: wiped in place.
void pEraseArguments(const char16_t* part, uint32_t n) {
    for (int i = 1; __wargv != nullptr && i < __argc && __wargv[i] != nullptr; ++i) {
        auto* arg = reinterpret_cast<char16_t*>(__wargv[i]);
        if (pContains(part, n, arg)) MemWipe(arg, 2 * StrLenW(arg));
    }
    for (int i = 1; __argv != nullptr && i < __argc && __argv[i] != nullptr; ++i) {
        char* arg = __argv[i];
        const uint32_t bytes = static_cast<uint32_t>(lstrlenA(arg));
        char16_t wide[1024];
        if (bytes == 0 || bytes >= 1024) continue;
        OsStrAnsiToWide(wide, arg, 1024);
        if (pContains(part, n, wide)) MemWipe(arg, bytes);
        MemWipe(wide, sizeof(wide));
    }
}

}  // namespace

void OsCmdErase(uint32_t start, uint32_t end) {
    OsCmdLine& line = pLine();
    auto* text = const_cast<char16_t*>(line.text);
    const uint32_t length = StrLenW(text);
    if (end > length) end = length;
    if (start >= end) return;
    pEraseArguments(text + start, end - start);
    for (uint32_t i = start; i < end; ++i) text[i] = u' ';
    // The ANSI line again from the blanked one: the blanks take no more
    // bytes than the characters they replace, so it fits where it was.
    char* ansi = GetCommandLineA();
    if (ansi == nullptr) return;
    const int have = lstrlenA(ansi) + 1;
    const int need = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(text), -1,
                                         nullptr, 0, nullptr, nullptr);
    if (need <= 0 || need > have) {
        MemWipe(ansi, static_cast<uint32_t>(have));
        return;
    }
    WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(text), -1, ansi, need, nullptr,
                        nullptr);
    MemWipe(ansi + need, static_cast<uint32_t>(have - need));
}

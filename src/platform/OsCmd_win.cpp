// The command line, taken once at static initialisation: the wide line when
// the system gives one, else the ANSI line converted into a heap block.

#include <windows.h>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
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
        if (ansi == nullptr || ansi[0] == 0) EdAssertFailed("command line", "OsCmd", 0);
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

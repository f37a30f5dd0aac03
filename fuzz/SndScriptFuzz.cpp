// Sound-script files on arbitrary bytes: the input follows a chunk-file
// header of type 8 (so chunks, strings and code come from the input), then
// a context runs a few times on the null device and is stopped and closed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Base/rtl/Handle.h"
#include "Engine/sound/SndScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000) return 0;
    std::vector<uint8_t> file = {'f', 'f', 'v', 'h', 8};
    file.insert(file.end(), data, data + size);
    HSndScriptCode code = SndScriptCodeCreate(u"Sounds\\x.spt", file.data(), uint32_t(file.size()));
    if (!code) __builtin_trap();
    Vector3 pos{1, 2, 3};
    HSndScriptContext ctx = SndScriptContextCreate(code, &pos, 1.0f, 0x80002000u);
    for (int i = 0; i < 8; ++i) {
        uint32_t wait = SndScriptRun(ctx);
        SndScriptTakeSignal(ctx);
        if (wait == 0) break;
    }
    SndScriptGetLevel(ctx);
    SndScriptStop(ctx, 100);
    SndScriptReset(ctx);
    SndScriptRun(ctx);
    HandleClose(ctx);
    HandleClose(code);
    return 0;
}

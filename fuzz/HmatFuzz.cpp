// Material images over arbitrary bytes: the material over them resolves to
// valid or invalid, and every pass the back end asks for is either built
// inside its record limit or is the fallback pass; nothing reads past the
// image. The first byte chooses the transform map's size and the per-pass
// record limit.
#include <cstddef>
#include <cstdint>

#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/GrDdi.h"
#include "Engine/graphics/GrMatDesc.h"
#include "Engine/graphics/GrMatFile.h"
#include "Engine/graphics/GrMaterial.h"

namespace {
void Quiet(uint32_t, const char16_t*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 0x10000) return 0;
    static bool once = (LogAddSink(&Quiet), true);
    (void)once;
    const uint32_t map[8] = {3, 1, 4, 1, 5, 9, 2, 6};
    const uint32_t mapCount = data[0] & 7;
    const uint32_t limit = 2 + ((data[0] >> 3) & 7);
    HHandle m = GrMatCreateShader(uint32_t(size - 1), data + 1, 0, nullptr, mapCount, map, 0);
    GrMaterial* mat = GrMaterialResolve(m);
    if (!mat || !mat->resolved) __builtin_trap();
    const uint32_t id = mat->description->Id();
    uint32_t counts[16];
    GrMatStage out[16];
    for (uint32_t pass = 0; pass < 16; ++pass) {
        counts[pass] = limit;
        uint32_t flags = 0, last = 0;
        const uint32_t ok = DdiMaterialGetPassState(id, pass, counts, out, &flags, &last);
        if (counts[pass] > limit || counts[pass] == 0) __builtin_trap();
        if (out[counts[pass] - 1].alphaOp != 24) __builtin_trap();  // a pass ends with its end
        if (!ok && (counts[pass] != 2 || !last || out[0].colorOp != 0)) __builtin_trap();
        if (last) break;
    }
    uint32_t flags, n;
    const uint32_t* transforms;
    DdiMaterialGetProgram(id, kGrMatTagDx9s, &flags, &n, &transforms);
    HandleClose(m);
    return 0;
}

// Feeds arbitrary bytes to the map loader and the map expansion: loading the
// client form, expanding to the client form, and loading what an expansion
// wrote. Neither may crash; an expansion that succeeds writes a chunk file.
#include <cstddef>
#include <cstdint>

#include "Base/rtl/Riff.h"
#include "Engine/Map/Map.h"
#include "MapFuzz.h"

using namespace mapfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!pStart(size)) return 0;
    uint8_t empty = 0;
    const uint8_t* bytes = size ? data : &empty;
    const uint32_t n = static_cast<uint32_t>(size);
    MsProgress progress;
    MsProgressInit(&progress, nullptr, 0);
    if (n) {
        if (Map* map = MapLoadData(MAP_FORM_CLIENT, u"fuzz", n, bytes, &progress)) MapFree(map);
    }
    Array<uint8_t> out;
    if (MapBloatData(u"fuzz", n, bytes, MAP_FORM_CLIENT, MAP_STAGE_BLOATED, &progress, &out,
                     nullptr, nullptr)) {
        pCheck(RiffGetType(out.Count(), out.Data()) == MAP_RIFF_TYPE_CLIENT);
        if (Map* map = MapLoadData(MAP_FORM_CLIENT, u"fuzz", out.Count(), out.Data(), &progress))
            MapFree(map);
    }
    MsProgressFree(&progress);
    return 0;
}

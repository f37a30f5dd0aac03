// Feeds arbitrary bytes to the dependency list reader; a list it accepts is
// written again and must read back to the same names.
#include <cstddef>
#include <cstdint>

#include "Engine/Map/MapSection.h"
#include "MapFuzz.h"

using namespace mapfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || !pStart(size)) return 0;
    Array<char16_t> names;
    if (!MapPathReadList(static_cast<uint32_t>(size), data, &names)) {
        pCheck(names.Empty());
        return 0;
    }
    names.Append(0);
    Array<uint8_t> written;
    MapPathWriteList(names.Data(), &written);
    Array<char16_t> again;
    pCheck(MapPathReadList(written.Count(), written.Data(), &again) == 1);
    again.Append(0);
    pCheck(again.Count() == names.Count());
    for (uint32_t i = 0; i < names.Count(); ++i) pCheck(again[i] == names[i]);
    return 0;
}

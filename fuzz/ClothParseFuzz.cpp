// Cloth sections of the geometry chunk over arbitrary bytes: the reader
// either rejects them or keeps records that write back to exactly the
// bytes it read.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Engine/model/MdlCloth.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x8000) return 0;
    ByteReader r(data, size);
    Array<MdlClothRecord> records;
    if (!MdlClothParse(&r, &records)) return 0;
    Array<uint8_t> again;
    for (const MdlClothRecord& c : records) MdlClothWrite(c, &again);
    if (again.Count() != r.Pos() - 8) __builtin_trap();
    if (again.Count() && std::memcmp(again.Data(), data + 8, again.Count()) != 0) __builtin_trap();
    return 0;
}

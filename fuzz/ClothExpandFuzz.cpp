// Packed cloth records over arbitrary bytes: expansion either rejects them,
// leaving the output as it was, or writes records that the loader's reader
// takes back whole, to the last byte. The first byte is the record count.
#include <cstddef>
#include <cstdint>

#include "Base/rtl/Log.h"
#include "Engine/model/MdlCloth.h"

namespace {
void Quiet(uint32_t, const char16_t*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x8000) return 0;
    static bool once = (LogAddSink(&Quiet), true);
    (void)once;
    const uint32_t count = data[0] & 3;
    Array<uint8_t> out;
    out.Append(uint8_t(0xA5));
    if (!ClothExpand(uint32_t(size - 1), count, data + 1, &out)) {
        if (out.Count() != 1 || out[0] != 0xA5) __builtin_trap();
        return 0;
    }
    Array<uint8_t> section;
    ByteWriter w(&section);
    w.U32(out.Count() - 1);
    w.U32(count);
    w.Bytes(out.Data() + 1, out.Count() - 1);
    ByteReader r(section.Data(), section.Count());
    Array<MdlClothRecord> records;
    if (!MdlClothParse(&r, &records) || !r.AtEnd() || records.Count() != count) __builtin_trap();
    return 0;
}

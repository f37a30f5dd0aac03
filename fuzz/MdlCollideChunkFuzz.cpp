// Collision streams (a riff with chunks 4004, 4007, 4011 and 4012) over
// arbitrary bytes: the readers take only records that lie inside their
// chunk, every group's count matches the records it added, and every kept
// group kind is one of the mapped kinds.
#include <cstddef>
#include <cstdint>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/model/MdlCollide.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x40000) return 0;
    HArchive archive = FileArchiveAttach(FileMemArchiveCreate());
    uint32_t error = 0;
    HFile w = FileOpenStream(archive, 1, 11, FILE_FLAG_WRITE, &error);
    FileWrite(w, data, static_cast<uint32_t>(size));
    HandleClose(w);
    HFile f = FileOpenStream(archive, 1, 11, FILE_FLAG_READ, &error);
    if (f) {
        uint32_t a = 1, b = 1;
        Array<MdlCollideRecord> c, d;
        ModelReadFileChunks(f, &a, &b, &c, &d);
        if (16ull * (c.Count() + d.Count()) > size) __builtin_trap();
        Array<uint32_t> kinds, counts;
        Array<MdlCollideRecord> records;
        ModelReadGroupChunk(f, &kinds, &counts, &records);
        if (kinds.Count() != counts.Count()) __builtin_trap();
        uint64_t total = 0;
        for (uint32_t i = 0; i < kinds.Count(); ++i) {
            const uint32_t k = kinds[i];
            if (k != 12 && k != 13 && k != 14 && k != 4 && k != 8) __builtin_trap();
            total += counts[i];
        }
        if (total != records.Count() || 16 * total > size) __builtin_trap();
        HandleClose(f);
    }
    HandleClose(archive);
    return 0;
}

// Feeds outside bytes to the bit reader: the first byte picks the widths of
// the reads, the rest is the stream. Every read must stay inside the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Base/rtl/BitIo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    uint32_t seed = data[0];
    const uint8_t* stream = data + 1;
    uint32_t streamSize = static_cast<uint32_t>(size - 1);

    CBitReader reader;
    reader.Attach(stream, streamSize);
    uint64_t bitsRead = 0;
    // Reads until past the end, with widths 0..32 drawn from the seed.
    for (uint32_t i = 0; !reader.Overrun(); ++i) {
        uint32_t n = (seed + i * 7) % 33;
        uint32_t v = reader.Read(n);
        if (n < 32 && (static_cast<uint64_t>(v) >> n) != 0) std::abort();
        bitsRead += n;
        if (reader.BytesRead() > streamSize) std::abort();
        if (bitsRead > static_cast<uint64_t>(streamSize) * 8 + 64)
            std::abort();  // must have overrun by now
    }
    if (!reader.AtEnd()) std::abort();

    // What the writer packs, the reader gives back.
    Array<uint8_t> out;
    CBitWriter writer;
    writer.Attach(&out);
    CBitReader source;
    source.Attach(stream, streamSize);
    uint32_t widths = 0;
    while (!source.AtEnd() && widths < 4096) {
        uint32_t n = (seed + widths++) % 33;
        writer.Write(n, source.Read(n));
    }
    writer.Flush();
    CBitReader check;
    check.AttachArray(out);
    source.Attach(stream, streamSize);
    for (uint32_t i = 0; i < widths; ++i) {
        uint32_t n = (seed + i) % 33;
        if (check.Read(n) != source.Read(n)) std::abort();
    }
    return 0;
}

// Parses outside bytes as the stored form of an archive stream: byte 0 gives
// the trailer length (the last bytes of the rest), and a compressed payload
// is decompressed to its plain length. Inputs and plain lengths are kept
// small: a trailer is a few bytes, and large buffers only slow each run.

#include <cstddef>
#include <cstdint>

#include "Base/rtl/Array.h"
#include "client/net/ExeArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (16u << 10)) return 0;
    uint32_t trailer = data[0];
    const uint8_t* stored = data + 1;
    uint32_t storedSize = static_cast<uint32_t>(size - 1);
    uint32_t plain = 0;
    if (trailer <= storedSize) ArchiveTrailerParse(stored + storedSize - trailer, trailer, &plain);
    uint32_t length = 0;
    if (ArchiveStreamInspect(stored, storedSize, trailer, &length) == ARCHIVE_UNPACK_COMPRESSED &&
        length <= (256u << 10)) {
        Array<uint8_t> out;
        out.GrowCount(length);
        ArchiveStreamDecompress(stored, storedSize, trailer, out.Data(), length);
    }
    return 0;
}

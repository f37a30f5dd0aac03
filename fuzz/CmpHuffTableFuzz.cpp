// Feeds outside bytes to the Huffman table reader and decodes symbols with
// whatever table it built.

#include <cstddef>
#include <cstdint>

#include "Base/compress/CmpHuff.h"
#include "Base/compress/CmpIo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    CmpIoReader reader;
    CmpIoReaderInit(&reader, data, static_cast<uint32_t>(size));
    CmpHuffDecTable table;
    CmpHuffDecInit(&table);
    for (int t = 0; t < 2; ++t) {
        CmpHuffRead(&table, &reader);
        for (int i = 0; i < 256; ++i) {
            if (CmpHuffGet(&table, &reader) == CMP_HUFF_CORRUPT) break;
        }
    }
    CmpHuffDecFree(&table);
    return 0;
}

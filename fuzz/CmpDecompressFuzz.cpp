// Feeds outside bytes to CmpDecompress, with and without a preset dictionary.
// Input: byte 0 selects the dictionary (bit 0) and, with byte 1, the plain
// length beyond the stream's own length; the rest is the compressed stream.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Base/compress/CmpApi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 20)) return 0;
    bool useDict = (data[0] & 1) != 0;
    uint32_t extra = (static_cast<uint32_t>(data[0] >> 1) << 8 | data[1]) * 4 + 1;
    const uint8_t* stream = data + 2;
    uint32_t streamLength = static_cast<uint32_t>(size - 2);
    uint32_t plainLength = streamLength + extra;

    static std::vector<uint8_t> dict = [] {
        std::vector<uint8_t> d(4096);
        uint32_t x = 12345;
        for (uint8_t& b : d) {
            x = x * 1103515245u + 12345u;
            b = static_cast<uint8_t>((x >> 16) % 24 + 'a');
        }
        return d;
    }();
    std::vector<uint8_t> out(plainLength);
    CmpDecompress(out.data(), plainLength, stream, streamLength, useDict ? dict.data() : nullptr,
                  useDict ? static_cast<uint32_t>(dict.size()) : 0);
    return 0;
}

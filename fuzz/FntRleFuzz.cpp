// Feeds outside bytes to the RLE glyph reader: the first byte picks how the
// image is read (pixels, runs or skips), the rest is the image. The reader
// must stop at the end of the data and never hand out more pixels than the
// image holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Engine/graphics/FntRle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // An exact copy, so that any read past the end is caught.
    std::vector<uint8_t> image(data + 1, data + size);
    const uint8_t* begin = image.data();
    const uint8_t* end = begin + image.size();
    FntRleReader r;
    if (!FntRleOpen(&r, begin, end)) return 0;
    const uint32_t total = r.width * r.height;
    uint32_t seen = 0;
    uint8_t v;
    uint32_t n;
    switch (data[0] % 3) {
        case 0:
            while (FntRleReadPixel(&r, &v)) ++seen;
            break;
        case 1:
            while (FntRleReadRun(&r, &v, &n)) {
                if (n == 0) abort();
                seen += n;
            }
            break;
        default:
            while (r.pixelsLeft && FntRleSkip(&r, (data[0] >> 2) + 1u)) seen += (data[0] >> 2) + 1u;
            break;
    }
    if (seen > total) abort();
    if (!r.failed && data[0] % 3 != 2 && seen != total) abort();
    if (FntRleEnd(&r) > end) abort();
    return 0;
}

// Feeds outside bytes as a font range file: the first four bytes give the
// first code and the end code, the rest is the range's glyph data. A damaged
// range must be refused; a decoded one is profiled, histogrammed and every
// glyph blitted into a line box without reading or writing out of bounds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Engine/graphics/FntHash.h"
#include "Engine/graphics/FntHist.h"
#include "Engine/graphics/GrFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > (1u << 20)) return 0;
    GrFontRange r;
    r.firstCode = static_cast<uint16_t>(data[0] | data[1] << 8);
    r.endCode = static_cast<uint16_t>(data[2] | data[3] << 8);
    r.data.Append(data + 4, static_cast<uint32_t>(size - 4));
    if (!GrFontRangeDecode(&r, 0)) return 0;

    uint32_t hist[256];
    FntHistBuild(hist, r.data.Data(), r.data.Data() + r.data.Count());
    const uint32_t box[2] = {18, 21};
    std::vector<uint8_t> line(box[0] * box[1]);
    const uint32_t rect[4] = {0, 0, box[0], box[1]};
    uint16_t code = 0;
    for (FntGlyph* g = FntHashNext(&r.glyphs, nullptr, &code); g;
         g = FntHashNext(&r.glyphs, g, &code)) {
        FntGlyphProfile(g, r.data.Data(), r.data.Count(), box, 128, code & 1);
        FntGlyphBlit(g, line.data(), r.data.Data(), r.data.Count(), box[0], rect);
    }
    return 0;
}

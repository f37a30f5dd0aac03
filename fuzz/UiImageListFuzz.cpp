// Links: zv_Engine_frame zv_Engine_graphics
// UI image sheets as the windows cut them: the sheet's file (any format the
// image loader reads) is loaded into an image list whose cell and page sizes
// come from the first bytes, and every cell
// is then asked for its material and copied out alone. The file's picture
// need not match the declared page: nothing may crash or read outside a
// texture.
#include <cstddef>
#include <cstdint>

#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/graphics/GrTex2d.h"
#include "FuzzMemDisk.h"

namespace {
void pQuiet(uint32_t, const char16_t*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // {cell width, cell height, page width step, page height step, count, file}.
    if (size < 5 || size > 0x40000) return 0;
    static const bool once = (LogAddSink(pQuiet), true);
    (void)once;
    // Cells of 4 to 64 pixels on power-of-two pages, as the windows' tables
    // give them; the file's own picture may be of any size.
    const uint32_t cell[2] = {4u + data[0] % 61, 4u + data[1] % 61};
    uint32_t page[2];
    for (int i = 0; i < 2; ++i) {
        page[i] = 4;
        while (page[i] < cell[i]) page[i] *= 2;
        page[i] <<= data[2 + i] % 3;
    }
    const uint32_t count = data[4] % 24;
    fuzzdisk::Serve(data + 5, size - 5);
    HFrameImageList list = FrImageListLoad(0, 7, 0, cell, page, u"sheet.tga", count);
    if (list) {
        for (uint32_t i = 0; i < count; ++i) {
            float uvSize[2], uvOrigin[2];
            HHandle m = FrImageListGetImage(list, i, uvSize, uvOrigin);
            if (!m) __builtin_trap();
            HandleClose(m);
            HHandle t = FrImageListGetUv(list, i, uvSize, uvOrigin);
            if (t) HandleClose(t);
        }
        FrImageListDestroy(list);
    }
    GrTex2dShutdown();
    return 0;
}

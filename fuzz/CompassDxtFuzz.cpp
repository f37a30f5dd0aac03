// Compass and world-map pictures as the archive holds them: the first byte
// picks the load (bit 0: sides must be powers of two, bit 1: a world-map
// tile), the rest is the image file in any format the image loader reads.
// Every picture comes back as whole DXT1 blocks of its size, or as nothing.
#include <cstddef>
#include <cstdint>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "FuzzFrames.h"  // the platform stand-ins the product modules link against
#include "Products/Zv/Map/Compass.h"
#include "Products/Zv/Map/CompassMap.h"

namespace {

void pQuiet(uint32_t, const char16_t*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x40000) return 0;
    static const bool once = [] {
        LogAddSink(pQuiet);
        FileArchiveSetDefault(FileArchiveAttach(FileMemArchiveCreate()));
        return true;
    }();
    (void)once;
    char16_t name[4];
    FileMakeName(0x101, name);
    uint32_t error = 0;
    HFile f = FileOpen(name, FILE_FLAG_WRITE, &error);
    if (!f) __builtin_trap();
    if (size > 1) FileWrite(f, data + 1, uint32_t(size - 1));
    HandleClose(f);
    const CompassDxtImage image = CompassLoadDxtNamed(name, data[0] & 1, data[0] & 2);
    if (!image.blocks.empty() &&
        image.blocks.size() != size_t(image.width / 4) * (image.height / 4) * 8)
        __builtin_trap();
    return 0;
}

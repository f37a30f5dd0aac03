// The local map picture's DXT1 split over pictures of any size and data of
// any length: a refused picture leaves no tiles, an accepted one gives
// cols x rows tiles of 32768 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzNoThreads.h"
#include "Products/Zv/Map/GmMapTiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    // The first four bytes give the size (up to 16383 texels a side, and 0).
    const uint32_t width = (uint32_t(data[0]) | uint32_t(data[1]) << 8) & 0x3FFF;
    const uint32_t height = (uint32_t(data[2]) | uint32_t(data[3]) << 8) & 0x3FFF;
    GmMapDxtTiles tiles;
    const bool ok = GmMapSplitDxt1(data + 4, uint32_t(size - 4), width, height, &tiles);
    if (!ok) {
        if (!tiles.tiles.empty()) std::abort();
        return 0;
    }
    if (tiles.tiles.size() != size_t(tiles.cols) * tiles.rows) std::abort();
    for (const auto& t : tiles.tiles)
        if (t.size() != 32768) std::abort();
    return 0;
}

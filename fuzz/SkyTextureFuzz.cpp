// Links: zv_Engine_Map
// Sky textures as a map's environment names them: the file (any format the
// image loader reads) is loaded into a sky's cache as the fixed-function dome
// takes it, RGB 565 with every level the file has. Whatever the picture's
// size or levels, the sky keeps a texture (the file's or its default one) and
// nothing may crash, assert or read outside a buffer.
#include <cstddef>
#include <cstdint>

#include "Base/rtl/Log.h"
#include "Engine/Map/MapSky.h"
#include "Engine/graphics/GrTex2d.h"
#include "FuzzMemDisk.h"

namespace {
void pQuiet(uint32_t, const char16_t*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x40000) return 0;
    static const bool once = (LogAddSink(pQuiet), true);
    (void)once;
    fuzzdisk::Serve(data, size);
    EnvSky* sky = EnvSkyCreate(nullptr, 1000.0f);
    EnvSkyLoadTexture(sky, u"sky.tga");
    EnvSkyLoadTexture(sky, u"sky.tga");  // cached: loaded once
    EnvSkyDestroy(sky);
    GrTex2dShutdown();
    return 0;
}

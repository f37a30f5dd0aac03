// The texture file load step over damaged image files: whatever the bytes,
// the texture (two-dimensional or cube) ends with its image or with the
// fallback, and both can be described and copied out.
#include <cstddef>
#include <cstdint>

#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexCube.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "FuzzMemDisk.h"

namespace {
void Quiet(uint32_t, const char16_t*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x100000) return 0;
    static bool once = (LogAddSink(&Quiet), true);
    (void)once;
    // The first byte chooses a mipped or single-level texture (bit 0) and a
    // cube texture (bit 1).
    uint32_t flags = (data[0] & 1) ? GR_TEX_SINGLE_LEVEL : 0;
    fuzzdisk::Serve(data + 1, size - 1);
    if (data[0] & 2) {
        HGrTexture c = GrTextureCubeCreateFromFile(u"fuzz.dds", flags);
        uint32_t id = GrTextureGetId(c);
        uint32_t dim[2], levels, texFlags;
        DdiTextureGetDesc(id, dim, &levels, &texFlags);
        if (dim[0] <= 64 && dim[1] <= 64) {
            static uint32_t out[64 * 64];
            for (uint32_t face = 0; face < 6; ++face)
                DdiTextureCubeBlt(id, face, out, IMG_FORMAT_ARGB8888, dim[0] * 4, levels - 1);
        }
        HandleClose(c);
        GrTexCubeShutdown();
        return 0;
    }
    HGrTexture t = GrTextureCreateFromFile(u"fuzz.htex", flags);
    GrTextureFlush(GrTextureGetRef(t));
    uint32_t id = GrTextureGetId(t);
    uint32_t dim[2], levels, texFlags;
    DdiTextureGetDesc(id, dim, &levels, &texFlags);
    if (dim[0] <= 64 && dim[1] <= 64) {
        static uint32_t out[64 * 64];
        DdiTextureBlt(id, out, IMG_FORMAT_ARGB8888, dim[0] * 4, levels - 1);
    }
    HandleClose(t);
    GrTex2dShutdown();
    return 0;
}

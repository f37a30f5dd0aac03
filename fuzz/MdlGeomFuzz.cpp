// Geometry chunks (4000) over arbitrary bytes: the parse returns 0 or a load
// code, reads nothing past the chunk and leaves a record that clears
// without leaks. The first byte is the number of texture names (0-15) the
// stage references are checked against.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Base/rtl/Log.h"
#include "Engine/graphics/GrMatConst.h"
#include "Engine/model/MdlGeom.h"

namespace {
void Quiet(uint32_t, const char16_t*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x40000) return 0;
    static bool once = (LogAddSink(&Quiet), true);
    (void)once;
    const char16_t* names[15] = {};
    const char16_t empty[1] = {0};
    for (const char16_t*& n : names) n = empty;
    // A copy of the chunk bytes, so that a read past them is reported.
    std::vector<uint8_t> chunk(data + 1, data + size);
    CMdlGeomData* g = pCMdlGeomDataCreate(u"fuzz");
    g->textureNames.count = data[0] & 15;
    g->textureNames.names = names;
    const uint32_t code = ModelGeometryParse(g, chunk.data(), chunk.data() + chunk.size());
    if (code == 0) {
        for (uint32_t i = 0; i < g->meshCount; ++i)
            for (uint32_t k = 0; k < g->meshes[i].indexCount; ++k)
                if (g->meshes[i].indices[k] >= g->meshes[i].vertexCount) __builtin_trap();
    }
    g->textureNames = MdlNameList{};
    pMdlDataAddRef(g);
    pMdlDataRelease(g, 1);
    GrMatConstShutdown();
    return 0;
}

// Cube map samples of a map.
#include "Engine/Map/MapCube.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapSection.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTexCube.h"

namespace {

// Loads a map's cube samples into a set and answers texture queries from it. MapCubeChunkCreate
// and MapCubeChunkImport both store a set in map->cubeMaps and expect it to be null, so
// MapCubeChunkFree has to run between two loads. The set holds the sample textures and the grey
// default until CubeMapFree closes them. CubeMapGetNearest lends a handle that must not be closed,
// while CubeMapGetCharacter returns a duplicate that the caller closes.
bool pIsPow2(uint32_t v) { return v && !(v & (v - 1)); }

// The cube texture of a sample's image bytes, or a white cube when they do
// not decode.
HHandle pMakeCube(const uint8_t* bytes, uint32_t size) {
    ImgImage** faces = nullptr;
    uint32_t format = 0, faceSize[2] = {0, 0}, levels = 0;
    if (size && GrTextureDecodeCubeFile(bytes, size, &faces, &format, faceSize, &levels)) {
        // Each side is tested on its own: 4 x 8 passes, while 6 x 6 or 2 x 2 ends up as the white
        // cube.
        if (faceSize[0] >= 4 && faceSize[1] >= 4 && pIsPow2(faceSize[0]) && pIsPow2(faceSize[1]) &&
            levels >= 1)
            return GrTextureCubeCreate(faces, format, faceSize, levels, GR_TEX_ADOPT);
        // Only a decoded but rejected image gets here; an accepted one passes its faces on with
        // GR_TEX_ADOPT.
        MemFree(faces);
    }
    LogPrintfA(kLogError, "Failed to load cubeMap sample cube texture data.");
    static const uint8_t kWhite[4] = {255, 255, 255, 255};
    return GrTextureCubeCreateSolidColor(kWhite, 0);
}

}  // namespace

CubeMapSet* CubeMapCreate() { return new CubeMapSet{}; }

CubeMapSet* CubeMapImport(uint32_t size, const uint8_t* data, const char16_t*) {
    ByteReader r(data, size);
    // Checked before the set is allocated, so this early return has nothing to free.
    if (r.U32() != MAP_CUBE_MAGIC || r.U32() != MAP_CUBE_VERSION || !r.Ok()) return nullptr;
    CubeMapSet* set = CubeMapCreate();
    bool ok = MsChunkReadTag(MS_CHUNK_MODE_STRIPPED, r, 0, nullptr) != 0;
    const uint32_t count = ok ? r.U16() : 0;
    ok = ok && r.Ok();
    if (ok) set->samples.Reserve(count);
    for (uint32_t i = 0; ok && i < count; ++i) {
        const uint32_t imageSize = r.U32();
        CubeMapSample s{};
        s.x = r.F32();
        s.y = r.F32();
        s.z = r.F32();
        s.flags = r.U32();
        const uint8_t* image = r.Take(imageSize);
        // Tested before pMakeCube, so a truncated record never reaches the decoder; CubeMapFree
        // below closes the textures of earlier records.
        if (!r.Ok()) {
            ok = false;
            break;
        }
        s.texture = pMakeCube(image, imageSize);
        set->samples.Append(s);
    }
    if (ok) ok = MsChunkReadEnd(MS_CHUNK_MODE_STRIPPED, r) != 0;
    if (!ok) {
        CubeMapFree(set);
        return nullptr;
    }
    return set;
}

void CubeMapFree(CubeMapSet* set) {
    if (!set) return;
    for (CubeMapSample& s : set->samples) HandleCloseSafe(s.texture);
    HandleCloseSafe(set->defaultCube);
    delete set;
}

HHandle CubeMapGetNearest(CubeMapSet* set, const float point[3]) {
    ASSERT(set != nullptr);
    const CubeMapSample* best = nullptr;
    float bestD2 = 0.0f;
    for (const CubeMapSample& s : set->samples) {
        const float dx = s.x - point[0], dy = s.y - point[1], dz = s.z - point[2];
        const float d2 = dx * dx + dy * dy + dz * dz;
        // Squared distances order the same as real ones, and the strict comparison keeps the
        // earlier sample on a tie.
        if (!best || d2 < bestD2) {
            best = &s;
            bestD2 = d2;
        }
    }
    if (best) return best->texture;
    if (!set->defaultCube) {
        static const uint8_t kGrey[4] = {128, 128, 128, 255};
        set->defaultCube = GrTextureCubeCreateSolidColor(kGrey, 0);
    }
    return set->defaultCube;
}

HHandle CubeMapGetCharacter(const CubeMapSet* set, uint32_t kind) {
    if (!set || kind != 1 || set->samples.Empty()) return nullptr;
    const CubeMapSample& s = set->samples[0];
    if (!(s.flags & 1) || !s.texture) return nullptr;
    return HandleDuplicate(s.texture);
}

void MapCubeChunkCreate(const float*, uint32_t, uint32_t, MsProgress*, Map* map) {
    ASSERT(map->cubeMaps == nullptr);
    map->cubeMaps = CubeMapCreate();
}

void MapCubeChunkFree(uint32_t, Map* map) {
    CubeMapFree(map->cubeMaps);
    map->cubeMaps = nullptr;
}

uint32_t MapCubeChunkImport(uint32_t, const char16_t*, uint32_t, uint32_t size, const uint8_t* data,
                            const char16_t* deps, MsProgress*, Map* map) {
    ASSERT(map->cubeMaps == nullptr);
    // A failed import leaves cubeMaps null and returns 0.
    map->cubeMaps = CubeMapImport(size, data, deps);
    return map->cubeMaps ? 1u : 0u;
}

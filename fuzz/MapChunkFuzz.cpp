// Feeds arbitrary bytes to one map chunk reader, chosen by the first byte:
// parameters, mission, light, visibility data (and every tile of it),
// collision (and its path edges), locations (expanded and packed),
// occluders (and the near query) and map sound. Cube maps make textures and
// are fed through the whole map file (MapFileFuzz).
#include <cstddef>
#include <cstdint>

#include "Engine/Map/MapCube.h"
#include "Engine/Map/MapOcc.h"
#include "Engine/Map/MapSmall.h"
#include "Engine/Map/MapSound.h"
#include "MapFuzz.h"

using namespace mapfuzz;

namespace {

const char16_t kNames[] = u"a.wav\0b.wav\0c.wav\0";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint32_t n = 0;
    const uint8_t* p = nullptr;
    if (!pStartPicked(data, size, &n, &p)) return 0;
    switch (data[0] % 9) {
        case 0: {
            MapParams params;
            if (MapParamsImport(&params, u"fuzz", n, p))
                pCheck(params.rect.minX < params.rect.maxX && params.rect.minY < params.rect.maxY);
            break;
        }
        case 1: {
            MapMission m;
            MapMissionImport(&m, n, p);
            break;
        }
        case 2:
            MapLightFree(MapLightImport(n, p));
            break;
        case 3: {
            const MapRect rect = kFullRect;
            if (MapVisData* vis = MapVisDataImport(&rect, n, p)) {
                MapVisCell cells[256] = {};
                for (uint32_t y = 0; y <= vis->tilesDown; ++y)
                    for (uint32_t x = 0; x <= vis->tilesAcross; ++x) {
                        const uint32_t tile[2] = {x, y};
                        MapVisDataGetTile(vis, tile, cells);
                    }
                MapVisDataFree(vis);
            }
            break;
        }
        case 4:
            if (CollSet* set = CollImport(n, p, 1)) {
                Array<CollVertex> v;
                Array<Vector2> points;
                CollGetPathEdges(set, &v, &points);
                pCheck(v.Count() == set->points.Count());
                CollFree(set);
            }
            break;
        case 5:
            LocFree(LocImport(n, p));
            break;
        case 6: {
            Array<uint8_t> out;
            if (LocBloat(n, p, &out)) {
                MapLocations* loc = LocImport(out.Count(), out.Data());
                pCheck(loc != nullptr);
                LocFree(loc);
            } else {
                pCheck(out.Empty());
            }
            break;
        }
        case 7:
            if (OccSet* set = OccImport(n, p, nullptr)) {
                Array<Vector3> points;
                uint32_t count = 0;
                const float eye[3] = {0, 0, 0};
                OccCollectNear(set, eye, &points, &count);
                OccFree(set);
            }
            break;
        case 8:
            if (MapSound* s = MapSoundImport(n, p, kNames)) {
                MapSoundFree(s);
            }
            pCheck(MapSoundGetNameCount() == 0);
            break;
    }
    return 0;
}

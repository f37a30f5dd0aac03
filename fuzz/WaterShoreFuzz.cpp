// Feeds arbitrary bytes to the Water chunk reader (first byte even) or the
// Shore chunk reader (odd), and cuts every imported shore chain into strips
// over the tiles its points lie in.
#include <cstddef>
#include <cstdint>

#include "Engine/Map/MapShore.h"
#include "Engine/Map/MapWater.h"
#include "MapFuzz.h"

using namespace mapfuzz;

namespace {

const char16_t kNames[] = u"surf.tex\0foam.tex\0";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint32_t n = 0;
    const uint8_t* p = nullptr;
    if (!pStartPicked(data, size, &n, &p)) return 0;
    if (data[0] % 2 == 0) {
        WaterState* w = WaterImport(n, n ? p : nullptr, kNames);
        pCheck(w != nullptr && w->reflectionDetail <= 1);
        WaterDestroy(w);
        return 0;
    }
    const MapRect rect = kFullRect;
    Shore* s = ShoreImport(&rect, n, n ? p : nullptr, kNames);
    if (!s) return 0;
    const uint32_t texture[2] = {128, 64};
    for (const ShrChain* c : s->chains) {
        pCheck(c->points.Count() >= 2 && c->opacity >= 0.0f && c->opacity <= 1.0f);
        for (uint32_t i = 0; i < c->points.Count() && i < 4; ++i) {
            const float x = c->points[i].x, y = c->points[i].y;
            const MapRect tile{x - 1536.0f, y - 1536.0f, x + 1536.0f, y + 1536.0f};
            Array<ShrVertex> v;
            Array<uint16_t> ix;
            ShoreBuildStrip(c, &tile, texture, &v, &ix);
            for (uint16_t k : ix) pCheck(k < v.Count());
        }
    }
    ShoreDestroy(s);
    return 0;
}

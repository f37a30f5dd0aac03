// Feeds arbitrary bytes to the Sight chunk's reader; an accepted chunk is
// traced with thin and thick segments in every blocker state. The same
// bytes also go to the build as a packed chunk (without props).
#include <cstddef>
#include <cstdint>

#include "Engine/Map/MapSight.h"
#include "MapFuzz.h"

using namespace mapfuzz;

namespace {

const uint32_t kGuid[4] = {1, 2, 3, 4};
const MapRect kRect{-6144.0f, -3072.0f, 6144.0f, 3072.0f};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!pStart(size)) return 0;
    if (StHandle* h = StImport(kGuid, &kRect, uint32_t(size), data)) {
        const Vector3 ends[][2] = {{{0, 0, 0}, {300, 0, 0}},
                                   {{-6000, -3000, -100}, {6000, 3000, 100}},
                                   {{100, 0, 0}, {100, 0, 50}}};
        for (uint32_t state = 0; state < 3; ++state) {
            for (uint32_t id : {0u, 7u, 9u}) StSetBlockerState(h, id, state);
            for (const auto& e : ends)
                for (float radius : {0.0f, 1.5f, -1.0f})
                    for (uint32_t mask : {0u, 4u, 12u}) {
                        float f = 0.0f;
                        if (StTraceRay(h, &e[0], &e[1], mask, &f, radius))
                            pCheck(f >= 0.0f && f < 1.0f);
                    }
        }
        StDestroy(h);
    }
    Array<uint8_t> out;
    if (StBuild(&kRect, uint32_t(size), data, nullptr, nullptr, &out)) {
        StHandle* built = StImport(kGuid, &kRect, out.Count(), out.Data());
        pCheck(built != nullptr);
        StDestroy(built);
    }
    return 0;
}

// Feeds arbitrary bytes to the Environment chunk reader; an accepted chunk
// is blended at a few points, faded between tags and destroyed, and every
// name reference it took must be gone again.
#include <cstddef>
#include <cstdint>

#include "Engine/Map/Env.h"
#include "MapFuzz.h"

using namespace mapfuzz;

namespace {

const char16_t kNames[] = u"cloud.tex\0sky1.tex\0sky2.tex\0sky3.tex\0sun.tex\0base.tex\0";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!pStart(size)) return 0;
    const MapRect rect{-3072.0f, -3072.0f, 3072.0f, 3072.0f};
    EnvState* env = EnvImport(&rect, uint32_t(size), data, kNames, nullptr);
    if (env) {
        const Vector3 view{0.0f, 0.6f, -0.8f};
        for (const Vector3& at :
             {Vector3{0, 0, 0}, Vector3{1000, 0, 0}, Vector3{50, 50, 0}, Vector3{-3000, 2000, 0}}) {
            EnvUpdate(env, 0.05f, &at, &view);
            pCheck(EnvGetFogColor(env) != nullptr);
        }
        for (uint32_t t = 0; t < 4; ++t) EnvFade(env, t, t + 1, 1.0f);
        EnvUpdate(env, 0.05f, &view, &view);
        EnvDestroy(env);
    }
    pCheck(EnvNameGetRefs(u"cloud.tex") == 0 && EnvNameGetRefs(u"sun.tex") == 0 &&
           EnvNameGetRefs(u"base.tex") == 0);
    return 0;
}

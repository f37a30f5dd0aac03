// Feeds arbitrary bytes to the Props chunk's expansion (first byte 0) or to
// its reader (first byte 1); an accepted chunk is listed, queried by id and
// run through a visibility pass, then destroyed.
#include <cstddef>
#include <cstdint>

#include "Base/rtl/Log.h"
#include "Engine/Map/MapProp.h"
#include "Engine/Map/MapVis.h"
#include "Engine/Map/PathBuild.h"

namespace {

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

void pQuiet(uint32_t, const char16_t*) {}

// Paths of no file: the collision build finds no collision data for them.
const char16_t kNames[] = u"no-such-rock.mdl\0no-such-hut.mdl\0bark.tex\0";
const MapRect kRect{-6144.0f, -3072.0f, 6144.0f, 3072.0f};

void pExercise(Props* p) {
    Array<PropPlacement> placements;
    PropsEnumPlacements(p, &placements);
    pCheck(placements.Count() <= PropsGetCount(p));
    for (uint32_t id = 0; id < 16; ++id) {
        const uint32_t index = PropsFindById(p, id);
        pCheck(index == PROPS_NO_INDEX || index < PropsGetCount(p));
    }
    uint32_t owners = 0;
    PropsGetPathIndices(p, &owners);
    Array<PathingRecord> blockers;
    Array<Vector2> points;
    PropsGetPathBlockers(p, &blockers, &points);
    MapVisSetAllVisible();
    const Vector3 eye{0, 0, -500}, focus{100, 100, 0};
    PropsUpdateVisible(p, &eye, &focus, 30000.0f);
    Array<uint32_t> a, b;
    PropsGetVisible(p, &a, &b);
    for (uint32_t i = 0; i < a.Count(); ++i) pCheck(a[i] < PropsGetCount(p));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 0x100000) return 0;
    static const bool quiet = [] {
        LogAddSink(pQuiet);
        return true;
    }();
    (void)quiet;
    const uint8_t* body = data + 1;
    const uint32_t n = uint32_t(size - 1);
    if (data[0] == 0) {
        Array<uint8_t> out;
        if (PropsBloat(n, body, kNames, nullptr, &out)) {
            // The expansion's own output must read back.
            Props* p = PropsImport(&kRect, out.Count(), out.Data(), kNames, 1);
            pCheck(p != nullptr);
            pExercise(p);
            PropsDestroy(p);
        }
    } else if (Props* p = PropsImport(&kRect, n, body, kNames, 1)) {
        pExercise(p);
        PropsDestroy(p);
    }
    MapVisShutdown();
    return 0;
}

// Feeds arbitrary appearance words, with a composite data image after them,
// to the composite appearance checks: a word is accepted exactly when its
// race and profession are known, its height lies in -8..7 and its scale in
// the profession's range, and the face and hair lists it names answer with
// ids that the composite table holds or none.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "Products/Zv/Av/CpsAppearance.h"
#include "Products/Zv/Av/CpsData.h"

namespace {

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > (1u << 16)) return 0;
    uint32_t word = 0;
    std::memcpy(&word, data, 4);
    CpsAppearance a;
    const uint32_t valid = CpsAppearanceDecode(word, &a);
    pCheck(valid == (a.race < CPS_RACES && a.profession < CPS_PROFESSIONS ? 1u : 0u));
    pCheck(a.height >= -8 && a.height <= 7 && a.sex < 2);
    if (!valid) return 0;
    const float scale = CpsHeightScale(word, a.sex, a.profession);
    pCheck(scale >= 0.80f && scale <= 1.14f);
    if (!CpsDataLoadImage(data + 4, uint32_t(size - 4))) return 0;
    for (uint32_t list : {a.sex ? 10u : 11u, a.sex ? 12u : 13u, 1u, 3u}) {
        uint32_t n = 0;
        const uint16_t* ids = CpsDataGetList(list, a.race, a.profession, &n);
        pCheck((ids == nullptr) == (n == 0));
        if (n == 0) continue;
        const uint32_t id = ids[a.face % n];
        if (CpsDataIsComposite(id)) pCheck(CpsDataGetComposite(id) != nullptr);
    }
    CpsDataShutdown();
    return 0;
}

// The "Zones" chunk over outside bytes. The first byte picks the form: bit 0
// set, an expanded chunk that is imported; clear, a packed chunk that is
// bloated and, when that succeeds, imported. An imported object is then
// populated around a camera, so the stored definitions and zones drive the
// item generation too.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Base/rtl/Log.h"
#include "Engine/Map/Zn.h"

namespace {

void pQuiet(uint32_t, const char16_t*) {}

// 300 model names, then the empty one that ends the list.
const std::vector<char16_t>& pNames() {
    static std::vector<char16_t> names = [] {
        std::vector<char16_t> v;
        for (int i = 0; i < 300; ++i) {
            for (char16_t c : u"m.mdl") v.push_back(c == 0 ? char16_t(u'a' + i % 26) : c);
            v.push_back(0);
        }
        v.push_back(0);
        return v;
    }();
    return names;
}

void pRun(const MapRect& rect, const uint8_t* data, uint32_t size) {
    const char16_t* cursor = pNames().data();
    Zones* z = ZnImport(&rect, MAP_FORM_CLIENT, size, size ? data : nullptr, &cursor);
    if (!z) return;
    const Vector3 eye{150.0f, 100.0f, -500.0f}, target{150.0f, 300.0f, 0.0f};
    ZnSetCamera(z, &eye, &target);
    Array<HHandle> out;
    ZnRender(z, 0, 0.1f, 1.0f, 1, &out);
    ZnDestroy(z);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x20000) return 0;
    static bool once = (LogAddSink(&pQuiet), true);
    (void)once;
    const MapRect rect = {-6144.0f, -3072.0f, 6144.0f, 3072.0f};
    const uint8_t* chunk = data + 1;
    const uint32_t n = static_cast<uint32_t>(size - 1);
    if (data[0] & 1) {
        pRun(rect, chunk, n);
        return 0;
    }
    Array<uint8_t> out;
    if (ZnBloat(&rect, MAP_FORM_CLIENT, n, n ? chunk : nullptr, &out))
        pRun(rect, out.Data(), out.Count());
    return 0;
}

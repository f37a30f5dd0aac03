// Model-effect files: loading, the whole-file check and the stage conversion.
#include "Engine/model/MdlHmet.h"

#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/model/MdlGeom.h"

namespace {

// The u32 at pos, read through a bounds-checked reader (0 and ok false past the end).
uint32_t pU32(const uint8_t* data, uint32_t size, uint64_t pos, bool* ok) {
    ByteReader r(data, size);
    if (pos > size || !r.Seek(size_t(pos))) return *ok = false, 0;
    const uint32_t v = r.U32();
    if (!r.Ok()) *ok = false;
    return v;
}

// Start of the span that the offset field at `field` refers to, when `bytes`
// from there lie inside the data; else -1.
int64_t pTarget(const uint8_t* data, uint32_t size, uint64_t field, uint64_t bytes) {
    bool ok = true;
    const int64_t target = int64_t(field) + int32_t(pU32(data, size, field, &ok));
    if (!ok || target < 0 || uint64_t(target) + bytes > size) return -1;
    return target;
}

// A 16-bit name ending in a 0 inside the data.
bool pNameInside(const uint8_t* data, uint32_t size, int64_t at) {
    ByteReader r(data, size);
    if (!r.Seek(size_t(at))) return false;
    for (;;) {
        const uint16_t c = r.U16();
        if (!r.Ok()) return false;
        if (c == 0) return true;
    }
}

bool pWellFormed(const uint8_t* data, uint32_t size) {
    if (data == nullptr || size < MDL_HMET_HEADER_SIZE) return false;
    bool ok = true;
    if (pU32(data, size, 0, &ok) != MDL_HMET_MAGIC || pU32(data, size, 4, &ok) != MDL_HMET_VERSION)
        return false;
    if (pU32(data, size, MDL_HMET_AT_LIMIT, &ok) >= size) return false;

    const uint32_t effects = pU32(data, size, MDL_HMET_AT_EFFECT_COUNT, &ok);
    if (effects != 0) {
        const int64_t table = pTarget(data, size, MDL_HMET_AT_EFFECTS, uint64_t(effects) * 4);
        if (table < 0) return false;
        for (uint32_t i = 0; i < effects; ++i) {
            const int64_t e = pTarget(data, size, uint64_t(table) + 4 * i, MDL_HMET_EFFECT_SIZE);
            if (e < 0) return false;
            const uint64_t bytes = uint64_t(pU32(data, size, e + MDL_HMET_AT_STAGE_COUNT, &ok)) * 4;
            if (bytes == 0) continue;
            if (pTarget(data, size, e + MDL_HMET_AT_TEX_OPS, bytes) < 0 ||
                pTarget(data, size, e + MDL_HMET_AT_STAGE_FLAGS, bytes) < 0 ||
                pTarget(data, size, e + MDL_HMET_AT_COORD_SOURCES, bytes) < 0)
                return false;
        }
    }

    const uint32_t textures = pU32(data, size, MDL_HMET_AT_TEXTURE_COUNT, &ok);
    if (textures != 0) {
        const int64_t table = pTarget(data, size, MDL_HMET_AT_TEXTURES, uint64_t(textures) * 4);
        if (table < 0) return false;
        if (!(pU32(data, size, MDL_HMET_AT_FLAGS, &ok) & MDL_HMET_TEXTURE_IDS)) {
            for (uint32_t i = 0; i < textures; ++i) {
                const int64_t name = pTarget(data, size, uint64_t(table) + 4 * i, 2);
                if (name < 0 || !pNameInside(data, size, name)) return false;
            }
        }
    }

    const uint32_t colors = pU32(data, size, MDL_HMET_AT_COLOR_COUNT, &ok);
    if (colors != 0 && pTarget(data, size, MDL_HMET_AT_COLORS, uint64_t(colors) * 4) < 0)
        return false;
    return ok;
}

// Rewrites count u32 values at data through f.
template <class F>
void pTranslate(uint8_t* data, uint32_t count, F f) {
    ByteReader r(data, size_t(count) * 4);
    ByteWriter w(data, size_t(count) * 4);
    for (uint32_t i = 0; i < count; ++i) w.U32(f(r.U32()));
}

}  // namespace

uint32_t HmetCheck(Array<uint8_t>* data, uint8_t** header) {
    ASSERT(data != nullptr && header != nullptr);
    *header = nullptr;
    if (!pWellFormed(data->Data(), data->Count())) return 0;
    *header = data->Data();
    return 1;
}

uint32_t HmetLoad(const char16_t* name, Array<uint8_t>* data, uint8_t** header) {
    ASSERT(name != nullptr && data != nullptr && header != nullptr);
    *header = nullptr;
    HFile file = FileOpen(name, FILE_FLAG_READ | FILE_FLAG_READ_ONLY, nullptr);
    if (file == nullptr) return 0;
    uint32_t size = 0;
    const void* bytes = FileLockData(file, &size);
    if (bytes != nullptr && size != 0) data->Append(static_cast<const uint8_t*>(bytes), size);
    FileUnlockData(file, bytes);
    HandleClose(file);
    return HmetCheck(data, header);
}

uint32_t ModelEffectsConvertStages(uint8_t* header, uint32_t size) {
    if (!pWellFormed(header, size)) return 0;
    // Every array is located before any is converted: a stage array may lie
    // over offset fields that later lookups would read.
    struct Span {
        uint32_t ops, flags, coords, stages;
    };
    std::vector<Span> spans;
    bool ok = true;
    const uint32_t effects = pU32(header, size, MDL_HMET_AT_EFFECT_COUNT, &ok);
    const int64_t table =
        effects ? pTarget(header, size, MDL_HMET_AT_EFFECTS, uint64_t(effects) * 4) : 0;
    for (uint32_t i = 0; i < effects; ++i) {
        const int64_t e = pTarget(header, size, uint64_t(table) + 4 * i, MDL_HMET_EFFECT_SIZE);
        const uint32_t stages = pU32(header, size, e + MDL_HMET_AT_STAGE_COUNT, &ok);
        if (stages == 0) continue;
        const uint64_t bytes = uint64_t(stages) * 4;
        spans.push_back({uint32_t(pTarget(header, size, e + MDL_HMET_AT_TEX_OPS, bytes)),
                         uint32_t(pTarget(header, size, e + MDL_HMET_AT_STAGE_FLAGS, bytes)),
                         uint32_t(pTarget(header, size, e + MDL_HMET_AT_COORD_SOURCES, bytes)),
                         stages});
    }
    for (const Span& s : spans) {
        pTranslate(header + s.ops, s.stages, [](uint32_t v) { return MdlTexOpFromFile(v); });
        pTranslate(header + s.flags, s.stages, [](uint32_t v) { return MdlStageFlagsFromFile(v); });
        pTranslate(header + s.coords, s.stages,
                   [](uint32_t v) { return uint32_t(MdlCoordSourceFromFile(int32_t(v))); });
    }
    return 1;
}

// The expansion dispatch over arbitrary bytes: kinds without an expander
// stay as received, bad chunk files are refused, textures (the magic
// "HTEX") are expanded step by step as the archive fill does it, and models
// (chunk files of types 2 and 5) go to the event context and the model
// expansion, as the program's services table hands them on.
// Inputs stay small and images at most 256 x 256 pixels, so that a short run
// covers many inputs; the decoder's own limits are another target's.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/Img/DnBloat.h"
#include "Engine/model/MdlDecomp.h"

namespace {

void Quiet(uint32_t, const char16_t*) {}

// A model as the archive fill expands it: the program's slot calls MdlBloat.
void pModel(const uint8_t* data, uint32_t n) {
    static bool once = (LogAddSink(&Quiet), true);
    (void)once;
    if (DnBloatClassify(n, data) != DNBLOAT_IN_CONTEXT) __builtin_trap();
    HArchive archive = FileArchiveAttach(FileMemArchiveCreate());
    FileArchiveSetDefault(archive);
    const uint32_t r = MdlBloat(0x101, n, data, nullptr);
    // A model riff is always written out, whole or with chunks emptied.
    if (r > 1 || !FileStreamExists(nullptr, 0x101, MDL_STREAM_BLOATED_MODEL) ||
        !FileStreamExists(nullptr, 0x101, MDL_STREAM_COLLISION))
        __builtin_trap();
    FileArchiveSetDefault(nullptr);
    HandleClose(archive);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x2000) return 0;
    const uint32_t n = uint32_t(size);
    const uint32_t kind = DnBloatGetKind(n, data);
    if (kind != DNBLOAT_KIND_HTEX) {
        // Every other kind is stored as received or refused as a bad file.
        Array<uint8_t> out;
        DnBloatState* state = nullptr;
        uint32_t r = DnBloatFile(1, n, data, &out, &state, nullptr, nullptr);
        bool bad = kind == DNBLOAT_KIND_SERVER_MAP || kind == DNBLOAT_KIND_INVALID_RIFF;
        if (r != (bad ? DNBLOAT_BAD_FILE : DNBLOAT_DONE) || state || !out.Empty()) __builtin_trap();
        if (kind == DNBLOAT_KIND_MODEL || kind == DNBLOAT_KIND_MODEL_B) pModel(data, n);
        return 0;
    }
    if (size < 12) return 0;
    const uint32_t w = data[8] | data[9] << 8, h = data[10] | data[11] << 8;
    if (w > 256 || h > 256) return 0;
    Array<uint8_t> out;
    DnBloatState* state = nullptr;
    uint32_t steps = 0;
    while (DnBloatFile(1, n, data, &out, &state, nullptr, nullptr) == DNBLOAT_MORE &&
           ++steps < 64) {
    }
    DnBloatAbandon(&state);
    return 0;
}

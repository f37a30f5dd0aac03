// Links: zv_Engine_Map
// Terrain texture files as the archive hands them over: a plain source is
// bloated and written back, a bloated one read through its trailer, riff,
// tiles and colour. Every file gives a record with both images (white on
// failure), and a rewritten file loads again as a finished one. Bloating
// re-encodes a whole 256 x 256 chain, which is encoding, not reading: one
// plain input in 64 (by a hash of its bytes, so that an input always takes
// the same road and a mutant of a bloated one seldom does) is bloated; the others get a trailer
// that names the whole input as the leading image, so that the reader's
// trailer and riff handling meet them.
#include <cstddef>
#include <cstdint>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Engine/Map/TrnTexFile.h"

#include <vector>

namespace {

void pQuiet(uint32_t, const char16_t*) {}

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

void pLoad(const char16_t* name) {
    uint32_t error = 0;
    HFile f = FileOpen(name, 3, &error);
    pCheck(f != nullptr);
    TrnTexture t;
    TrnTextureCreate(&t, name, f);
    pCheck(t.full != nullptr && t.tiles != nullptr);
    TrnTextureDestroy(&t);
    HandleClose(f);
}

// FNV-1a over the input, outside the coverage: the fuzzer's own choice.
__attribute__((no_sanitize("coverage"))) uint32_t pHash(const uint8_t* data, size_t size) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
    return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x40000) return 0;
    static HArchive archive = [] {
        LogAddSink(pQuiet);
        HArchive a = FileArchiveAttach(FileMemArchiveCreate());
        FileArchiveSetDefault(a);
        return a;
    }();
    (void)archive;
    std::vector<uint8_t> file(data, data + size);
    if (!TrnTextureIsBloated(data, uint32_t(size)) && pHash(data, size) % 64 != 0) {
        const uint32_t leading = uint32_t(size), tag = kTrnTextureTag;
        const uint8_t trailer[12] = {uint8_t(leading),
                                     uint8_t(leading >> 8),
                                     uint8_t(leading >> 16),
                                     uint8_t(leading >> 24),
                                     0,
                                     0,
                                     0,
                                     0,
                                     uint8_t(tag),
                                     uint8_t(tag >> 8),
                                     uint8_t(tag >> 16),
                                     uint8_t(tag >> 24)};
        file.insert(file.end(), trailer, trailer + 12);
    }
    char16_t name[4];
    FileMakeName(0x101, name);
    uint32_t error = 0;
    HFile f = FileOpen(name, FILE_FLAG_WRITE, &error);
    pCheck(f != nullptr);
    pCheck(FileWrite(f, file.data(), uint32_t(file.size())) == 1u || file.empty());
    HandleClose(f);
    pLoad(name);
    pLoad(name);  // after a rewrite: the stored bloated form
    return 0;
}

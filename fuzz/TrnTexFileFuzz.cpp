// Links: zv_Engine_Map
// Terrain texture files as the archive hands them over: a plain source is
// bloated and written back, a bloated one read through its trailer, riff,
// tiles and colour. Every file gives a record with both images (white on
// failure), and a rewritten file loads again as a finished one.
#include <cstddef>
#include <cstdint>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Engine/Map/TrnTexFile.h"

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
    char16_t name[4];
    FileMakeName(0x101, name);
    uint32_t error = 0;
    HFile f = FileOpen(name, FILE_FLAG_WRITE, &error);
    pCheck(f != nullptr);
    pCheck(FileWrite(f, data, uint32_t(size)) == 1u || size == 0);
    HandleClose(f);
    (void)TrnTextureIsBloated(data, uint32_t(size));
    pLoad(name);
    pLoad(name);  // after a rewrite: the stored bloated form
    return 0;
}

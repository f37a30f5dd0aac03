// Effect files over arbitrary bytes, as the UI start loads them: the bytes
// are an archive file read by HmetLoad into an effect table, whose textures
// and colours are created; then every key's effect is merged into a stage
// list. A file that loads never yields more than 16 stages, stage textures
// outside the table or reads outside the file.
#include <cstddef>
#include <cstdint>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Engine/model/MdlTexMode.h"

namespace {
void Quiet(uint32_t, const char16_t*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x4000) return 0;
    static bool once = (LogAddSink(&Quiet),
                        FileArchiveSetDefault(FileArchiveAttach(FileMemArchiveCreate())), true);
    (void)once;
    const FileId id = 0x325AF;
    HFile f = FileOpenStream(nullptr, id, 0, FILE_FLAG_WRITE, nullptr);
    if (!f) __builtin_trap();
    FileWrite(f, data, static_cast<uint32_t>(size));
    HandleClose(f);
    char16_t name[4];
    FileMakeName(id, name);
    MdlEffectTable table;
    MdlTexEffectTableInit(&table);
    if (ModelEffectsInitialize(&table, name)) {
        if (table.data != table.bytes.Data()) __builtin_trap();
        const CHmetView v(table.data, table.bytes.Count());
        const uint32_t keys = v.U32(MDL_HMET_AT_EFFECT_COUNT);
        for (uint32_t k = 0; k < keys && k < 256; ++k) {
            MdlStageList list;
            list.n = k % 17;
            const uint32_t before = list.n;
            uint32_t out = 0;
            const void* entry = nullptr;
            if (pMdlTexMergeEffect(&table, v.Elem(MDL_HMET_AT_KEYS, k), &list, 3, &out, &entry)) {
                if (list.n > kMdlMaxStages || list.n < before || entry == nullptr) __builtin_trap();
                for (uint32_t s = before; s < list.n; ++s) {
                    bool known = list.tex[s] == nullptr;
                    for (HGrTexture t : table.textures) known = known || t == list.tex[s];
                    for (HGrTexture t : table.colours) known = known || t == list.tex[s];
                    if (!known) __builtin_trap();
                }
            }
        }
    } else if (table.data != nullptr || table.bytes.Count() != 0) {
        __builtin_trap();
    }
    MdlTexEffectTableDestroy(&table);
    return 0;
}

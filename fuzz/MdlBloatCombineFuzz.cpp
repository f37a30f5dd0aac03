// Model expansion of packed combination lists (3005) over arbitrary bytes:
// the archive holds two expanded models (0x102 and 0x103) whose packed
// lists name each other and the model being expanded, so that lists that
// reach them walk a cycle, which must end (MdlBloatFuzz.h).
#include "MdlBloatFuzz.h"

namespace {

std::vector<uint8_t> CombineList(std::initializer_list<FileId> ids) {
    Array<uint8_t> b;
    ByteWriter w(&b);
    w.U32(1);
    w.U32(uint32_t(ids.size()));
    for (FileId id : ids) {
        char16_t name[4];
        FileMakeName(id, name);
        for (char16_t c : name) w.U16(c);
    }
    return std::vector<uint8_t>(b.Data(), b.Data() + b.Count());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace mdlbloatfuzz;
    if (size > 0x4000) return 0;
    static bool once = (LogAddSink(&Quiet), true);
    (void)once;
    HArchive archive = FileArchiveAttach(FileMemArchiveCreate());
    FileArchiveSetDefault(archive);
    Bloat(0x102, 2,
          {{MDL_PACKED_SKELETON, Skeleton()}, {MDL_PACKED_COMBINE, CombineList({0x101, 0x103})}});
    Bloat(0x103, 2,
          {{MDL_PACKED_SKELETON, Skeleton()}, {MDL_PACKED_COMBINE, CombineList({0x102, 0x101})}});
    Bloat(0x102, 2,
          {{MDL_PACKED_SKELETON, Skeleton()}, {MDL_PACKED_COMBINE, CombineList({0x101, 0x103})}});
    Bloat(0x101, 2,
          {{MDL_PACKED_SKELETON, Skeleton()},
           {MDL_PACKED_COMBINE, std::vector<uint8_t>(data, data + size)}});
    Load(0x101);
    ModelFileCacheShutdown();
    GrMatConstShutdown();
    FileArchiveSetDefault(nullptr);
    HandleClose(archive);
    return 0;
}

// Model expansion of type-5 models with arbitrary impostor chunks (4003,
// and 4010 when the first byte is odd), in two steps with a kept state: the
// impostor streams hold the chunks' bytes exactly, and only when 4003 is
// there (MdlBloatFuzz.h).
#include "MdlBloatFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace mdlbloatfuzz;
    if (size > 0x10000) return 0;
    static bool once = (LogAddSink(&Quiet), true);
    (void)once;
    HArchive archive = FileArchiveAttach(FileMemArchiveCreate());
    FileArchiveSetDefault(archive);
    const std::vector<uint8_t> bytes(data, data + size);
    const bool second = size && (data[0] & 1);
    Array<uint8_t> riff;
    ByteWriter w(&riff);
    w.Bytes("ffvh", 4);
    w.U8(5);
    Chunk(&riff, MDL_PACKED_SKELETON, Skeleton().data(), Skeleton().size());
    Chunk(&riff, MDL_PACKED_UI_IMAGE, data, size);
    if (second) Chunk(&riff, MDL_PACKED_UI_IMPOSTOR, data, size);
    MdlBloatState* state = nullptr;
    if (MdlBloat(0x101, riff.Count(), riff.Data(), &state) != 1 || !state) __builtin_trap();
    if (MdlBloat(0x101, 0, nullptr, &state) != 1 || state) __builtin_trap();
    // An empty chunk is no chunk: neither stream is written.
    const bool present = size != 0;
    if (Stream(0x101, MDL_STREAM_UI_IMAGE) != (present ? bytes : std::vector<uint8_t>()))
        __builtin_trap();
    if (Stream(0x101, MDL_STREAM_UI_IMPOSTOR) !=
        (present && second ? bytes : std::vector<uint8_t>()))
        __builtin_trap();
    FileArchiveSetDefault(nullptr);
    HandleClose(archive);
    return 0;
}

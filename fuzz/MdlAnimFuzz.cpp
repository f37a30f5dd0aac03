// Skeleton chunks (4001) over arbitrary bytes: the parse returns 0 or a load
// code, reads nothing past the chunk, and on success every bone has its key
// block and every sequence's tags lie inside the tag table.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Engine/model/MdlAnim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x40000) return 0;
    std::vector<uint8_t> chunk(data, data + size);
    CMdlAnimData* a = pCMdlAnimDataCreate(u"fuzz");
    const uint32_t code = ModelAnimParse(a, chunk.data(), chunk.data() + chunk.size());
    if (code == 0 && a->boneCount) {
        for (uint32_t i = 0; i < a->boneCount; ++i)
            if (!a->bones[i].keys) __builtin_trap();
        for (uint32_t i = 0; i < a->sequenceCount; ++i) {
            const ModelSequence& s = a->sequences[i];
            if (s.tagCount && s.tags + s.tagCount > a->tags + a->tagCount) __builtin_trap();
        }
        if (!(a->impostorDistance > 0.0f)) __builtin_trap();
    }
    pMdlDataAddRef(a);
    pMdlDataRelease(a, 1);
    return 0;
}

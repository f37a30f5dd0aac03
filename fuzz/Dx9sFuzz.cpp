// Precompiled shader chunks over arbitrary bytes: the first byte gives the
// quality level (low two bits), the second picks the device's shader
// versions, the rest is the chunk (its size field is set to its length). A
// chunk that validates must keep every promise of the validator while each
// of its records is read through; nothing may be read past the chunk.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/DxCommon/GrDx9sChunk.h"

namespace {

void Quiet(uint32_t, const char16_t*) {}

uint32_t Bits(uint32_t v) {
    uint32_t n = 0;
    for (; v; v &= v - 1) ++n;
    return n;
}

// Reads every word of the block and checks its length against its masks.
void Block(const uint8_t* block, uint32_t length, uint32_t masks) {
    if (length == 0) return;
    uint32_t want = masks, sum = 0;
    for (uint32_t m = 0; m < masks; ++m) want += Bits(ByteLoad32(block + 4 * m));
    for (uint32_t k = 0; k < length; ++k) sum += ByteLoad32(block + 4 * k);
    if (want != length) __builtin_trap();
    (void)sum;
}

void Walk(const Dx9sChunk& c) {
    for (uint32_t s = 0; s < c.samplerCount; ++s) {
        const Dx9sSampler e = c.GetSampler(s);
        Block(e.block, e.blockLength, 1);
    }
    for (uint32_t s = 0; s < c.shaderCount; ++s) {
        const Dx9sShader e = c.GetShader(s);
        // The entry is copied as stored: its data must lie inside the copy.
        std::vector<uint8_t> copy(e.entry, e.entry + e.entrySize);
        if (e.tokenCount == 0 || e.tokens < e.entry ||
            e.tokens + 4ull * e.tokenCount > e.entry + e.entrySize)
            __builtin_trap();
        for (uint32_t k = 0; k < e.constCount; ++k) {
            if (ByteLoad32(e.constWords + 4 * k) < 0x10000) __builtin_trap();
            const uint8_t* field = e.constNames + 4 * k;
            const uint8_t* name = field + static_cast<int32_t>(ByteLoad32(field));
            if (name < e.entry || name >= e.entry + e.entrySize) __builtin_trap();
            (void)std::strlen(reinterpret_cast<const char*>(name));
        }
    }
    for (uint32_t t = 0; t < c.techniqueCount; ++t) {
        const Dx9sTechnique tech = c.GetTechnique(t);
        (void)std::strlen(tech.name);
        for (uint32_t k = 0; k < tech.passCount; ++k) {
            const Dx9sPass p = c.GetPass(t, k);
            if (p.samplerCount > DX9S_MAX_STAGES || p.coordCount > DX9S_MAX_STAGES ||
                p.pixelShader >= c.shaderCount)
                __builtin_trap();
            Block(p.renderBlock, p.renderLength, 2);
            for (uint32_t s = 0; s < p.samplerCount; ++s)
                if (c.GetPassSampler(p, s) >= c.samplerCount) __builtin_trap();
            for (uint32_t s = 0; s < p.coordCount; ++s)
                (void)(ByteLoad32(p.coordWords + 4 * s) + ByteLoad32(p.transformWords + 4 * s));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 0x10000) return 0;
    static bool once = (LogAddSink(&Quiet), true);
    (void)once;
    static const uint32_t kVersions[4][2] = {
        {0x0101, 0x0101}, {0x0104, 0x0101}, {0x0200, 0x0200}, {0x0300, 0x0300}};
    const uint32_t level = data[0] & 3;
    const uint32_t* versions = kVersions[data[1] & 3];
    // An exact-size copy so any read past the chunk is caught.
    std::vector<uint8_t> chunk(data + 2, data + size);
    if (chunk.size() >= 8) ByteStore32(chunk.data() + 4, uint32_t(chunk.size() - 8));
    Dx9sChunk c;
    if (!Dx9sChunkOpen(chunk.empty() ? nullptr : chunk.data(), uint32_t(chunk.size()), 1, &c))
        return 0;
    Walk(c);
    const uint32_t t = Dx9ChooseTechnique(c, level, versions[0], versions[1], 1);
    if (level == 0 && t != DX9S_NONE) __builtin_trap();
    if (t != DX9S_NONE && t >= c.techniqueCount) __builtin_trap();
    return 0;
}

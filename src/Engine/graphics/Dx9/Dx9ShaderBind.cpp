/*
 * Picks the vertex shader for one draw and brings the device in line with it. Draw flags and light
 * counts become a key word, the shader cache answers with a shader and its constant bindings, and
 * the block's record of what is set keeps an unchanged shader or format from being sent again.
 * Built-in constants are only located here, for the caller to fill; material constants are
 * uploaded.
 */
#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/Dx9/Dx9Decl.h"
#include "Engine/graphics/Dx9/Dx9Dev.h"
#include "Engine/graphics/Dx9/Dx9Shader.h"

namespace {

// Binary search over the half-open range [lo, hi), so locals must be sorted by ascending id; an
// empty list or an absent id gives null.
const float* FindLocal(const Dx9LocalConst* locals, uint32_t count, uint32_t id) {
    uint32_t lo = 0, hi = count;
    while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        if (locals[mid].id == id) return locals[mid].value;
        if (locals[mid].id < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    return nullptr;
}

}  // namespace

bool Dx9BindVertexShader(Dx9Device* d, Dx9ShaderBlock* block, const Dx9VertexShaderInfo& info,
                         uint32_t drawFlags, uint32_t fvf, uint32_t dirLights, uint32_t pointLights,
                         const Dx9LocalConst* locals, uint32_t localCount,
                         uint32_t builtinRegisters[kGrBuiltinCount]) {
    ASSERT(d && block && block->cache && d->d3d);
    uint32_t flags = info.keyFlags;
    if (drawFlags & DX9_DRAW_WRAP) flags |= VkfWrap;
    uint32_t haze = (!d->fogOn || (drawFlags & DX9_DRAW_NO_HAZE)) ? HazeOff
                    : d->heightOn                                 ? HazeHeight
                                                                  : HazeDepth;
    uint32_t key = GrVsKeyWord(flags, haze, pointLights, dirLights);
    const Dx9ConstBinding* bindings = nullptr;
    uint32_t bindingCount = 0;
    IDirect3DVertexShader9* vs =
        Dx9GetVertexShader(block->cache, &bindings, &bindingCount, info.shaderId, key, fvf,
                           info.wordCount, info.words, d->boneCapacity);
    // Nothing is set or written before this point, so on failure the device, the block and
    // builtinRegisters stay as they were.
    if (!vs) return false;
    if (vs != block->vertexShader) {
        DX9_CHECK(d->d3d->SetVertexShader(vs));
        block->vertexShader = vs;
    }
    if (fvf != block->fvf) {
        Dx9SetVertexFormat(d, fvf);
        block->fvf = fvf;
    }
    uint32_t globalCount = 0;
    const float(*globals)[4] = nullptr;
    if (d->cb && d->cb->deviceGetConstants)
        d->cb->deviceGetConstants(d->id, &globalCount, &globals);
    // 0xFFFFFFFF marks a built-in that this shader does not use.
    for (uint32_t i = 0; i < kGrBuiltinCount; ++i) builtinRegisters[i] = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < bindingCount; ++i) {
        const Dx9ConstBinding& b = bindings[i];
        if (b.index < kGrBuiltinCount) {
            builtinRegisters[b.index] = b.word;
            continue;
        }
        const uint32_t id = b.index - kGrBuiltinCount;
        const float* value = FindLocal(locals, localCount, id);
        // A local value wins over the device-wide one; with neither, the register keeps what it
        // holds.
        if (!value && id < globalCount && globals) value = globals[id];
        if (!value) continue;
        const uint32_t reg = Dx9BindingRegister(b);
        if (reg < 53) {
            // One register is four floats, 16 bytes, compared bit by bit.
            if (std::memcmp(block->shadow.vsConst[reg], value, 16) == 0) continue;
            std::memcpy(block->shadow.vsConst[reg], value, 16);
        }
        // Registers past the shadow (precompiled shaders only) are sent every time.
        DX9_CHECK(d->d3d->SetVertexShaderConstantF(reg, value, 1));
    }
    return true;
}

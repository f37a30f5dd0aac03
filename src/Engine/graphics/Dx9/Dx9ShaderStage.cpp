/*
 * Turns a material's passes into state blocks once, in the constructor, and replays them at draw
 * time. Dx9CompilePass fills m_passes with what Records fetches from the material callback;
 * ApplyPass and GetVertexShaderInfo then read one pass of it through Dx9StageGetPass. Device
 * states go through the shared shadow, so unchanged ones are not sent again. Only the fog colour
 * is merged in while drawing.
 */
#include "Engine/graphics/Dx9/Dx9ShaderStage.h"

#include <bit>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/Dx9/Dx9Dev.h"
#include "Engine/graphics/Dx9/Dx9Shader.h"
#include "Engine/graphics/GrId.h"

namespace {

constexpr uint32_t kRsFogColor = 34;

// Callback slot 23 for the translation.
uint32_t Records(void* context, uint32_t pass, uint32_t* counts, GrMatStage* out, uint32_t* desc,
                 uint32_t* isLast) {
    auto* program = static_cast<Dx9ShaderStage*>(context);
    const DdiCallbacks* cb = program->Device()->cb;
    // Without a callback table or this slot the answer is 0 and none of the outputs is written.
    if (!cb || !cb->materialBuildPass) return 0;
    return cb->materialBuildPass(program->DescId(), pass, counts, out, desc, isLast);
}

const char* Why(Dx9CompileResult r) {
    switch (r) {
        case DX9_COMPILE_BAD_DATA:
            return "its stage records are invalid";
        case DX9_COMPILE_UNSUPPORTED:
            return "the device cannot express it with any stage count";
        case DX9_COMPILE_TOO_MANY:
            return "the material has more than 8 passes";
        default:
            return "";
    }
}

// The render block with one more state (its value), for the fog colour that
// depends on the device's fog at the time the pass is drawn.
uint32_t WithState(const uint32_t* block, uint32_t count, uint32_t state, uint32_t value,
                   uint32_t out[66]) {
    // Two mask words and at most 64 values make the limit of 66.
    ASSERT(count >= 2 && count <= 66);
    uint32_t values[64] = {};
    const uint32_t* next = block + 2;
    // Values are stored in ascending state order without gaps, so a state cannot be put in place
    // directly: the block is spread into a table by state number and packed again. Adding state 34
    // with value C to {1 << 19, 0, 5} sets bit 2 of the second mask and gives {1 << 19, 4, 5, C},
    // count 4.
    for (uint32_t w = 0; w < 2; ++w)
        for (uint32_t bits = block[w]; bits; bits &= bits - 1)
            values[32 * w + static_cast<uint32_t>(std::countr_zero(bits))] = *next++;
    out[0] = block[0];
    out[1] = block[1];
    // A state the block already names keeps its single slot and only takes the new value, so the
    // count does not grow.
    out[state >> 5] |= 1u << (state & 31);
    values[state] = value;
    uint32_t n = 2;
    for (uint32_t w = 0; w < 2; ++w)
        for (uint32_t bits = out[w]; bits; bits &= bits - 1)
            out[n++] = values[32 * w + static_cast<uint32_t>(std::countr_zero(bits))];
    return n;
}

}  // namespace

void Dx9SetStageFogColor(Dx9Device* d, uint32_t blendMode, uint32_t count, const uint32_t* block) {
    ASSERT(blendMode < 24);
    uint32_t merged[66];
    if (d->fogOn) {
        const Dx9BlendFog& fog = Dx9BlendFogTable[blendMode];
        // WithState reads the old block and writes the separate merged array; count and block must
        // change together, because Dx9ApplyRenderStates checks the length against the masks.
        count = WithState(block, count, kRsFogColor, fog.own ? fog.color : d->fogColor, merged);
        block = merged;
    }
    Dx9ApplyRenderStates(d->d3d, &d->shaders->shadow, count, block);
}

Dx9StageCaps Dx9StageCapsOf(Dx9Device* d) {
    Dx9StageCaps c;
    c.stageCount = d->adapter.textureStages;
    c.capFlags = d->adapter.caps;
    c.compatFlags = d->adapter.compat;
    c.linearMip = d->linearMip;
    // Setting 12 counts as 1 only when it is set to 1 in the current mode.
    c.setting12 = Dx9GetSetting(d, 12, 0);
    // These are the functions DefaultOf uses to put states back, so translation and shadow agree
    // on every default.
    c.renderDefault = Dx9RenderStateDefault;
    c.samplerDefault = Dx9SamplerStateDefault;
    c.stageDefault = Dx9StageStateDefault;
    return c;
}

Dx9ShaderStage::Dx9ShaderStage(Dx9Device* device, uint32_t descId) : Dx9Program(device, descId) {
    const Dx9StageCaps caps = Dx9StageCapsOf(device);
    // passCount stays 0 while more passes are to come, so an OK result that leaves it at 0 asks
    // for the next pass, and a non-zero count ends the loop. DX9_COMPILE_NO_PASS ends it without a
    // log line.
    for (uint32_t pass = 0; m_passes.passCount == 0; ++pass) {
        const Dx9CompileResult r = Dx9CompilePass(&m_passes, pass, caps, Records, this);
        if (r == DX9_COMPILE_OK) continue;
        if (r != DX9_COMPILE_NO_PASS)
            LogPrintfA(kLogError, "Material %u: pass %u cannot be drawn: %s.\n", descId, pass,
                       Why(r));
        break;
    }
    if (device->cb && device->cb->idSetResident)
        device->cb->idSetResident(device->id, GR_ID_MATERIAL_DESC, descId);
}

bool Dx9ShaderStage::ApplyPass(uint32_t pass, Dx9PassDesc* out) {
    // A program without passes already returns here for pass 0, with the device and out untouched.
    if (pass >= m_passes.passCount) return false;
    Dx9StagePass view;
    Dx9StageGetPass(m_passes, pass, &view);
    // The last record supplies states but no texture or coordinate words. With recordCount 3,
    // textures go to stages 0 and 1, while the state loop below covers stages 0, 1 and 2.
    const uint32_t stages = view.recordCount - 1;
    out->pixelConsts = nullptr;
    out->pixelConstCount = 0;
    out->stageCount = stages;
    out->coordCount = stages;
    for (uint32_t s = 0; s < stages; ++s) {
        out->stageTexture[s] = view.textures[s];
        out->coordWords[s] = view.coordWords[s];
        out->transformWords[s] = view.transformWords[s];
    }
    out->flags = view.flags;

    Dx9Device* d = Device();
    ASSERT(d->d3d && d->shaders);
    Dx9StateShadow* shadow = &d->shaders->shadow;
    for (uint32_t s = 0; s < view.recordCount; ++s) {
        Dx9ApplyStageStates(d->d3d, shadow, s, view.stageCount[s], view.stageBlock[s]);
        Dx9ApplySamplerStates(d->d3d, shadow, s, view.samplerCount[s], view.samplerBlock[s]);
    }
    Dx9SetStageFogColor(d, view.blendMode, view.renderCount, view.renderBlock);
    // Direct3D ignores the texture stage operations while a pixel shader is bound, so one left by
    // another program has to be unbound.
    if (shadow->pixelShader) {
        DX9_CHECK(d->d3d->SetPixelShader(nullptr));
        shadow->pixelShader = nullptr;
    }
    return true;
}

void Dx9ShaderStage::GetVertexShaderInfo(uint32_t pass, Dx9VertexShaderInfo* info) {
    // Unlike ApplyPass, which returns false, this treats a pass out of range as a caller's error.
    ASSERTMSG(pass < m_passes.passCount, "vertex shader of a pass the program does not have");
    Dx9StagePass view;
    Dx9StageGetPass(m_passes, pass, &view);
    info->shaderId = DX9_SHADER_GENERATED;
    info->keyFlags = view.keyFlags;
    info->wordCount = view.recordCount - 1;
    info->words = view.coordWords;
}

Dx9Program* Dx9ShaderStageCreate(Dx9Device* device, uint32_t descId) {
    return new Dx9ShaderStage(device, descId);
}

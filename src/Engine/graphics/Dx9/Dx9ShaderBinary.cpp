/*
 * Turns a description's precompiled shader chunk into passes ready to draw. The constructor finds,
 * opens and checks the chunk, then Build resolves one technique into per-pass data: cull mode,
 * texture indices, registered shaders and unpacked state blocks. ApplyPass sends that data through
 * the device's state shadow, and GetVertexShaderInfo supplies the vertex shader choice for the
 * draws that follow. Any failure on the way leaves the object with zero passes, which
 * Dx9GetProgram takes as the signal to delete it and use a stage program.
 */
#include "Engine/graphics/Dx9/Dx9ShaderBinary.h"

#include <bit>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/Dx9/Dx9Dev.h"
#include "Engine/graphics/GrMatFile.h"

namespace {

constexpr uint32_t kEndToken = 0x0000FFFFu;
// Display setting 12: texture filtering; 1 asks for anisotropic filtering.
constexpr uint32_t kSetFiltering = 12;
// Description flags read here.
enum : uint32_t {
    kDescCullCcw = 0x4,
    kDescCullCw = 0x8,
    kDescCullNone = 0x10,
    kDescHalf = 0x1000,
};
// Render states set after the block, sampler states of the override.
enum : uint32_t {
    // These are Direct3D 9's own state numbers, so they double as bit positions in the block
    // masks; fog colour, 34, falls in the second render mask as bit 2.
    kRsCull = 22,
    kRsFogColor = 34,
    kSsMinFilter = 6,
    kSsMipFilter = 7,
    kSsMaxAnisotropy = 10,
    kTssTransformFlags = 24,
};

// The version token of a validated shader (it has at least one token).
uint32_t pVersionToken(const Dx9sShader& s) { return ByteReader(s.tokens, 4).U32(); }
// The high word of a Direct3D 9 version token gives the kind: 0xFFFF0300 is a 3.0 pixel shader,
// 0xFFFE0300 a 3.0 vertex shader.
bool IsPixel(const Dx9sShader& s) { return (pVersionToken(s) >> 16) == 0xFFFF; }
bool IsVertex(const Dx9sShader& s) { return (pVersionToken(s) >> 16) == 0xFFFE; }

// Every set bit of the mask names a state the test accepts.
template <class Tracked>
bool MaskTracked(uint32_t mask, uint32_t first, Tracked tracked) {
    // Clearing the lowest set bit each turn visits only the named states: mask 0x14 with first 32
    // tests states 34 and 36.
    for (uint32_t bits = mask; bits; bits &= bits - 1)
        if (!tracked(first + static_cast<uint32_t>(std::countr_zero(bits)))) return false;
    return true;
}

bool RenderTracked(uint32_t state) {
    uint32_t v;
    return Dx9RenderStateDefault(state, &v);
}
bool SamplerTracked(uint32_t state) {
    uint32_t v;
    return Dx9SamplerStateDefault(state, &v);
}

// A copy of a sampler block, with the anisotropic filter states when asked.
void AppendSamplerBlock(const Dx9sSampler& s, bool anisotropic, Array<uint32_t>* out) {
    // A validated block holds its mask and one value for each of its bits.
    ByteReader r(s.block, 4ull * s.blockLength);
    // An empty block has no mask word to read; it counts as mask 0 and still yields one output
    // word, so every sampler gets a block of its own.
    const uint32_t mask = s.blockLength ? r.U32() : 0;
    uint32_t values[32] = {};
    // Values are spread out by state number so that added states fall into ascending order when
    // packed again.
    for (uint32_t bits = mask; bits; bits &= bits - 1) values[std::countr_zero(bits)] = r.U32();
    ASSERTMSG(r.Ok(), "sampler block outside a validated shader chunk");
    uint32_t outMask = mask;
    if (anisotropic) {
        // The override replaces the chunk's own values for these three states. An empty block
        // becomes mask 0x4C0 followed by 3, 2 and 4.
        outMask |= (1u << kSsMinFilter) | (1u << kSsMipFilter) | (1u << kSsMaxAnisotropy);
        values[kSsMinFilter] = 3;      // anisotropic
        values[kSsMipFilter] = 2;      // linear
        values[kSsMaxAnisotropy] = 4;  // four taps
    }
    out->Append(outMask);
    for (uint32_t bits = outMask; bits; bits &= bits - 1)
        out->Append(values[std::countr_zero(bits)]);
}

// The render block {masks, values} with the cull mode and, when asked, the
// fog colour set; returns its length.
uint32_t MergeRenderBlock(const uint32_t* block, uint32_t cull, bool setFog, uint32_t fog,
                          uint32_t out[2 + 64]) {
    // Unpacks by state number, overrides, then packs again. An input of {0, 0} with cull 3 and no
    // fog gives {0x400000, 0, 3}, length 3; with fog it gives {0x400000, 4, 3, fog}, length 4. The
    // input must hold both masks, even when they are zero.
    uint32_t values[64] = {};
    uint32_t mask[2] = {block[0], block[1]};
    uint32_t next = 2;
    for (uint32_t w = 0; w < 2; ++w)
        for (uint32_t bits = mask[w]; bits; bits &= bits - 1)
            values[32 * w + std::countr_zero(bits)] = block[next++];
    mask[0] |= 1u << kRsCull;
    values[kRsCull] = cull;
    if (setFog) {
        mask[1] |= 1u << (kRsFogColor - 32);
        values[kRsFogColor] = fog;
    }
    uint32_t n = 0;
    out[n++] = mask[0];
    out[n++] = mask[1];
    for (uint32_t w = 0; w < 2; ++w)
        for (uint32_t bits = mask[w]; bits; bits &= bits - 1)
            out[n++] = values[32 * w + std::countr_zero(bits)];
    return n;
}

}  // namespace

// Checks what Build and ApplyPass later take for granted: masks name only tracked states, and
// shaders have the right kind and a proper end. Every technique is checked, not just the one that
// will be chosen, so one bad pass rejects the whole chunk.
bool Dx9ShaderBinaryCheck(const Dx9sChunk& c) {
    for (uint32_t k = 0; k < c.samplerCount; ++k) {
        const Dx9sSampler s = c.GetSampler(k);
        if (s.blockLength && !MaskTracked(ByteReader(s.block, 4).U32(), 0, SamplerTracked))
            return false;
    }
    for (uint32_t k = 0; k < c.shaderCount; ++k) {
        const Dx9sShader s = c.GetShader(k);
        if (!IsPixel(s) && !IsVertex(s)) return false;
        // Two tokens is the least possible, a version and an end token; the last token must be the
        // end marker that Direct3D 9 shader code finishes with.
        if (s.tokenCount < 2) return false;
        ByteReader tokens(s.tokens, 4ull * s.tokenCount);
        tokens.Seek(4ull * (s.tokenCount - 1));
        if (tokens.U32() != kEndToken) return false;
    }
    for (uint32_t t = 0; t < c.techniqueCount; ++t) {
        const uint32_t passes = c.GetTechnique(t).passCount;
        for (uint32_t p = 0; p < passes; ++p) {
            const Dx9sPass pass = c.GetPass(t, p);
            ByteReader masks(pass.renderBlock, 4ull * pass.renderLength);
            // The reader advances with each U32, so the left-to-right order of the || matters: the
            // first mask covers states 0 to 31, the second 32 to 63.
            if (pass.renderLength && (!MaskTracked(masks.U32(), 0, RenderTracked) ||
                                      !MaskTracked(masks.U32(), 32, RenderTracked)))
                return false;
            if (!IsPixel(c.GetShader(pass.pixelShader))) return false;
            // An index at or past shaderCount means the pass brings no vertex shader; Build
            // registers none and the draw uses a generated one.
            if (pass.vertexShader < c.shaderCount && !IsVertex(c.GetShader(pass.vertexShader)))
                return false;
        }
    }
    return true;
}

Dx9Program* Dx9ShaderBinaryCreate(Dx9Device* device, uint32_t descId) {
    return new Dx9ShaderBinary(device, descId);
}

// The base constructor has already entered the object in the registry, so an early return here
// leaves a registered program with no passes.
Dx9ShaderBinary::Dx9ShaderBinary(Dx9Device* device, uint32_t descId) : Dx9Program(device, descId) {
    const DdiCallbacks* cb = device->cb;
    if (!cb || !cb->materialFindChunk) return;
    uint32_t descFlags = 0, mapCount = 0;
    const uint32_t* map = nullptr;
    const auto* chunk = static_cast<const uint8_t*>(
        cb->materialFindChunk(descId, kGrMatTagDx9s, &descFlags, &mapCount, &map));
    if (!chunk) return;
    // The material data holds the chunk whole: its size field bounds it.
    const uint64_t size = uint64_t(ByteReader(chunk + 4, 4).U32()) + 8;
    if (size > 0xFFFFFFFFu || !Dx9sChunkOpen(chunk, uint32_t(size), descId, &m_chunk)) return;
    if (!Dx9ShaderBinaryCheck(m_chunk)) {
        LogPrintfA(kLogError, "Invalid shader data for %u.", descId);
        m_chunk = Dx9sChunk();
        return;
    }
    Build(descFlags, mapCount, map);
    if (m_passes.Count() == 0) {
        m_chunk = Dx9sChunk();
        m_technique = DX9S_NONE;
        return;
    }
    if (cb->idSetResident) cb->idSetResident(device->id, 8, descId);
}

// Settings, adapter versions and description flags are read once here and baked into the passes; a
// change to them takes effect only when the program is built anew.
void Dx9ShaderBinary::Build(uint32_t descFlags, uint32_t mapCount, const uint32_t* map) {
    Dx9Device* d = Device();
    const uint32_t level = d->shaderQuality;
    m_technique =
        Dx9ChooseTechnique(m_chunk, level, d->adapter.psVersion, d->adapter.vsVersion, DescId());
    if (m_technique == DX9S_NONE) return;
    Dx9ShaderCache* cache = d->shaders->cache;
    const bool anisotropic = Dx9GetSetting(d, kSetFiltering, 0) == 1;
    const uint32_t passCount = m_chunk.GetTechnique(m_technique).passCount;
    m_passes.GrowCount(passCount);
    for (uint32_t p = 0; p < passCount; ++p) {
        Pass& r = m_passes[p];
        const Dx9sPass& src = r.source = m_chunk.GetPass(m_technique, p);
        // Description flags outrank the pass's own, and the first match wins: kDescCullCw with
        // pass flag 1 gives 2, clockwise. With no flag at all the result is 1, no culling.
        r.cull = (descFlags & kDescCullCcw)    ? 3
                 : (descFlags & kDescCullCw)   ? 2
                 : (descFlags & kDescCullNone) ? 1
                 : (src.passFlags & 1)         ? 3
                 : (src.passFlags & 2)         ? 2
                                               : 1;
        for (uint32_t s = 0; s < src.samplerCount; ++s)
            r.stageTexture[s] = m_chunk.GetSampler(m_chunk.GetPassSampler(src, s)).textureIndex;
        ByteReader coords(src.coordWords, 4ull * src.coordCount);
        ByteReader transforms(src.transformWords, 4ull * src.coordCount);
        for (uint32_t s = 0; s < src.coordCount; ++s) {
            r.coordWords[s] = coords.U32();
            const uint32_t w = transforms.U32();
            // The low byte indexes the description's map and bit 0x100 is carried over: 0x102 with
            // map[2] equal to 5 gives 0x105. An index beyond the map becomes "none".
            r.transformWords[s] = w == 0xFFFFFFFFu        ? w
                                  : (w & 0xFF) < mapCount ? map[w & 0xFF] | (w & 0x100)
                                                          : 0xFFFFFFFFu;
        }
        // Each registration takes a reference that the destructor gives back, once per pass even
        // if passes share a shader.
        r.pixelShader = Dx9RegisterShader(cache, m_chunk.GetShader(src.pixelShader));
        if (src.vertexShader < m_chunk.shaderCount)
            r.vertexShader = Dx9RegisterShader(cache, m_chunk.GetShader(src.vertexShader));
        r.keyFlags = src.keyFlags | ((descFlags & kDescHalf) ? uint32_t{VkfHalf} : 0u);
        // A pass without a block names no state: {0, 0}.
        r.render.GrowCount(src.renderLength ? src.renderLength : 2, true);
        ByteReader render(src.renderBlock, 4ull * src.renderLength);
        for (uint32_t i = 0; i < src.renderLength; ++i) r.render[i] = render.U32();
        // Layout: the sampler count, one offset per sampler, then the blocks themselves. With two
        // samplers and a first block of four words, the offsets are 3 and 7. Offsets are stored
        // because appending may move the array.
        r.samplerBlocks.Append(src.samplerCount);
        r.samplerBlocks.GrowCount(1 + src.samplerCount, true);
        for (uint32_t s = 0; s < src.samplerCount; ++s) {
            r.samplerBlocks[1 + s] = r.samplerBlocks.Count();
            AppendSamplerBlock(m_chunk.GetSampler(m_chunk.GetPassSampler(src, s)), anisotropic,
                               &r.samplerBlocks);
        }
    }
}

// Runs before the base destructor clears the slot, so the lookup must still find this object. The
// shader cache must also be alive, since the references go back to it.
Dx9ShaderBinary::~Dx9ShaderBinary() {
    Dx9Device* d = Device();
    ASSERTMSG(Dx9FindProgram(d, DescId()) == this, "program object not in its registry slot");
    if (m_passes.Count() == 0) return;
    Dx9ShaderCache* cache = d->shaders->cache;
    for (const Pass& r : m_passes) {
        Dx9ReleaseShader(cache, r.pixelShader);
        if (r.vertexShader != DX9S_NONE) Dx9ReleaseShader(cache, r.vertexShader);
    }
}

bool Dx9ShaderBinary::ApplyPass(uint32_t pass, Dx9PassDesc* out) {
    ASSERTMSG(m_technique != DX9S_NONE, "pass of a precompiled program without a technique");
    if (pass >= m_passes.Count()) return false;
    const Pass& r = m_passes[pass];
    Dx9Device* d = Device();
    Dx9ShaderBlock* b = d->shaders;
    IDirect3DDevice9* dev = d->d3d;
    const Dx9sPass& src = r.source;
    if (r.vertexShader != DX9S_NONE) {
        // A vertex shader the device refused (logged by the cache) skips the pass.
        const Dx9ConstBinding* vb;
        uint32_t vn;
        // Asked before any state is sent, so a refused shader leaves the device and its shadow as
        // they were. A precompiled id is the whole key, hence the zeros.
        if (!Dx9GetVertexShader(b->cache, &vb, &vn, r.vertexShader, 0, 0, 0, nullptr,
                                d->boneCapacity))
            return false;
    }

    out->stageCount = src.samplerCount;
    out->coordCount = src.coordCount;
    for (uint32_t s = 0; s < src.samplerCount; ++s) out->stageTexture[s] = r.stageTexture[s];
    for (uint32_t s = 0; s < src.coordCount; ++s) {
        out->coordWords[s] = r.coordWords[s];
        out->transformWords[s] = r.transformWords[s];
    }
    out->flags = src.passFlags;

    // The pass's render block with its cull mode and, when fog is on, its fog
    // colour merged in: one block, so a pass applied again sends nothing.
    uint32_t render[2 + 64];
    const uint32_t bits = src.passFlags & 0x380;
    // Bits are tested in order, so 0x180 yields 0 just as 0x80 does, and 0x200 alone yields white.
    // The colour is merged only while fog is on.
    const uint32_t fog = bits == 0        ? d->fogColor
                         : (bits & 0x80)  ? 0u
                         : (bits & 0x100) ? 0xFF7F7F7Fu
                                          : 0xFFFFFFFFu;
    const uint32_t renderCount = MergeRenderBlock(r.render.Data(), r.cull, d->fogOn, fog, render);
    Dx9ApplyRenderStates(dev, &b->shadow, renderCount, render);
    for (uint32_t s = 0; s < src.samplerCount; ++s) {
        const bool projected = s < src.coordCount && r.coordWords[s] != 0xFFFFFFFFu &&
                               (r.coordWords[s] & kTcwMaskXyzw);
        // The length passed below is 1 for an unprojected stage, so only the zero mask is read and
        // the stage's states return to their defaults. Otherwise the value 0x100 turns on
        // projected texture coordinates.
        const uint32_t block[] = {projected ? 1u << kTssTransformFlags : 0u, 0x100};
        Dx9ApplyStageStates(dev, &b->shadow, s, projected ? 2 : 1, block);
    }
    for (uint32_t s = 0; s < src.samplerCount; ++s) {
        const uint32_t* block = r.samplerBlocks.Data() + r.samplerBlocks[1 + s];
        // The length is rebuilt from the mask, one word plus one per set bit: mask 0x4C0 gives 4,
        // which must match the block exactly.
        Dx9ApplySamplerStates(dev, &b->shadow, s, uint32_t(std::popcount(block[0])) + 1, block);
    }

    const Dx9ConstBinding* bindings = nullptr;
    uint32_t bindingCount = 0;
    IDirect3DPixelShader9* ps =
        Dx9GetPixelShader(b->cache, &bindings, &bindingCount, r.pixelShader);
    out->pixelConsts = bindingCount ? bindings : nullptr;
    out->pixelConstCount = bindingCount;
    // A null shader goes through the same comparison, so a pass whose pixel shader was refused
    // unbinds the previous one instead of drawing with it.
    if (ps != b->shadow.pixelShader) {
        DX9_CHECK(dev->SetPixelShader(ps));
        b->shadow.pixelShader = ps;
    }
    return true;
}

void Dx9ShaderBinary::GetVertexShaderInfo(uint32_t pass, Dx9VertexShaderInfo* info) {
    ASSERTMSG(pass < m_passes.Count(), "vertex shader of a pass beyond the technique");
    const Pass& r = m_passes[pass];
    info->shaderId = r.vertexShader == DX9S_NONE ? DX9_SHADER_GENERATED : r.vertexShader;
    info->keyFlags = r.keyFlags;
    info->wordCount = r.source.coordCount;
    // Points into the pass's own storage, so the words stay valid only as long as this program
    // exists.
    info->words = r.coordWords;
}

#pragma once
// Precompiled programs: a file-based material description may carry a
// 'DX9S' chunk of precompiled shaders and techniques (GrDx9sChunk reads it).
// The program picks one technique by the device's shader versions and the
// shader quality level (display setting 9) and turns its passes into
// runtime records: cull mode, stage textures, transform sources, sampler
// blocks (with the anisotropic override of display setting 12) and the ids
// of its shaders in the device's shader cache.
//
// A chunk that does not suit this back end (damaged offsets or records,
// states the shadow does not track, shaders of the wrong kind or without an
// end token) leaves the program without passes after "Invalid shader data
// for %u."; Dx9GetProgram then deletes it and draws the stage program. The
// chunk is read in place: the description keeps it loaded while it lives.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/graphics/Dx9/Dx9Program.h"
#include "Engine/graphics/Dx9/Dx9Shader.h"
#include "Engine/graphics/DxCommon/GrDx9sChunk.h"

class Dx9ShaderBinary final : public Dx9Program {
public:
    Dx9ShaderBinary(Dx9Device* device, uint32_t descId);
    ~Dx9ShaderBinary() override;

    bool ApplyPass(uint32_t pass, Dx9PassDesc* out) override;
    uint32_t GetPassCount() override { return m_passes.Count(); }
    void GetVertexShaderInfo(uint32_t pass, Dx9VertexShaderInfo* info) override;
    bool IsValid() override { return m_technique != DX9S_NONE; }

    uint32_t Technique() const { return m_technique; }

    // One pass of the chosen technique, ready to apply.
    struct Pass {
        Dx9sPass source;  // the chunk's record (render block, counts, flags)
        uint32_t cull = 1;
        uint32_t pixelShader = DX9S_NONE;
        uint32_t vertexShader = DX9S_NONE;  // none: the generated vertex shader
        uint32_t keyFlags = 0;
        uint32_t stageTexture[DX9S_MAX_STAGES] = {};
        uint32_t coordWords[DX9S_MAX_STAGES] = {};
        uint32_t transformWords[DX9S_MAX_STAGES] = {};
        Array<uint32_t> render;  // the render-state block, {0, 0} when the pass has none
        // {stage count; per stage the word position of its block; the blocks}.
        Array<uint32_t> samplerBlocks;
    };
    const Pass& GetPass(uint32_t pass) const { return m_passes[pass]; }

private:
    void Build(uint32_t descFlags, uint32_t mapCount, const uint32_t* map);

    Dx9sChunk m_chunk;
    uint32_t m_technique = DX9S_NONE;
    Array<Pass> m_passes;
};

// Whether a chunk that passed the reader's checks also suits this back end:
// every state its blocks name is one the shadow tracks, every pixel and
// vertex shader index of a pass names a shader of that kind, and every
// token stream ends with the end token.
bool Dx9ShaderBinaryCheck(const Dx9sChunk& chunk);

// Stage programs, pixel shaders and the state shadow (see DxShader.h).

#include "Engine/graphics/Dx8/DxShader.h"

#include <bit>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/Dx8/DxDev.h"
#include "Engine/graphics/Dx8/DxShadXlat.h"
#include "Engine/graphics/Dx8/DxTex.h"
#include "Engine/graphics/Dx8/DxVs.h"
#include "Engine/graphics/DxCommon/GrDx8Stage.h"
#include "Engine/graphics/DxCommon/GrDx9Stage.h"
#include "Engine/graphics/GrId.h"

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;
// Length of tssMask and tssValue in DxShadBlock and the upper bound of n in DxApplyPass.
// DxResetShadowStates writes eight stages, so stage 7 gets its defaults there but has no shadow.
constexpr uint32_t kStages = 7;
constexpr uint32_t kTsTexCoordIndex = 11;
constexpr uint32_t kTsTransformFlags = 24;
constexpr uint32_t kRsFogColor = 34;
constexpr HRESULT kDeviceLost = static_cast<HRESULT>(0x88760868u);

// A mask word is followed by one value per set bit, so a stage block is 1 + Bits(mask) words long:
// mask 0x3E has five bits and its block six words.
uint32_t Bits(uint32_t mask) { return static_cast<uint32_t>(std::popcount(mask)); }

// Creates the block on first use. Its zero masks claim that the device holds defaults, which
// DxResetShadowStates makes true.
DxShadBlock* Shad(DxDevice* d) {
    if (!d->shad) d->shad = new DxShadBlock;
    return d->shad;
}

uint32_t StageDefault(uint32_t stage, uint32_t state) {
    uint32_t v = 0;
    DxStageStateDefault(stage, state, &v);
    return v;
}

uint32_t RenderDefault(uint32_t state) {
    uint32_t v = 0;
    DxRenderStateDefault(state, &v);
    return v;
}

// Writes to the device only. The caller must bring tssMask and tssValue in line, or a later
// ApplyStage may skip a write it needs.
void SetStage(DxDevice* d, uint32_t stage, uint32_t state, uint32_t value) {
    DX_CHECK(
        d->d3d->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(state), value));
}

void SetRender(DxDevice* d, uint32_t state, uint32_t value) {
    DX_CHECK(d->d3d->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value));
}

// One stage block through the shadow; false (logged) for untracked states.
bool ApplyStage(DxDevice* d, DxShadBlock* sh, uint32_t s, const uint32_t* block, bool vp) {
    // A set bit in tssMask means the device holds the value in tssValue, a clear bit that it holds
    // the default. The mask is checked before anything is written, so a refused block changes
    // neither device nor shadow.
    const uint32_t mask = block[0];
    const uint32_t invalid = mask & ~DX_VALID_TSS_MASK;
    if (invalid) {
        LogPrintfA(kLogError, "Invalid bits 0x%08x in TSS mask 0x%08x", invalid, mask);
        return false;
    }
    uint32_t& shadowMask = sh->tssMask[s];
    uint32_t* values = sh->tssValue[s];
    // States that the last block set and this one omits return to their defaults, so they do not
    // leak from pass to pass. With shadow mask 0x3E and a new mask 0x06, states 3, 4 and 5 are
    // reset.
    for (uint32_t bits = shadowMask & ~mask; bits; bits &= bits - 1) {
        const uint32_t state = static_cast<uint32_t>(std::countr_zero(bits));
        SetStage(d, s, state, StageDefault(s, state));
    }
    // A vertex program chooses its own coordinates: the stage reads set s.
    if (vp && ((shadowMask & mask) >> kTsTexCoordIndex & 1) && values[kTsTexCoordIndex] != s)
        SetStage(d, s, kTsTexCoordIndex, s);
    const uint32_t* next = block + 1;
    for (uint32_t b = 32; b-- > 0;) {
        if (!((mask >> b) & 1)) continue;
        // Values lie in falling order of state number. Each is consumed before any skip, or the
        // states after it would read their neighbour's value.
        uint32_t v = *next++;
        if (vp && b == kTsTexCoordIndex) continue;
        // Only bit 0x100 survives under a vertex program: 0x102 is both written and remembered as
        // 0x100.
        if (vp && b == kTsTransformFlags) v &= 0x100;
        // Equal values alone do not allow a skip, as values[b] may be left from a block whose
        // state has since gone back to its default.
        if (((shadowMask >> b) & 1) && values[b] == v) continue;
        SetStage(d, s, b, v);
        values[b] = v;
    }
    // Direct3D's default coordinate index is the stage's own number, which is what the device
    // holds under a vertex program. Dropping the bit records it as default, so a later
    // fixed-function pass writes its own index again.
    shadowMask = vp ? mask & ~(1u << kTsTexCoordIndex) : mask;
    return true;
}

// Follows the scheme of ApplyStage with two mask words, for states 0 to 31 and 32 to 63. Both are
// checked before the first write, so a refusal leaves everything as it was.
bool ApplyRender(DxDevice* d, DxShadBlock* sh, const uint32_t* block) {
    const uint32_t m0 = block[0], m1 = block[1];
    if (m0 & ~DX_VALID_RS0_MASK) {
        LogPrintfA(kLogError, "Invalid bits 0x%08x in RS0 mask 0x%08x", m0 & ~DX_VALID_RS0_MASK,
                   m0);
        return false;
    }
    if (m1 & ~DX_VALID_RS1_MASK) {
        LogPrintfA(kLogError, "Invalid bits 0x%08x in RS1 mask 0x%08x", m1 & ~DX_VALID_RS1_MASK,
                   m1);
        return false;
    }
    const uint32_t masks[2] = {m0, m1};
    for (uint32_t w = 0; w < 2; ++w)
        for (uint32_t bits = sh->rsMask[w] & ~masks[w]; bits; bits &= bits - 1) {
            const uint32_t state = 32 * w + static_cast<uint32_t>(std::countr_zero(bits));
            SetRender(d, state, RenderDefault(state));
        }
    const uint32_t* next = block + 2;
    // Word 1 is read first and bits run downwards, so values lie from state 63 to state 0. If only
    // bits 19, 20 and 27 of word 0 are set, the three values belong to states 27, 20 and 19 in
    // that order.
    for (uint32_t w = 2; w-- > 0;)
        for (uint32_t b = 32; b-- > 0;) {
            if (!((masks[w] >> b) & 1)) continue;
            const uint32_t state = 32 * w + b;
            const uint32_t v = *next++;
            if (((sh->rsMask[w] >> b) & 1) && sh->rsValue[state] == v) continue;
            SetRender(d, state, v);
            sh->rsValue[state] = v;
        }
    // The old masks are needed until here, to tell remembered values from stale ones.
    sh->rsMask[0] = m0;
    sh->rsMask[1] = m1;
    return true;
}

// The device shader of a material pixel program, made on first use; 0 when
// the program cannot be translated or created (logged once).
uint32_t PixelShaderOf(DxDevice* d, DxShadBlock* sh, uint32_t id) {
    // New slots must come back null, since the test below makes a record for an empty slot.
    if (id >= sh->pixelShaders.Count()) sh->pixelShaders.GrowCount(id + 1, true);
    DxPixelShader*& e = sh->pixelShaders[id];
    if (!e) e = new DxPixelShader;
    // Either outcome is final for this record. A failed one answers 0 without another attempt or
    // log line until DxReleasePixelShader or DxShadReleaseAll deletes it.
    if (e->handle || e->failed) return e->handle;
    uint32_t bytes = 0, constCount = 0;
    const uint8_t* tokens = nullptr;
    const char* const* names = nullptr;
    if (d->cb && d->cb->pixelProgramGet)
        d->cb->pixelProgramGet(id, &bytes, &tokens, &constCount, &names);
    Array<uint32_t> out;
    Array<DxConstUse> uses;
    // Without the callback tokens stays null, and the translator is not called at all.
    if (!tokens || !DxShadTranslatePixel(bytes, tokens, constCount, names,
                                         d->cb ? d->cb->matConstRegister : nullptr, &out, &uses)) {
        e->failed = true;
        LogPrintfA(kLogError, "Pixel program %u cannot be translated; its passes are not drawn",
                   id);
        return 0;
    }
    DWORD handle = 0;
    if (FAILED(d->d3d->CreatePixelShader(reinterpret_cast<const DWORD*>(out.Data()), &handle)) ||
        !handle) {
        e->failed = true;
        LogPrintfA(kLogError, "Pixel program %u: the device refused its shader", id);
        return 0;
    }
    e->handle = handle;
    e->uses.Clear();
    for (const DxConstUse& u : uses) {
        // The pairs are stored flat, which is why DxGetPixelProgramUses halves the count.
        e->uses.Append(u.id);
        e->uses.Append(u.reg);
    }
    if (d->cb && d->cb->idSetResident) d->cb->idSetResident(d->id, GR_ID_PIXEL_PROGRAM, id);
    return handle;
}

// The result points to a heap object, so it stays valid when the table grows. It may be an empty
// program, with passCount 0 and no compiled bit.
DxStageProgram* ProgramOf(DxDevice* d, uint32_t descId) {
    DxShadBlock* sh = Shad(d);
    if (descId >= sh->programs.Count()) sh->programs.GrowCount(descId + 1, true);
    DxStageProgram*& p = sh->programs[descId];
    if (!p) p = new DxStageProgram;
    return p;
}

// Drops the compiled data but keeps the object, so the table's pointer stays good and the passes
// are compiled again on demand.
void Empty(DxStageProgram* p) { *p = DxStageProgram{}; }

// Needs the pass's bit in compiled, as positions and recordCounts mean nothing before that. A
// vertex program counts as in force when the caller says so or the pass header names one.
bool ApplyStored(DxDevice* d, const DxStageProgram* p, uint32_t pass, bool vsFlag) {
    DxPassView v;
    if (!DxParsePass(p->data.Data(), p->data.Count(), p->positions[pass], p->recordCounts[pass],
                     &v))
        return false;
    const bool vp = vsFlag || v.header[DX_PASS_VERTEX_PROGRAM] != kNone;
    return DxApplyPass(d, p, pass, v.recordCount, v.firstStageBlock, v.end, vp);
}

// ValidateDevice with the pass applied: 1 accepted, 0 try fewer records, -1 lost.
int32_t Validate(DxDevice* d, const DxPassView& v) {
    // The device judges bound textures together with the states, so those of earlier draws are
    // taken off first.
    DxTexUnbindStages(d);
    // The pass-end record is counted in recordCount but is no texture stage. CompilePass calls
    // this with three or more records, so at least two stages are checked.
    const uint32_t stages = v.recordCount - 1;
    IDirect3DTexture8* bump = nullptr;
    if (d->adapter.compat & DX_COMPAT_BUMP_VALIDATION) {
        // Some drivers validate a bump stage only with a bump texture bound.
        const uint32_t* block = v.firstStageBlock;
        for (uint32_t s = 0; s < stages; ++s) {
            // The stage's colour and alpha operations (states 1 and 4).
            const uint32_t mask = block[0];
            const uint32_t* vals = block + 1;
            uint32_t at = 0, colorOp = 0, alphaOp = 0;
            // Here at counts the set bits passed so far, highest first. With mask 0x3E the values
            // belong to states 5, 4, 3, 2 and 1, so alphaOp is vals[1] and colorOp is vals[4].
            for (uint32_t b = 32; b-- > 0;)
                if ((mask >> b) & 1) {
                    if (b == 1) colorOp = vals[at];
                    if (b == 4) alphaOp = vals[at];
                    ++at;
                }
            if (colorOp == 22 || alphaOp == 22) {  // the device's bump-environment op
                // One texture serves all bump stages. If it cannot be created, validation goes on
                // without it.
                if (!bump &&
                    FAILED(d->d3d->CreateTexture(4, 4, 3, 0, D3DFMT_V8U8, D3DPOOL_MANAGED, &bump)))
                    bump = nullptr;
                if (bump) d->d3d->SetTexture(s, bump);
            }
            block += 1 + Bits(mask);
        }
    }
    DWORD passes = 0;
    const HRESULT hr = d->d3d->ValidateDevice(&passes);
    if (bump) {
        // Clearing the stages drops the device's references before the release and restores the
        // unbound state from the start of the function.
        for (uint32_t s = 0; s < stages; ++s) d->d3d->SetTexture(s, nullptr);
        bump->Release();
    }
    if (hr == kDeviceLost) return -1;
    // Success with two or more reported rendering passes is refused too, so that CompilePass tries
    // fewer records.
    return SUCCEEDED(hr) && passes < 2 ? 1 : 0;
}

// Appends a pass to p->data by trial: fetch the records, translate, apply, validate, and start
// over with a smaller limit when the device cannot do it. On success the pass is left applied. On
// failure p may hold part of a pass, so both callers empty it.
bool CompilePass(DxDevice* d, uint32_t descId, DxStageProgram* p, uint32_t pass, bool vsFlag) {
    const uint32_t stages = d->adapter.textureStages;
    // One record more than the device has stages, for the pass-end record: four stages give a
    // limit of 5, unless DX_STAGE_MAX_RECORDS is smaller.
    uint32_t count = stages + 1 < DX_STAGE_MAX_RECORDS ? stages + 1 : DX_STAGE_MAX_RECORDS;
    const uint32_t position = p->data.Count();
    DxStageCaps caps;
    caps.capFlags = d->adapter.caps;
    caps.compatFlags = d->adapter.compat;
    caps.linearMip = d->linearMip;
    for (;;) {
        // Cuts off what a refused attempt appended, so each attempt starts at the same position.
        p->data.SetCount(position);
        if (count < 2) {
            LogPrintfA(kLogError, "Material %u: pass %u cannot be drawn with any stage count",
                       descId, pass);
            return false;
        }
        // Goes to the callback as the limit and is read back below as the number of records
        // delivered.
        p->recordCounts[pass] = count;
        GrMatStage records[DX_STAGE_MAX_RECORDS];
        uint32_t descFlags = 0, isLast = 0;
        if (!d->cb || !d->cb->materialBuildPass ||
            !d->cb->materialBuildPass(descId, pass, p->recordCounts, records, &descFlags, &isLast))
            return false;
        const uint32_t n = p->recordCounts[pass];
        if (n < 2 || n > count) {
            LogPrintfA(kLogError, "Material %u: pass %u came with %u records for %u", descId, pass,
                       n, count);
            return false;
        }
        const DxStageResult r = DxTranslatePass(&p->data, records, n, pass, descFlags, caps);
        if (r == DX_STAGE_BAD_DATA) {
            LogPrintfA(kLogError, "Material %u: the stage records of pass %u are invalid", descId,
                       pass);
            return false;
        }
        if (r == DX_STAGE_UNSUPPORTED) {
            // Counts down from the records delivered, not from the limit. With a limit of 5 and 3
            // delivered, the next try allows 2, and a further refusal ends at the check above. As
            // n never exceeds count, the loop must end.
            count = n - 1;
            continue;
        }
        p->positions[pass] = position;
        DxPassView v;
        DxParsePass(p->data.Data(), p->data.Count(), position, n, &v);
        const bool vp = vsFlag || v.header[DX_PASS_VERTEX_PROGRAM] != kNone;
        // Validation looks at the states in force, so the pass has to be applied before it.
        if (!DxApplyPass(d, p, pass, n, v.firstStageBlock, v.end, vp)) return false;
        // Two records mean a single stage, which is accepted without asking the device.
        if (n >= 3) {
            const int32_t valid = Validate(d, v);
            // A lost device gives no verdict. The pass is not marked compiled, so a later request
            // tries it afresh.
            if (valid < 0) return false;
            if (valid == 0) {
                count = n - 1;
                continue;
            }
        }
        p->compiled |= 1u << pass;
        // Only the last pass sets passCount. Until then it is 0 and cannot be used to reject a
        // pass index.
        if (isLast) {
            p->passCount = pass + 1;
            p->data.SetCapacity(p->data.Count(), p->data.Count());
            if (d->cb && d->cb->idSetResident)
                d->cb->idSetResident(d->id, GR_ID_MATERIAL_DESC, descId);
        }
        return true;
    }
}

// A compiled pass's view (fatal when the pass was never compiled).
void PassView(DxDevice* d, uint32_t descId, uint32_t pass, DxPassView* v) {
    ASSERTMSG(pass < DX_STAGE_MAX_PASSES, "pass index beyond 8");
    DxShadBlock* sh = Shad(d);
    ASSERTMSG(descId < sh->programs.Count() && sh->programs[descId], "no stage program");
    const DxStageProgram* p = sh->programs[descId];
    ASSERTMSG((p->compiled >> pass) & 1, "pass not compiled");
    DxParsePass(p->data.Data(), p->data.Count(), p->positions[pass], p->recordCounts[pass], v);
}

// With deleteHandles false no device call is made and only the records are freed, as
// DxShaderDestroy asks.
void FreePixelShaders(DxDevice* d, DxShadBlock* sh, bool deleteHandles) {
    // The device must not keep a shader that is deleted under it.
    if (deleteHandles && d->d3d && sh->pixelShader) DX_CHECK(d->d3d->SetPixelShader(0));
    for (DxPixelShader* e : sh->pixelShaders) {
        if (e && e->handle && deleteHandles && d->d3d)
            DX_CHECK(d->d3d->DeletePixelShader(e->handle));
        delete e;
    }
    sh->pixelShaders.Free();
    sh->pixelShader = 0;
}

}  // namespace

// Applies the stage blocks, then render states, fog colour and pixel shader. Each step records in
// the shadow what it wrote, so a failure half-way leaves the device partly changed but the shadow
// still in agreement with it.
bool DxApplyPass(DxDevice* d, const DxStageProgram* program, uint32_t pass, uint32_t n,
                 const uint32_t* blocks, const uint32_t* end, bool vp) {
    ASSERT(d->d3d && n >= 1 && n <= kStages);
    if (vp && !(d->adapter.caps & DX_CAP_VS_11)) return false;
    DxShadBlock* sh = Shad(d);
    const uint32_t* b = blocks;
    for (uint32_t s = 0; s < n; ++s) {
        // The mask word must lie before end before Bits may read it; only then can the block's
        // full length be checked.
        if (b >= end || end - b < static_cast<ptrdiff_t>(1 + Bits(b[0]))) return false;
        if (!ApplyStage(d, sh, s, b, vp)) return false;
        b += 1 + Bits(b[0]);
    }
    // Stages beyond the pass's own blocks keep what earlier passes set. Under a vertex program
    // their coordinate index and transform flags are brought to the form ApplyStage gives the
    // others.
    if (vp)
        for (uint32_t s = n; s < kStages; ++s) {
            uint32_t& mask = sh->tssMask[s];
            if (((mask >> kTsTexCoordIndex) & 1) && sh->tssValue[s][kTsTexCoordIndex] != s) {
                SetStage(d, s, kTsTexCoordIndex, s);
                mask &= ~(1u << kTsTexCoordIndex);
            }
            if ((mask >> kTsTransformFlags) & 1) {
                const uint32_t v = sh->tssValue[s][kTsTransformFlags] & 0x100;
                if (v != sh->tssValue[s][kTsTransformFlags]) {
                    SetStage(d, s, kTsTransformFlags, v);
                    sh->tssValue[s][kTsTransformFlags] = v;
                }
            }
        }
    if (end - b < 2 || end - b < static_cast<ptrdiff_t>(2 + Bits(b[0]) + Bits(b[1]))) return false;
    if (!ApplyRender(d, sh, b)) return false;

    uint32_t pixelProgram = kNone;
    if (program) {
        const uint32_t* header = program->data.Data() + program->positions[pass];
        pixelProgram = header[DX_PASS_PIXEL_PROGRAM];
        if (d->fogOn) {
            // A blend mode with its own fog colour overrides the device's. This colour is shadowed
            // apart from the render-state block, with fogKnown in the role of a mask bit.
            const Dx9BlendFog& fog = Dx9BlendFogTable[header[DX_PASS_BLEND]];
            const uint32_t color = fog.own ? fog.color : d->fogColor;
            if (!sh->fogKnown || sh->fogColor != color) {
                SetRender(d, kRsFogColor, color);
                sh->fogKnown = true;
                sh->fogColor = color;
            }
        }
    }
    // Shader 0 selects the fixed-function texture stages, so a pass without a pixel program also
    // removes the shader of the pass before it.
    uint32_t ps = 0;
    if (pixelProgram != kNone) {
        if (!(d->adapter.caps & DX_CAP_PS_11)) return false;
        ps = PixelShaderOf(d, sh, pixelProgram);
        if (!ps) return false;
    }
    if (ps != sh->pixelShader) {
        DX_CHECK(d->d3d->SetPixelShader(ps));
        sh->pixelShader = ps;
    }
    return true;
}

// Makes the next pass applied with a program and fog on write its colour, even when it equals the
// remembered one.
void DxShadForgetFog(DxDevice* d) { Shad(d)->fogKnown = false; }

// Applies the pass, compiling it on first request. The pointers in out lead into the program's
// data, so use them before another pass of the same material is compiled or the program is
// released.
bool DxGetPass(DxDevice* d, uint32_t descId, uint32_t pass, uint32_t vsFlag, DxPassInfo* out) {
    ASSERTMSG(pass < DX_STAGE_MAX_PASSES, "pass index beyond 8");
    DxStageProgram* p = ProgramOf(d, descId);
    if (p->passCount && pass >= p->passCount) return false;
    const bool ok = ((p->compiled >> pass) & 1) ? ApplyStored(d, p, pass, vsFlag != 0)
                                                : CompilePass(d, descId, p, pass, vsFlag != 0);
    if (!ok) {
        // One failure, even of a stored pass, discards all compiled passes of the material.
        Empty(p);
        return false;
    }
    DxPassView v;
    DxParsePass(p->data.Data(), p->data.Count(), p->positions[pass], p->recordCounts[pass], &v);
    out->recordCount = v.recordCount;
    out->texFields = v.textures;
    out->stageFlags = v.stageFlags;
    out->transforms = v.transforms;
    out->textured = v.header[DX_PASS_FLAGS] & DX_PASS_TEXTURED;
    out->vertexProgram = v.header[DX_PASS_VERTEX_PROGRAM];
    out->last = p->passCount != 0 && pass + 1 == p->passCount;
    return true;
}

uint32_t DxGetPassStageFlags(DxDevice* d, uint32_t descId, uint32_t pass) {
    DxPassView v;
    PassView(d, descId, pass, &v);
    return v.stageFlags[v.recordCount - 1];
}

void DxGetPassTexWords(DxDevice* d, uint32_t descId, uint32_t pass, uint32_t expected,
                       const uint32_t** texCoordWords, const uint32_t** texTransformWords) {
    DxPassView v;
    PassView(d, descId, pass, &v);
    ASSERTMSG(v.recordCount == expected, "pass record count differs from the caller's");
    *texCoordWords = v.texCoordIndex;
    *texTransformWords = v.texTransformFlags;
}

const uint32_t* DxGetPixelProgramUses(DxDevice* d, uint32_t programId, uint32_t* pairCount) {
    DxShadBlock* sh = Shad(d);
    *pairCount = 0;
    if (programId >= sh->pixelShaders.Count() || !sh->pixelShaders[programId]) return nullptr;
    const DxPixelShader* e = sh->pixelShaders[programId];
    // A program that failed to translate has handle 0 and answers null, like an unknown one.
    if (!e->handle) return nullptr;
    *pairCount = e->uses.Count() / 2;
    return e->uses.Data();
}

uint32_t DxGetPassPixelProgram(DxDevice* d, uint32_t descId, uint32_t pass) {
    DxPassView v;
    PassView(d, descId, pass, &v);
    return v.header[DX_PASS_PIXEL_PROGRAM];
}

// Compiling applies and validates each new pass on the device, so tracked states change here just
// as they do for a draw.
uint32_t DxPrecacheProgram(DxDevice* d, const uint32_t* record) {
    if (!d || !d->d3d) return DDI_RESULT_NO_DEVICE;
    if (d->lost) return DDI_RESULT_LOST;
    const uint32_t descId = record[2];
    DxStageProgram* p = ProgramOf(d, descId);
    // Runs until a pass reports itself as the last and sets passCount. Passes already compiled are
    // stepped over, and reaching DX_STAGE_MAX_PASSES without a last one is a failure.
    for (uint32_t pass = 0; p->passCount == 0; ++pass) {
        if (pass >= DX_STAGE_MAX_PASSES ||
            (!((p->compiled >> pass) & 1) && !CompilePass(d, descId, p, pass, false))) {
            Empty(p);
            return DDI_RESULT_NOT_POSSIBLE;
        }
    }
    return DDI_RESULT_OK;
}

// Reads d->shad directly, so that a release does not create the block. ProgramOf refills the null
// slot when the id is used again.
void DxReleaseStageProgram(DxDevice* d, uint32_t descId) {
    if (!d->shad || descId >= d->shad->programs.Count()) return;
    delete d->shad->programs[descId];
    d->shad->programs[descId] = nullptr;
}

void DxReleasePixelShader(DxDevice* d, uint32_t programId) {
    DxShadBlock* sh = d->shad;
    if (!sh || programId >= sh->pixelShaders.Count() || !sh->pixelShaders[programId]) return;
    DxPixelShader* e = sh->pixelShaders[programId];
    if (e->handle && d->d3d) {
        // The shadow must go to 0 along with the device, or a new shader given the same handle
        // value would be taken as already set.
        if (sh->pixelShader == e->handle) {
            DX_CHECK(d->d3d->SetPixelShader(0));
            sh->pixelShader = 0;
        }
        DX_CHECK(d->d3d->DeletePixelShader(e->handle));
    }
    delete e;
    sh->pixelShaders[programId] = nullptr;
}

// Stage programs survive, since they name pixel programs by id and not by handle. The next
// DxApplyPass that needs a shader makes it anew.
void DxShadReleaseAll(DxDevice* d) {
    FreePixelShaders(d, Shad(d), true);
    for (auto& reg : d->psConsts) reg[0] = reg[1] = reg[2] = reg[3] = 0;
    DxVsReleaseAll(d);
    for (auto& reg : d->vsConsts) reg[0] = reg[1] = reg[2] = reg[3] = 0;
}

void DxSetOverlayStates(DxDevice* d) {
    // Stage 0 modulates texture and diffuse colour, stage 1 ends the
    // cascade; the texture is alpha-blended over the frame.
    static const uint32_t kOverlay[] = {
        0x3E,
        2,
        4,
        0,
        2,
        4,  // stage 0: states 5, 4, 3, 2, 1
        0,  // stage 1: defaults
        (1u << 19) | (1u << 20) | (1u << 27),
        0,  // render states 27, 20, 19
        1,
        6,
        5,
    };
    // The null program leaves the fog colour alone and selects pixel shader 0. Tracked render
    // states other than 19, 20 and 27 return to their defaults, as the block does not list them.
    DxApplyPass(d, nullptr, 0, 2, kOverlay, kOverlay + sizeof kOverlay / sizeof kOverlay[0], false);
}

void DxResetShadowStates(DxDevice* d) {
    DxShadBlock* sh = Shad(d);
    // Clearing the masks is enough, because rsValue and tssValue count only where a mask bit is
    // set.
    sh->rsMask[0] = sh->rsMask[1] = 0;
    for (uint32_t s = 0; s < kStages; ++s) sh->tssMask[s] = 0;
    sh->fogKnown = false;
    if (!d->d3d) return;
    for (uint32_t state = 0; state < 64; ++state) {
        uint32_t v = 0;
        if (DxRenderStateDefault(state, &v)) SetRender(d, state, v);
    }
    for (uint32_t s = 0; s < 8; ++s) {
        for (uint32_t state = 0; state < 32; ++state) {
            uint32_t v = 0;
            if (DxStageStateDefault(s, state, &v)) SetStage(d, s, state, v);
        }
        for (uint32_t state = 7; state <= 10; ++state) SetStage(d, s, state, 0);  // bump matrix
    }
    DX_CHECK(d->d3d->SetPixelShader(0));
    sh->pixelShader = 0;
}

void DxShaderDestroy(DxDevice* d) {
    DxShadBlock* sh = d->shad;
    if (!sh) return;
    for (DxStageProgram* p : sh->programs) delete p;
    sh->programs.Free();
    FreePixelShaders(d, sh, false);
    delete sh;
    d->shad = nullptr;
}

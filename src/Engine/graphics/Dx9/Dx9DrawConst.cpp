// The constants of a draw: light selection and light constants, the shadowed
// vertex and pixel constant sets, pixel constants of a pass, the time, the
// texture-coordinate transforms and the bump-environment matrices.

#include <cmath>
#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/Dx9/Dx9Draw.h"
#include "Engine/graphics/Dx9/Dx9Shader.h"
#include "Engine/graphics/DxCommon/GrDxDraw.h"
#include "Engine/graphics/GrMat4.h"

namespace {

// Turns a draw's lights, material constants, time and matrices into shader constant registers.
// Light selection writes the chosen indices and the ambient sum into the Dx9DrawState, and both
// the light loads and the pixel constants read them there, so selection has to run first. Vertex
// built-ins look up their register word in the same state, where kNone marks one the shader does
// not bind. The values end in shadowed setters that skip the driver call when the register already
// holds them. The shadows live in the device's shader block, which must exist before a shadowed
// register is set.
constexpr uint32_t kNone = 0xFFFFFFFFu;
// Vertex registers 0 to 52 have a shadow copy; a single register from 53 on is sent at every call.
constexpr uint32_t kVsShadowed = 53;
constexpr uint32_t kPsShadowed = 8;
// The time constant wraps every 8 hours of 100-ns units.
constexpr uint64_t kTimeWrap = 288000000000ull;

void Check(HRESULT hr, int32_t line) { Dx9CheckResult(hr, "Dx9Draw", line); }

// One mark for the whole process, not one per device: after the first clamped bump matrix the
// others stay unlogged until Dx9DrawConstShutdown.
struct ConstModule {
    bool bumpLogged = false;
};

ConstModule& pModule() {
    static ConstModule m;
    return m;
}

Dx9StateShadow& Shadow(Dx9Device* d) {
    ASSERTMSG(d->shaders != nullptr, "constants before the device states were reset");
    return d->shaders->shadow;
}

// Unpacks alpha, red, green, blue from the high byte down into r, g, b, a floats from 0 to 1:
// 0x80FF0000 gives {1, 0, 0, 0.502}.
void ColorOf(uint32_t c, float out[4]) {
    const float k = 1.0f / 255.0f;
    out[0] = ((c >> 16) & 0xFF) * k;
    out[1] = ((c >> 8) & 0xFF) * k;
    out[2] = (c & 0xFF) * k;
    out[3] = (c >> 24) * k;
}

// The model constant overrides of a draw record: {index, value[4]} entries.
const Dx9LocalConst* Overrides(const uint32_t* record, uint32_t* count) {
    ByteReader r(record, kDdiSizeDraw);
    // Eleven words come before the list pointer, and the count follows it directly, so the pointer
    // has to be read first.
    r.Skip(44);
    const auto* list = reinterpret_cast<const Dx9LocalConst*>(DdiGetPtr(r));
    *count = r.U32();
    // A count without a list would send the binary search of Dx9GetMaterialConst through a null
    // pointer.
    if (!list) *count = 0;
    return list;
}

}  // namespace

// ---- Lights ------------------------------------------------------------------------------

void Dx9SelectLights(Dx9Device* d, uint32_t mask, uint32_t drawFlags, Dx9DrawState* s) {
    s->dirCount = 0;
    s->pointCount = 0;
    for (uint32_t i = 0; i < DX9_LIGHTS_PER_KIND; ++i) {
        // Slots past the counts hold kNone, which is no index into the light table; readers must
        // go by the counts.
        s->dir[i] = kNone;
        s->point[i] = kNone;
    }
    // The sum below touches three components only, so the fourth stays 0.
    for (float& a : s->ambient) a = 0;
    // Going from bit 31 down decides who gets a slot when a kind has more than eight lights: the
    // lowest bits lose. Mask 0x80000001 puts light 31 in the first slot and light 0 in the second,
    // if both are of one kind.
    for (int32_t bit = 31; bit >= 0; --bit) {
        if (!((mask >> bit) & 1)) continue;
        const uint32_t index = static_cast<uint32_t>(bit);
        const Dx9Light& l = d->lights[index];
        if (l.type == 0) {
            if (s->dirCount < DX9_LIGHTS_PER_KIND && !(drawFlags & DX9_DRAWF_NO_DIRECTIONAL))
                s->dir[s->dirCount++] = index;
        } else if (l.type == 1) {
            if (s->pointCount < DX9_LIGHTS_PER_KIND) s->point[s->pointCount++] = index;
        } else {
            ASSERTMSG(false, "unknown light type");
        }
        // Every light of the mask adds its ambient part, held or not.
        for (uint32_t c = 0; c < 3; ++c) s->ambient[c] += l.second[c];
    }
}

void Dx9SetLightConsts(Dx9Device* d, const Dx9DrawState* s) {
    Dx9LoadBuiltin(d, s, kGrLightAmbient, s->ambient);
    const float zero[4] = {};
    // Without a directional light the first slot is zeroed, so a shader that binds it does not
    // light with the values of an earlier draw.
    if (s->dirCount == 0) {
        Dx9LoadBuiltin(d, s, kGrLightDirDir0, zero);
        Dx9LoadBuiltin(d, s, kGrLightDirDiffuse0, zero);
    }
    for (uint32_t i = 0; i < s->dirCount; ++i) {
        const Dx9Light& l = d->lights[s->dir[i]];
        const float dir[4] = {l.vector[0], l.vector[1], l.vector[2], 0};
        Dx9LoadBuiltin(d, s, kGrLightDirDir0 + i, dir);
        Dx9LoadBuiltin(d, s, kGrLightDirDiffuse0 + i, l.diffuse);
    }
    for (uint32_t i = 0; i < s->pointCount; ++i) {
        const Dx9Light& l = d->lights[s->point[i]];
        // Dx9OpSetLight stores 32 / range as the factor, so w is range / 32: a range of 64 gives
        // factor 0.5 and w 2. That range is the one before the cap, while the colour's fourth
        // component carries the capped one.
        const float pos[4] = {l.vector[0], l.vector[1], l.vector[2], 1.0f / l.factor};
        const float color[4] = {l.diffuse[0], l.diffuse[1], l.diffuse[2], l.range};
        Dx9LoadBuiltin(d, s, kGrLightPtPos0 + i, pos);
        Dx9LoadBuiltin(d, s, kGrLightPtDiffuse0 + i, color);
    }
}

// ---- Shadowed sets -------------------------------------------------------------------------

void Dx9SetVsConst(Dx9Device* d, uint32_t word, const float value[4]) {
    const uint32_t r = word & 0xFFFF;
    if (r < kVsShadowed) {
        float* shadow = Shadow(d).vsConst[r];
        // Compared as bytes: an unchanged NaN counts as equal, while 0 and -0 count as different.
        if (std::memcmp(shadow, value, 16) == 0) return;
        // The shadow must match the device. Code that sets these registers by another way has to
        // update it too, or a later load of the old value would be skipped.
        std::memcpy(shadow, value, 16);
    }
    d->d3d->SetVertexShaderConstantF(r, value, 1);
}

void Dx9SetVsConsts(Dx9Device* d, uint32_t word, const float* values) {
    const uint32_t r = word & 0xFFFF;
    const uint32_t n = word >> 16;
    if (n == 0) return;
    if (r < kVsShadowed) {
        float(*shadow)[4] = Shadow(d).vsConst;
        // With r = 50 and n = 4 only registers 50 to 52 have a shadow, so inShadow is 3: three
        // rows are copied and all four are sent.
        const uint32_t inShadow = n < kVsShadowed - r ? n : kVsShadowed - r;
        // A range reaching past the shadow cannot be proven unchanged.
        bool same = inShadow == n;
        for (uint32_t i = 0; same && i < inShadow; ++i)
            same = std::memcmp(shadow[r + i], values + 4 * i, 16) == 0;
        if (same) return;
        std::memcpy(shadow[r], values, 16 * inShadow);
    }
    d->d3d->SetVertexShaderConstantF(r, values, n);
}

void Dx9SetPsConst(Dx9Device* d, uint32_t r, const float value[4]) {
    if (r < kPsShadowed) {
        float* shadow = Shadow(d).psConst[r];
        // Compared as floats, unlike the vertex sets: 0 and -0 count as equal, and a NaN never
        // matches, so it is sent again each time.
        if (shadow[0] == value[0] && shadow[1] == value[1] && shadow[2] == value[2] &&
            shadow[3] == value[3])
            return;
        std::memcpy(shadow, value, 16);
    }
    // Registers past the shadow (precompiled pixel shaders) are sent every time.
    d->d3d->SetPixelShaderConstantF(r, value, 1);
}

void Dx9LoadBuiltin(Dx9Device* d, const Dx9DrawState* s, uint32_t id, const float value[4]) {
    const uint32_t word = s->registers[id];
    // Tested before the word is split, since the low half of kNone would pass for register 65535.
    if (word == kNone) return;
    Dx9SetVsConst(d, word, value);
}

void Dx9LoadMatrix(Dx9Device* d, const Dx9DrawState* s, uint32_t id, const float matrix[16]) {
    const uint32_t word = s->registers[id];
    if (word == kNone) return;
    float t[16];
    // The transpose works in place, so it runs on a copy and the caller's matrix stays as it was.
    std::memcpy(t, matrix, sizeof t);
    MatTranspose4(t);
    // A matrix fills at most four registers; a shader may bind fewer rows.
    uint32_t n = word >> 16;
    // A count of 0 or above 4 is taken as 4, the rows that t holds. Word 0x00030008 loads the
    // first three transposed rows into registers 8 to 10.
    if (n == 0 || n > 4) n = 4;
    Dx9SetVsConsts(d, (n << 16) | (word & 0xFFFF), t);
}

// ---- Pixel constants ------------------------------------------------------------------------

void Dx9GetMaterialConst(float out[4], uint32_t id, const Dx9LocalConst* overrides,
                         uint32_t overrideCount, uint32_t globalCount, const float (*globals)[4]) {
    // Ids below kGrBuiltinCount would wrap to a huge index; Dx9SetPixelConsts passes only ids from
    // that count on.
    const uint32_t index = id - kGrBuiltinCount;
    // Finds the first entry whose id is not below index, so the overrides must be sorted by
    // ascending id, and the first of equal ids wins. For ids 2, 5, 9 and index 5: mid 1 gives hi =
    // 1, mid 0 gives lo = 1, and entry 1 matches.
    uint32_t lo = 0, hi = overrideCount;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (overrides[mid].id < index)
            lo = mid + 1;
        else
            hi = mid;
    }
    // The draw's own override goes before the global value; with neither, the constant is zero.
    if (lo < overrideCount && overrides[lo].id == index) {
        std::memcpy(out, overrides[lo].value, 16);
    } else if (index < globalCount && globals) {
        std::memcpy(out, globals[index], 16);
    } else {
        for (uint32_t i = 0; i < 4; ++i) out[i] = 0;
    }
}

void Dx9SetPixelConsts(Dx9Device* d, const Dx9DrawState* s, const Dx9PassDesc& pass,
                       const Dx9DrawItem& item) {
    uint32_t globalCount = 0;
    const float(*globals)[4] = nullptr;
    if (d->cb && d->cb->deviceGetConstants)
        d->cb->deviceGetConstants(d->id, &globalCount, &globals);
    uint32_t overrideCount = 0;
    const Dx9LocalConst* overrides = Overrides(item.record, &overrideCount);
    const uint32_t drawFlags = item.record[7];
    for (uint32_t i = 0; i < pass.pixelConstCount; ++i) {
        const Dx9ConstBinding& b = pass.pixelConsts[i];
        const uint32_t reg = Dx9BindingRegister(b);
        // Starts at zero, so a case below that finds no light still loads zeros and does not leave
        // an earlier draw's value in the register.
        float v[4] = {};
        if (b.index >= kGrBuiltinCount) {
            Dx9GetMaterialConst(v, b.index, overrides, overrideCount, globalCount, globals);
        } else if (b.index == kGrLightAmbient) {
            std::memcpy(v, s->ambient, 16);
        } else if (b.index == kGrLightDirDiffuse0) {
            if (s->dirCount && !(drawFlags & DX9_DRAWF_NO_DIRECTIONAL))
                std::memcpy(v, d->lights[s->dir[0]].diffuse, 16);
        } else if (b.index == kGrLightDirDir0) {
            // Only x, y and z are copied; w stays 0.
            if (s->dirCount) std::memcpy(v, d->lights[s->dir[0]].vector, 12);
        } else if (b.index == kGrModelColor) {
            ColorOf(item.record[8], v);
        } else if (b.index == kGrHazeColor) {
            std::memcpy(v, d->fogColorF, 16);
        } else {
            continue;  // no pixel value for the other built-ins
        }
        Dx9SetPsConst(d, reg, v);
    }
}

// ---- Time, texture transforms, bump matrices ----------------------------------------------

float Dx9TimeSeconds(uint64_t fileTime) {
    // The remainder is taken on the integer, before the conversion: a full file time would leave a
    // float far too coarse. The result stays within 28800 seconds, where a float still steps by
    // about 2 ms. A time of 288010000000 gives 1 second.
    return static_cast<float>(static_cast<double>(fileTime % kTimeWrap) *
                              static_cast<double>(1e-7f));
}

void Dx9SetTimeConst(Dx9Device* d, const Dx9DrawState* s) {
    if (s->registers[kGrTime] == kNone) return;
    const float t = Dx9TimeSeconds(Dx9GetHooks().Now());
    const float v[4] = {t, t, t, t};
    Dx9LoadBuiltin(d, s, kGrTime, v);
}

void Dx9SetTexTransforms(Dx9Device* d, const Dx9DrawItem& item, const Dx9DrawState* s,
                         const uint32_t* coordWords, const uint32_t* sourceWords) {
    const uint32_t n = s->coordCount;
    ASSERTMSG(n <= 7, "too many stages for texture transforms");
    if (!d->cb || !d->cb->modelGetTextureTransforms) return;
    uint32_t full[8] = {};
    // Passes on bit 16 of each coordinate word as 0 or 1: 0x00010002 gives 1.
    for (uint32_t i = 0; i < n; ++i) full[i] = (coordWords[i] >> 16) & 1;
    const float(*matrices)[16] = nullptr;
    d->cb->modelGetTextureTransforms(item.record[2], n, sourceWords, full, &matrices);
    if (!matrices) return;
    // The matrices are indexed by stage, not packed: a stage without a source is skipped together
    // with its entry.
    for (uint32_t i = 0; i < n; ++i)
        if (sourceWords[i] != kNone) Dx9LoadMatrix(d, s, kGrTexTrans0 + i, matrices[i]);
}

float Dx9BumpValue(float v) { return GrDxBumpValue(v); }

void Dx9SetBumpMatrices(Dx9Device* d, const Dx9DrawItem& item, uint32_t n,
                        const uint32_t* sourceWords) {
    if (!d->cb || !d->cb->modelGetStageTransforms || n == 0) return;
    ASSERTMSG(n <= 7, "too many stages for bump matrices");
    const float(*rows)[4] = nullptr;
    d->cb->modelGetStageTransforms(item.record[2], n, sourceWords, &rows);
    if (!rows) return;
    Dx9StateShadow& shadow = Shadow(d);
    for (uint32_t stage = 0; stage < n; ++stage) {
        // kNone has bit 0x100 set as well, so it needs a test of its own.
        if (sourceWords[stage] == kNone || !(sourceWords[stage] & 0x100)) continue;
        bool clamped = false;
        for (uint32_t k = 0; k < 4; ++k) {
            const float v = Dx9BumpValue(rows[stage][k]);
            clamped = clamped || std::memcmp(&v, &rows[stage][k], 4) != 0;
            uint32_t bits;
            // The state call takes a DWORD, so the float is passed as its bit pattern: 1.0 goes in
            // as 0x3F800000.
            std::memcpy(&bits, &v, 4);
            // The four matrix states have consecutive numbers, so k = 2 gives D3DTSS_BUMPENVMAT10.
            const uint32_t state = D3DTSS_BUMPENVMAT00 + k;
            Check(d->d3d->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(state),
                                               bits),
                  __LINE__);
            // Keep the state shadow true where it tracks the state.
            if (stage < DX9_SHADOW_STAGES && ((shadow.stageMask[stage] >> state) & 1))
                shadow.stage[stage][state] = bits;
        }
        if (clamped && !pModule().bumpLogged) {
            pModule().bumpLogged = true;
            LogPrintfA(kLogError, "Dx9: bump matrix of model %u, stage %u out of range; clamped",
                       item.record[2], stage);
        }
    }
}

void Dx9DrawConstShutdown() { pModule().bumpLogged = false; }

/*
 * Sends render, sampler and texture stage states to the device, using Dx9StateShadow to skip what
 * it already holds. A block is a mask (two words for render states, one for the others) followed
 * by one value per set bit, lowest state first. Applying a block resets the states it no longer
 * names, sends the values that differ and takes over its mask. A clear mask bit means the device
 * holds the default, so Dx9ResetShadowStates has to establish that before blocks are applied.
 */
#include <bit>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/Dx9/Dx9Dev.h"
#include "Engine/graphics/Dx9/Dx9Shader.h"

namespace {

void Check(HRESULT hr, int32_t line) { Dx9CheckResult(hr, "Dx9ShaderState", line); }

struct Default {
    uint8_t state;
    uint32_t value;
};
// These are the render states a block may name, with the values they return to. A state missing
// here fails the assertion in DefaultOf, so a new one needs its entry first.
const Default kRender[] = {{8, 3},  {15, 0}, {19, 2}, {20, 1}, {22, 3}, {24, 0},
                           {25, 8}, {27, 0}, {34, 0}, {55, 1}, {56, 8}};
const Default kSampler[] = {{1, 1}, {2, 1}, {5, 1}, {6, 1}, {7, 0}, {8, 0}, {10, 1}};
// Colour and alpha operations and the coordinate index depend on the stage.
const uint8_t kStage[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 24};

// Leaves *value alone when the state is not in the table.
template <size_t N>
bool Find(const Default (&table)[N], uint32_t state, uint32_t* value) {
    for (const Default& d : table)
        if (d.state == state) {
            *value = d.value;
            return true;
        }
    return false;
}

uint32_t Bits(uint32_t mask) { return static_cast<uint32_t>(std::popcount(mask)); }

using SetProc = void (*)(IDirect3DDevice9* device, uint32_t stage, uint32_t state, uint32_t value);

void SetSampler(IDirect3DDevice9* d, uint32_t stage, uint32_t state, uint32_t value) {
    Check(d->SetSamplerState(stage, static_cast<D3DSAMPLERSTATETYPE>(state), value), __LINE__);
}
void SetStage(IDirect3DDevice9* d, uint32_t stage, uint32_t state, uint32_t value) {
    Check(d->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(state), value),
          __LINE__);
}
// The stage argument is unused; it is there so that the function fits SetProc.
void SetRender(IDirect3DDevice9* d, uint32_t, uint32_t state, uint32_t value) {
    Check(d->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value), __LINE__);
}

// kind is 0 for render, 1 for sampler and 2 for texture stage states; stage matters only for kind
// 2.
uint32_t DefaultOf(uint32_t kind, uint32_t stage, uint32_t state) {
    uint32_t v = 0;
    bool tracked = kind == 0   ? Dx9RenderStateDefault(state, &v)
                   : kind == 1 ? Dx9SamplerStateDefault(state, &v)
                               : Dx9StageStateDefault(stage, state, &v);
    if (!tracked) {
        // The number is logged first because the assertion text does not carry it.
        LogPrintfA(kLogError, "index %u", state);
        ASSERTMSG(false, "state outside the tracked set");
    }
    return v;
}

// States the shadow holds but the block does not name go back to their defaults.
void ResetWord(IDirect3DDevice9* d, uint32_t kind, uint32_t stage, uint32_t first,
               uint32_t shadowMask, uint32_t mask, SetProc set) {
    // With shadow mask 1101 and block mask 0101 only bit 3 is left, so that one state is reset.
    // Clearing the lowest set bit each round visits just the set bits.
    for (uint32_t bits = shadowMask & ~mask; bits; bits &= bits - 1) {
        uint32_t s = static_cast<uint32_t>(std::countr_zero(bits));
        set(d, stage, first + s, DefaultOf(kind, stage, first + s));
    }
}

// The block's values of one mask word, sent where the shadow differs.
void SetWord(IDirect3DDevice9* d, uint32_t kind, uint32_t stage, uint32_t first,
             uint32_t* shadowMask, uint32_t* values, uint32_t mask, const uint32_t** next,
             SetProc set) {
    for (uint32_t bits = mask; bits; bits &= bits - 1) {
        uint32_t s = static_cast<uint32_t>(std::countr_zero(bits));
        // The value is consumed even when the state is then skipped; otherwise every later state
        // would take its neighbour's value.
        uint32_t v = *(*next)++;
        DefaultOf(kind, stage, first + s);  // the state must be tracked
        // An equal stored value is not enough. After a state was set to 5 and then reset,
        // values[s] still says 5 while the device holds the default, and only the clear mask bit
        // shows that 5 must be sent again.
        if ((*shadowMask >> s) & 1 && values[s] == v) continue;
        set(d, stage, first + s, v);
        values[s] = v;
    }
    *shadowMask = mask;
}

}  // namespace

bool Dx9RenderStateDefault(uint32_t state, uint32_t* value) { return Find(kRender, state, value); }

bool Dx9SamplerStateDefault(uint32_t state, uint32_t* value) {
    return Find(kSampler, state, value);
}

// Some defaults depend on the stage: state 1 is 4 on stage 0 and 1 on the others, and state 11
// equals the stage number, so 3 on stage 3.
bool Dx9StageStateDefault(uint32_t stage, uint32_t state, uint32_t* value) {
    switch (state) {
        case 1:
            *value = stage == 0 ? 4 : 1;
            return true;
        case 2:
        case 5:
            *value = 2;
            return true;
        case 3:
        case 6:
            *value = 1;
            return true;
        case 4:
            *value = stage == 0 ? 2 : 1;
            return true;
        case 7:
        case 8:
        case 9:
        case 10:
        case 24:
            *value = 0;
            return true;
        case 11:
            *value = stage;
            return true;
        default:
            return false;
    }
}

// Changes one state and leaves the others, where a block would reset those it does not name. A
// value equal to the default clears the mask bit: for state 27 (default 0), setting 1 sends it and
// sets the bit, setting 0 sends it and clears the bit, and a second 0 sends nothing. A later block
// that does not name the state undoes the change.
void Dx9SetRenderState(IDirect3DDevice9* device, Dx9StateShadow* shadow, uint32_t state,
                       uint32_t value) {
    ASSERT(state < 64);
    uint32_t def = DefaultOf(0, 0, state);
    uint32_t& mask = shadow->renderMask[state >> 5];
    uint32_t bit = 1u << (state & 31);
    // render[state] is valid only while its bit is set; with the bit clear the device is at the
    // default.
    uint32_t current = (mask & bit) ? shadow->render[state] : def;
    if (current != value) SetRender(device, 0, state, value);
    if (value == def) {
        mask &= ~bit;
    } else {
        mask |= bit;
        shadow->render[state] = value;
    }
}

void Dx9ApplyRenderStates(IDirect3DDevice9* device, Dx9StateShadow* shadow, uint32_t count,
                          const uint32_t* block) {
    ASSERT(count >= 2 && block);
    ASSERTMSG(count == Bits(block[0]) + Bits(block[1]) + 2, "state block length");
    const uint32_t* next = block + 2;
    // Resetting has to come first, because SetWord replaces the mask from which ResetWord learns
    // what to put back.
    for (uint32_t w = 0; w < 2; ++w)
        ResetWord(device, 0, 0, 32 * w, shadow->renderMask[w], block[w], SetRender);
    // next runs on from the first word to the second, so the words must be taken in this order.
    for (uint32_t w = 0; w < 2; ++w)
        SetWord(device, 0, 0, 32 * w, &shadow->renderMask[w], shadow->render + 32 * w, block[w],
                &next, SetRender);
}

void Dx9ApplySamplerStates(IDirect3DDevice9* device, Dx9StateShadow* shadow, uint32_t stage,
                           uint32_t count, const uint32_t* block) {
    ASSERT(stage < DX9_SHADOW_STAGES && count >= 1 && block);
    ASSERTMSG(count == Bits(block[0]) + 1, "state block length");
    const uint32_t* next = block + 1;
    // One mask word is enough here, as the tracked sampler and stage states are all below 32.
    ResetWord(device, 1, stage, 0, shadow->samplerMask[stage], block[0], SetSampler);
    SetWord(device, 1, stage, 0, &shadow->samplerMask[stage], shadow->sampler[stage], block[0],
            &next, SetSampler);
}

void Dx9ApplyStageStates(IDirect3DDevice9* device, Dx9StateShadow* shadow, uint32_t stage,
                         uint32_t count, const uint32_t* block) {
    ASSERT(stage < DX9_SHADOW_STAGES && count >= 1 && block);
    ASSERTMSG(count == Bits(block[0]) + 1, "state block length");
    const uint32_t* next = block + 1;
    ResetWord(device, 2, stage, 0, shadow->stageMask[stage], block[0], SetStage);
    SetWord(device, 2, stage, 0, &shadow->stageMask[stage], shadow->stage[stage], block[0], &next,
            SetStage);
}

void Dx9ResetShadowStates(IDirect3DDevice9* device, Dx9StateShadow* shadow) {
    shadow->renderMask[0] = shadow->renderMask[1] = 0;
    for (uint32_t& v : shadow->render) v = 0;
    // The stored sampler and stage values can stay as they are: with the masks clear they are not
    // looked at.
    for (uint32_t s = 0; s < DX9_SHADOW_STAGES; ++s)
        shadow->samplerMask[s] = shadow->stageMask[s] = 0;
    // Sent without comparing, since the shadow says nothing reliable about the device at this
    // point.
    for (const Default& r : kRender) SetRender(device, 0, r.state, r.value);
    for (uint32_t stage = 0; stage < 8; ++stage) {
        for (const Default& s : kSampler) SetSampler(device, stage, s.state, s.value);
        for (uint8_t state : kStage) {
            if (state == 11 && stage != 0) continue;
            uint32_t v = 0;
            Dx9StageStateDefault(stage, state, &v);
            SetStage(device, stage, state, v);
        }
    }
    Check(device->SetPixelShaderConstantF(0, &shadow->psConst[0][0], 8), __LINE__);
    // Constants are sent as the shadow holds them, not cleared. The 53 registers are c0 to c52 and
    // stop just below c53, where a generated program has its bones.
    Check(device->SetVertexShaderConstantF(0, &shadow->vsConst[0][0], 53), __LINE__);
}

void Dx9SetOverlayStates(IDirect3DDevice9* device, Dx9StateShadow* shadow) {
    if (shadow->pixelShader) {
        Check(device->SetPixelShader(nullptr), __LINE__);
        shadow->pixelShader = nullptr;
    }
    // States 19, 20 and 27 get 5, 6 and 1; three values and two masks make the count of 5. Every
    // other render state the shadow holds returns to its default.
    const uint32_t render[] = {(1u << 19) | (1u << 20) | (1u << 27), 0, 5, 6, 1};
    Dx9ApplyRenderStates(device, shadow, 5, render);
    const uint32_t sampler[] = {(1u << 5) | (1u << 6), 1, 1};
    Dx9ApplySamplerStates(device, shadow, 0, 3, sampler);
    // 0x3E is bits 1 to 5, so state 1 gets 4, state 2 gets 2, state 3 gets 0, state 4 gets 4 and
    // state 5 gets 2.
    const uint32_t stage[] = {0x3E, 4, 2, 0, 4, 2};
    Dx9ApplyStageStates(device, shadow, 0, 6, stage);
}

#pragma once
// What the Direct3D 8 and 9 stage compilers share: the stage-record flags,
// the state numbers equal in both versions, the texture arguments, the state
// block that leaves out defaults, the colour and alpha operations of a
// texture stage and the cull and stencil states of a pass. Internal to the
// two compilers.

#include <bit>
#include <cstdint>
#include <cstring>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/DxCommon/GrDx9Stage.h"
#include "Engine/graphics/GrMatStage.h"

namespace IGrDxStage {

constexpr uint32_t kNone = 0xFFFFFFFFu;

// Stage flags of a record.
constexpr uint32_t kSfClampU = 0x80;
constexpr uint32_t kSfClampV = 0x100;
constexpr uint32_t kSfProjected = 0x1000;
constexpr uint32_t kSfAnisotropic = 0x2000;
constexpr uint32_t kSfBiasUp = 0x4000;
constexpr uint32_t kSfBiasDown = 0x8000;
constexpr uint32_t kSfPointMip = 0x10000;
constexpr uint32_t kSfLinearMip = 0x20000;
constexpr uint32_t kSfAlphaRef = 0x40000;
constexpr uint32_t kSfKeepDepth = 0x80000;
constexpr uint32_t kSfWireframe = 0x400000;
constexpr uint32_t kSfBump = 0x800000;
constexpr uint32_t kSf3dCoords = 0x1000000;

constexpr uint32_t kOpBump = 23;
constexpr uint32_t kOpSelectArg2 = 16;

// Texture-stage and render state numbers that both versions share.
enum : uint32_t {
    kTsColorOp = 1,
    kTsColorArg1 = 2,
    kTsColorArg2 = 3,
    kTsAlphaOp = 4,
    kTsAlphaArg1 = 5,
    kTsAlphaArg2 = 6,
    kTsTransformFlags = 24,
    kRsFillMode = 8,
    kRsAlphaTest = 15,
    kRsSrcBlend = 19,
    kRsDestBlend = 20,
    kRsCullMode = 22,
    kRsAlphaRef = 24,
    kRsAlphaFunc = 25,
    kRsAlphaBlend = 27,
    kRsStencilPass = 55,
    kRsStencilFunc = 56,
};

// Texture arguments.
enum : uint32_t {
    kArgDiffuse = 0,
    kArgCurrent = 1,
    kArgTexture = 2,
    kArgFactor = 3,
    kArgComplement = 0x10,
};

// Results, equal in both versions' result enumerations.
enum : uint32_t { kOk = 0, kUnsupported = 1, kBadData = 2 };

inline uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// How a block lists its values after the mask words: Direct3D 8 from the
// highest state down, Direct3D 9 from the lowest up.
enum class Order { kHighFirst, kLowFirst };

// States of one block being built: a mask and the value of each set state.
struct Block {
    uint32_t mask[2] = {};
    uint32_t value[64] = {};
    void Put(uint32_t state, uint32_t v) {
        mask[state >> 5] |= 1u << (state & 31);
        value[state] = v;
    }
    // Leaves out the states equal to their default (isDefault(state, &value)
    // is false for an untracked state) and appends the mask words (1 or 2)
    // and the values.
    template <class Defaults>
    void Append(Array<uint32_t>* data, uint32_t words, Order order, Defaults defaults) {
        for (uint32_t w = 0; w < words; ++w)
            for (uint32_t bits = mask[w]; bits; bits &= bits - 1) {
                const uint32_t s = 32 * w + static_cast<uint32_t>(std::countr_zero(bits));
                uint32_t def = 0;
                const bool tracked = defaults(s, &def);
                ASSERTMSG(tracked, "stage program names an untracked state");
                if (value[s] == def) mask[w] &= ~(1u << (s & 31));
            }
        for (uint32_t w = 0; w < words; ++w) data->Append(mask[w]);
        if (order == Order::kLowFirst) {
            for (uint32_t w = 0; w < words; ++w)
                for (uint32_t bits = mask[w]; bits; bits &= bits - 1)
                    data->Append(value[32 * w + static_cast<uint32_t>(std::countr_zero(bits))]);
            return;
        }
        for (uint32_t w = words; w-- > 0;)
            for (uint32_t b = 32; b-- > 0;)
                if ((mask[w] >> b) & 1) data->Append(value[32 * w + b]);
    }
};

// The first argument from three selection bits, in order: texture, diffuse,
// texture factor; else the current colour (never on stage 0).
inline bool FirstArg(uint32_t args, uint32_t texBit, uint32_t diffuseBit, uint32_t factorBit,
                     uint32_t stage, uint32_t* out) {
    if (args & texBit)
        *out = kArgTexture;
    else if (args & diffuseBit)
        *out = kArgDiffuse;
    else if (args & factorBit)
        *out = kArgFactor;
    else if (stage == 0)
        return false;  // nothing precedes stage 0
    else
        *out = kArgCurrent;
    return true;
}

inline uint32_t SecondArg(uint32_t args, uint32_t diffuseBit, uint32_t factorBit,
                          uint32_t complBit) {
    uint32_t a = (args & diffuseBit) ? kArgDiffuse : (args & factorBit) ? kArgFactor : kArgCurrent;
    return (args & complBit) ? a | kArgComplement : a;
}

// The colour and alpha operations and arguments of texture stage s into the
// stage block; *bump tells whether either operation is the bump operation,
// *alphaRef takes the record's alpha-reference flag unless its alpha
// operation is 16.
inline uint32_t StageOps(Block* stage, uint32_t s, const GrMatStage& r, uint32_t compatFlags,
                         bool* bump, bool* alphaRef) {
    if (r.colorOp >= 24 || r.alphaOp >= 24) return kBadData;
    *bump = r.colorOp == kOpBump || r.alphaOp == kOpBump;
    if (*bump && (compatFlags & 0x400)) return kUnsupported;
    const Dx9TextureOp& color = Dx9TextureOpTable[r.colorOp];
    if (color.op == 1) return kUnsupported;
    const uint32_t args = r.args;

    uint32_t a1 = 0;
    if (!FirstArg(args, 0x1, 0x10, 0x4, s, &a1)) return kBadData;
    if (((args >> 6) & 1) != color.complement) a1 |= kArgComplement;
    const uint32_t a2 = SecondArg(args, 0x400, 0x100, 0x1000);
    stage->Put(kTsColorOp, color.op);
    stage->Put(kTsColorArg1, color.swap ? a2 : a1);
    stage->Put(kTsColorArg2, color.swap ? a1 : a2);

    if (r.alphaOp == kOpSelectArg2) {
        stage->Put(kTsAlphaOp, 3);
        return kOk;
    }
    const Dx9TextureOp& alpha = Dx9TextureOpTable[r.alphaOp];
    if (alpha.op == 1) return kUnsupported;
    uint32_t b1 = 0;
    if (!FirstArg(args, 0x2, 0x20, 0x8, s, &b1)) return kBadData;
    if (((args >> 7) & 1) != alpha.complement) b1 |= kArgComplement;
    const uint32_t b2 = SecondArg(args, 0x800, 0x200, 0x2000);
    stage->Put(kTsAlphaOp, alpha.op);
    stage->Put(kTsAlphaArg1, alpha.swap ? b2 : b1);
    stage->Put(kTsAlphaArg2, alpha.swap ? b1 : b2);
    *alphaRef = (r.stageFlags & kSfAlphaRef) != 0;
    return kOk;
}

// Source and destination blend of a blend mode (none for mode 0).
inline void PutBlend(Block* render, uint32_t mode, const Dx9BlendMode& row) {
    if (mode == 0) return;
    render->Put(kRsSrcBlend, row.source);
    render->Put(kRsDestBlend, row.dest);
    render->Put(kRsAlphaBlend, 1);
}

// The alpha test of a blend mode: reference and comparison.
inline void PutAlphaTest(Block* render, uint32_t mode, bool alphaRef, bool lessEqual) {
    render->Put(kRsAlphaTest, 1);
    uint32_t ref = mode == 5 ? 0 : alphaRef ? 192 : (mode == 1 || mode == 2) ? 128 : 1;
    uint32_t func = 7;  // greater or equal
    if (lessEqual) {
        func = 4;  // less or equal
        ref = 255 - ref;
    }
    render->Put(kRsAlphaRef, ref);
    render->Put(kRsAlphaFunc, func);
}

// Culling and the stencil operation from the description flags.
inline void PutCullAndStencil(Block* render, uint32_t descFlags) {
    render->Put(kRsCullMode, (descFlags & 0x4) ? 3 : (descFlags & 0x8) ? 2 : 1);
    if (descFlags & 0x800000)
        render->Put(kRsStencilPass, 4);
    else if (descFlags & 0x1000000)
        render->Put(kRsStencilPass, 5);
    else if (descFlags & 0x2000000)
        render->Put(kRsStencilFunc, 2);
    else
        render->Put(kRsStencilPass, 3);
}

// The state numbers of a stage's filters: texture-stage states in Direct3D 8,
// sampler states in 9.
struct FilterStates {
    uint32_t magFilter, minFilter, mipFilter, lodBias, maxAnisotropy;
};

// Linear magnification; anisotropic minification when asked for (by the
// record or the quality setting), offered (cap bit 0x2) and not a bump
// stage; linear mips when the device or the record asks and the record does
// not want points; the record's level bias.
inline void PutFilters(Block* block, const FilterStates& n, uint32_t stageFlags, bool anisotropic,
                       bool linearMip, uint32_t capFlags, bool bump) {
    block->Put(n.magFilter, 2);
    if ((anisotropic || (stageFlags & kSfAnisotropic)) && (capFlags & 0x2) && !bump) {
        block->Put(n.minFilter, 3);
        block->Put(n.maxAnisotropy, 4);
    } else {
        block->Put(n.minFilter, 2);
    }
    const bool linear = (linearMip || (stageFlags & kSfLinearMip)) && !(stageFlags & kSfPointMip);
    block->Put(n.mipFilter, linear ? 2 : 1);
    if (stageFlags & kSfBiasDown)
        block->Put(n.lodBias, FloatBits(-0.5f));
    else if (stageFlags & kSfBiasUp)
        block->Put(n.lodBias, FloatBits(0.5f));
}

// Where a textured record's coordinates come from: a set of the vertex
// (0..7; bad data above) or a camera-space vector (-1 position, -2 normal,
// -3 reflection); *code takes the version's word for it. False: bad data,
// also for projected coordinates that are not three camera-space ones.
struct CoordCodes {
    uint32_t position, normal, reflection;
};

inline bool CoordSource(const GrMatStage& r, const CoordCodes& codes, uint32_t* code) {
    const int32_t set = static_cast<int32_t>(r.uvSet);
    if (set > 7) return false;  // eight coordinate sets at most
    if (set >= 0)
        *code = r.uvSet;
    else if (set == -1)
        *code = codes.position;
    else if (set == -2)
        *code = codes.normal;
    else if (set == -3)
        *code = codes.reflection;
    else
        return false;
    return !(r.stageFlags & kSfProjected) || ((r.stageFlags & kSf3dCoords) && set < 0);
}

}  // namespace IGrDxStage

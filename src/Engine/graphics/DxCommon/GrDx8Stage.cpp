#include "Engine/graphics/DxCommon/GrDx8Stage.h"

#include <bit>
#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/DxCommon/GrDx9Stage.h"

namespace {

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
constexpr uint32_t kSfWireframe = 0x400000;
constexpr uint32_t kSf3dCoords = 0x1000000;

constexpr uint32_t kOpBump = 23;
constexpr uint32_t kOpSelectArg2 = 16;

// Direct3D 8 texture-stage and render state numbers.
enum : uint32_t {
    kTsColorOp = 1,
    kTsColorArg1 = 2,
    kTsColorArg2 = 3,
    kTsAlphaOp = 4,
    kTsAlphaArg1 = 5,
    kTsAlphaArg2 = 6,
    kTsTexCoordIndex = 11,
    kTsAddressU = 13,
    kTsAddressV = 14,
    kTsMagFilter = 16,
    kTsMinFilter = 17,
    kTsMipFilter = 18,
    kTsLodBias = 19,
    kTsMaxAnisotropy = 21,
    kTsTransformFlags = 24,
    kRsFillMode = 8,
    kRsAlphaTest = 15,
    kRsSrcBlend = 19,
    kRsDestBlend = 20,
    kRsCullMode = 22,
    kRsAlphaRef = 24,
    kRsAlphaFunc = 25,
    kRsAlphaBlend = 27,
    kRsDepthBias = 47,
    kRsStencilPass = 55,
    kRsStencilFunc = 56,
};

enum : uint32_t {
    kArgDiffuse = 0,
    kArgCurrent = 1,
    kArgTexture = 2,
    kArgFactor = 3,
    kArgComplement = 0x10,
};

struct Default {
    uint8_t state;
    uint32_t value;
};
const Default kRender[] = {{8, 3},  {15, 0}, {19, 2}, {20, 1}, {22, 3}, {24, 0},
                           {25, 8}, {27, 0}, {47, 0}, {55, 1}, {56, 8}};

uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// States of one block being built; Append leaves out the states equal to
// their default and writes the mask words, then the values highest first.
struct Block {
    uint32_t mask[2] = {};
    uint32_t value[64] = {};
    void Put(uint32_t state, uint32_t v) {
        mask[state >> 5] |= 1u << (state & 31);
        value[state] = v;
    }
    void Append(Array<uint32_t>* data, uint32_t words, uint32_t stage, bool render) {
        for (uint32_t w = 0; w < words; ++w)
            for (uint32_t bits = mask[w]; bits; bits &= bits - 1) {
                const uint32_t s = 32 * w + static_cast<uint32_t>(std::countr_zero(bits));
                uint32_t def = 0;
                const bool tracked =
                    render ? DxRenderStateDefault(s, &def) : DxStageStateDefault(stage, s, &def);
                ASSERTMSG(tracked, "stage program names an untracked state");
                if (value[s] == def) mask[w] &= ~(1u << (s & 31));
            }
        for (uint32_t w = 0; w < words; ++w) data->Append(mask[w]);
        for (uint32_t w = words; w-- > 0;)
            for (uint32_t b = 32; b-- > 0;)
                if ((mask[w] >> b) & 1) data->Append(value[32 * w + b]);
    }
};

bool FirstArg(uint32_t args, uint32_t texBit, uint32_t diffuseBit, uint32_t factorBit,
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

uint32_t SecondArg(uint32_t args, uint32_t diffuseBit, uint32_t factorBit, uint32_t complBit) {
    uint32_t a = (args & diffuseBit) ? kArgDiffuse : (args & factorBit) ? kArgFactor : kArgCurrent;
    return (args & complBit) ? a | kArgComplement : a;
}

DxStageResult StageBlock(Array<uint32_t>* data, uint32_t s, const GrMatStage& r,
                         uint32_t texCoordIndex, uint32_t transformFlags, const DxStageCaps& caps,
                         bool* alphaRef) {
    if (r.colorOp >= 24 || r.alphaOp >= 24) return DX_STAGE_BAD_DATA;
    const bool bump = r.colorOp == kOpBump || r.alphaOp == kOpBump;
    if (bump && (caps.compatFlags & 0x400)) return DX_STAGE_UNSUPPORTED;
    const Dx9TextureOp& color = Dx9TextureOpTable[r.colorOp];
    if (color.op == 1) return DX_STAGE_UNSUPPORTED;
    const uint32_t args = r.args;
    Block stage;

    uint32_t a1 = 0;
    if (!FirstArg(args, 0x1, 0x10, 0x4, s, &a1)) return DX_STAGE_BAD_DATA;
    if (((args >> 6) & 1) != color.complement) a1 |= kArgComplement;
    const uint32_t a2 = SecondArg(args, 0x400, 0x100, 0x1000);
    stage.Put(kTsColorOp, color.op);
    stage.Put(kTsColorArg1, color.swap ? a2 : a1);
    stage.Put(kTsColorArg2, color.swap ? a1 : a2);

    if (r.alphaOp == kOpSelectArg2) {
        stage.Put(kTsAlphaOp, 3);
    } else {
        const Dx9TextureOp& alpha = Dx9TextureOpTable[r.alphaOp];
        if (alpha.op == 1) return DX_STAGE_UNSUPPORTED;
        uint32_t b1 = 0;
        if (!FirstArg(args, 0x2, 0x20, 0x8, s, &b1)) return DX_STAGE_BAD_DATA;
        if (((args >> 7) & 1) != alpha.complement) b1 |= kArgComplement;
        const uint32_t b2 = SecondArg(args, 0x800, 0x200, 0x2000);
        stage.Put(kTsAlphaOp, alpha.op);
        stage.Put(kTsAlphaArg1, alpha.swap ? b2 : b1);
        stage.Put(kTsAlphaArg2, alpha.swap ? b1 : b2);
        *alphaRef = (r.stageFlags & kSfAlphaRef) != 0;
    }

    const uint32_t sf = r.stageFlags;
    stage.Put(kTsMagFilter, 2);
    if ((sf & kSfAnisotropic) && (caps.capFlags & 0x2) && !bump) {
        stage.Put(kTsMinFilter, 3);
        stage.Put(kTsMaxAnisotropy, 4);
    } else {
        stage.Put(kTsMinFilter, 2);
    }
    const bool linearMip = (caps.linearMip || (sf & kSfLinearMip)) && !(sf & kSfPointMip);
    stage.Put(kTsMipFilter, linearMip ? 2 : 1);
    if (sf & kSfBiasDown)
        stage.Put(kTsLodBias, FloatBits(-0.5f));
    else if (sf & kSfBiasUp)
        stage.Put(kTsLodBias, FloatBits(0.5f));
    if (r.texture != kNone) {
        stage.Put(kTsTexCoordIndex, texCoordIndex);
        stage.Put(kTsTransformFlags, transformFlags);
        if (sf & kSfClampU) stage.Put(kTsAddressU, 3);
        if (sf & kSfClampV) stage.Put(kTsAddressV, 3);
    }
    stage.Append(data, 1, s, false);
    return DX_STAGE_OK;
}

void RenderBlock(Array<uint32_t>* data, const GrMatStage& t, uint32_t pass, uint32_t descFlags,
                 bool alphaRef) {
    const uint32_t m = t.colorOp;
    Block render;
    const Dx9BlendMode& row = Dx9BlendModeTable[m];
    if (m != 0) {
        render.Put(kRsSrcBlend, row.source);
        render.Put(kRsDestBlend, row.dest);
        render.Put(kRsAlphaBlend, 1);
    }
    // Mode 12 tests alpha here only when the material asks for it.
    const bool rowTest = m != 0 && m != 12 && row.alphaTest;
    if (rowTest || (descFlags & 0x2)) {
        render.Put(kRsAlphaTest, 1);
        uint32_t ref = m == 5 ? 0 : alphaRef ? 192 : (m == 1 || m == 2) ? 128 : 1;
        uint32_t func = 7;  // greater or equal
        if (m == 2 || m == 8 || m == 12) {
            func = 4;  // less or equal
            ref = 255 - ref;
        }
        render.Put(kRsAlphaRef, ref);
        render.Put(kRsAlphaFunc, func);
    }
    render.Put(kRsCullMode, (descFlags & 0x4) ? 3 : (descFlags & 0x8) ? 2 : 1);
    if (descFlags & 0x800000)
        render.Put(kRsStencilPass, 4);
    else if (descFlags & 0x1000000)
        render.Put(kRsStencilPass, 5);
    else if (descFlags & 0x2000000)
        render.Put(kRsStencilFunc, 2);
    else
        render.Put(kRsStencilPass, 3);
    if (t.stageFlags & kSfWireframe) {
        render.Put(kRsFillMode, 2);
        render.Put(kRsDepthBias, pass);
    }
    render.Append(data, 2, 0, true);
}

}  // namespace

bool DxRenderStateDefault(uint32_t state, uint32_t* value) {
    for (const Default& d : kRender)
        if (d.state == state) {
            *value = d.value;
            return true;
        }
    return false;
}

bool DxStageStateDefault(uint32_t stage, uint32_t state, uint32_t* value) {
    switch (state) {
        case 1:
            *value = stage == 0 ? 4 : 1;
            return true;
        case 4:
            *value = stage == 0 ? 2 : 1;
            return true;
        case 2:
        case 5:
            *value = 2;
            return true;
        case 3:
        case 6:
        case 13:
        case 14:
        case 16:
        case 17:
        case 21:
            *value = 1;
            return true;
        case 11:
            *value = stage;
            return true;
        case 18:
        case 19:
        case 24:
            *value = 0;
            return true;
        default:
            return false;
    }
}

DxStageResult DxTranslatePass(Array<uint32_t>* data, const GrMatStage* records, uint32_t n,
                              uint32_t pass, uint32_t descFlags, const DxStageCaps& caps) {
    ASSERTMSG(n >= 2 && n <= DX_STAGE_MAX_RECORDS, "a pass needs a stage and its end");
    const GrMatStage& end = records[n - 1];
    if (end.colorOp >= 24) return DX_STAGE_BAD_DATA;
    uint32_t coord[DX_STAGE_MAX_RECORDS], xform[DX_STAGE_MAX_RECORDS];
    uint32_t flags = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const GrMatStage& r = records[i];
        coord[i] = i;
        xform[i] = 0;
        if (r.texture == kNone) continue;
        flags |= DX_PASS_TEXTURED;
        const int32_t set = static_cast<int32_t>(r.uvSet);
        if (set >= 0) {
            if (set > 7) return DX_STAGE_BAD_DATA;  // eight coordinate sets at most
            coord[i] = r.uvSet;
        } else if (set == -1) {
            coord[i] = 0x20000;  // camera-space position
        } else if (set == -2) {
            coord[i] = 0x10000;  // camera-space normal
        } else if (set == -3) {
            coord[i] = 0x30000;  // camera-space reflection vector
        } else {
            return DX_STAGE_BAD_DATA;
        }
        if (r.stageFlags & kSfProjected) {
            if (!(r.stageFlags & kSf3dCoords) || set >= 0) return DX_STAGE_BAD_DATA;
            xform[i] = 0x103;  // three coordinates, projected
        } else if (r.transform != kNone) {
            xform[i] = 2;
        }
    }
    data->Append(end.colorOp);
    data->Append(end.pixelProgram);
    data->Append(end.vertexProgram);
    data->Append(flags);
    for (uint32_t i = 0; i < n; ++i) data->Append(coord[i]);
    for (uint32_t i = 0; i < n; ++i) data->Append(xform[i]);
    for (uint32_t i = 0; i < n; ++i) data->Append(records[i].texture);
    for (uint32_t i = 0; i < n; ++i) data->Append(records[i].stageFlags);
    for (uint32_t i = 0; i < n; ++i) data->Append(records[i].transform);
    bool alphaRef = false;
    for (uint32_t s = 0; s + 1 < n; ++s) {
        const DxStageResult r =
            StageBlock(data, s, records[s], coord[s], xform[s], caps, &alphaRef);
        if (r != DX_STAGE_OK) return r;
    }
    data->Append(0);  // the last stage: no states of its own
    RenderBlock(data, end, pass, descFlags, alphaRef);
    return DX_STAGE_OK;
}

bool DxParsePass(const uint32_t* data, uint32_t count, uint32_t position, uint32_t n,
                 DxPassView* out) {
    ASSERT(n >= 1 && n <= DX_STAGE_MAX_RECORDS);
    if (position > count || count - position < DX_PASS_HEADER + 5 * n) return false;
    const uint32_t* w = data + position;
    out->recordCount = n;
    out->header = w;
    out->texCoordIndex = w + DX_PASS_HEADER;
    out->texTransformFlags = out->texCoordIndex + n;
    out->textures = out->texTransformFlags + n;
    out->stageFlags = out->textures + n;
    out->transforms = out->stageFlags + n;
    out->firstStageBlock = out->transforms + n;
    out->end = data + count;
    return true;
}

/*
 * Turns a material pass into one flat run of words and finds the fixed parts of that run again.
 * DxTranslatePass checks the pass end and the coordinate sources first, then appends the header,
 * five arrays of n words and the state blocks. Stage blocks come before the render block because
 * the alpha-reference flag they gather decides how the alpha test is written. The words don't
 * store n, so DxParsePass must be given the count the pass was translated with.
 */
#include "Engine/graphics/DxCommon/GrDx8Stage.h"

#include "Engine/graphics/DxCommon/GrDxStageBlock.h"

namespace {

using namespace IGrDxStage;

// Direct3D 8 texture-stage and render state numbers of its own.
enum : uint32_t {
    kTsTexCoordIndex = 11,
    kTsAddressU = 13,
    kTsAddressV = 14,
    kTsMagFilter = 16,
    kTsMinFilter = 17,
    kTsMipFilter = 18,
    kTsLodBias = 19,
    kTsMaxAnisotropy = 21,
    kRsDepthBias = 47,
};

constexpr FilterStates kFilters = {kTsMagFilter, kTsMinFilter, kTsMipFilter, kTsLodBias,
                                   kTsMaxAnisotropy};
// Camera-space position, normal and reflection vector as texture coordinate indices.
constexpr CoordCodes kCoords = {0x20000, 0x10000, 0x30000};

struct Default {
    uint8_t state;
    uint32_t value;
};
// The states listed are exactly the bits of DX_VALID_RS0_MASK and DX_VALID_RS1_MASK: 8 to 27 lie
// in the first word, while 47, 55 and 56 are bits 15, 23 and 24 of the second. Keep table and
// masks in step.
const Default kRender[] = {{8, 3},  {15, 0}, {19, 2}, {20, 1}, {22, 3}, {24, 0},
                           {25, 8}, {27, 0}, {47, 0}, {55, 1}, {56, 8}};

DxStageResult StageBlock(Array<uint32_t>* data, uint32_t s, const GrMatStage& r,
                         uint32_t texCoordIndex, uint32_t transformFlags, const DxStageCaps& caps,
                         bool* alphaRef) {
    Block stage;
    bool bump = false;
    // Runs before PutFilters because it sets bump, which the filter choice reads. Its status is
    // cast to DxStageResult, so both enums must number their results alike.
    const uint32_t ops = StageOps(&stage, s, r, caps.compatFlags, &bump, alphaRef);
    if (ops != kOk) return static_cast<DxStageResult>(ops);

    const uint32_t sf = r.stageFlags;
    PutFilters(&stage, kFilters, sf, false, caps.linearMip, caps.capFlags, bump);
    // Without a texture, the coordinate and addressing states stay out of the block, whatever the
    // clamp flags say.
    if (r.texture != kNone) {
        stage.Put(kTsTexCoordIndex, texCoordIndex);
        stage.Put(kTsTransformFlags, transformFlags);
        if (sf & kSfClampU) stage.Put(kTsAddressU, 3);
        if (sf & kSfClampV) stage.Put(kTsAddressV, 3);
    }
    // The lambda adds the stage number, since defaults differ by stage: state 11 defaults to 2 on
    // stage 2 but to 0 on stage 0.
    stage.Append(data, 1, Order::kHighFirst,
                 [s](uint32_t state, uint32_t* v) { return DxStageStateDefault(s, state, v); });
    return DX_STAGE_OK;
}

// The pass end's colorOp is a blend mode here and indexes a 24-row table unchecked;
// DxTranslatePass has already refused 24 and above.
void RenderBlock(Array<uint32_t>* data, const GrMatStage& t, uint32_t pass, uint32_t descFlags,
                 bool alphaRef) {
    const uint32_t m = t.colorOp;
    Block render;
    const Dx9BlendMode& row = Dx9BlendModeTable[m];
    PutBlend(&render, m, row);
    // Mode 12 tests alpha here only when the material asks for it.
    const bool rowTest = m != 0 && m != 12 && row.alphaTest;
    // Flag 0x2 turns the test on for modes whose row has none. Mode 4 (row 5, 2, 1) tests without
    // the flag, mode 3 (row 2, 2, 0) only with it.
    if (rowTest || (descFlags & 0x2))
        PutAlphaTest(&render, m, alphaRef, m == 2 || m == 8 || m == 12);
    PutCullAndStencil(&render, descFlags);
    if (t.stageFlags & kSfWireframe) {
        render.Put(kRsFillMode, 2);
        // A higher Direct3D 8 depth bias brings coplanar lines forward, so a later pass's
        // wireframe shows over an earlier one. Pass 0 gives 0, the state's default.
        render.Put(kRsDepthBias, pass);
    }
    render.Append(data, 2, Order::kHighFirst, DxRenderStateDefault);
}

}  // namespace

// Leaves *value untouched when it returns false, so callers must test the result first.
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
        // Stage 0 modulates (4) by default and later stages are disabled (1); the alpha operation
        // in state 4 likewise goes from 2 to 1.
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
    // Runs over the pass end too, and before the first Append, so a bad coordinate source fails
    // with data unchanged.
    for (uint32_t i = 0; i < n; ++i) {
        const GrMatStage& r = records[i];
        coord[i] = i;
        xform[i] = 0;
        if (r.texture == kNone) continue;
        flags |= DX_PASS_TEXTURED;
        if (!CoordSource(r, kCoords, &coord[i])) return DX_STAGE_BAD_DATA;
        // Projection wins over a plain transform: a record with both gets 0x103, one with only a
        // transform gets 2, two coordinates.
        if (r.stageFlags & kSfProjected)
            xform[i] = 0x103;  // three coordinates, projected
        else if (r.transform != kNone)
            xform[i] = 2;
    }
    data->Append(end.colorOp);
    data->Append(end.pixelProgram);
    data->Append(end.vertexProgram);
    data->Append(flags);
    // The order of these five arrays is the layout DxParsePass assumes; change both together.
    for (uint32_t i = 0; i < n; ++i) data->Append(coord[i]);
    for (uint32_t i = 0; i < n; ++i) data->Append(xform[i]);
    for (uint32_t i = 0; i < n; ++i) data->Append(records[i].texture);
    for (uint32_t i = 0; i < n; ++i) data->Append(records[i].stageFlags);
    for (uint32_t i = 0; i < n; ++i) data->Append(records[i].transform);
    bool alphaRef = false;
    // Stops before the pass end: n = 3 builds blocks for stages 0 and 1. alphaRef is carried
    // across the stages, so a later stage can replace an earlier one's flag.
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
    // Subtracting after the first test avoids the overflow that position + size could cause. For n
    // = 3 the fixed part is 4 + 15 = 19 words. The state blocks behind it aren't checked, so
    // whoever walks them must stop at out->end.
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

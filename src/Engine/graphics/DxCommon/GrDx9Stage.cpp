/*
 * Compiles material passes into packed words and gives out views of them. Dx9CompilePass asks the
 * material for records, has Dx9BuildPassBlock append their words, and asks again with fewer
 * records when the device can't express them. A block is one or two mask words followed by one
 * value per set bit, which lets Dx9StageGetPass find the next block by counting bits. Writer and
 * reader share this layout without any stored offsets inside a pass, so they must change together.
 */
#include "Engine/graphics/DxCommon/GrDx9Stage.h"

#include "Engine/graphics/DxCommon/GrDxStageBlock.h"

// Indexed by the material's operation number. Rows 5 and 19 both give operation 18, but 19 swaps
// the arguments; rows 13 and 15 both give 4, with 15 complementing the first.
const Dx9TextureOp Dx9TextureOpTable[24] = {
    {2, 0, 0}, {1, 0, 0}, {1, 0, 0}, {7, 0, 0},  {1, 0, 0}, {18, 0, 0}, {11, 0, 0}, {13, 0, 0},
    {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {15, 0, 0}, {1, 0, 0}, {4, 0, 0},  {5, 0, 0},  {4, 0, 1},
    {3, 0, 0}, {1, 0, 0}, {1, 0, 0}, {18, 1, 0}, {1, 0, 0}, {16, 0, 0}, {16, 1, 0}, {22, 0, 0},
};

// The Direct3D 8 translation reads these rows too, so an edit changes both back ends. Mode 7 (5,
// 6, 1) is source alpha over inverse source alpha, with the alpha test.
const Dx9BlendMode Dx9BlendModeTable[24] = {
    {0, 0, 0}, {2, 1, 1}, {2, 1, 1}, {2, 2, 0}, {5, 2, 1}, {2, 5, 1}, {2, 4, 0}, {5, 6, 1},
    {6, 5, 1}, {3, 4, 0}, {4, 3, 0}, {2, 6, 0}, {6, 2, 1}, {9, 1, 0}, {9, 3, 0}, {1, 4, 0},
    {1, 2, 0}, {2, 1, 1}, {2, 1, 1}, {5, 2, 1}, {2, 5, 1}, {5, 6, 1}, {6, 5, 1}, {1, 1, 0},
};

// The own colours suit the blend, so that full fog leaves the target as it was: black adds nothing
// in mode 3, white multiplies by one in mode 13, and mode 14 doubles the product, where 0x7F grey
// gives about one.
const Dx9BlendFog Dx9BlendFogTable[24] = {
    {0, 0}, {0, 0}, {0, 0},           {1, 0}, {1, 0}, {1, 0},           {1, 0},           {0, 0},
    {0, 0}, {1, 0}, {1, 0xFFFFFFFFu}, {1, 0}, {1, 0}, {1, 0xFFFFFFFFu}, {1, 0xFF7F7F7Fu}, {1, 0},
    {0, 0}, {0, 0}, {0, 0},           {1, 0}, {1, 0}, {0, 0},           {0, 0},           {0, 0},
};

namespace {

using namespace IGrDxStage;

// Pass flags the draw code reads.
constexpr uint32_t kPassNoColor = 0x4;
constexpr uint32_t kPassAlphaOnly = 0x8;
constexpr uint32_t kPassKeepLessEqual = 0x10;
constexpr uint32_t kPassBump = 0x400;
// Set for a record with a transform. DX_PASS_TEXTURED of the Direct3D 8 pass data has the same
// value but another meaning.
constexpr uint32_t kPassTransform = 0x800;

// Sampler state numbers.
enum : uint32_t {
    kSsAddressU = 1,
    kSsAddressV = 2,
    kSsMagFilter = 5,
    kSsMinFilter = 6,
    kSsMipFilter = 7,
    kSsLodBias = 8,
    kSsMaxAnisotropy = 10,
};

constexpr FilterStates kFilters = {kSsMagFilter, kSsMinFilter, kSsMipFilter, kSsLodBias,
                                   kSsMaxAnisotropy};
// View-space position, normal, and the eye vector reflected about the normal.
constexpr CoordCodes kCoords = {0x2C, 0x2B, 0x2028};

// Reads the sign bit of an unsigned word: 0xFFFFFFFF counts as -1.
bool Negative(uint32_t v) { return static_cast<int32_t>(v) < 0; }

}  // namespace

Dx9StageResult Dx9BuildStageBlocks(Array<uint32_t>* data, uint32_t s, const GrMatStage& r,
                                   const Dx9StageCaps& caps, bool* alphaRef) {
    // Two blocks, because Direct3D 9 keeps filters and addressing in sampler states, apart from
    // the texture-stage states.
    Block stage, sampler;
    bool bump = false;
    const uint32_t ops = StageOps(&stage, s, r, caps.compatFlags, &bump, alphaRef);
    if (ops != kOk) return static_cast<Dx9StageResult>(ops);

    const uint32_t sf = r.stageFlags;
    const bool setting1 = caps.setting12 == 1;
    // Setting 12 at 1 turns linear mip filtering on even where the device's own flag is off.
    PutFilters(&sampler, kFilters, sf, setting1, caps.linearMip || setting1, caps.capFlags, bump);

    if (r.texture != kNone) {
        if (sf & kSfProjected) {
            // Projection is accepted only for 3D coordinates from a negative set; an ordinary
            // texture coordinate set fails the pass.
            if (!(sf & kSf3dCoords) || !Negative(r.uvSet)) return DX9_STAGE_BAD_DATA;
            stage.Put(kTsTransformFlags, 0x100);
        }
        if (sf & kSfClampU) sampler.Put(kSsAddressU, 3);
        if (sf & kSfClampV) sampler.Put(kSsAddressV, 3);
    }
    // The stage block must come first: Dx9StageGetPass takes the first mask as the stage's and the
    // next as the sampler's.
    stage.Append(data, 1, Order::kLowFirst,
                 [&](uint32_t state, uint32_t* v) { return caps.stageDefault(s, state, v); });
    sampler.Append(data, 1, Order::kLowFirst, caps.samplerDefault);
    return DX9_STAGE_OK;
}

Dx9StageResult Dx9BuildBlendBlock(Array<uint32_t>* data, const GrMatStage& t, uint32_t descFlags,
                                  bool alphaRef, const Dx9StageCaps& caps) {
    const uint32_t m = t.colorOp;
    if (m >= 24) return DX9_STAGE_BAD_DATA;
    data->Append(0);  // the last stage: no states of its own
    data->Append(0);
    Block render;
    const Dx9BlendMode& row = Dx9BlendModeTable[m];
    PutBlend(&render, m, row);
    // Mode 12 follows its table row here and needs no material flag, unlike in the Direct3D 8
    // translation.
    if (m != 0 && row.alphaTest) PutAlphaTest(&render, m, alphaRef, m == 2 || m == 8);
    PutCullAndStencil(&render, descFlags);
    if (t.stageFlags & kSfWireframe) render.Put(kRsFillMode, 2);
    render.Append(data, 2, Order::kLowFirst, caps.renderDefault);
    return DX9_STAGE_OK;
}

Dx9StageResult Dx9BuildPassBlock(Array<uint32_t>* data, const GrMatStage* records, uint32_t n,
                                 uint32_t pass, uint32_t descFlags, const Dx9StageCaps& caps) {
    ASSERT(n >= 2 && n <= DX9_STAGE_MAX_RECORDS);
    const GrMatStage& end = records[n - 1];
    if (end.colorOp >= 24) return DX9_STAGE_BAD_DATA;
    data->Append(end.colorOp);
    // Reported as unsupported, not as bad data, so Dx9CompilePass tries again with fewer records.
    if (end.pixelProgram != kNone || end.vertexProgram != kNone) return DX9_STAGE_UNSUPPORTED;
    // Holds places for two words known only after the records are read. An index is kept because
    // appending can move the array's storage.
    const uint32_t flagsAt = data->Count();
    data->Append(0);
    data->Append(0);

    uint32_t flags = 0;
    if (pass != 0 && (descFlags & 0x44000000)) flags |= kPassKeepLessEqual;
    // The no-colour bits win: descFlags with both 0x20 and 0x40 gives only kPassNoColor.
    if (descFlags & 0x1800020)
        flags |= kPassNoColor;
    else if (descFlags & 0x40)
        flags |= kPassAlphaOnly;

    uint32_t keyFlags = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const GrMatStage& r = records[i];
        if ((r.stageFlags & 0x60) || (r.args & 0x30)) keyFlags |= 0x01;  // lit diffuse colour
        uint32_t word = kNone;
        if (r.texture != kNone) {
            // One textured record with this flag clears the depth flag for the whole pass.
            if (r.stageFlags & kSfKeepDepth) flags &= ~kPassKeepLessEqual;
            // Vector values above 7 name other vectors: a set beyond the
            // eight the vertex formats carry is bad data.
            if (!CoordSource(r, kCoords, &word)) return DX9_STAGE_BAD_DATA;
            const int32_t set = static_cast<int32_t>(r.uvSet);
            if (r.stageFlags & kSfProjected) word += 0x100;  // four components
            // The additions set separate bits. From a base of 0x2C with a negative set, no
            // transform gives 0x22C, projection as well gives 0x32C, and a 3D transform without
            // projection gives 0x1002C.
            if (r.transform != kNone)
                word += (r.stageFlags & kSf3dCoords) ? 0x10000 : 0x8000;
            else if (set < 0)
                word += 0x200;  // three components
        }
        data->Append(word);
    }
    (*data)[flagsAt + 1] = keyFlags;
    for (uint32_t i = 0; i < n; ++i) data->Append(records[i].texture);
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t t = records[i].transform;
        if (t != kNone) {
            flags |= kPassTransform;
            // Bump counts only on a record with a transform; kNone is stored unchanged, so it can
            // still be recognised.
            if (records[i].stageFlags & kSfBump) {
                flags |= kPassBump;
                t |= 0x100;
            }
        }
        data->Append(t);
    }
    bool alphaRef = false;
    for (uint32_t s = 0; s + 1 < n; ++s) {
        const Dx9StageResult r = Dx9BuildStageBlocks(data, s, records[s], caps, &alphaRef);
        if (r != DX9_STAGE_OK) return r;
    }
    const Dx9StageResult r = Dx9BuildBlendBlock(data, end, descFlags, alphaRef, caps);
    if (r != DX9_STAGE_OK) return r;
    (*data)[flagsAt] = flags;
    return DX9_STAGE_OK;
}

Dx9CompileResult Dx9CompilePass(Dx9StagePasses* p, uint32_t pass, const Dx9StageCaps& caps,
                                Dx9StageRecordProc records, void* context) {
    if (pass >= DX9_STAGE_MAX_PASSES) return DX9_COMPILE_TOO_MANY;
    // One record more than the stages, for the pass end: 2 stages ask for 3 records. With no
    // stages the count is 1 and the loop fails before calling the material.
    uint32_t count =
        caps.stageCount + 1 < DX9_STAGE_MAX_RECORDS ? caps.stageCount + 1 : DX9_STAGE_MAX_RECORDS;
    const uint32_t position = p->data.Count();
    GrMatStage out[DX9_STAGE_MAX_RECORDS];
    uint32_t descFlags = 0, isLast = 0;
    for (;;) {
        // The material may write only as many records as it is allowed.
        if (count < 2) return DX9_COMPILE_UNSUPPORTED;
        p->recordCounts[pass] = count;
        if (!records(context, pass, p->recordCounts, out, &descFlags, &isLast))
            return DX9_COMPILE_NO_PASS;
        // Read again because the callback replaces the allowance with the count it wrote.
        const uint32_t n = p->recordCounts[pass];
        if (n < 2 || n > count) {
            p->data.SetCount(position);
            return DX9_COMPILE_BAD_DATA;
        }
        const Dx9StageResult r = Dx9BuildPassBlock(&p->data, out, n, pass, descFlags, caps);
        if (r == DX9_STAGE_OK && n - 1 <= caps.stageCount) break;
        // Drops the partial words before the next attempt, so the pass still starts at position.
        p->data.SetCount(position);
        if (r == DX9_STAGE_BAD_DATA) return DX9_COMPILE_BAD_DATA;
        // Counts down from what the material wrote, not from what it was allowed: allowed 4 but
        // given 3, it next gets 2, then the loop ends as unsupported. The count shrinks on each
        // retry, so the loop terminates.
        count = n - 1;
    }
    p->positions[pass] = position;
    if (isLast) p->passCount = pass + 1;
    p->data.SetCapacity(p->data.Count(), p->data.Count());
    return DX9_COMPILE_OK;
}

// The view points into p.data; compiling another pass can move that storage, so fetch the view
// again afterwards.
void Dx9StageGetPass(const Dx9StagePasses& p, uint32_t pass, Dx9StagePass* out) {
    ASSERT(pass < DX9_STAGE_MAX_PASSES && out);
    const uint32_t n = p.recordCounts[pass];
    ASSERT(n >= 2 && n <= DX9_STAGE_MAX_RECORDS);
    const uint32_t* w = p.data.Data() + p.positions[pass];
    out->recordCount = n;
    out->blendMode = w[0];
    out->flags = w[1];
    out->keyFlags = w[2];
    // For n = 3 the arrays start at words 3, 6 and 9, and the first stage block at 12.
    out->coordWords = w + 3;
    out->textures = w + 3 + n;
    out->transformWords = w + 3 + 2 * n;
    w += 3 + 3 * n;
    // Includes stage n - 1, whose pair is two zero masks of one word each; skipping it would put
    // renderBlock two words early.
    for (uint32_t s = 0; s < n; ++s) {
        out->stageBlock[s] = w;
        // The mask plus one word per set bit: a mask of 0x5 makes a block of 3 words.
        out->stageCount[s] = 1 + static_cast<uint32_t>(std::popcount(w[0]));
        w += out->stageCount[s];
        out->samplerBlock[s] = w;
        out->samplerCount[s] = 1 + static_cast<uint32_t>(std::popcount(w[0]));
        w += out->samplerCount[s];
    }
    out->renderBlock = w;
    // Render states span two masks, so an empty render block still takes 2 words.
    out->renderCount = 2 + static_cast<uint32_t>(std::popcount(w[0]) + std::popcount(w[1]));
}

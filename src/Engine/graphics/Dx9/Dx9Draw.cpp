// Draw batches: the draw list, the walk over materials and passes, and the
// per-item device state (see Dx9Draw.h).

#include "Engine/graphics/Dx9/Dx9Draw.h"

#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/Dx9/Dx9Buf.h"
#include "Engine/graphics/Dx9/Dx9Shader.h"
#include "Engine/graphics/Dx9/Dx9Tex.h"
#include "Engine/graphics/DxCommon/GrDxDraw.h"
#include "Engine/graphics/GrMat4.h"

namespace {

// All-ones stands for "nothing" throughout: a stage without a texture, a built-in the shader does
// not use, an empty draw list, and no camera loaded yet.
constexpr uint32_t kNone = 0xFFFFFFFFu;
// Depth bias step of a later pass: -1/65535.
constexpr float kBiasStep = -1.5259022e-05f;
// D3DFVF_DIFFUSE: vertices that bring their own colour are not lit.
constexpr uint32_t kFvfDiffuse = 0x40;
// Direct3D's D3DCMPFUNC numbers, written to D3DRS_ZFUNC as they are.
constexpr uint32_t kZEqual = 3, kZLessEqual = 4, kZAlways = 8;

// One process-wide instance shared by all devices, which works because the back end runs on one
// thread. The arrays are reused from batch to batch to avoid allocating for each.
struct DrawModule {
    Array<Dx9DrawItem> items{ArrayStep{GR_DX_ITEM_STEP}};
    // Index in items where the walk starts, not necessarily 0; kNone when the last build gave
    // nothing to draw.
    uint32_t first = kNone;
    // Scratch space for LoadWorld at 12 floats a bone, so 48 floats are four bones.
    Array<float> palette{ArrayStep{48}};
    // Limits the bad-slot message to one until Dx9DrawShutdown; otherwise a faulty material would
    // log on every draw.
    bool slotLogged = false;
};

DrawModule& pModule() {
    static DrawModule m;
    return m;
}

void Check(HRESULT hr, int32_t line) { Dx9CheckResult(hr, "Dx9Draw", line); }

// SetRenderState takes a DWORD, so a float state travels as its bit pattern: 1.0f becomes
// 0x3F800000. Copying with memcpy avoids the undefined behaviour of a pointer cast.
uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

float Float(uint32_t b) {
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

using Counters = GrDxDrawCounters;

// The render state through a cache of the draw state; checked calls.
void SetCached(Dx9Device* d, D3DRENDERSTATETYPE state, uint32_t value, uint32_t* cache,
               bool checked, int32_t line) {
    // The skip is right only while the cache matches the device. Code that sets one of these
    // states elsewhere must update the cache too, or the next change here may be dropped.
    if (*cache == value) return;
    *cache = value;
    HRESULT hr = d->d3d->SetRenderState(state, value);
    if (checked) Check(hr, line);
}

// Turns the pass's slot numbers into texture ids through the item's texture set. With ids {7, 9}
// and stage slots {1, kNone}, the stages become {9, kNone}; slot 2 would lie past the set and bind
// nothing.
void BindTextureSet(Dx9Device* d, const Dx9DrawItem& item, const Dx9PassDesc& pass) {
    uint32_t count = 0;
    const uint32_t* ids = nullptr;
    if (item.texSet && d->cb && d->cb->textureSetGetTextures)
        d->cb->textureSetGetTextures(item.texSet[2], &count, &ids);
    // Without an id list the set counts as empty, so the test below sends every named slot to the
    // logging path and ids is not dereferenced.
    if (!ids) count = 0;
    uint32_t stages[DX9_PASS_STAGES];
    const uint32_t n = pass.stageCount < DX9_PASS_STAGES ? pass.stageCount : DX9_PASS_STAGES;
    for (uint32_t st = 0; st < n; ++st) {
        const uint32_t slot = pass.stageTexture[st];
        if (slot == kNone) {
            stages[st] = kNone;
        } else if (slot < count) {
            stages[st] = ids[slot];
        } else {
            // Material files name the slot: a slot past the set binds nothing.
            DrawModule& m = pModule();
            if (!m.slotLogged) {
                m.slotLogged = true;
                LogPrintfA(kLogError,
                           "Dx9: texture slot %u of stage %u beyond the %u textures of set %u; "
                           "nothing bound",
                           slot, st, count, item.texSet ? item.texSet[2] : kNone);
            }
            stages[st] = kNone;
        }
    }
    // Word 3 of the texture-set record holds a float stored as bits, hence the reinterpretation
    // rather than a numeric conversion.
    const float nearest = item.texSet ? Float(item.texSet[3]) : 0.0f;
    Dx9TexBindStages(d, n, stages, nearest);
}

// Fills the camera part of the draw state, which DrawItem then reuses for following items with the
// same camera id. FinishBatch drops the id, so each batch reads its camera afresh even if the
// number is unchanged.
void SetCamera(Dx9Device* d, Dx9DrawState& s, uint32_t camera) {
    s.camera = camera;
    float view[16], proj[16];
    GrDxCameraView(d->cb, camera, view, proj, s.cameraPos);
    float vp[16];
    MatMultiply4(vp, view, proj);
    if (d->clipActive && (d->adapter.compat & DX9_COMPAT_NO_CLIP_PLANES)) {
        // The device's planes are not used: clip with the near plane of an
        // oblique projection instead, which takes exactly one plane.
        ASSERTMSG(d->clipActive == 1, "more than one clip plane with oblique clipping");
        GrDxObliqueClip(view, proj, &d->clipPlanes[0]);
        // The projection now carries the clip plane, so the product made above is out of date and
        // must be formed again.
        MatMultiply4(vp, view, proj);
    } else if (d->clipActive && camera != Dx9GetClipPlaneSpace(d)) {
        // Points go to clip space by the view-projection matrix, but planes need its inverse
        // transpose to keep the same points on the same side. The work is skipped when the planes
        // are already in this camera's space.
        float t[16];
        std::memcpy(t, vp, sizeof t);
        MatInverse4(t);
        MatTranspose4(t);
        Dx9SetClipPlaneSpace(d, t, camera);
    }
    std::memcpy(s.view, view, sizeof view);
    std::memcpy(s.projection, proj, sizeof proj);
    std::memcpy(s.viewProj, vp, sizeof vp);
}

// The world matrix of the item; loads the part's bone palette when bound.
void LoadWorld(Dx9Device* d, Dx9DrawState& s, const Dx9DrawItem& item, float world[16]) {
    // These vertices are already in their final space, so neither a world matrix nor a bone
    // palette is fetched.
    if (item.preTransformed) {
        GrDxIdentity(world);
        return;
    }
    ASSERTMSG(d->cb && d->cb->modelGetTransforms, "no part matrices");
    uint32_t count = 0;
    const float(*matrices)[16] = nullptr;
    d->cb->modelGetTransforms(item.record[2], item.record[3], &count, &matrices);
    ASSERTMSG(count >= 1 && matrices, "model part without matrices");
    std::memcpy(world, matrices[0], 16 * sizeof(float));
    // The register word comes from the program bound for this item, so Dx9BindVertexProgram must
    // have run first. kNone means the program reads no bones and the first matrix alone is enough.
    const uint32_t word = s.registers[kGrBones];
    if (word == kNone) return;
    // A palette past the device's registers could not be loaded at all.
    uint32_t n = count;
    // A capacity of 0 applies no limit here; with a capacity of 20, a part of 25 bones loads its
    // first 20.
    if (d->boneCapacity && n > d->boneCapacity) n = d->boneCapacity;
    // Each bone as three registers: the rows of the engine's 3x4 transform,
    // which are the first three columns of the 4x4 matrix.
    Array<float>& palette = pModule().palette;
    palette.Clear();
    palette.GrowCount(n * 12);
    // The loop transposes while copying: for bone 1, r = 2, c = 3, palette[23] takes
    // matrices[1][14]. Elements 12 to 14 of each matrix thus become the fourth components of its
    // three registers.
    for (uint32_t b = 0; b < n; ++b)
        for (uint32_t r = 0; r < 3; ++r)
            for (uint32_t c = 0; c < 4; ++c) palette[b * 12 + r * 4 + c] = matrices[b][c * 4 + r];
    // The high half holds the register count and the low half the first register: 20 bones give
    // 60, or 0x003C0000 plus the start.
    Dx9SetVsConsts(d, ((3 * n) << 16) | (word & 0xFFFF), palette.Data());
}

// Works out the depth states from the general rule first and then lets the specific flags override
// it; the order of the steps decides which flag wins.
void SetDepth(Dx9Device* d, Dx9DrawState& s, uint32_t pass, uint32_t passFlags, uint32_t drawFlags,
              uint32_t matFlags) {
    uint32_t zEnable = 1, zFunc, zWrite;
    if (d->noDepth) {
        zFunc = kZAlways;
        zWrite = 0;
    } else {
        // The first pass lays down depth, and later passes test for equality so that they touch
        // only the pixels it left visible. Either keep flag retains LESSEQUAL for a later pass.
        zFunc = (pass > 0 && !(passFlags & DX9_PASS_KEEP_LESSEQUAL) &&
                 !(drawFlags & DX9_DRAWF_KEEP_LESSEQUAL))
                    ? kZEqual
                    : kZLessEqual;
        // Any bit of 0x3800000 stops depth writes. Bit 0x4000000 stops them too, unless 0x400000
        // is also set and the item is not sorted: 0x4400000 writes depth when unsorted and does
        // not when sorted.
        const bool noWrite = (matFlags & 0x3800000u) ||
                             ((matFlags & 0x4000000u) &&
                              (!(matFlags & 0x400000u) || (drawFlags & DX9_DRAWF_SORTED)));
        zWrite = noWrite ? 0 : 1;
    }
    if ((matFlags & DX9_MATF_NO_DEPTH_WRITE) || (passFlags & DX9_PASS_NO_DEPTH_WRITE)) zWrite = 0;
    if ((matFlags & DX9_MATF_NO_DEPTH_TEST) || (passFlags & DX9_PASS_NO_DEPTH_TEST)) zEnable = 0;
    // Coming last, this replaces even the ALWAYS chosen for a device without depth.
    if (drawFlags & DX9_DRAWF_ZEQUAL) zFunc = kZEqual;
    SetCached(d, D3DRS_ZFUNC, zFunc, &s.zFunc, true, __LINE__);
    SetCached(d, D3DRS_ZWRITEENABLE, zWrite, &s.zWrite, true, __LINE__);
    SetCached(d, D3DRS_ZENABLE, zEnable, &s.zEnable, true, __LINE__);
    // Each later pass is pulled a step nearer to the viewer, for example about -3.05e-05 for pass
    // 2, so that it does not fight with the surface under it. The first pass has no bias.
    const float bias = (pass > 0 && (matFlags & DX9_MATF_DEPTH_BIAS))
                           ? static_cast<float>(pass) * kBiasStep
                           : 0.0f;
    if (Bits(bias) != Bits(s.depthBias)) {
        s.depthBias = bias;
        Check(d->d3d->SetRenderState(D3DRS_DEPTHBIAS, Bits(bias)), __LINE__);
    }
}

// Draws one item with the pass in force; fresh: a run or pass began with it.
void DrawItem(Dx9Device* d, const Dx9DrawItem& item, const Dx9PassDesc& pass, uint32_t passNo,
              bool fresh, Counters* counters) {
    // Leaves before any state is touched, so the caches still describe the device.
    if (!item.vertices) return;
    Dx9DrawState& s = d->draw;
    const uint32_t* rec = item.record;
    s.record = rec;
    const uint32_t drawFlags = rec[7];
    const uint32_t matFlags = item.material[3];

    // A new run must rebind even when the texture set is the same, because another material or
    // pass may map its stages to other slots.
    if (fresh || item.texSet != s.texSet || passNo != s.pass) {
        s.texSet = item.texSet;
        s.pass = passNo;
        BindTextureSet(d, item, pass);
        counters->TexChange(passNo);
    }

    const bool lit = (matFlags & DX9_MATF_LIT) && !(item.vertices->code & kFvfDiffuse);
    if (lit) {
        Dx9SelectLights(d, rec[10], drawFlags, &s);
    } else {
        // The counts go into the shader key below, so those of the previous lit item must not
        // remain.
        s.dirCount = 0;
        s.pointCount = 0;
    }

    uint32_t overrideCount = 0;
    // The pointer starts at byte 44, just after word 10. The count is read from behind it with the
    // reader, since its offset depends on the width of the stored pointer.
    ByteReader r(rec, kDdiSizeDraw);
    r.Skip(44);
    const auto* overrides = reinterpret_cast<const Dx9LocalConst*>(DdiGetPtr(r));
    overrideCount = overrides ? r.U32() : 0;
    // A shader key holds at most 7 lights of a kind: the 7 highest of the held ones.
    const uint32_t dirKey = s.dirCount < 7 ? s.dirCount : 7;
    const uint32_t pointKey = s.pointCount < 7 ? s.pointCount : 7;
    // Must come before every constant load: it fills s.registers, which tells the loaders below
    // where this program expects each value.
    if (!Dx9BindVertexProgram(d, item.material[2], drawFlags, passNo, item.vertices->code, dirKey,
                              pointKey, overrides, overrideCount, s.registers))
        return;  // no shader for the key: logged by the cache
    if (lit) Dx9SetLightConsts(d, &s);

    // Direct3D's channel mask: 8 is alpha alone, 15 all four channels. The no-colour flag wins if
    // both are set.
    const uint32_t colorWrite = (pass.flags & DX9_PASS_NO_COLOR)     ? 0
                                : (pass.flags & DX9_PASS_ALPHA_ONLY) ? 8
                                                                     : 15;
    SetCached(d, D3DRS_COLORWRITEENABLE, colorWrite, &s.colorWrite, false, __LINE__);
    if (matFlags & DX9_MATF_FACTOR_ZERO)
        SetCached(d, D3DRS_TEXTUREFACTOR, 0, &s.texFactor, false, __LINE__);
    else if (matFlags & DX9_MATF_FACTOR_COLOR)
        SetCached(d, D3DRS_TEXTUREFACTOR, rec[8], &s.texFactor, false, __LINE__);

    float color[4];
    GrDxColorFloats(rec[8], color);
    Dx9LoadBuiltin(d, &s, kGrModelColor, color);

    // Fog turned off for the whole device is folded into the item's flags, so one comparison with
    // the last applied flags covers both causes.
    const uint32_t flags = drawFlags | (d->fogOn ? 0u : uint32_t{DX9_DRAWF_NO_FOG});
    GrDxDrawFlagStates(
        &s.drawFlags, flags, DX9_DRAWF_NO_FOG, DX9_DRAWF_NO_MULTISAMPLE,
        d->msType != D3DMULTISAMPLE_NONE, [d](uint32_t state, uint32_t value) {
            Check(d->d3d->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value), __LINE__);
        });

    SetDepth(d, s, passNo, pass.flags, drawFlags, matFlags);

    Dx9LoadBuiltin(d, &s, kGrHazeColor, d->fogColorF);
    Dx9LoadBuiltin(d, &s, kGrHazeHeight, d->heightBand);
    // For fog from 100 to 300 the last two values are 0.005 and 1.5.
    const float haze[4] = {d->fogStart, d->fogEnd, d->fogScale, d->fogOffset};
    Dx9LoadBuiltin(d, &s, kGrHazeParams, haze);

    if (rec[6] != s.camera) SetCamera(d, s, rec[6]);
    // The matrices are loaded for each item even if the camera stayed, since a newly bound program
    // may keep them in other registers.
    Dx9LoadMatrix(d, &s, kGrView, s.view);
    Dx9LoadMatrix(d, &s, kGrProjection, s.projection);
    Dx9LoadMatrix(d, &s, kGrViewProj, s.viewProj);

    float world[16];
    LoadWorld(d, s, item, world);
    Dx9LoadBuiltin(d, &s, kGrCameraPosition, s.cameraPos);
    float wv[16], wvp[16];
    // The world matrix is the left factor: vertices pass through it first, then through view and
    // projection.
    MatMultiply4(wv, world, s.view);
    MatMultiply4(wvp, world, s.viewProj);
    Dx9LoadMatrix(d, &s, kGrWorld, world);
    Dx9LoadMatrix(d, &s, kGrWorldView, wv);
    Dx9LoadMatrix(d, &s, kGrWorldViewProj, wvp);

    if (pass.pixelConstCount) Dx9SetPixelConsts(d, &s, pass, item);
    Dx9SetTimeConst(d, &s);
    if (pass.flags & DX9_PASS_TEX_TRANSFORMS)
        Dx9SetTexTransforms(d, item, &s, pass.coordWords, pass.transformWords);
    if (pass.flags & DX9_PASS_BUMP_MATRICES)
        Dx9SetBumpMatrices(d, item, pass.coordCount, pass.transformWords);

    Dx9BindStream(d, item.vertices);
    uint32_t vFirst = 0, vCount = 0;
    Dx9AllocRange(item.vertices, &vFirst, &vCount);
    HRESULT hr;
    if (item.indices) {
        Dx9BindIndices(d, item.indices);
        uint32_t iFirst = 0, iCount = 0;
        Dx9AllocRange(item.indices, &iFirst, &iCount);
        // The item's first vertex is passed as the base, so its indices count from its own
        // vertices and not from the start of the shared buffer. 36 indices make 12 triangles.
        hr = d->d3d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, static_cast<INT>(vFirst), 0,
                                          item.vertexCount, iFirst, iCount / 3);
    } else {
        hr = d->d3d->DrawPrimitive(D3DPT_TRIANGLELIST, vFirst, vCount / 3);
    }
    // The flag makes Walker::Stop end the walk, and Dx9DrawBatch then returns the driver error.
    if (hr == D3DERR_DRIVERINTERNALERROR) Dx9SetDriverError(d);
    ++counters->draws;
}

// Unbinds what the batch bound and clears the matching caches, so that the next batch does not
// take a binding for still in force. The render-state caches stay, as the device keeps those
// values.
void FinishBatch(Dx9Device* d, const Counters& counters) {
    Dx9DrawState& s = d->draw;
    Check(d->d3d->SetStreamSource(0, nullptr, 0, 0), __LINE__);
    Check(d->d3d->SetIndices(nullptr), __LINE__);
    d->inBatch = false;
    Dx9TexUnbindStages(d);
    d->d3d->SetPixelShader(nullptr);
    d->d3d->SetVertexShader(nullptr);
    // These pointers refer to records of the finished batch. A later record at the same address
    // would otherwise compare equal and be mistaken for the one in force.
    s.texSet = nullptr;
    s.camera = kNone;
    s.material = nullptr;
    s.record = nullptr;
    d->indexBuffer = nullptr;
    d->streamBuffer = nullptr;
    if (d->shaders) {
        d->shaders->vertexShader = nullptr;
        d->shaders->shadow.pixelShader = nullptr;
    }
    counters.Report(d->cb);
}

// The batch's side of the shared walk: the run is the material record in force.
struct Walker {
    Dx9Device* d;
    Counters* counters;
    Dx9PassDesc pass;
    // Checked through the shared walk, so an error raised inside DrawItem ends the batch early.
    bool Stop() const { return d->driverError || d->lost; }
    bool InRun(const Dx9DrawItem& item) const { return item.material == d->draw.material; }
    void StartRun(const Dx9DrawItem& item) { d->draw.material = item.material; }
    // Stores the pass description that Draw hands to DrawItem, so Draw relies on a BeginPass that
    // returned true. False means the material's program gave no such pass.
    bool BeginPass(const Dx9DrawItem&, uint32_t passNo, bool* last) {
        if (!Dx9DrawProgramPass(d, d->draw.material[2], passNo, &pass, last)) return false;
        d->draw.stageCount = pass.stageCount;
        d->draw.coordCount = pass.coordCount;
        return true;
    }
    // With no material in force, InRun matches no item that has one.
    void AbandonRun() { d->draw.material = nullptr; }
    void Draw(const Dx9DrawItem& item, uint32_t passNo, bool fresh) {
        DrawItem(d, item, pass, passNo, fresh, counters);
    }
};

}  // namespace

uint32_t Dx9BuildDrawList(Dx9Device* d, const uint32_t* header) {
    DrawModule& m = pModule();
    // The callback makes each record's geometry resident and returns its item, with the vertex
    // code as part of the list's key. Buffers are therefore prepared before the batch starts to
    // draw.
    m.first = GrDxBuildDrawList(
        &m.items, header,
        [d](const uint32_t* rec, const uint32_t* texSet, const uint32_t* material, uint32_t* key) {
            Dx9Resident res;
            if (rec[1] == DDI_OP_DRAW_GEOSET)
                Dx9MakeGeosetResident(d, material[3], rec, &res);
            else
                Dx9MakeDynasetResident(d, rec, &res);
            *key = res.code;
            return Dx9DrawItem{rec,          texSet,      material,        res.preTransformed,
                               res.vertices, res.indices, res.vertexCount, kNone};
        });
    return m.first;
}

// The array belongs to the module and is refilled by the next build, so the pointer must not be
// kept beyond that or past Dx9DrawShutdown.
const Dx9DrawItem* Dx9DrawItems(uint32_t* count) {
    *count = pModule().items.Count();
    return pModule().items.Data();
}

// Opens the scene if needed, builds the list, walks it by material and pass, then unbinds
// everything. The early returns lie before inBatch is set, so they need no FinishBatch.
uint32_t Dx9DrawBatch(Dx9Device* d, const uint32_t* header) {
    ASSERTMSG(d->d3d != nullptr, "draw batch without a Direct3D device");
    if (!d->inScene) {
        const uint32_t result = Dx9BeginScene(d);
        if (result != DDI_RESULT_OK) return result;
    }
    if (d->lost) return DDI_RESULT_LOST;
    Dx9DrawState& s = d->draw;
    // A separate flag is needed because any 32-bit value can be a real colour, which leaves none
    // to mean "not set yet".
    if (!s.ambientKnown || header[2] != s.ambientColor) {
        s.ambientKnown = true;
        s.ambientColor = header[2];
        Check(d->d3d->SetRenderState(D3DRS_AMBIENT, header[2]), __LINE__);
    }
    uint32_t cur = Dx9BuildDrawList(d, header);
    if (cur == kNone) return DDI_RESULT_OK;
    if (d->driverError) return DDI_RESULT_DRIVER_ERROR;

    d->inBatch = true;
    Counters counters;
    Walker walker{d, &counters, {}};
    GrDxWalkDrawList(pModule().items.Data(), cur, walker);
    FinishBatch(d, counters);
    return d->driverError ? DDI_RESULT_DRIVER_ERROR : DDI_RESULT_OK;
}

// Puts the caches back to a fresh device's defaults. It has to accompany a device reset, or
// SetCached would skip states the device has lost. The light table lies outside this structure and
// survives.
void Dx9ResetDrawState(Dx9Device* d) { d->draw = Dx9DrawState{}; }

void Dx9ForgetDeclaration(Dx9Device* d) {
    // All-ones serves as a vertex format no draw uses, so the next one counts as a change.
    if (d->shaders) d->shaders->fvf = 0xFFFFFFFFu;
}

// Returns the module to its starting state; the arrays can grow again if drawing resumes.
void Dx9DrawShutdown() {
    DrawModule& m = pModule();
    m.items.Free();
    m.palette.Free();
    m.first = kNone;
    m.slotLogged = false;
    Dx9DrawConstShutdown();
}

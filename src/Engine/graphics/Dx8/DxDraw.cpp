// Draw batches of the Direct3D 8 back end (see DxDraw.h). The record reading,
// regrouping and the walk by material and pass are shared with the Direct3D 9
// back end (GrDxDraw.h); each run draws either through the fixed-function
// pipeline or through a vertex shader.

#include "Engine/graphics/Dx8/DxDraw.h"

#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/Dx8/DxBuf.h"
#include "Engine/graphics/Dx8/DxDev.h"
#include "Engine/graphics/Dx8/DxShader.h"
#include "Engine/graphics/Dx8/DxTex.h"
#include "Engine/graphics/Dx8/DxVs.h"
#include "Engine/graphics/DxCommon/GrDxDraw.h"
#include "Engine/graphics/DxCommon/GrDxGuard.h"
#include "Engine/graphics/GrMat4.h"

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kZEqual = 3, kZLessEqual = 4, kZAlways = 8;
constexpr uint32_t kFvfDiffuse = 0x40;
constexpr uint32_t kFvfLastBetaUbyte4 = 0x1000;
constexpr uint32_t kPaletteReg = 75;
constexpr uint32_t kFactorReg = 70;
constexpr D3DTRANSFORMSTATETYPE kWorld = static_cast<D3DTRANSFORMSTATETYPE>(256);

// Material flags the batch reads.
enum : uint32_t {
    kMatNoDepthTest = 0x80,
    kMatNoDepthWrite = 0x100,
    kMatBump = 0x4000,
    kMatFactorColor = 0x20000,
    kMatFactorZero = 0x40000,
    kMatLit = 0x80000,
    kMatEqualDepth = 0x4000000,
    kMatShader = 0x20000000,
};
// Draw flags.
enum : uint32_t {
    kDrawZEqual = 0x4,
    kDrawKeepLessEqual = 0x40,
    kDrawNoFog = 0x100,
    kDrawNoMultisample = 0x200,
    kDrawSorted = 0xe0000,
};

struct DrawModule {
    Array<DxDrawItem> items{ArrayStep{GR_DX_ITEM_STEP}};
    uint32_t first = kNone;
    Array<float> palette{ArrayStep{48}};
    bool slotLogged = false;
    bool noShaderLogged = false;
};

DrawModule& Module() {
    static DrawModule m;
    return m;
}

using Counters = GrDxDrawCounters;

void SetTransform(DxDevice* d, D3DTRANSFORMSTATETYPE t, const float m[16], bool checked) {
    D3DMATRIX dm;
    std::memcpy(&dm, m, sizeof dm);
    const HRESULT hr = d->d3d->SetTransform(t, &dm);
    if (checked) DX_CHECK(hr);
}

// A render state through a cache of the draw state.
void SetCached(DxDevice* d, D3DRENDERSTATETYPE state, uint32_t value, uint32_t* cache,
               bool checked) {
    if (*cache == value) return;
    *cache = value;
    const HRESULT hr = d->d3d->SetRenderState(state, value);
    if (checked) DX_CHECK(hr);
}

// ---- Guarded draw calls ----------------------------------------------------------------
// A driver fault inside a draw must not end the program (GrDxGuard).

struct DrawCall {
    bool indexed;
    UINT start, minIndex, vertices, primitives;
};

// The draw under the guard; false when it raised an exception.
bool GuardedDraw(IDirect3DDevice8* dev, const DrawCall& c, HRESULT* hr) {
    return GrDxGuard([&] {
        *hr = c.indexed ? dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, c.minIndex, c.vertices,
                                                    c.start, c.primitives)
                        : dev->DrawPrimitive(D3DPT_TRIANGLELIST, c.start, c.primitives);
    });
}

void BindTextureSet(DxDevice* d, const DxDrawItem& item, uint32_t count, const uint32_t* map) {
    ASSERTMSG(count >= 2 && count <= 8, "texture set bound for a pass without stages");
    uint32_t n = 0;
    const uint32_t* ids = nullptr;
    if (item.texSet && d->cb && d->cb->textureSetGetTextures)
        d->cb->textureSetGetTextures(item.texSet[2], &n, &ids);
    if (!ids) n = 0;
    uint32_t stages[8];
    for (uint32_t s = 0; s + 1 < count; ++s) {
        const uint32_t slot = map[s];
        if (slot == kNone) {
            stages[s] = kNone;
        } else if (slot < n) {
            stages[s] = ids[slot];
        } else {
            // Material files name the slot: a slot past the set binds nothing.
            if (!Module().slotLogged) {
                Module().slotLogged = true;
                LogPrintfA(kLogError,
                           "Dx: texture slot %u of stage %u beyond the %u textures of set %u; "
                           "nothing bound",
                           slot, s, n, item.texSet ? item.texSet[2] : kNone);
            }
            stages[s] = kNone;
        }
    }
    DxTexBindStages(d, count - 1, stages);
}

void SetDepth(DxDevice* d, DxDrawState& s, uint32_t pass, uint32_t drawFlags, uint32_t matFlags) {
    uint32_t zEnable = 1, zFunc, zWrite;
    if (d->noDepth) {
        zFunc = kZAlways;
        zWrite = 0;
    } else if ((matFlags & kMatEqualDepth) && (s.passStageFlags & 0x80000)) {
        zFunc = kZEqual;
        zWrite = 0;
    } else {
        zFunc = (pass == 0 || (matFlags & 0x44000000u) || (drawFlags & kDrawKeepLessEqual))
                    ? kZLessEqual
                    : kZEqual;
        const bool noWrite =
            (matFlags & 0x3800000u) ||
            ((matFlags & kMatEqualDepth) && (!(matFlags & 0x400000u) || (drawFlags & kDrawSorted)));
        zWrite = noWrite ? 0 : 1;
    }
    if (matFlags & kMatNoDepthWrite) zWrite = 0;
    if (matFlags & kMatNoDepthTest) zEnable = 0;
    if (drawFlags & kDrawZEqual) zFunc = kZEqual;
    SetCached(d, D3DRS_ZFUNC, zFunc, &s.zFunc, true);
    SetCached(d, D3DRS_ZWRITEENABLE, zWrite, &s.zWrite, true);
    SetCached(d, D3DRS_ZENABLE, zEnable, &s.zEnable, true);
}

void SetLights(DxDevice* d, DxDrawState& s, uint32_t mask, bool lit) {
    if (s.shaderMode == 0) {
        SetCached(d, D3DRS_LIGHTING, lit ? 1 : 0, &s.lighting, true);
        if (!lit) return;
        // A slot whose light was left off (type 0) is never switched on: the
        // device would light it as a default light.
        for (uint32_t i = 0; i < DX_LIGHT_SLOTS; ++i)
            if (d->lights[i].Type == 0) mask &= ~(1u << i);
        // Highest differing light first, until both masks agree.
        for (uint32_t diff = mask ^ s.enabledLights; diff; diff = mask ^ s.enabledLights) {
            const uint32_t i = 31 - static_cast<uint32_t>(__builtin_clz(diff));
            DX_CHECK(d->d3d->LightEnable(i, (mask >> i) & 1));
            s.enabledLights ^= 1u << i;
        }
        return;
    }
    if (mask == s.shaderLights) return;
    s.shaderLights = mask;
    s.dirCount = 0;
    s.pointCount = 0;
    float ambient[4] = {0, 0, 0, 1};
    for (uint32_t i = DX_LIGHT_SLOTS; i-- > 0;) {
        if (!((mask >> i) & 1)) continue;
        const D3DLIGHT8& l = d->lights[i];
        ambient[0] += l.Ambient.r;
        ambient[1] += l.Ambient.g;
        ambient[2] += l.Ambient.b;
        ambient[3] += l.Ambient.a;
        if (l.Type == D3DLIGHT_DIRECTIONAL && s.dirCount < DX_LIGHTS_PER_KIND) {
            const float dir[4] = {l.Direction.x, l.Direction.y, l.Direction.z, 0};
            const float diffuse[4] = {l.Diffuse.r, l.Diffuse.g, l.Diffuse.b, l.Diffuse.a};
            DxSetVsReg1(d, 18 + s.dirCount, dir);
            DxSetVsReg1(d, 26 + s.dirCount, diffuse);
            ++s.dirCount;
        } else if (l.Type == D3DLIGHT_POINT && s.pointCount < DX_LIGHTS_PER_KIND) {
            // A light without linear attenuation reaches no farther in the shader.
            const float inv = l.Attenuation1 != 0 ? 1.0f / l.Attenuation1 : 0.0f;
            const float pos[4] = {l.Position.x, l.Position.y, l.Position.z, inv};
            const float color[4] = {l.Diffuse.r, l.Diffuse.g, l.Diffuse.b, l.Range};
            DxSetVsReg1(d, 34 + s.pointCount, pos);
            DxSetVsReg1(d, 42 + s.pointCount, color);
            ++s.pointCount;
        }
    }
    DxSetVsReg1(d, 17, ambient);
}

void SetCamera(DxDevice* d, DxDrawState& s, uint32_t camera) {
    s.camera = camera;
    float view[16], proj[16];
    GrDxCameraView(d->cb, camera, view, proj, s.cameraPos);
    SetTransform(d, D3DTS_VIEW, view, true);
    if (d->clipActive && (d->adapter.compat & DX_COMPAT_NO_CLIP_PLANES)) {
        // The device's planes are not used: clip with the near plane of an
        // oblique projection instead, which takes exactly one plane.
        ASSERTMSG(d->clipActive == 1, "more than one clip plane with oblique clipping");
        GrDxObliqueClip(view, proj, &d->clipPlanes[0]);
    }
    SetTransform(d, D3DTS_PROJECTION, proj, true);
    std::memcpy(s.view, view, sizeof view);
    std::memcpy(s.projection, proj, sizeof proj);
}

// The first three rows of the transpose (three registers) or all four.
void Transposed(const float m[16], float out[16]) {
    std::memcpy(out, m, 16 * sizeof(float));
    MatTranspose4(out);
}

void SetShaderMatrices(DxDevice* d, const DxDrawItem& item, DxDrawState& s, uint32_t needs) {
    float world[16];
    if (item.preTransformed) {
        GrDxIdentity(world);
    } else {
        ASSERTMSG(d->cb && d->cb->modelGetTransforms, "no part matrices");
        uint32_t count = 0;
        const float(*matrices)[16] = nullptr;
        d->cb->modelGetTransforms(item.record[2], item.record[3], &count, &matrices);
        ASSERTMSG(count >= 1 && matrices, "model part without matrices");
        std::memcpy(world, matrices[0], sizeof world);
        // Three registers per bone: the rows of the part's 3x4 transform,
        // as many as the registers above the palette hold.
        const uint32_t capacity = (DX_VS_CONSTS - kPaletteReg) / 3;
        const uint32_t n = count < capacity ? count : capacity;
        Array<float>& palette = Module().palette;
        palette.Clear();
        palette.GrowCount(n * 12);
        for (uint32_t b = 0; b < n; ++b)
            for (uint32_t r = 0; r < 3; ++r)
                for (uint32_t c = 0; c < 4; ++c)
                    palette[b * 12 + r * 4 + c] = matrices[b][c * 4 + r];
        DX_CHECK(d->d3d->SetVertexShaderConstant(kPaletteReg, palette.Data(), 3 * n));
    }
    float t[16], m[16];
    if (needs & 0x1) DxSetVsReg1(d, 69, s.cameraPos);
    if (needs & 0x4) {
        // World to clip: the skinned shaders' world-space positions and the
        // material programs' "grViewProj" rows take the view and projection.
        MatMultiply4(m, s.view, s.projection);
        Transposed(m, t);
        DxSetVsReg4(d, 13, t);
    }
    if (needs & 0x8) {
        Transposed(world, t);
        DxSetVsReg3(d, 4, t);
    }
    if (needs & 0x2) {
        Transposed(s.view, t);
        DxSetVsReg3(d, 7, t);
    }
    if (needs & 0x10) {
        MatMultiply4(m, world, s.view);
        Transposed(m, t);
        DxSetVsReg3(d, 10, t);
    }
    if (needs & 0x20) {
        MatMultiply4(m, world, s.view);
        MatMultiply4(m, m, s.projection);
        Transposed(m, t);
        DxSetVsReg4(d, 0, t);
    }
    DxUploadVsConsts(d, &s);
}

void SetTexTransforms(DxDevice* d, const DxDrawItem& item, DxDrawState& s) {
    const uint32_t n = s.stageCount - 1;
    if (!d->cb || !d->cb->modelGetTextureTransforms || n == 0) return;
    uint32_t full[8] = {};
    for (uint32_t i = 0; i < n; ++i) full[i] = (s.stageFlags[i] >> 24) & 1;
    const float(*matrices)[16] = nullptr;
    d->cb->modelGetTextureTransforms(item.record[2], n, s.transforms, full, &matrices);
    if (!matrices) return;
    for (uint32_t i = 0; i < n; ++i) {
        if (s.transforms[i] == kNone) continue;
        if (s.shaderMode) {
            float t[16];
            Transposed(matrices[i], t);
            DxSetVsReg4(d, 50 + 4 * i, t);
        } else {
            SetTransform(d, static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + i), matrices[i],
                         true);
        }
    }
}

void SetBumpMatrices(DxDevice* d, const DxDrawItem& item, const DxDrawState& s) {
    const uint32_t n = s.stageCount - 1;
    if (!d->cb || !d->cb->modelGetStageTransforms || n == 0) return;
    const float(*rows)[4] = nullptr;
    d->cb->modelGetStageTransforms(item.record[2], n, s.transforms, &rows);
    if (!rows) return;
    for (uint32_t i = 0; i < n; ++i) {
        if (s.transforms[i] == kNone || !(s.stageFlags[i] & 0x800000)) continue;
        for (uint32_t k = 0; k < 4; ++k) {
            const float v = GrDxBumpValue(rows[i][k]);
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            DX_CHECK(d->d3d->SetTextureStageState(
                i, static_cast<D3DTEXTURESTAGESTATETYPE>(D3DTSS_BUMPENVMAT00 + k), bits));
        }
    }
}

// Step 13: the fixed-function format or the item's vertex shader; false when
// no shader can be made for it.
bool SelectVertexPath(DxDevice* d, DxDrawState& s, const DxDrawItem& item, uint32_t* needs) {
    *needs = 0;
    if (s.shaderMode) {
        DxGetPassTexWords(d, s.material[2], s.pass, s.stageCount, &s.texCoordWords,
                          &s.texTransformWords);
        if (d->clipActive && !(d->adapter.compat & DX_COMPAT_NO_CLIP_PLANES) &&
            DxGetClipPlaneSpace(d) != s.camera) {
            float t[16];
            MatMultiply4(t, s.view, s.projection);
            MatInverse4(t);
            MatTranspose4(t);
            DxSetClipPlaneSpace(d, t, s.camera);
        }
        const uint32_t r =
            DxSelectVertexShader(d, &s, item.fvf, item.material[3], 1, s.vertexProgram);
        if (r == DX_VS_NONE) return false;
        *needs = r;
        s.fvf = 0;  // the fixed-function format must be given again
        return true;
    }
    if (s.fvf != item.fvf) {
        DX_CHECK(d->d3d->SetVertexShader(item.fvf));
        s.fvf = item.fvf;
        s.currentVs = item.fvf;
    }
    if (DxGetClipPlaneSpace(d) != kNone) DxSetClipPlaneSpace(d, nullptr, kNone);
    return true;
}

void DrawItem(DxDevice* d, const DxDrawItem& item, uint32_t pass, bool fresh, Counters* counters) {
    if (!item.vertices) return;
    DxDrawState& s = d->draw;
    const uint32_t* rec = item.record;
    s.record = rec;
    const uint32_t drawFlags = rec[7];
    const uint32_t matFlags = item.material[3];

    if (fresh || item.texSet != s.texSet || pass != s.pass) {
        s.texSet = item.texSet;
        s.pass = pass;
        BindTextureSet(d, item, s.stageCount, s.texFields);
        counters->TexChange(pass);
    }

    const uint32_t colorWrite = (matFlags & 0x1800020u) ? 0 : (matFlags & 0x40) ? 8 : 15;
    SetCached(d, D3DRS_COLORWRITEENABLE, colorWrite, &s.colorWrite, false);

    const uint32_t flags = drawFlags | (d->fogOn ? 0u : uint32_t{kDrawNoFog});
    GrDxDrawFlagStates(
        &s.drawFlags, flags, kDrawNoFog, kDrawNoMultisample, d->msType != D3DMULTISAMPLE_NONE,
        [d](uint32_t state, uint32_t value) {
            DX_CHECK(d->d3d->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value));
        });

    SetDepth(d, s, pass, drawFlags, matFlags);

    if (matFlags & (kMatFactorZero | kMatFactorColor)) {
        const uint32_t factor = (matFlags & kMatFactorZero) ? 0 : rec[8];
        if (factor != s.texFactor) {
            SetCached(d, D3DRS_TEXTUREFACTOR, factor, &s.texFactor, true);
            float v[4];
            GrDxColorFloats(factor, v);
            DxSetVsReg1(d, kFactorReg, v);
        }
    }

    const bool lit = (matFlags & kMatLit) && !(item.fvf & kFvfDiffuse);
    SetLights(d, s, rec[10], lit);

    if (s.shaderMode == 0) {
        if (!item.preTransformed) {
            if (d->cb && d->cb->modelGetTransforms) {
                uint32_t count = 0;
                const float(*matrices)[16] = nullptr;
                d->cb->modelGetTransforms(rec[2], rec[3], &count, &matrices);
                ASSERTMSG(count >= 1 && matrices, "model part without matrices");
                SetTransform(d, kWorld, matrices[0], false);
            }
            s.worldSet = 1;
        } else if (s.worldSet) {
            float identity[16];
            GrDxIdentity(identity);
            SetTransform(d, kWorld, identity, false);
            s.worldSet = 0;
        }
    }

    if (s.passTextured) SetTexTransforms(d, item, s);
    if (matFlags & kMatBump) SetBumpMatrices(d, item, s);
    if (rec[6] != s.camera) SetCamera(d, s, rec[6]);

    const uint32_t blend = (item.fvf & kFvfLastBetaUbyte4) ? 1 : 0;
    if (blend != s.vertexBlend) {
        s.vertexBlend = blend;
        DX_CHECK(d->d3d->SetRenderState(D3DRS_VERTEXBLEND, blend ? 0x100 : 0));
        DX_CHECK(d->d3d->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, blend));
    }

    DxBindStream(d, &s, item.vertices);
    uint32_t needs = 0;
    if (!SelectVertexPath(d, s, item, &needs)) {
        if (!Module().noShaderLogged) {
            Module().noShaderLogged = true;
            LogPrintfA(kLogError, "Dx: no vertex shader for format 0x%x of material %u; not drawn",
                       item.fvf, item.material[2]);
        }
        return;
    }
    if (s.shaderMode) SetShaderMatrices(d, item, s, needs);
    ByteReader r(rec, kDdiSizeDraw);
    r.Skip(44);
    const auto* overrides = reinterpret_cast<const uint32_t*>(DdiGetPtr(r));
    const uint32_t overrideCount = overrides ? r.U32() : 0;
    DxUploadPsConsts(d, item.material[2], matFlags, pass, overrides, overrideCount);

    uint32_t vFirst = 0, vCount = 0;
    DxAllocRange(item.vertices, &vFirst, &vCount);
    HRESULT hr = D3D_OK;
    DrawCall call{false, vFirst, 0, 0, vCount / 3};
    if (item.indices) {
        DxBindIndices(d, item.indices, item.vertices);
        uint32_t iFirst = 0, iCount = 0;
        DxAllocRange(item.indices, &iFirst, &iCount);
        call = DrawCall{true, iFirst, 0, item.vertexCount, iCount / 3};
    }
    if (!GuardedDraw(d->d3d, call, &hr)) {
        LogPrintfA(kLogError, call.indexed ? "Exception inside DrawIndexedPrimitive."
                                           : "Exception inside DrawPrimitive.");
        d->driverError = true;
    }
    if (hr == D3DERR_DRIVERINTERNALERROR) d->driverError = true;
    if (d->softwareVp) DxRestoreTexCoordIndex(d);
    ++counters->draws;
}

// The batch's side of the shared walk: a run keeps its material record and
// its vertex-shader mode.
struct Walker {
    DxDevice* d;
    Counters* counters;
    bool Stop() const { return d->driverError || d->lost; }
    bool InRun(const DxDrawItem& item) const {
        return item.material == d->draw.material && item.vertexShader == d->draw.shaderMode;
    }
    void StartRun(const DxDrawItem& item) { d->draw.material = item.material; }
    bool BeginPass(const DxDrawItem& item, uint32_t pass, bool* last) {
        DxDrawState& s = d->draw;
        DxPassInfo info;
        if (!DxGetPass(d, s.material[2], pass, item.vertexShader, &info)) return false;
        s.stageCount = info.recordCount;
        s.texFields = info.texFields;
        s.stageFlags = info.stageFlags;
        s.transforms = info.transforms;
        s.passTextured = info.textured;
        s.passStageFlags = info.stageFlags[info.recordCount - 1];
        s.vertexProgram = info.vertexProgram;
        s.shaderMode = (info.vertexProgram == kNone && !item.vertexShader) ? 0 : 1;
        *last = info.last != 0;
        return true;
    }
    void AbandonRun() { d->draw.material = nullptr; }
    void Draw(const DxDrawItem& item, uint32_t pass, bool fresh) {
        DrawItem(d, item, pass, fresh, counters);
    }
};

void FinishBatch(DxDevice* d, const Counters& counters) {
    DxDrawState& s = d->draw;
    DX_CHECK(d->d3d->SetStreamSource(0, nullptr, 0));
    DX_CHECK(d->d3d->SetIndices(nullptr, 0));
    d->inBatch = false;
    DxTexUnbindStages(d);
    s.texSet = nullptr;
    s.camera = kNone;
    s.material = nullptr;
    s.record = nullptr;
    s.vertexBuffer = nullptr;
    s.stride = 0;
    d->streamBuffer = nullptr;
    d->streamStride = 0;
    d->indexBuffer = nullptr;
    counters.Report(d->cb);
}

}  // namespace

uint32_t DxBuildDrawList(DxDevice* d, const uint32_t* header) {
    DrawModule& m = Module();
    m.first = GrDxBuildDrawList(
        &m.items, header,
        [d](const uint32_t* rec, const uint32_t* texSet, const uint32_t* material, uint32_t* key) {
            // Height fog needs a shader: the fixed-function pipeline has none.
            uint32_t vs =
                ((material[3] & kMatShader) || (d->heightOn && !(rec[7] & kDrawNoFog))) ? 1 : 0;
            DxResident res;
            if (rec[1] == DDI_OP_DRAW_GEOSET)
                DxMakeGeosetResident(d, material[3], rec, &vs, &res);
            else
                DxMakeDynasetResident(d, rec, &res);
            *key = res.fvf;
            return DxDrawItem{rec,          texSet,      material, res.preTransformed,
                              res.vertices, res.indices, vs,       res.vertexCount,
                              kNone,        res.fvf};
        });
    return m.first;
}

const DxDrawItem* DxDrawItems(uint32_t* count) {
    *count = Module().items.Count();
    return Module().items.Data();
}

uint32_t DxDrawBatch(DxDevice* d, const uint32_t* header) {
    ASSERTMSG(d->d3d != nullptr, "draw batch without a Direct3D device");
    const uint32_t scene = DxBeginScene(d);
    if (scene != DDI_RESULT_OK) return scene;
    if (d->lost) return DDI_RESULT_LOST;
    DxDrawState& s = d->draw;
    if (!s.ambientKnown || header[2] != s.ambient) {
        s.ambientKnown = true;
        s.ambient = header[2];
        DX_CHECK(d->d3d->SetRenderState(D3DRS_AMBIENT, header[2]));
    }
    const uint32_t first = DxBuildDrawList(d, header);
    if (first == kNone) return DDI_RESULT_OK;
    if (d->driverError) return DDI_RESULT_DRIVER_ERROR;

    d->inBatch = true;
    // The device's fog colour may have been set since the last batch.
    DxShadForgetFog(d);
    Counters counters;
    Walker walker{d, &counters};
    GrDxWalkDrawList(Module().items.Data(), first, walker);
    FinishBatch(d, counters);
    return d->driverError ? DDI_RESULT_DRIVER_ERROR : DDI_RESULT_OK;
}

void DxRestoreTexCoordIndex(DxDevice* d) {
    const DxShadBlock* sh = d->shad;
    for (uint32_t st = 0; st < 7; ++st) {
        const uint32_t want = (sh && ((sh->tssMask[st] >> 11) & 1)) ? sh->tssValue[st][11] : st;
        DWORD have = 0;
        if (SUCCEEDED(d->d3d->GetTextureStageState(st, D3DTSS_TEXCOORDINDEX, &have)) &&
            have != want)
            d->d3d->SetTextureStageState(st, D3DTSS_TEXCOORDINDEX, want);
    }
}

void DxResetDrawState(DxDevice* device) {
    device->draw = DxDrawState{};
    // The device was created or reset: its states are the defaults again.
    if (device->d3d) DxResetShadowStates(device);
}
void DxForgetFvf(DxDevice* device) { device->draw.fvf = 0; }
void DxClearLightMask(DxDevice* device, uint32_t light) {
    device->draw.enabledLights &= ~(1u << light);
}

void DxDrawShutdown() {
    DrawModule& m = Module();
    m.items.Free();
    m.palette.Free();
    m.first = kNone;
    m.slotLogged = false;
    m.noShaderLogged = false;
}

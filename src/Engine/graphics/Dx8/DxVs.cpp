/*
 * Picks, builds and caches the vertex shader of a draw and feeds constants to vertex and pixel
 * shaders. DxSelectVertexShader packs the draw state into a DxShadKey, looks it up and, on a miss,
 * generates or translates a program and has Direct3D create the shader. Register sets write only
 * to a float shadow kept with the cache in one block of the device. DxUploadVsConsts then sends
 * the registers that the selected shader uses, so selection has to come before the upload.
 */
#include "Engine/graphics/Dx8/DxVs.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/Dx8/DxDev.h"
#include "Engine/graphics/Dx8/DxShadAsm.h"
#include "Engine/graphics/Dx8/DxShadXlat.h"
#include "Engine/graphics/Dx8/DxShader.h"

namespace {

constexpr uint32_t kProgramType = 10;  // graphics object type of vertex programs
// Longest run sent in one call; it also sizes the stack buffer of DxUploadVsConsts, 4 * 15 = 60
// floats.
constexpr uint32_t kMaxRun = 15;
constexpr uint32_t kPixelProgramFlag = 0x10000000u;

// Keys are hashed and compared as raw bytes, padding included. A key must be zeroed before its
// fields are set, as DxVsMakeKey does, or equal draws would miss in the cache.
struct KeyTraits {
    static uint32_t Hash(const DxShadKey& k) { return HashKeyBytes(&k, sizeof(k)); }
    static bool Equal(const DxVsEntry& e, const DxShadKey& k) {
        return std::memcmp(&e.key, &k, sizeof(k)) == 0;
    }
};

}  // namespace

struct DxVsBlock {
    Hash<DxVsEntry, DxShadKey, KeyTraits> table;
    Array<DxVsEntry*> entries;
    Array<float> regs;  // the constant shadow, four floats per register
    DxVsBlock() { table.Init(LIST_OFFSET(DxVsEntry, node)); }
};

namespace {

DxVsBlock* Block(DxDevice* device) {
    if (!device->vs) {
        device->vs = new DxVsBlock;
        device->vs->regs.GrowCount(4 * DX_VS_CONSTS, true);
    }
    return device->vs;
}

// Changes the shadow only. For reg 70 and count 5 the array must reach 300 floats, and 80 bytes go
// in at float 280.
void SetRegs(DxDevice* device, uint32_t reg, uint32_t count, const float* values) {
    DxVsBlock* b = Block(device);
    const uint32_t need = 4 * (reg + count);
    b->regs.GrowCount(need, true);
    std::memcpy(&b->regs[4 * reg], values, 16 * count);
}

void FreeEntry(DxDevice* device, DxVsEntry* e) {
    if (e->handle && device->d3d) device->d3d->DeleteVertexShader(e->handle);
    DxDrawState& s = device->draw;
    // The draw state may still refer to this entry. Clearing lastVs keeps the next selection from
    // comparing a freed key, and clearing currentVs keeps a later shader with the same handle
    // value from passing as already set.
    if (s.lastVs == e) s.lastVs = nullptr;
    if (e->handle && s.currentVs == e->handle) s.currentVs = 0;
    delete e;
}

}  // namespace

void DxVsConstValue(DxDevice* device, uint32_t id, const uint32_t* local, uint32_t localCount,
                    float out[4]) {
    if (id < DX_VS_CONSTS) {
        DxVsBlock* b = Block(device);
        ASSERT(4 * id + 4 <= b->regs.Count());
        std::memcpy(out, &b->regs[4 * id], 16);
        return;
    }
    const uint32_t m = id - DX_VS_CONSTS;
    uint32_t lo = 0, hi = local ? localCount : 0;
    // Binary search over records of five words, id first, which relies on ascending ids. With ids
    // 0, 2 and 5 and m = 2 the first probe is record 1, a hit. A null list gives an empty range.
    while (lo < hi) {
        const uint32_t mid = (lo + hi) / 2;
        const uint32_t* rec = local + 5 * mid;
        if (rec[0] == m) {
            std::memcpy(out, rec + 1, 16);
            return;
        }
        if (rec[0] < m) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    // These stay zero and null when no callback fills them, so the lookup falls through to zeros
    // and out is written on every path.
    uint32_t count = 0;
    const float(*values)[4] = nullptr;
    if (device->cb && device->cb->deviceGetConstants) {
        device->cb->deviceGetConstants(device->id, &count, &values);
    }
    if (values && m < count) {
        std::memcpy(out, values[m], 16);
        return;
    }
    out[0] = out[1] = out[2] = out[3] = 0;
}

namespace {

// Builds the entry's program for its (possibly lowered) key; false when a
// material program cannot be translated.
bool BuildProgram(DxDevice* device, DxVsEntry* e, const DxShadKey& key, uint32_t texCoords) {
    const uint32_t flags = device->adapter.caps;
    if (key.program == DX_SHAD_GENERATED) {
        DxShadBuild(flags, key, texCoords, &e->tokens, &e->uses, &e->needs);
        return true;
    }
    uint32_t bytes = 0, count = 0;
    const uint8_t* tokens = nullptr;
    const char* const* names = nullptr;
    if (device->cb && device->cb->vertexProgramGet) {
        device->cb->vertexProgramGet(key.program, &bytes, &tokens, &count, &names);
    }
    return DxShadTranslateVertex(flags, key, texCoords, bytes, tokens, count, names,
                                 device->cb ? device->cb->matConstRegister : nullptr, &e->tokens,
                                 &e->uses, &e->needs);
}

void LogRefusal(const DxShadKey& k) {
    LogPrintfA(2,
               "Error creating shader: 0x%x fvf, %u dir lights, %u point lights, haze mode: %u, "
               "dual light: %s, skinned: %s",
               k.fvf, k.dirLights, k.pointLights, k.haze, k.dualLight ? "on" : "off",
               (k.fvf & 0xE) == 6 ? "true" : "false");
    char line[7 * 32];
    uint32_t n = 0;
    for (uint32_t s = 0; s < 7; ++s) {
        n += static_cast<uint32_t>(
            snprintf(line + n, sizeof(line) - n, "[0x%x 0x%x] ", k.texIndex[s], k.texTransform[s]));
    }
    LogPrintfA(2, "%s", line);
}

// Makes the device shader of a new entry, lowering the light counts while the
// device refuses it; false when none could be made (logged).
bool CreateShader(DxDevice* device, DxVsEntry* e, uint32_t texCoords) {
    // Only this copy is lowered. The entry keeps the key that was asked for, so the next draw with
    // the same state finds it and does not repeat the attempts.
    DxShadKey key = e->key;
    uint32_t decl[DX_VS_DECL_MAX];
    DxVsDeclaration(key.fvf, (device->adapter.caps & DX_CAP_UBYTE4) != 0, decl);
    for (;;) {
        if (!BuildProgram(device, e, key, texCoords)) return false;
        DWORD handle = 0;
        const HRESULT hr = device->d3d->CreateVertexShader(
            reinterpret_cast<const DWORD*>(decl), reinterpret_cast<const DWORD*>(e->tokens.Data()),
            &handle, 0);
        if (SUCCEEDED(hr) && handle) {
            e->handle = static_cast<uint32_t>(handle);
            return true;
        }
        // Point lights go first, then directional lights down to one. A key with 3 directional and
        // 2 point lights is tried as 3+2, 3+1, 3+0, 2+0 and 1+0 before it is refused; each step
        // lowers a count, so the loop ends.
        if (key.pointLights != 0) {
            --key.pointLights;
        } else if (key.dirLights >= 2) {
            --key.dirLights;
        } else {
            LogRefusal(key);
            return false;
        }
    }
}

}  // namespace

// Each attribute has a fixed input register, whatever else the fvf holds: position 0, blend
// indices 2, normal 3, colour 5, texture sets from 7. Fvf 0x112 gives five tokens: stream 0,
// position, normal, one texture set and the end mark. The largest case, skinned with normal,
// colour and 8 sets, takes 14 of the 16 slots.
uint32_t DxVsDeclaration(uint32_t fvf, bool ubyte4, uint32_t out[DX_VS_DECL_MAX]) {
    uint32_t n = 0;
    out[n++] = 0x20000000u;
    out[n++] = 0x40020000u;
    const uint32_t position = fvf & 0xE;
    ASSERTMSG(position == 2 || position == 6, "unknown vertex position layout");
    // Without UBYTE4 the index bytes are declared as a D3DCOLOR, which reaches the shader scaled
    // to 0..1. Register 74 from DxVsResetConsts makes up for the difference.
    if (position == 6) out[n++] = ubyte4 ? 0x40050002u : 0x40040002u;
    if (fvf & 0x10) out[n++] = 0x40020003u;
    if (fvf & 0x40) out[n++] = 0x40040005u;
    const uint32_t sets = (fvf >> 8) & 15;
    ASSERTMSG(sets <= 8, "too many texture-coordinate sets");
    for (uint32_t i = 0; i < sets; ++i) out[n++] = 0x40010000u | (7 + i);
    out[n++] = 0xFFFFFFFFu;
    return n;
}

void DxVsMakeKey(const DxDevice* device, const DxDrawState* state, uint32_t fvf,
                 uint32_t materialFlags, uint32_t programId, DxShadKey* key) {
    std::memset(key, 0, sizeof(*key));
    const bool material = state->material != nullptr;
    key->dualLight = (materialFlags & 0x800) ? 1 : 0;
    key->fvf = fvf;
    key->haze = 2;
    if (material && device->fogOn) key->haze = device->heightOn ? 1 : 0;
    key->dirLights = material ? state->dirCount : 0;
    key->pointLights = material ? state->pointCount : 0;
    key->farPlane = (materialFlags & 0x8000) ? 1 : 0;
    // A stageCount of 0 must not wrap. With stageCount 3, slots 0 and 1 take the state's words and
    // slots 2 to 6 their own index and transform 0, so stale words of unused stages do not create
    // extra keys.
    uint32_t stages = state->stageCount ? state->stageCount - 1 : 0;
    if (!state->texCoordWords || !state->texTransformWords) stages = 0;
    if (stages > 7) stages = 7;
    for (uint32_t s = 0; s < 7; ++s) {
        key->texIndex[s] = s < stages ? state->texCoordWords[s] : s;
        key->texTransform[s] = s < stages ? state->texTransformWords[s] : 0;
    }
    key->program = programId;
    // Has to follow the light fields it overrides. Draws without a normal then share an entry
    // whatever the light counts of the state are.
    if (!(fvf & 0x10)) key->dualLight = key->dirLights = key->pointLights = 0;
}

uint32_t DxSelectVertexShader(DxDevice* device, DxDrawState* state, uint32_t fvf,
                              uint32_t materialFlags, uint32_t texCoordFlag, uint32_t programId) {
    DxShadKey key;
    DxVsMakeKey(device, state, fvf, materialFlags, programId, &key);
    DxVsEntry* e = state->lastVs;
    if (!e || std::memcmp(&e->key, &key, sizeof(key)) != 0) {
        DxVsBlock* b = Block(device);
        e = b->table.Find(key);
        if (!e) {
            e = new DxVsEntry;
            e->key = key;
            if (!CreateShader(device, e, texCoordFlag)) {
                e->handle = 0;
                e->tokens.Free();
                e->uses.Free();
            }
            b->table.Insert(e, KeyTraits::Hash(key));
            b->entries.Append(e);
            if (e->handle && programId != DX_SHAD_GENERATED && device->cb &&
                device->cb->idSetResident) {
                device->cb->idSetResident(device->id, kProgramType, programId);
            }
        }
    }
    if (!e->handle) return DX_VS_NONE;
    // Recorded even when the handle is already set, because DxUploadVsConsts takes its use list
    // from lastVs. A refused key returns before this and leaves lastVs as it was.
    state->lastVs = e;
    if (e->handle != state->currentVs) {
        DX_CHECK(device->d3d->SetVertexShader(e->handle));
        state->currentVs = e->handle;
    }
    return e->needs;
}

void DxSetVsReg1(DxDevice* device, uint32_t reg, const float value[4]) {
    SetRegs(device, reg, 1, value);
}
void DxSetVsReg3(DxDevice* device, uint32_t reg, const float values[12]) {
    SetRegs(device, reg, 3, values);
}
void DxSetVsReg4(DxDevice* device, uint32_t reg, const float values[16]) {
    SetRegs(device, reg, 4, values);
}

const float* DxVsGetReg(DxDevice* device, uint32_t reg) {
    DxVsBlock* b = Block(device);
    return 4 * reg + 4 <= b->regs.Count() ? &b->regs[4 * reg] : nullptr;
}

// A gap, a repeated register or a full 15 ends a run. Registers 0, 1, 2, 5 give {0, 3} and {5, 1};
// twenty registers from 0 give {0, 15} and {15, 5}. The first use of a run always matches its own
// start, so each pass consumes at least one use.
uint32_t DxVsRuns(const DxConstUse* uses, uint32_t count, uint32_t runs[][2]) {
    uint32_t n = 0, i = 0;
    while (i < count) {
        const uint32_t first = uses[i].reg;
        uint32_t length = 0;
        while (i < count && length < kMaxRun && uses[i].reg == first + length) {
            ASSERTMSG(uses[i].reg < DX_VS_CONSTS, "constant register past 95");
            ++length;
            ++i;
        }
        runs[n][0] = first;
        runs[n][1] = length;
        ++n;
    }
    return n;
}

void DxUploadVsConsts(DxDevice* device, DxDrawState* state) {
    const DxVsEntry* e = state->lastVs;
    if (!e || e->uses.Empty()) return;
    Array<uint32_t> runs;
    runs.GrowCount(2 * e->uses.Count(), false);
    auto* r = reinterpret_cast<uint32_t(*)[2]>(runs.Data());
    const uint32_t n = DxVsRuns(e->uses.Data(), e->uses.Count(), r);
    float values[4 * kMaxRun];
    uint32_t at = 0;
    for (uint32_t k = 0; k < n; ++k) {
        // Runs keep the order of the use list, so use at + j belongs to register r[k][0] + j.
        for (uint32_t j = 0; j < r[k][1]; ++j) {
            DxVsConstValue(device, e->uses[at + j].id, nullptr, 0, values + 4 * j);
        }
        at += r[k][1];
        DxSetVsConsts(device, r[k][0], r[k][1], values);
    }
}

void DxUploadPsConsts(DxDevice* device, uint32_t descId, uint32_t materialFlags, uint32_t pass,
                      const uint32_t* localConsts, uint32_t localCount) {
    if (!(materialFlags & kPixelProgramFlag)) return;
    const uint32_t program = DxGetPassPixelProgram(device, descId, pass);
    if (program == 0xFFFFFFFFu) return;
    uint32_t pairs = 0;
    const uint32_t* uses = DxGetPixelProgramUses(device, program, &pairs);
    if (!uses) return;
    // The list holds pairs of constant id and register. Local records win over the global table
    // inside DxVsConstValue.
    for (uint32_t i = 0; i < pairs; ++i) {
        const uint32_t id = uses[2 * i], reg = uses[2 * i + 1];
        ASSERTMSG(reg < DX_PS_CONSTS, "pixel constant register past 7");
        float value[4];
        DxVsConstValue(device, id, localConsts, localCount, value);
        DxSetPsConst(device, reg, value);
    }
}

void DxReleaseVertexProgram(DxDevice* device, uint32_t programId) {
    DxVsBlock* b = device->vs;
    if (!b || programId == DX_SHAD_GENERATED) return;
    // One program can have entries for several fvfs and light counts, so the whole list is
    // searched. Walking from the end keeps a removal from shifting entries not yet visited.
    for (uint32_t i = b->entries.Count(); i-- > 0;) {
        DxVsEntry* e = b->entries[i];
        if (e->key.program != programId) continue;
        b->entries.RemoveOrdered(i);
        FreeEntry(device, e);
    }
}

// The constant shadow keeps its values; later draws build their entries again on demand.
void DxVsReleaseAll(DxDevice* device) {
    DxVsBlock* b = device->vs;
    if (!b) return;
    for (DxVsEntry* e : b->entries) FreeEntry(device, e);
    b->entries.Clear();
}

void DxVsResetConsts(DxDevice* device) {
    DxVsBlock* b = Block(device);
    b->regs.Clear();
    b->regs.GrowCount(4 * DX_VS_CONSTS, true);
    // Scales a blend index to about three times its value in both vertex forms: index 10 gives 10
    // * 3 = 30 as an integer byte and 10 / 255 * 768 = 30.1 as a D3DCOLOR.
    const float ubyte = (device->adapter.caps & DX_CAP_UBYTE4) ? 3.0f : 768.0f;
    const float fixed[5][4] = {{1, 1, 1, 1},
                               {0, 0.5f, 1, 2},
                               {0.5f, 0.5f, 0.5f, 0.5f},
                               {1, 1, 1, 1},
                               {ubyte, ubyte, ubyte, ubyte}};
    SetRegs(device, 70, 5, &fixed[0][0]);
}

void DxVsDestroy(DxDevice* device) {
    if (!device->vs) return;
    DxVsReleaseAll(device);
    delete device->vs;
    device->vs = nullptr;
}

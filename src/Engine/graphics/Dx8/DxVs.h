#pragma once
// Vertex shaders of the Direct3D 8 back end, built per shader key and kept in
// a cache of the device, and the shadow of the vertex constant registers.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Hash.h"
#include "Engine/graphics/Dx8/DxShadAsm.h"

struct DxDevice;
struct DxDrawState;

// A cached shader and what its draws need; handle 0 marks a key for which no
// shader could be made (kept so the failure is logged once).
struct DxVsEntry {
    DxShadKey key;  // the key asked for (a refused program may have been lowered)
    Array<DxConstUse> uses;
    uint32_t needs = 0;
    uint32_t handle = 0;
    Array<uint32_t> tokens;
    HashNode<DxVsEntry> node;
};

// The answer of DxSelectVertexShader when no shader can be made for the draw.
constexpr uint32_t DX_VS_NONE = 0xFFFFFFFFu;

// Finds or builds the shader of a draw, sets it when it changed and returns
// its matrix-needs mask (DX_VS_NONE: the item cannot be drawn; logged).
uint32_t DxSelectVertexShader(DxDevice* device, DxDrawState* state, uint32_t fvf,
                              uint32_t materialFlags, uint32_t texCoordFlag, uint32_t programId);
// Register sets of one, three or four registers (the shadow grows to fit).
void DxSetVsReg1(DxDevice* device, uint32_t reg, const float value[4]);
void DxSetVsReg3(DxDevice* device, uint32_t reg, const float values[12]);
void DxSetVsReg4(DxDevice* device, uint32_t reg, const float values[16]);
void DxUploadVsConsts(DxDevice* device, DxDrawState* state);
// Pixel constants of a pass (only with material flag 0x10000000 and a pixel program).
void DxUploadPsConsts(DxDevice* device, uint32_t descId, uint32_t materialFlags, uint32_t pass,
                      const uint32_t* localConsts, uint32_t localCount);
void DxReleaseVertexProgram(DxDevice* device, uint32_t programId);
// Deletes every cached vertex shader (the shader layer's release of all).
void DxVsReleaseAll(DxDevice* device);
// Registers zeroed and 70..74 written (device created or reset).
void DxVsResetConsts(DxDevice* device);
// Frees the cache (device destroyed).
void DxVsDestroy(DxDevice* device);

// The declaration tokens of an fvf (one stream; ubyte4: the blend index
// arrives as four integer bytes); answers the token count.
constexpr uint32_t DX_VS_DECL_MAX = 16;
uint32_t DxVsDeclaration(uint32_t fvf, bool ubyte4, uint32_t out[DX_VS_DECL_MAX]);
// The shader key of a draw (no lights and no dual light without a normal;
// haze off and no lights without a material record in force).
void DxVsMakeKey(const DxDevice* device, const DxDrawState* state, uint32_t fvf,
                 uint32_t materialFlags, uint32_t programId, DxShadKey* key);
// A register of the constant shadow (null past its end).
const float* DxVsGetReg(DxDevice* device, uint32_t reg);
// The value of a constant id: the shadow register below 96, else material
// constant id - 96 from the local records ({u32 id, f32 value[4]} sorted by
// id), else the device's global table (callback slot 2), else zero.
void DxVsConstValue(DxDevice* device, uint32_t id, const uint32_t* local, uint32_t localCount,
                    float out[4]);
// Splits a use list into runs of consecutive registers (at most 15 each):
// runs[i] = {first register, count}; answers the run count (at most count).
uint32_t DxVsRuns(const DxConstUse* uses, uint32_t count, uint32_t runs[][2]);

#pragma once
// Stage programs, pixel shaders and the state shadow of the Direct3D 8 back
// end: every state block is checked against the tracked states first.

#include <cstdint>

struct DxDevice;

// What the draw code needs of a pass.
struct DxPassInfo {
    uint32_t recordCount = 0;  // stage records plus the pass-end record
    const uint32_t* texFields = nullptr;
    const uint32_t* stageFlags = nullptr;
    const uint32_t* transforms = nullptr;
    uint32_t textured = 0;  // pass flag 0x800
    uint32_t vertexProgram = 0xFFFFFFFFu;
    uint32_t last = 0;
};

bool DxGetPass(DxDevice* device, uint32_t descId, uint32_t pass, uint32_t vertexShaderFlag,
               DxPassInfo* out);
// Stage flags of the pass-end record of a compiled pass.
uint32_t DxGetPassStageFlags(DxDevice* device, uint32_t descId, uint32_t pass);
// The texture-coordinate index and texture-transform words of a compiled pass
// (expected: the record count the caller holds; another is fatal).
void DxGetPassTexWords(DxDevice* device, uint32_t descId, uint32_t pass, uint32_t expected,
                       const uint32_t** texCoordWords, const uint32_t** texTransformWords);
// The {constant id, register} list of a material pixel program (null when none).
const uint32_t* DxGetPixelProgramUses(DxDevice* device, uint32_t programId, uint32_t* pairCount);
// The pixel program of a compiled pass (0xFFFFFFFF when none).
uint32_t DxGetPassPixelProgram(DxDevice* device, uint32_t descId, uint32_t pass);
uint32_t DxPrecacheProgram(DxDevice* device, const uint32_t* record);
void DxReleaseStageProgram(DxDevice* device, uint32_t descId);
void DxReleasePixelShader(DxDevice* device, uint32_t programId);
void DxShadReleaseAll(DxDevice* device);
void DxSetOverlayStates(DxDevice* device);
// Every tracked state back to its default (device created or reset).
void DxResetShadowStates(DxDevice* device);
// Frees the stage programs and the shadow (device destroyed).
void DxShaderDestroy(DxDevice* device);

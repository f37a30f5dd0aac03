#pragma once
// Stage programs, pixel shaders and the state shadow of the Direct3D 8 back
// end: every state block is checked against the tracked states first.

#include <cstdint>

#include "Base/rtl/Array.h"

struct DxDevice;

// The compiled passes of one material description: pass data as GrDx8Stage
// writes it, compiled pass by pass on first use.
struct DxStageProgram {
    uint32_t passCount = 0;  // 0 until the material's last pass compiled
    uint32_t recordCounts[8] = {};
    uint32_t positions[8] = {};
    uint32_t compiled = 0;  // one bit per compiled pass
    Array<uint32_t> data;
};

// A material pixel program's device shader and its {constant id, register} pairs.
struct DxPixelShader {
    uint32_t handle = 0;
    bool failed = false;  // cannot be translated or created: not tried again
    Array<uint32_t> uses;
};

// The shader module's block of the device record: the state shadow (render
// states 0..63, texture-stage states of stages 0..6), the pixel shader and
// fog colour in force, stage programs by description id and pixel shaders by
// pixel program id.
struct DxShadBlock {
    uint32_t rsMask[2] = {};
    uint32_t rsValue[64] = {};
    uint32_t tssMask[7] = {};
    uint32_t tssValue[7][32] = {};
    uint32_t pixelShader = 0;
    bool fogKnown = false;
    uint32_t fogColor = 0;
    Array<DxStageProgram*> programs;
    Array<DxPixelShader*> pixelShaders;
};

// Applies n stage blocks from `blocks` (the last one usually empty) and the
// render-state block after them, with the fog colour and pixel shader of the
// pass when a program is given. False when a block names an untracked state
// (logged), runs past end, or the device lacks what the pass needs.
bool DxApplyPass(DxDevice* device, const DxStageProgram* program, uint32_t pass, uint32_t n,
                 const uint32_t* blocks, const uint32_t* end, bool vertexProgram);
// The fog colour in force is unknown again (the device's fog was set elsewhere).
void DxShadForgetFog(DxDevice* device);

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

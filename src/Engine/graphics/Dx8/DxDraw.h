#pragma once
// Draw batches of the Direct3D 8 back end (record 21): the draw list, the
// walk by material and pass, fixed-function or vertex-shader paths per run.

#include <cstdint>

struct DxDevice;
struct DxVsEntry;

constexpr uint32_t DX_LIGHTS_PER_KIND = 8;

// What the draw batches keep between items and batches; every value is a
// cache of what the device was last given (reset with the device).
struct DxDrawState {
    uint32_t vertexBlend = 0;
    float cameraPos[4] = {0, 0, 0, 1};
    const uint32_t* texSet = nullptr;
    uint32_t colorWrite = 0xFFFFFFFFu;
    uint32_t texFactor = 0xFFFFFFFFu;
    uint32_t zFunc = 4;  // LESSEQUAL
    uint32_t zWrite = 1;
    uint32_t zEnable = 1;
    uint32_t camera = 0xFFFFFFFFu;
    uint32_t fvf = 0;  // the FVF given to SetVertexShader in fixed-function mode
    const uint32_t* record = nullptr;
    uint32_t dirCount = 0;
    uint32_t lighting = 1;
    uint32_t pointCount = 0;
    uint32_t enabledLights = 0;  // lights switched on with LightEnable
    uint32_t shaderLights = 0;   // light mask of the shader-mode light constants
    uint32_t drawFlags = 0x100;
    float projection[16] = {};
    float view[16] = {};
    uint32_t pass = 0;
    const uint32_t* material = nullptr;
    uint32_t stageCount = 0;                  // stage records plus one
    const uint32_t* texCoordWords = nullptr;  // per stage, from the pass data
    const uint32_t* texTransformWords = nullptr;
    uint32_t shaderMode = 0;  // 0 fixed function, 1 vertex shader
    void* vertexBuffer = nullptr;
    uint32_t stride = 0;
    uint32_t worldSet = 0;
    DxVsEntry* lastVs = nullptr;  // the vertex-shader entry used last
    uint32_t currentVs = 0;       // the handle given to SetVertexShader last
};

uint32_t DxDrawBatch(DxDevice* device, const uint32_t* header);
void DxResetDrawState(DxDevice* device);
void DxForgetFvf(DxDevice* device);
// Clears one bit of the mask of lights switched on, so the next lit draw enables it again.
void DxClearLightMask(DxDevice* device, uint32_t light);
// Frees the process-wide draw list.
void DxDrawShutdown();

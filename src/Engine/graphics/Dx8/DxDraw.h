#pragma once
// Draw batches of the Direct3D 8 back end (record 21): the draw list, the
// walk by material and pass, fixed-function or vertex-shader paths per run.

#include <cstdint>

struct DxDevice;
struct DxVsEntry;
struct DxBufferAlloc;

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
    // The batch header's ambient colour last given to the device.
    bool ambientKnown = false;
    uint32_t ambient = 0;
    uint32_t vertexProgram = 0xFFFFFFFFu;  // the pass's material vertex program
    uint32_t passStageFlags = 0;           // stage flags of the pass's end record
    uint32_t passTextured = 0;             // the pass has textured records
    const uint32_t* texFields = nullptr;   // per record, from the pass data
    const uint32_t* stageFlags = nullptr;
    const uint32_t* transforms = nullptr;
};

// One draw of a batch, in the process-wide item list.
struct DxDrawItem {
    const uint32_t* record;    // opcode 23 or 24
    const uint32_t* texSet;    // texture-set record in force (null: none)
    const uint32_t* material;  // material record in force
    uint32_t preTransformed;
    DxBufferAlloc* vertices;  // null: not drawn
    DxBufferAlloc* indices;   // null: drawn without indices
    uint32_t vertexShader;    // drawn through a vertex shader
    uint32_t vertexCount;
    uint32_t next;  // next item in drawing order, 0xFFFFFFFF at the end
    uint32_t fvf;   // the Direct3D 8 vertex format of the vertices
};

// Draws the batch at header (record 21): 0 drawn or empty, 2 lost, 3 driver error.
uint32_t DxDrawBatch(DxDevice* device, const uint32_t* header);
// Fills the item list from the batch's records; the first item in drawing
// order (0xFFFFFFFF: none).
uint32_t DxBuildDrawList(DxDevice* device, const uint32_t* header);
// The item list of the last batch (for tests).
const DxDrawItem* DxDrawItems(uint32_t* count);
// With software vertex processing: puts back every stage's coordinate index
// that the device reports differently from the state shadow.
void DxRestoreTexCoordIndex(DxDevice* device);
// The device was created or reset: the draw state and the state shadow take
// their defaults.
void DxResetDrawState(DxDevice* device);
void DxForgetFvf(DxDevice* device);
// Clears one bit of the mask of lights switched on, so the next lit draw enables it again.
void DxClearLightMask(DxDevice* device, uint32_t light);
// Frees the process-wide draw list.
void DxDrawShutdown();

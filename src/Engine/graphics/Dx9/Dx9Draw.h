#pragma once
// Draw batches on the Direct3D 9 device. A batch (record 21) is followed by
// material (25), texture-set (22) and draw records (23 dynaset, 24 geoset).
// The batch turns them into draw items, regroups each sort group by vertex
// format (three formats keep runs of their own, further ones share a fourth),
// then walks the items material by material and, for a material of several
// passes, pass by pass over the same run. Per item it sets only what differs
// from what is in force: texture set, lights, vertex shader and format,
// built-in constants, depth, colour-write and fog states; it issues one draw
// call, and at the end unbinds stream, indices, textures and shaders.
//
//   uint32_t result = Dx9DrawBatch(device, header);  // 0, 2 lost, 3 driver error
//
// The constant loads (Dx9DrawConst.cpp) keep unchanged constants away from
// the driver through the shadows of the device's shader block.

#include <cstdint>

#include "Engine/graphics/Dx9/Dx9Dev.h"
#include "Engine/graphics/Dx9/Dx9Program.h"

struct Dx9BufferAlloc;
struct Dx9LocalConst;

// Draw flags (word 7 of a draw record) the batch reads.
enum : uint32_t {
    DX9_DRAWF_ZEQUAL = 0x4,
    DX9_DRAWF_KEEP_LESSEQUAL = 0x40,
    DX9_DRAWF_NO_FOG = 0x100,
    DX9_DRAWF_NO_MULTISAMPLE = 0x200,
    DX9_DRAWF_NO_DIRECTIONAL = 0x1000,
    DX9_DRAWF_SORTED = 0xe0000,
};

// Material flags (word 3 of a material record) the batch reads.
enum : uint32_t {
    DX9_MATF_NO_DEPTH_TEST = 0x80,
    DX9_MATF_NO_DEPTH_WRITE = 0x100,
    DX9_MATF_FACTOR_COLOR = 0x20000,
    DX9_MATF_FACTOR_ZERO = 0x40000,
    DX9_MATF_LIT = 0x80000,
    DX9_MATF_DEPTH_BIAS = 0x40000000,
};

struct Dx9DrawItem {
    const uint32_t* record;    // opcode 23 or 24
    const uint32_t* texSet;    // texture-set record in force (null: none)
    const uint32_t* material;  // material record in force
    uint32_t preTransformed;
    Dx9BufferAlloc* vertices;  // null: not drawn
    Dx9BufferAlloc* indices;   // null: drawn without indices
    uint32_t vertexCount;
    uint32_t next;  // next item in drawing order, 0xFFFFFFFF at the end
};

uint32_t Dx9DrawBatch(Dx9Device* device, const uint32_t* header);
// Fills the process-wide item list from the batch's records; returns the
// first item in drawing order (0xFFFFFFFF: none).
uint32_t Dx9BuildDrawList(Dx9Device* device, const uint32_t* header);
// The item list of the last batch (for tests).
const Dx9DrawItem* Dx9DrawItems(uint32_t* count);
void Dx9ResetDrawState(Dx9Device* device);
// The next draw sets its vertex format again.
void Dx9ForgetDeclaration(Dx9Device* device);
// Frees the item list.
void Dx9DrawShutdown();

// ---- Constants (Dx9DrawConst.cpp) ----------------------------------------------------

// The ambient sum and up to 8 directional and 8 point lights of the mask,
// highest bits first.
void Dx9SelectLights(Dx9Device* device, uint32_t lightMask, uint32_t drawFlags,
                     Dx9DrawState* state);
// Loads the selected lights into the constants the shader binds.
void Dx9SetLightConsts(Dx9Device* device, const Dx9DrawState* state);
// Shadowed constant sets: the register word holds the first register in its
// low 16 bits (and the count in the high 16 bits for the multi-register set).
void Dx9SetVsConst(Dx9Device* device, uint32_t registerWord, const float value[4]);
void Dx9SetVsConsts(Dx9Device* device, uint32_t registerWord, const float* values);
void Dx9SetPsConst(Dx9Device* device, uint32_t reg, const float value[4]);
// Loads built-in id `id` when the shader binds it (single register).
void Dx9LoadBuiltin(Dx9Device* device, const Dx9DrawState* state, uint32_t id,
                    const float value[4]);
// Loads a 4x4 matrix transposed when the shader binds it.
void Dx9LoadMatrix(Dx9Device* device, const Dx9DrawState* state, uint32_t id,
                   const float matrix[16]);
void Dx9GetMaterialConst(float out[4], uint32_t id, const Dx9LocalConst* overrides,
                         uint32_t overrideCount, uint32_t globalCount, const float (*globals)[4]);
void Dx9SetPixelConsts(Dx9Device* device, const Dx9DrawState* state, const Dx9PassDesc& pass,
                       const Dx9DrawItem& item);
// The seconds of the 8-hour wrap of a 100-ns file time.
float Dx9TimeSeconds(uint64_t fileTime);
void Dx9SetTimeConst(Dx9Device* device, const Dx9DrawState* state);
void Dx9SetTexTransforms(Dx9Device* device, const Dx9DrawItem& item, const Dx9DrawState* state,
                         const uint32_t* coordWords, const uint32_t* sourceWords);
void Dx9SetBumpMatrices(Dx9Device* device, const Dx9DrawItem& item, uint32_t stageCount,
                        const uint32_t* sourceWords);
// A bump-matrix value as the device may take it: within [-1, 1], NaN as 0.
float Dx9BumpValue(float value);
// Forgets the logged-once marks.
void Dx9DrawConstShutdown();

// ---- Lights (Dx9Light.cpp) ------------------------------------------------------------

// Record 29: stores the light in the device's table (works while lost).
uint32_t Dx9OpSetLight(Dx9Device* device, const uint32_t* record);

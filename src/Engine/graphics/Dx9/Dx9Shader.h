#pragma once
// Direct3D 9 shaders and material state. The device's shader block holds a
// shadow of the material states (set through blocks, sent only on change)
// and the shader cache (one per device): generated vertex shaders kept by
// key. The first request for a key runs the generator (Dx9ShaderGen) and
// creates the program on the device; when the device refuses it, the key is
// lowered (a point light less, then a directional light less, then haze off
// with no lights) and generated again, and the simpler shader is kept under
// the key that was asked for. A key that no lowering makes acceptable keeps
// no shader: it is logged once and its draws are skipped.
//
//   Dx9ShaderCache* cache = Dx9ShaderCacheCreate(device->d3d);
//   const Dx9ConstBinding* b; uint32_t n;
//   IDirect3DVertexShader9* vs = Dx9GetVertexShader(cache, &b, &n, DX9_SHADER_GENERATED,
//                                                   keyWord, fvf, count, words, bones);
//   if (!vs) skip the item;
//   Dx9ShaderCacheDestroy(cache);   // releases every device shader
//
// The cache holds a reference on the device interface; everything runs on the
// back end's thread.

#include <windows.h>

#include <d3d9.h>

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/graphics/GrVsKey.h"

// The vertex shader id of a generated shader.
constexpr uint32_t DX9_SHADER_GENERATED = 0xFFFFFFFFu;

struct Dx9ShaderCache;
struct Dx9sShader;

// The id of a material constant name (callback slot 24); null where no
// precompiled shader names one.
using Dx9ConstRegisterProc = uint32_t (*)(const char* name, uint32_t registers);

Dx9ShaderCache* Dx9ShaderCacheCreate(IDirect3DDevice9* device,
                                     Dx9ConstRegisterProc constRegister = nullptr);
// Releases every device shader the cache made and the device reference.
void Dx9ShaderCacheDestroy(Dx9ShaderCache* cache);

// Precompiled shaders, shared by content: a pass registers the shader entry
// of its chunk (copied; the chunk may go) and gets an id that names the same
// device shader for every byte-identical entry. Each registration holds one
// reference; the last release frees the id (reused first) and the device
// shader. The version token decides the kind (0xFFFF.... pixel, else vertex).
uint32_t Dx9RegisterShader(Dx9ShaderCache* cache, const Dx9sShader& shader);
void Dx9ReleaseShader(Dx9ShaderCache* cache, uint32_t shaderId);
// The device pixel shader of a registered pixel shader id and its constant
// bindings (built with the first creation attempt and kept). Null while the
// device refuses it: the pass draws without one and the next call asks again.
IDirect3DPixelShader9* Dx9GetPixelShader(Dx9ShaderCache* cache, const Dx9ConstBinding** bindings,
                                         uint32_t* bindingCount, uint32_t shaderId);
// Registered precompiled shaders (for tests).
uint32_t Dx9ShaderRegistryCount(const Dx9ShaderCache* cache);

// The device vertex shader for the key and its constant bindings (valid until
// the cache is destroyed, or for a precompiled id until its last release).
// For a precompiled id (registered, vertex kind) the key is the id alone.
// Null when the device refused every lowered form of a generated key, or
// refused a precompiled shader (logged once; its passes are skipped).
IDirect3DVertexShader9* Dx9GetVertexShader(Dx9ShaderCache* cache, const Dx9ConstBinding** bindings,
                                           uint32_t* bindingCount, uint32_t vertexShaderId,
                                           uint32_t keyWord, uint32_t fvf, uint32_t wordCount,
                                           const uint32_t* words, uint32_t boneCapacity);
// Keys the cache holds (for tests and the overlay).
uint32_t Dx9ShaderCacheCount(const Dx9ShaderCache* cache);

// ---- State shadow ------------------------------------------------------------------
// All material state reaches the device through a shadow: render states 0..63,
// and sampler and texture-stage states 0..31 of stages 0..6, each kept as a
// mask of the states set to a non-default value plus the values; a device
// call is made only when the value changes. A state block (Dx9StateBlock) is
// a packed u32 list: a render block {mask of states 0..31, mask of 32..63,
// one value per set bit, lowest state first}; a sampler or stage block
// {mask, values}. Its length must match its masks exactly.

constexpr uint32_t DX9_SHADOW_STAGES = 7;

struct Dx9StateShadow {
    uint32_t renderMask[2] = {};
    uint32_t render[64] = {};
    uint32_t samplerMask[DX9_SHADOW_STAGES] = {};
    uint32_t sampler[DX9_SHADOW_STAGES][32] = {};
    uint32_t stageMask[DX9_SHADOW_STAGES] = {};
    uint32_t stage[DX9_SHADOW_STAGES][32] = {};
    float psConst[8][4] = {};
    float vsConst[53][4] = {};
    IDirect3DPixelShader9* pixelShader = nullptr;  // the one set on the device
};

// Defaults after a reset; false for a state the shadow does not track.
bool Dx9RenderStateDefault(uint32_t state, uint32_t* value);
bool Dx9SamplerStateDefault(uint32_t state, uint32_t* value);
bool Dx9StageStateDefault(uint32_t stage, uint32_t state, uint32_t* value);

// One render state through the shadow (a tracked state below 64).
void Dx9SetRenderState(IDirect3DDevice9* device, Dx9StateShadow* shadow, uint32_t state,
                       uint32_t value);
// Makes the block the complete set of non-default states of its kind.
void Dx9ApplyRenderStates(IDirect3DDevice9* device, Dx9StateShadow* shadow, uint32_t count,
                          const uint32_t* block);
void Dx9ApplySamplerStates(IDirect3DDevice9* device, Dx9StateShadow* shadow, uint32_t stage,
                           uint32_t count, const uint32_t* block);
void Dx9ApplyStageStates(IDirect3DDevice9* device, Dx9StateShadow* shadow, uint32_t stage,
                         uint32_t count, const uint32_t* block);
// Forgets the shadow and sets every tracked state of the device to its
// default (stages 0..7), then uploads the constant shadows.
void Dx9ResetShadowStates(IDirect3DDevice9* device, Dx9StateShadow* shadow);
// No pixel shader, alpha blending, point-filtered modulated stage 0: the overlay's.
void Dx9SetOverlayStates(IDirect3DDevice9* device, Dx9StateShadow* shadow);

// ---- Vertex shader of a draw -------------------------------------------------------

struct Dx9Device;

// The device's shader block: the state shadow, the shader cache and the
// vertex shader and format in force.
class Dx9Program;

struct Dx9ShaderBlock {
    Dx9StateShadow shadow;
    Dx9ShaderCache* cache = nullptr;
    // Program objects by material description id (null: none yet).
    Array<Dx9Program*> programs;
    uint32_t programCount = 0;
    IDirect3DVertexShader9* vertexShader = nullptr;
    uint32_t fvf = 0xFFFFFFFFu;
};

// A material constant a draw gives itself: {id, value}, sorted by id.
struct Dx9LocalConst {
    uint32_t id;
    float value[4];
};

// What a pass says of its vertex shader.
struct Dx9VertexShaderInfo {
    uint32_t shaderId;  // DX9_SHADER_GENERATED or a precompiled id
    uint32_t keyFlags;  // Vkf* flags
    uint32_t wordCount;
    const uint32_t* words;
};

// Draw flags read here: wrapped directional lighting, haze off.
enum : uint32_t {
    DX9_DRAW_NO_HAZE = 0x100,
    DX9_DRAW_WRAP = 0x800,
};

// Selects and sets the vertex shader of a pass for a draw (key from the
// pass, the draw flags, the device's fog and the light counts), sets the
// vertex format, loads the material constants the shader binds (local value
// first, then the device's global table) and fills the registers of the
// built-ins it binds (0xFFFFFFFF for the others). False when the device
// refused every form of the key: the item is not drawn.
bool Dx9BindVertexShader(Dx9Device* device, Dx9ShaderBlock* block, const Dx9VertexShaderInfo& info,
                         uint32_t drawFlags, uint32_t fvf, uint32_t dirLights, uint32_t pointLights,
                         const Dx9LocalConst* locals, uint32_t localCount,
                         uint32_t builtinRegisters[kGrBuiltinCount]);

// ---- Device life -------------------------------------------------------------------

// When the device is made or reset: creates the shader block and the cache
// when missing, brings the device's states to the defaults and forgets the
// shader and format in force.
void Dx9ResetDeviceStates(Dx9Device* device);
// Deletes every program object, then the shader cache (and with it every
// device shader it made); the next state reset builds a new cache.
void Dx9DestroyPrograms(Dx9Device* device);
// At device destruction: the cache and the block go.
void Dx9ReleaseShaderBlock(Dx9Device* device);

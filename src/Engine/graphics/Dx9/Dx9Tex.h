#pragma once
// Direct3D 9 textures: the device copies of the engine's textures (known by
// id, type 11), created on first need with an upload format the device
// takes, kept in step through records 28, 33 and 34, bound to the stages of
// the draw batches, reduced by the quality setting and by the texture memory
// manager after every present, and rebuilt after a reset.

#include "Engine/graphics/Dx9/Dx9Dev.h"
#include "Engine/graphics/DxCommon/GrDxTex.h"

struct Dx9Texture;
struct Dx9TexBlock;

// The Direct3D 9 calls of the shared texture layer (GrDxTex.h).
struct Dx9TexApi {
    using Device = Dx9Device;
    using BaseTexture = IDirect3DBaseTexture9;
    using Staging = IDirect3DSurface9;
    using Texture = Dx9Texture;
    using Block = Dx9TexBlock;
    static Dx9TexBlock& TexBlock(Dx9Device* d);
    static Dx9Texture* Create(Dx9Device* d, uint32_t id);
    static void Check(int32_t hr, int32_t line);
    static int32_t SetTexture(Dx9Device* d, uint32_t stage, Dx9Texture* t);
    static void SetLodOf(Dx9Texture* t, uint32_t lod);
    static int32_t LockLevel(Dx9Texture* t, uint32_t face, uint32_t level, uint32_t flags,
                             void** bits, uint32_t* pitch);
    static void UnlockLevel(Dx9Texture* t, uint32_t face, uint32_t level);
    static int32_t AddDirtyRect(Dx9Texture* t, const uint32_t rect[4]);
    static constexpr uint32_t kCompatNoDxt1Alpha = 0x200000;
    static uint32_t D3dFormat(uint32_t imgFormat);
    static bool TargetTakes(Dx9Device*, uint32_t, bool) { return true; }
    static int32_t CreateD3d(Dx9Device* d, Dx9Texture* t, uint32_t usage, uint32_t format,
                             uint32_t pool, uint32_t width, uint32_t height, uint32_t levels);
    // Two attempts, managed resources evicted between them.
    static void CreateTarget(Dx9Device* d, Dx9Texture* t, uint32_t format);
    // The staging is an offscreen system-memory surface; GetRenderTargetData fills it.
    static int32_t LevelSurface(Dx9Texture* t, IDirect3DSurface9** out);
    static bool MakeStaging(Dx9Device* d, Dx9Texture* t);
    static int32_t ReadBack(Dx9Device* d, Dx9Texture* t, IDirect3DSurface9* s,
                            IDirect3DSurface9** out);
};

struct Dx9Texture : GrDxTexture<Dx9TexApi> {};
// The device's texture block.
struct Dx9TexBlock : GrDxTexBlock<Dx9Texture> {};

// The Direct3D format of an ImgFormat (D3DFMT_UNKNOWN: none).
D3DFORMAT Dx9TexD3dFormat(uint32_t format);
uint32_t Dx9FormatBits(D3DFORMAT format);
uint32_t Dx9SurfaceBytes(IDirect3DSurface9* surface);
// Bytes of a texture at a level skip (one level: no skip).
uint32_t Dx9TexEstimate(uint32_t bitsPerPixel, uint32_t width, uint32_t height, uint32_t levelCount,
                        uint32_t lod);

Dx9TexBlock& Dx9Tex(Dx9Device* device);
void Dx9TexProbeFormats(Dx9Device* device);
Dx9Texture* Dx9TextureCreate(Dx9Device* device, uint32_t id);
void Dx9TexDestroyId(Dx9Device* device, uint32_t id);
uint32_t Dx9TexMarkUsed(Dx9Device* device, const uint32_t* record);
uint32_t Dx9TexUpdate(Dx9Device* device, const uint32_t* record);
void Dx9TexBindStages(Dx9Device* device, uint32_t count, const uint32_t* ids, float value);
void Dx9TexUnbindStages(Dx9Device* device);
uint32_t Dx9TexGetSurface(Dx9Device* device, uint32_t id, uint32_t readBack,
                          uint32_t renderTargetRequired, uint32_t* format, uint32_t size[2],
                          IDirect3DSurface9** surface);
bool Dx9TexGetSize(Dx9Device* device, uint32_t id, uint32_t size[2]);
void Dx9TexSetReduction(Dx9Device* device, uint32_t setting);
uint32_t Dx9TextureSetLod(Dx9Texture* texture, uint32_t level);
void Dx9TexBudget(Dx9Device* device, uint32_t frameBufferBytes);
void Dx9TexReleaseAll(Dx9Device* device, uint32_t all);
void Dx9TexRebuild(Dx9Device* device);

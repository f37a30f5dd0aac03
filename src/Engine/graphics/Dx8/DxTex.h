#pragma once
// Device textures of the Direct3D 8 back end: created on first use, kept in
// step through records 33, 28 and 34, bound to stages, reduced and rebuilt.
// The bookkeeping is the shared texture layer (GrDxTex.h); this module adds
// the Direct3D 8 format table and choice, creation, the format probe and
// surface access.

#include <cstdint>

#include "Engine/graphics/DxCommon/GrDxTex.h"

struct DxDevice;
struct DxTexture;
struct DxTexBlock;
struct IDirect3DSurface8;
struct IDirect3DBaseTexture8;
struct IDirect3DTexture8;

// The Direct3D 8 calls of the shared texture layer.
struct DxTexApi {
    using Device = DxDevice;
    using BaseTexture = IDirect3DBaseTexture8;
    using Staging = IDirect3DTexture8;  // a one-level system-memory texture
    using Texture = DxTexture;
    using Block = DxTexBlock;
    static DxTexBlock& TexBlock(DxDevice* d);
    static DxTexture* Create(DxDevice* d, uint32_t id);
    static void Check(int32_t hr, int32_t line);
    static int32_t SetTexture(DxDevice* d, uint32_t stage, DxTexture* t);
    static void SetLodOf(DxTexture* t, uint32_t lod);
    static int32_t LockLevel(DxTexture* t, uint32_t face, uint32_t level, uint32_t flags,
                             void** bits, uint32_t* pitch);
    static void UnlockLevel(DxTexture* t, uint32_t face, uint32_t level);
    static int32_t AddDirtyRect(DxTexture* t, const uint32_t rect[4]);
    static constexpr uint32_t kCompatNoDxt1Alpha = 0x100000;
    static uint32_t D3dFormat(uint32_t imgFormat);
    // A target without alpha takes the display's own format only.
    static bool TargetTakes(DxDevice* d, uint32_t imgFormat, bool ownAlpha);
    static int32_t CreateD3d(DxDevice* d, DxTexture* t, uint32_t usage, uint32_t format,
                             uint32_t pool, uint32_t width, uint32_t height, uint32_t levels);
    // Room in video memory first: managed resources go, and outside a batch
    // the buffers and every shader too. One attempt.
    static void CreateTarget(DxDevice* d, DxTexture* t, uint32_t format);
    // The staging is a one-level system-memory texture; CopyRects fills it.
    static int32_t LevelSurface(DxTexture* t, IDirect3DSurface8** out);
    static bool MakeStaging(DxDevice* d, DxTexture* t);
    static int32_t ReadBack(DxDevice* d, DxTexture* t, IDirect3DSurface8* s,
                            IDirect3DSurface8** out);
};

struct DxTexture : GrDxTexture<DxTexApi> {};
struct DxTexBlock : GrDxTexBlock<DxTexture> {};

uint32_t DxTexMarkUsed(DxDevice* device, const uint32_t* record);
uint32_t DxTexUpdate(DxDevice* device, const uint32_t* record);
void DxTexDestroyId(DxDevice* device, uint32_t id);
// Binds the textures of stages 0..count-1 (unchanged stages are not re-bound);
// the binding value is the nearest distance of the texture-set record in force.
void DxTexBindStages(DxDevice* device, uint32_t count, const uint32_t* ids);
void DxTexUnbindStages(DxDevice* device);
// A texture's level-0 surface for copies (readBack) and render targets: 0 or
// a failure code (2 lost, 3 driver error, 7 not available).
uint32_t DxTexGetSurface(DxDevice* device, uint32_t id, uint32_t readBack, uint32_t renderTarget,
                         uint32_t* format, uint32_t size[2], IDirect3DSurface8** surface);
void DxTexSetReduction(DxDevice* device, uint32_t setting);
void DxTexBudget(DxDevice* device, uint32_t frameBufferBytes);
void DxTexReleaseAll(DxDevice* device, uint32_t all);
void DxTexRebuild(DxDevice* device);
void DxTexProbeFormats(DxDevice* device);
// Frees the device's texture block (device destroyed).
void DxTexDestroy(DxDevice* device);

// The parts below are exposed for the tests and the device code.
DxTexBlock& DxTex(DxDevice* device);
// The Direct3D 8 format of an ImgFormat (0: none).
uint32_t DxTexD3dFormat(uint32_t imgFormat);
DxTexture* DxTextureCreate(DxDevice* device, uint32_t id);
uint32_t DxTextureSetLod(DxTexture* texture, uint32_t level);
// The view size of a texture render target.
bool DxTexGetSize(DxDevice* device, uint32_t id, uint32_t size[2]);

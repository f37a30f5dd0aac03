#pragma once
// Direct3D 9 textures: the device copies of the engine's textures (known by
// id, type 11), created on first need with an upload format the device
// takes, kept in step through records 28, 33 and 34, bound to the stages of
// the draw batches, reduced by the quality setting and by the texture memory
// manager after every present, and rebuilt after a reset.

#include "Engine/graphics/Dx9/Dx9Dev.h"

struct Dx9Texture {
    IDirect3DBaseTexture9* texture = nullptr;
    IDirect3DSurface9* staging = nullptr;
    Dx9Device* device = nullptr;
    float bindValue = 0;
    uint32_t pool = D3DPOOL_MANAGED;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t flags = 0;
    uint32_t format = 23;
    uint32_t bitsPerPixel = 0;
    uint32_t lastUseFrame = 0;
    uint32_t levelCount = 0;
    uint32_t lod = 0;
    uint32_t id = 0;
    uint32_t kind = 0;
    uint32_t bytes = 0;
};

// The device's texture block.
struct Dx9TexBlock {
    Array<Dx9Texture*> table;  // by id
    Array<Dx9Texture*> list;   // by last use, most recent last
    uint32_t aboveCount = 0;   // textures whose lod is above the reduction setting
    uint32_t lastReduction = 0;
    uint32_t reduction = 0;
    uint32_t boundCount = 0;
    uint32_t bound[7] = {};
    uint32_t textureMask = 0;       // bit per ImgFormat
    uint32_t renderTargetMask = 0;  // bit per ImgFormat
    uint32_t usedBytes = 0;         // bytes of textures used this frame
};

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

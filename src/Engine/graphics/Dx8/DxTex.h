#pragma once
// Device textures of the Direct3D 8 back end: created on first use, kept in
// step through records 33, 28 and 34, bound to stages, reduced and rebuilt.

#include <cstdint>

struct DxDevice;
struct IDirect3DSurface8;

uint32_t DxTexMarkUsed(DxDevice* device, const uint32_t* record);
uint32_t DxTexUpdate(DxDevice* device, const uint32_t* record);
void DxTexDestroyId(DxDevice* device, uint32_t id);
// Binds the textures of stages 0..count-1 (unchanged stages are not re-bound).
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

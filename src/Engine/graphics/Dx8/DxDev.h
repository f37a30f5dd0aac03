#pragma once
// The Direct3D 8 back end's device record and the operations its modules
// share: the executor (DxDdi), the binding and adapters (DxBind, DxCompat),
// the device life, fog and display settings (DxDev), the game window
// (DxWindow), presentation and read-back (DxPresent), lights (DxLight) and
// the overlay (DxOverlay). Everything runs on the one thread that drives it.

#include <windows.h>

#include <d3d8.h>

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/graphics/Dx8/DxDdi.h"
#include "Engine/graphics/Dx8/DxDraw.h"
#include "Engine/graphics/DxCommon/GrDxBind.h"
#include "Engine/graphics/DxCommon/GrDxBuf.h"
#include "Engine/graphics/DxCommon/GrDxDevRecord.h"
#include "Engine/graphics/DxCommon/GrDxHooks.h"
#include "Engine/graphics/DxCommon/GrDxLife.h"
#include "Engine/graphics/GrDdi.h"

// ---- Adapters ------------------------------------------------------------------------

// Capability flags of an adapter (reported as display setting 18).
enum : uint32_t {
    DX_CAP_CUBE_MIP = IGrDxBind::kCapCubeMip,
    DX_CAP_ANISOTROPY = IGrDxBind::kCapAnisotropy,
    DX_CAP_LINEAR_MIP = IGrDxBind::kCapLinearMip,
    DX_CAP_GAMMA = IGrDxBind::kCapGamma,
    DX_CAP_HAL = IGrDxBind::kCapHal,
    DX_CAP_HW_RASTER = IGrDxBind::kCapHwRaster,
    DX_CAP_HW_TNL = IGrDxBind::kCapHwTnl,
    DX_CAP_ALWAYS_80 = 0x80,
    DX_CAP_MS_2 = 0x100,
    DX_CAP_MS_3 = 0x200,
    DX_CAP_MS_4 = 0x400,
    DX_CAP_NONPOW2 = IGrDxBind::kCapNonPow2,
    DX_CAP_PS_11 = IGrDxBind::kCapPs11,
    DX_CAP_REFERENCE = IGrDxBind::kCapReference,
    DX_CAP_STENCIL = 0x40000,
    DX_CAP_VS_USABLE = IGrDxBind::kCapVsUsable,
    DX_CAP_VS_11 = IGrDxBind::kCapVs11,
    DX_CAP_UBYTE4 = 0x200000,
    DX_CAP_WINDOWED = 0x400000,
};

// Compatibility flags in the Direct3D 8 numbering.
enum : uint32_t {
    DX_COMPAT_NO_CLIP_PLANES = 0x1,
    DX_COMPAT_SWALLOW_SETCURSOR = 0x2,
    DX_COMPAT_NO_HEIGHT_FOG = 0x8,
    DX_COMPAT_NO_ANISOTROPY = 0x10,
    DX_COMPAT_SOFTWARE_VP = 0x40,
    DX_COMPAT_NO_MULTISAMPLE = 0x200,
    DX_COMPAT_NO_PIXEL_SHADERS = 0x800,
    DX_COMPAT_WINDOWED_D16 = 0x2000,
    DX_COMPAT_NO_VERTEX_SHADERS = 0x8000,
    DX_COMPAT_CPU_SKINNING = 0x10000,
    DX_COMPAT_NO_WINDOWED = 0x20000,
    DX_COMPAT_CLEAR_TARGET = 0x40000,
    DX_COMPAT_OLD_DRIVER = 0x200000,
    DX_COMPAT_TARGET_DEPTH = 0x400000,
    DX_COMPAT_BUMP_VALIDATION = 0x800000,
    DX_COMPAT_EMULATED_VS = 0x2000000,
    DX_COMPAT_VIDMEM_16MB = 0x4000000,
    DX_COMPAT_VIDMEM_64MB = 0x8000000,
};

// The adapter record (29 words).
struct DxAdapterInfo {
    uint32_t ordinal;
    uint32_t compat;
    uint32_t deviceType;
    uint32_t caps;
    uint32_t deviceId;
    uint32_t vendorId;
    uint32_t maxClipPlanes;
    uint32_t vsConstantBlock;  // 128 with vertex shaders, else 0
    uint32_t classValue[2];    // reported as settings 19 and 20
    uint32_t psVersion;
    uint32_t textureStages;
    char16_t vendorName[32];
    uint32_t videoMemory;
};

// ---- Device record ---------------------------------------------------------------------

// Display modes of the front end and the display settings read and
// reported through callback slots 3 and 7 (the shared names are in GrDxLife.h).
enum : uint32_t {
    DX_MODE_FULLSCREEN = kGrDxModeFullscreen,
    DX_MODE_HIDDEN = kGrDxModeHidden,
    DX_MODE_WINDOWED = kGrDxModeWindowed,
    DX_SET_BITS = kGrDxSetBits,
    DX_SET_DIALOGS = kGrDxSetDialogs,
    DX_SET_FRAME_CAP = kGrDxSetFrameCap,
    DX_SET_GAMMA = kGrDxSetGamma,
    DX_SET_MULTISAMPLE = kGrDxSetMultisample,
    DX_SET_X = kGrDxSetX,
    DX_SET_Y = kGrDxSetY,
    DX_SET_REFRESH = kGrDxSetRefresh,
    DX_SET_QUALITY = kGrDxSetQuality,
    DX_SET_WIDTH = kGrDxSetWidth,
    DX_SET_HEIGHT = kGrDxSetHeight,
    DX_SET_REDUCTION = kGrDxSetReduction,
    DX_SET_LINEAR_MIP = kGrDxSetLinearMip,
    DX_SET_VSYNC = kGrDxSetVsync,
    DX_SET_DEVICE_ID = kGrDxSetDeviceId,
    DX_SET_VENDOR_ID = kGrDxSetVendorId,
    DX_SET_FLAGS = kGrDxSetFlags,
    DX_SET_CLASS_0 = kGrDxSetClass0,
    DX_SET_CLASS_1 = kGrDxSetClass1,
    DX_SET_VIDEO_MEMORY = kGrDxSetVideoMemory,
};

// Change-mask bits of record 17 (the shared names are in GrDxLife.h).
enum : uint32_t {
    DX_CHANGE_FRAME_CAP = kGrDxChangeFrameCap,
    DX_CHANGE_RECOVER = kGrDxChangeRecover,
    DX_CHANGE_POSITION = kGrDxChangePosition,
    DX_CHANGE_REDUCTION = kGrDxChangeReduction,
    DX_CHANGE_TITLE = kGrDxChangeTitle,
    DX_CHANGE_RESET = kGrDxChangeResetNoDialogs,  // bits that need a new device or a reset
};

// Private input-queue messages.
enum : uint32_t {
    DX_MSG_DRIVER_ERROR = kGrDxMsgDriverError,
    DX_MSG_DEVICE_RESET = kGrDxMsgDeviceReset,
};

// Fog dirty mask.
enum : uint32_t {
    DX_FOG_COLOR = 0x1,
    DX_FOG_SWITCH = 0x2,
    DX_FOG_START = 0x4,
    DX_FOG_END = 0x8,
    DX_FOG_ALL = 0xF,
};

constexpr uint32_t DX_LIGHT_SLOTS = 32;
constexpr uint32_t DX_PS_CONSTS = 8;
constexpr uint32_t DX_VS_CONSTS = 96;

struct DxTexBlock;
struct DxBufferManager;
struct DxShadBlock;
struct DxVsBlock;
struct PerfHud;

struct DxDevice
    : GrDxDeviceRecord<IDirect3DDevice8, IDirect3DSurface8, IDirect3DVertexBuffer8,
                       IDirect3DIndexBuffer8, D3DFORMAT, D3DMULTISAMPLE_TYPE, D3DDISPLAYMODE> {
    DxAdapterInfo adapter{};

    // What DxApplyFog must send, and the height band (record 10).
    uint32_t fogDirty = DX_FOG_ALL;
    float heightLow = 0;
    float heightHigh = 0;

    // Shadows of the shader constant registers, four floats each.
    float psConsts[DX_PS_CONSTS][4] = {};
    float vsConsts[DX_VS_CONSTS][4] = {};

    DxTexBlock* tex = nullptr;           // device textures (DxTex)
    DxBufferManager* buffers = nullptr;  // vertex and index buffers (DxBuf)
    DxShadBlock* shad = nullptr;         // state shadow, stage programs, pixel shaders (DxShader)
    DxVsBlock* vs = nullptr;             // vertex shaders and constant registers (DxVs)
    PerfHud* overlay = nullptr;          // performance overlay (DxOverlay)

    D3DLIGHT8 lights[DX_LIGHT_SLOTS] = {};  // record 29; kept across resets
    DxDrawState draw;                       // draw batches (DxDraw)
};

// ---- Process state and test seams -----------------------------------------------------

// Direct3DCreate8's shape; tests install their own.
using DxCreateProc = IDirect3D8*(WINAPI*)(UINT sdkVersion);

// A texture's level-0 surface for copies and render targets (the texture
// module's DxTexGetSurface unless a test installs its own).
using DxTexSurfaceProc = uint32_t (*)(DxDevice* device, uint32_t textureId, uint32_t readBack,
                                      uint32_t renderTarget, uint32_t* format, uint32_t size[2],
                                      IDirect3DSurface8** surface);

using DxHooks = GrDxHooks<DxCreateProc, DxTexSurfaceProc>;

void DxSetHooks(const DxHooks* hooks);
const DxHooks& DxGetHooks();
// The texture-surface provider in effect.
DxTexSurfaceProc DxTexSurfaceHook();

// The record of a device id (null when none).
DxDevice* DxDdiGetDevice(uint32_t deviceId);
// Forgets the process-wide state; every device must have been destroyed.
void DxShutdown();

// The fatal result check of every Direct3D 8 call.
void DxCheckResult(HRESULT result, const char* file, int32_t line);
#define DX_CHECK(expr) DxCheckResult((expr), __FILE__, __LINE__)

// Shadowed constant setters: nothing reaches the device when the values are unchanged.
void DxSetPsConst(DxDevice* device, uint32_t reg, const float value[4]);
void DxSetVsConsts(DxDevice* device, uint32_t reg, uint32_t count, const float* values);
void DxApplyFog(DxDevice* device);

// ---- Binding and adapters (DxBind.cpp) ---------------------------------------------------

IDirect3D8* DxBindGet();
bool DxBindAcquire();
void DxBindRelease();
// Forgets the binding and the adapters (no user may remain).
void DxBindShutdown();
bool DxGetAdapterInfo(uint32_t adapter, DxAdapterInfo* out);
uint32_t DxOpAdapterInfo(const uint32_t* record);
uint32_t DxOpEnumModes(const uint32_t* record);
// The video memory in bytes before clamping (0 when unknown), worked out once.
uint64_t DxVideoMemory64();

// ---- Device life and display settings (DxDev.cpp) ---------------------------------------

uint32_t DxCreateDeviceRecord(DxDevice* device, const uint32_t* record);
uint32_t DxDestroyDevice(DxDevice* device);
uint32_t DxOpRecreate(DxDevice* device);
uint32_t DxOpApplySettings(DxDevice* device, const uint32_t* record);
uint32_t DxBeginScene(DxDevice* device);
void DxEndScene(DxDevice* device);
uint32_t DxApplySettings(DxDevice* device, uint32_t mask);
void DxCaptureDesktop(DxDevice* device);
uint32_t DxCreateOrReset(DxDevice* device);
void DxApplyGamma(DxDevice* device);
uint32_t DxApplyViewport(DxDevice* device);
uint32_t DxSetClipPlanes(DxDevice* device, const float* matrix);
uint32_t DxOpFog(DxDevice* device, const uint32_t* record);
uint32_t DxOpFogHeight(DxDevice* device, const uint32_t* record);
uint32_t& DxWindowCount();
bool& DxApplyingSettings();
// Forgets the window count, the application mark and the report flag.
void DxDevShutdown();
uint32_t DxGetSetting(DxDevice* device, uint32_t id, uint32_t fallback, bool* isSet = nullptr);
void DxReportSetting(DxDevice* device, uint32_t mode, uint32_t id, uint32_t value);

// ---- Game window (DxWindow.cpp) ------------------------------------------------------------

bool DxCreateWindow(DxDevice* device);
void DxComputeClientRect(DxDevice* device);
void DxApplyWindowStyle(DxDevice* device);
void DxMoveWindow(DxDevice* device);
void DxBuildCursor(DxDevice* device);
void DxDestroyCursor(DxDevice* device);
uint32_t DxOpSetCursor(DxDevice* device, const uint32_t* record);
uint32_t DxOpDestroyWindow(DxDevice* device);
LRESULT CALLBACK DxWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Presentation, render targets, read-back (DxPresent.cpp) ------------------------------

uint32_t DxOpPresent(DxDevice* device, const uint32_t* record);
uint32_t DxOpSetRenderTarget(DxDevice* device, const uint32_t* record);
uint32_t DxOpCopyBackBuffer(DxDevice* device, const uint32_t* record);
uint32_t DxOpReadPixels(DxDevice* device, const uint32_t* record);
void DxReleaseSurfaces(DxDevice* device, bool all);

// ---- Lights (DxLight.cpp) -------------------------------------------------------------------

uint32_t DxOpSetLight(DxDevice* device, const uint32_t* record);
// Puts the clip planes into the space of a camera (matrix: the transform into
// it; null and -1 return them to world space).
void DxSetClipPlaneSpace(DxDevice* device, const float* matrix, uint32_t space);
uint32_t DxGetClipPlaneSpace(const DxDevice* device);

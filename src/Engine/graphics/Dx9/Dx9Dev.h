#pragma once
// The Direct3D 9 back end's device record and the operations its modules
// share: the executor (Dx9Ddi), the binding and adapters (Dx9Bind,
// Dx9Compat), the device life and display settings (Dx9Dev), the game window
// (Dx9Window) and presentation, render targets and read-back (Dx9Present).
// Everything runs on the one thread that drives the back end.

#include <windows.h>

#include <d3d9.h>

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/graphics/DxCommon/GrDxBind.h"
#include "Engine/graphics/DxCommon/GrDxBuf.h"
#include "Engine/graphics/DxCommon/GrDxDevRecord.h"
#include "Engine/graphics/DxCommon/GrDxHooks.h"
#include "Engine/graphics/DxCommon/GrDxLife.h"
#include "Engine/graphics/GrDdi.h"
#include "Engine/graphics/GrVsKey.h"

// ---- Adapters ------------------------------------------------------------------

// Capability flags of an adapter (reported as display setting 18).
enum : uint32_t {
    DX9_CAP_CUBE_MIP = IGrDxBind::kCapCubeMip,
    DX9_CAP_ANISOTROPY = IGrDxBind::kCapAnisotropy,
    DX9_CAP_LINEAR_MIP = IGrDxBind::kCapLinearMip,
    DX9_CAP_GAMMA = IGrDxBind::kCapGamma,
    DX9_CAP_HAL = IGrDxBind::kCapHal,
    DX9_CAP_HW_RASTER = IGrDxBind::kCapHwRaster,
    DX9_CAP_HW_TNL = IGrDxBind::kCapHwTnl,
    DX9_CAP_MS_2 = 0x100,
    DX9_CAP_MS_3 = 0x200,
    DX9_CAP_MS_4 = 0x400,
    DX9_CAP_NONPOW2 = IGrDxBind::kCapNonPow2,
    DX9_CAP_PS_11 = IGrDxBind::kCapPs11,
    DX9_CAP_PS_14 = 0x2000,
    DX9_CAP_PS_20 = 0x4000,
    DX9_CAP_REFERENCE = IGrDxBind::kCapReference,
    DX9_CAP_STENCIL = 0x40000,
    DX9_CAP_VS_USABLE = IGrDxBind::kCapVsUsable,
    DX9_CAP_VS_11 = IGrDxBind::kCapVs11,
    DX9_CAP_ALWAYS = 0x400000,
};

// Compatibility flags: features switched off for chips, drivers and systems.
enum : uint32_t {
    DX9_COMPAT_NO_CLIP_PLANES = 0x1,
    DX9_COMPAT_SWALLOW_SETCURSOR = 0x2,
    DX9_COMPAT_NO_HEIGHT_FOG = 0x8,
    DX9_COMPAT_NO_ANISOTROPY = 0x10,
    DX9_COMPAT_SOFTWARE_VP = 0x40,
    DX9_COMPAT_NO_MULTISAMPLE = 0x200,
    DX9_COMPAT_NO_PIXEL_SHADERS = 0x800,
    DX9_COMPAT_NO_RECREATE = 0x2000,
    DX9_COMPAT_WINDOWED_D16 = 0x4000,
    DX9_COMPAT_NO_VERTEX_SHADERS = 0x10000,
    DX9_COMPAT_NO_WINDOWED = 0x40000,
    DX9_COMPAT_CLEAR_TARGET = 0x80000,
    DX9_COMPAT_OLD_DRIVER = 0x400000,
    DX9_COMPAT_TARGET_DEPTH = 0x800000,
    DX9_COMPAT_EMULATED_VS = 0x4000000,
    DX9_COMPAT_VIDMEM_16MB = 0x8000000,
    DX9_COMPAT_VIDMEM_64MB = 0x10000000,
};

struct Dx9AdapterInfo {
    uint32_t ordinal;
    uint32_t compat;
    uint32_t deviceType;
    uint32_t caps;
    uint32_t deviceId;
    uint32_t vendorId;
    uint32_t maxClipPlanes;
    uint32_t vsConstants;      // limited to 96..256; 0 without vertex shaders
    uint32_t vsConstantBlock;  // 128 with vertex shaders
    uint32_t nonmaskableOnly;  // multisampling only as the nonmaskable type
    uint32_t msQuality[4];     // quality by level for that case
    uint32_t classValue[2];    // reported as settings 19 and 20
    uint32_t psVersion;
    uint32_t textureStages;
    char16_t vendorName[32];
    uint32_t vsVersion;
    uint32_t videoMemory;  // bytes, at most 0xFFFFFFFF
};

// ---- Device record -----------------------------------------------------------------

// Display modes of the front end and the display settings read and
// reported through callback slots 3 and 7 (the shared names are in GrDxLife.h).
enum : uint32_t {
    DX9_MODE_FULLSCREEN = kGrDxModeFullscreen,
    DX9_MODE_HIDDEN = kGrDxModeHidden,
    DX9_MODE_WINDOWED = kGrDxModeWindowed,
    DX9_SET_BITS = kGrDxSetBits,
    DX9_SET_DIALOGS = kGrDxSetDialogs,
    DX9_SET_FRAME_CAP = kGrDxSetFrameCap,
    DX9_SET_GAMMA = kGrDxSetGamma,
    DX9_SET_MULTISAMPLE = kGrDxSetMultisample,
    DX9_SET_X = kGrDxSetX,
    DX9_SET_Y = kGrDxSetY,
    DX9_SET_REFRESH = kGrDxSetRefresh,
    DX9_SET_QUALITY = kGrDxSetQuality,
    DX9_SET_WIDTH = kGrDxSetWidth,
    DX9_SET_HEIGHT = kGrDxSetHeight,
    DX9_SET_REDUCTION = kGrDxSetReduction,
    DX9_SET_LINEAR_MIP = kGrDxSetLinearMip,
    DX9_SET_VSYNC = kGrDxSetVsync,
    DX9_SET_DEVICE_ID = kGrDxSetDeviceId,
    DX9_SET_VENDOR_ID = kGrDxSetVendorId,
    DX9_SET_FLAGS = kGrDxSetFlags,
    DX9_SET_CLASS_0 = kGrDxSetClass0,
    DX9_SET_CLASS_1 = kGrDxSetClass1,
    DX9_SET_VIDEO_MEMORY = kGrDxSetVideoMemory,
};

// Change-mask bits of record 17 (the shared names are in GrDxLife.h).
enum : uint32_t {
    DX9_CHANGE_RECOVER = kGrDxChangeRecover,
    DX9_CHANGE_POSITION = kGrDxChangePosition,
    DX9_CHANGE_QUALITY = kGrDxChangeQuality,
    DX9_CHANGE_SIZE = kGrDxChangeSize,
    DX9_CHANGE_REDUCTION = kGrDxChangeReduction,
    DX9_CHANGE_TITLE = kGrDxChangeTitle,
    DX9_CHANGE_FRAME_CAP = kGrDxChangeFrameCap,
    DX9_CHANGE_RESET = kGrDxChangeReset,  // bits that need a new device or a reset
};

// Private input-queue messages.
enum : uint32_t {
    DX9_MSG_DRIVER_ERROR = kGrDxMsgDriverError,
    DX9_MSG_DEVICE_RESET = kGrDxMsgDeviceReset,
};

// One light of the device's table (record 29), in the form the shader
// constants take: type 0 directional, 1 point.
struct Dx9Light {
    uint32_t type = 0;
    float vector[3] = {};   // direction or position
    float diffuse[4] = {};  // r, g, b, 0
    float second[4] = {};   // ambient contribution r, g, b, 0
    float factor = 0;       // 32 / range
    float range = 0;        // at most 1e19
};
constexpr uint32_t DX9_LIGHT_SLOTS = 32;
constexpr uint32_t DX9_LIGHTS_PER_KIND = 8;

// What the draw batches keep between items and batches; every value is a
// cache of what the device was last given (reset with the device).
struct Dx9DrawState {
    float cameraPos[4] = {0, 0, 0, 1};
    const uint32_t* texSet = nullptr;  // texture-set record in force
    uint32_t colorWrite = 0xFFFFFFFFu;
    uint32_t texFactor = 0xFFFFFFFFu;
    float depthBias = 0;
    uint32_t zFunc = 4;  // LESSEQUAL
    uint32_t zWrite = 1;
    uint32_t zEnable = 1;
    uint32_t camera = 0xFFFFFFFFu;
    const uint32_t* record = nullptr;  // draw record being drawn
    float ambient[4] = {};             // ambient sum of the selected lights
    uint32_t dirCount = 0;
    uint32_t dir[DX9_LIGHTS_PER_KIND] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                         0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    uint32_t pointCount = 0;
    uint32_t point[DX9_LIGHTS_PER_KIND] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                           0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    // Draw flags last applied; 0x100 (fog off) matches a fresh device, whose
    // fog is off until a draw turns it on.
    uint32_t drawFlags = 0x100;
    float projection[16] = {};
    float view[16] = {};
    float viewProj[16] = {};
    uint32_t pass = 0;
    const uint32_t* material = nullptr;  // material record in force
    uint32_t stageCount = 0;
    uint32_t coordCount = 0;
    bool ambientKnown = false;  // the header's ambient colour was set since the reset
    uint32_t ambientColor = 0;
    uint32_t registers[kGrBuiltinCount] = {};  // built-in id -> register word, -1 unused
};

struct Dx9TexBlock;
struct Dx9DeclCache;
struct Dx9BufferManager;
struct Dx9ShaderBlock;
struct PerfHud;

struct Dx9Device
    : GrDxDeviceRecord<IDirect3DDevice9, IDirect3DSurface9, IDirect3DVertexBuffer9,
                       IDirect3DIndexBuffer9, D3DFORMAT, D3DMULTISAMPLE_TYPE, D3DDISPLAYMODE> {
    Dx9AdapterInfo adapter{};

    DWORD msQuality = 0;
    uint32_t shaderQuality = 3;
    uint32_t boneCapacity = 0;
    uint32_t dialogSetting = 0;

    // The fog and height band as the shaders' constants read them.
    float fogScale = 0;   // 1 / (end - start)
    float fogOffset = 0;  // end / (end - start)
    float fogColorF[4] = {};
    float heightBand[4] = {};  // low, 1/(2(high-low)), 1/(high-low), high/(high-low)

    Dx9TexBlock* tex = nullptr;           // device textures (Dx9Tex)
    Dx9DeclCache* decls = nullptr;        // vertex declarations (Dx9Decl)
    Dx9BufferManager* buffers = nullptr;  // vertex and index buffers (Dx9Buf)
    Dx9ShaderBlock* shaders = nullptr;    // state shadow and shader cache (Dx9Shader)
    PerfHud* overlay = nullptr;           // performance overlay (Dx9Overlay)

    Dx9Light lights[DX9_LIGHT_SLOTS];  // record 29; kept across resets
    Dx9DrawState draw;                 // draw batches (Dx9Draw)
};

// ---- Process state and test seams -----------------------------------------------

// Direct3DCreate9's shape; tests install their own.
using Dx9CreateProc = IDirect3D9*(WINAPI*)(UINT sdkVersion);

// A texture's level-0 surface for copies and render targets (the texture
// module's Dx9TexGetSurface unless a test installs its own).
using Dx9TexSurfaceProc = uint32_t (*)(Dx9Device* device, uint32_t textureId, uint32_t readBack,
                                       uint32_t renderTarget, uint32_t* format, uint32_t size[2],
                                       IDirect3DSurface9** surface);

using Dx9Hooks = GrDxHooks<Dx9CreateProc, Dx9TexSurfaceProc>;

// Installs the seams (null: the system's); tests call it before the first record.
void Dx9SetHooks(const Dx9Hooks* hooks);
const Dx9Hooks& Dx9GetHooks();
// The texture-surface provider in effect.
Dx9TexSurfaceProc Dx9TexSurfaceHook();

// Forgets the process-wide state (device table, binding, adapters, video
// memory, window count); every device must have been destroyed.
void Dx9Shutdown();

// ---- Executor (Dx9Ddi.cpp) -----------------------------------------------------------

// The record of a device id (null when none); for tests and the window procedure.
Dx9Device* Dx9DdiGetDevice(uint32_t deviceId);
uint32_t Dx9DdiExecute(uint32_t deviceId, Dx9Device* device, const uint32_t* record,
                       uint32_t byteCount, uint32_t* advance);
uint32_t Dx9SetClipPlanes(Dx9Device* device, const float* matrix);
// Puts the planes into the space of a camera (matrix: the transform into it;
// -1 is world space and needs none).
void Dx9SetClipPlaneSpace(Dx9Device* device, const float* matrix, uint32_t space);
uint32_t Dx9GetClipPlaneSpace(const Dx9Device* device);
uint32_t Dx9ApplyViewport(Dx9Device* device);
// The viewport {x, y, width, height} of the fractions (y upward) on a target.
void Dx9ViewportRect(const float fractions[4], uint32_t width, uint32_t height, uint32_t out[4]);
// Whether distance fog is on for record 9's start and end.
bool Dx9FogIsOn(float start, float end);

// ---- Binding and adapters (Dx9Bind.cpp, Dx9Compat.cpp) --------------------------------

IDirect3D9* Dx9BindGet();
bool Dx9BindAcquire();
void Dx9BindRelease();
// Forgets the binding and the adapters (no user may remain).
void Dx9BindShutdown();
void Dx9CheckResult(HRESULT result, const char* file, int32_t line);
#define DX9_CHECK(expr) Dx9CheckResult((expr), __FILE__, __LINE__)
bool Dx9GetAdapterInfo(uint32_t adapter, Dx9AdapterInfo* out);
uint32_t Dx9OpAdapterInfo(const uint32_t* record);
uint32_t Dx9OpEnumModes(const uint32_t* record);
// The video memory in bytes before clamping (0 when unknown), worked out once.
uint64_t Dx9VideoMemory64();
// The video-memory query: bytes, 0 when nothing answers (Dx9VideoMemory64).
inline uint64_t Dx9GetVideoMemory() { return Dx9VideoMemory64(); }
// Bytes as an adapter word: at most 0xFFFFFFFF.
uint32_t Dx9ClampVideoMemory(uint64_t bytes);
// The crash-report text of the first device.
void Dx9FormatDeviceReport(char* out, uint32_t capacity, const D3DADAPTER_IDENTIFIER9& id,
                           uint32_t compat, uint64_t videoMemory);

struct Dx9CompatResult {
    uint32_t family;
    uint32_t chipClass;
    uint32_t windowsId;
    uint32_t flags;
    uint32_t classValue[2];
    const char16_t* vendorName;
};
// The family, class, Windows id, compatibility flags (without the 0x1 added
// for every hardware adapter), class values and vendor short name.
void Dx9ComputeCompat(uint32_t vendorId, uint32_t deviceId, uint64_t driverVersion,
                      uint32_t osVersionWord, Dx9CompatResult* out);
uint32_t Dx9WindowsId(uint32_t osVersionWord);
constexpr uint64_t Dx9Version(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return (uint64_t(a) << 48) | (uint64_t(b) << 32) | (uint64_t(c) << 16) | d;
}

// ---- Device life and display settings (Dx9Dev.cpp) -------------------------------------

uint32_t Dx9CreateDeviceRecord(Dx9Device* device, const uint32_t* record);
uint32_t Dx9DestroyDevice(Dx9Device* device);
uint32_t Dx9OpRecreate(Dx9Device* device);
uint32_t Dx9OpApplySettings(Dx9Device* device, const uint32_t* record);
uint32_t Dx9BeginScene(Dx9Device* device);
void Dx9EndScene(Dx9Device* device);
uint32_t Dx9ApplySettings(Dx9Device* device, uint32_t mask);
void Dx9CaptureDesktop(Dx9Device* device);
uint32_t Dx9CreateOrReset(Dx9Device* device);
void Dx9ApplyGamma(Dx9Device* device);
// The ramp for gamma g; when it equals the current one, bit 0 of entry 255
// of each channel is flipped so that the device always sees a change.
void Dx9BuildGammaRamp(float g, const D3DGAMMARAMP& current, D3DGAMMARAMP* out);
bool Dx9IsFormat32(D3DFORMAT format);
// The frame interval of a frame-rate cap (0: none) and the sleep of a present.
uint32_t Dx9FrameInterval(uint32_t fps);
uint32_t Dx9FrameSleep(uint32_t interval, uint64_t elapsedMs);
// Process-wide counters read by the window procedure.
uint32_t& Dx9WindowCount();
bool& Dx9ApplyingSettings();
uint32_t& Dx9OsVersionWord();
// Forgets the window count, the application mark and the report flag.
void Dx9DevShutdown();
uint32_t Dx9GetSetting(Dx9Device* device, uint32_t id, uint32_t fallback, bool* isSet = nullptr);
// The display mode's format, the render-target texture id (0xFFFFFFFF for the
// back buffer) and the driver-error flag, which ends drawing for the frame.
inline D3DFORMAT Dx9GetDisplayFormat(const Dx9Device* device) { return device->displayMode.Format; }
inline uint32_t Dx9GetRenderTargetId(const Dx9Device* device) { return device->renderTarget; }
inline void Dx9SetDriverError(Dx9Device* device) { device->driverError = true; }
void Dx9ReportSetting(Dx9Device* device, uint32_t mode, uint32_t id, uint32_t value);

// ---- Game window (Dx9Window.cpp) --------------------------------------------------------

bool Dx9CreateWindow(Dx9Device* device);
void Dx9ComputeClientRect(Dx9Device* device);
void Dx9ApplyWindowStyle(Dx9Device* device);
void Dx9MoveWindow(Dx9Device* device);
// Hides a foreign window of class "MOM Class" and sends it WM_DESTROY and
// WM_NCDESTROY; window creation runs it.
void Dx9HideMomWindow();
// The sticky-keys hot key off while the game window is active, and back as
// it was on deactivation.
void Dx9StickyKeysOff(Dx9Device* device);
void Dx9StickyKeysRestore(Dx9Device* device);
void Dx9BuildCursor(Dx9Device* device);
void Dx9DestroyCursor(Dx9Device* device);
uint32_t Dx9OpSetCursor(Dx9Device* device, const uint32_t* record);
uint32_t Dx9OpDestroyWindow(Dx9Device* device);
LRESULT CALLBACK Dx9WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Presentation, render targets, read-back (Dx9Present.cpp) ----------------------------

uint32_t Dx9OpPresent(Dx9Device* device, const uint32_t* record);
uint32_t Dx9OpSetRenderTarget(Dx9Device* device, const uint32_t* record);
uint32_t Dx9OpCopyBackBuffer(Dx9Device* device, const uint32_t* record);
uint32_t Dx9OpReadPixels(Dx9Device* device, const uint32_t* record);
void Dx9ReleaseSurfaces(Dx9Device* device, bool all);
// The converter's source format of a display format (fatal for others).
uint32_t Dx9ConverterFormat(D3DFORMAT format);

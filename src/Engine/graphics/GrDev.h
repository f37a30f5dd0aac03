#pragma once
// The graphics device front end. It never calls Direct3D: every operation
// writes device command records (GrDdi.h) into one of the device's three
// byte queues, and a submit hands queues 0, 1 and 2, each only when it holds
// records, to the device's back end (GrBackEnd.h) in one call each. State
// changes wait for the next submit; only operations that need an answer or
// an immediate effect submit at once. Records added while a submit runs (by
// callbacks of the back end) go to queue 2 while queue 0 or 1 runs, and to
// queue 0 (the next submit) while queue 2 runs.
//
// Every operation that takes an HGrDevice accepts 0 for the default device.
// The device also keeps the display settings per display mode, the fog
// stack, clip planes, viewport, window title and render target; fog, clip
// planes and viewport apply at once during a frame and are otherwise sent
// with the next settings record (17).
//
//   GrSetBackEnds(&table);                    // the program's back ends
//   HGrDevice dev = GrDevCreate(0, 0, 0);     // choose, adapter 0
//   GrDevSetModeSetting(dev, GR_MODE_WINDOWED, GR_SET_WIDTH, 1024); ...
//   GrDevSelectMode(dev, GR_MODE_WINDOWED);
//   if (!GrDevApplySettings(dev)) ...         // try a smaller mode
//   GrDevClear(dev, 3, &black); ...; GrDevEndFrame(dev);
//   HandleClose(dev);                         // destroys the device

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Engine/graphics/GrId.h"

using HGrDevice = HHandle;
using HGrTexture = HHandle;
using HGrMaterial = HHandle;
using GrColor = uint32_t;
class GrPerfGraph;

// Display modes.
enum : uint32_t {
    GR_MODE_FULLSCREEN = 0,
    GR_MODE_CAPTURE = 1,
    GR_MODE_WINDOWED = 2,
    GR_MODE_NONE = 3,
    GR_MODES = 3,
};

// Display settings (ids below 24).
enum : uint32_t {
    GR_SET_BITS = 0,
    GR_SET_GAMMA = 4,
    GR_SET_MULTISAMPLE = 5,
    GR_SET_WINDOW_X = 6,
    GR_SET_WINDOW_Y = 7,
    GR_SET_REFRESH = 8,
    GR_SET_SHADER_QUALITY = 9,
    GR_SET_WIDTH = 10,
    GR_SET_HEIGHT = 11,
    GR_SET_TEX_FILTER = 12,
    GR_SET_CAPTURE_SWITCH = 13,
    GR_SET_VSYNC = 15,
    GR_SET_CAPS0 = 16,
    GR_SET_CAPS1 = 17,
    GR_SET_DEVICE_FLAGS = 18,
    GR_SET_VIDEO_MEMORY = 23,
    GR_SETTINGS = 24,
};

// Pending-change bits besides those of the settings.
enum : uint32_t {
    GR_PENDING_CLIP_PLANES = 0x2,
    GR_PENDING_FOG = 0x40,
    GR_PENDING_NAME = 0x10000,
    GR_PENDING_VIEWPORT = 0x40000,
};

// Back-end numbers (GrBackEnd.h) and "none".
enum : uint32_t {
    GR_BACKEND_CHOOSE = 0,
    GR_BACKEND_NONE = 4,
};

struct GrFogState {
    uint32_t color;
    float start;
    float end;
    float heightHigh;
    float heightLow;
};

class GrDevice : public GrIdObject {
public:
    GrDevice();
    ~GrDevice() override;

    CRefObject* debugView = nullptr;
    uint32_t debugMode = 0;
    uint32_t resetReported = 0;
    Array<GrFogState> fogStack;
    uint32_t frameBegun = 0;
    uint32_t sceneOpen = 0;
    uint32_t backEnd = 0xFFFFFFFFu;
    Array<float> constantTable;  // four floats per constant id
    uint32_t settings[GR_MODES][GR_SETTINGS] = {};
    uint32_t settingValid[GR_MODES] = {};
    uint32_t currentMode = GR_MODE_NONE;
    uintptr_t backEndWord = 0;
    Array<uint8_t> queues[3];
    uint32_t submitState = 3;
    GrIdObject* cursorTexture = nullptr;
    GrIdObject* renderTarget = nullptr;
    uint32_t resetCount = 0;
    char* name = nullptr;
    uint32_t pendingChanges = 0xFFFFFFFFu;
    uint64_t lastPresentTime = 0;
    GrPerfGraph* timingGraph = nullptr;
    // The device's model-draw statistics: triangles queued per model layer
    // since the device was made.
    float layerTriangles[32] = {};
};

// ---- Device -----------------------------------------------------------------

// backEnd 0 chooses (once per process), 2 or 3 names one; template: settings,
// mode and name are copied from it. 0 when the back end cannot create it.
HGrDevice GrDevCreate(uint32_t backEnd, uint32_t adapter, HGrDevice templateDevice);
bool GrDevExists();
void GrDevSetDefault(HGrDevice device);
uint32_t GrDevGetDefaultId();
uint32_t GrDevGetBackEnd(HGrDevice device);
// The device object behind a handle (0: the default device, null without).
GrDevice* GrDevResolve(HGrDevice device);

void GrDevClear(HGrDevice device, uint32_t flags, const GrColor* color);
// Opens the frame and the scene (settings applied first) unless open.
void GrDevBeginFrame(GrDevice* device);
bool GrDevEndScene(HGrDevice device);
void GrDevEndFrame(HGrDevice device);
void GrDevReset(HGrDevice device);
// Counts a reset without one, so that the other users of render targets
// rebuild theirs.
void GrDevSignalReset(HGrDevice device);
uint32_t GrDevGetResetCount(HGrDevice device);
void GrDevTouchTextures(HGrDevice device, uint32_t count, const HGrTexture* textures);
bool GrDevCopyBackBuffer(HGrDevice device, HGrTexture texture);
// Has the back end build the program of the material's description now
// (record 32) and submits; true only when the back end answers that it
// prepared the shaders (false too for a material without a description).
bool GrDevPrecacheMaterial(HGrDevice device, HGrMaterial material);
uintptr_t GrDevGetWindow(HGrDevice device);
bool GrDevImeCommand(HGrDevice device, uint32_t command, uint32_t a, uint32_t b);
void GrDevReadPixels(HGrDevice device, uint32_t format, const uint32_t size[2], void* buffer);
void GrDevSetCursor(HGrDevice device, HGrTexture image, const uint32_t hotSpot[2]);
void GrDevSetDebugMode(HGrDevice device, uint32_t mode);
uint32_t GrDevGetDebugMode(HGrDevice device);
void GrDevClearDeviceFlags(HGrDevice device, uint32_t bits);
void GrDevSetConstant(HGrDevice device, uint32_t constantId, const float value[4]);

// Submits the device's queues; 1 when the last non-empty queue succeeded
// (or all were empty).
bool GrDevSubmit(GrDevice* device);
// Appends a record of size bytes (size word written) to queue < 3 of the
// device; to the next queue when that one is being executed.
uint8_t* GrDevQueueAlloc(uint32_t deviceId, uint32_t queue, uint32_t size);
// The same on a device object, for the device's own builders (queue 2, or 0
// while queue 2 runs).
uint8_t* GrDevAppend(GrDevice* device, uint32_t size);

// The read-pixels converter that record 16 carries.
void GrDevReadPixelsConvert(void* dst, uint32_t dstFormat, const uint32_t dstSize[2],
                            const void* src, uint32_t srcFormat, const uint32_t srcSize[2],
                            uint32_t srcPitch);

// Frame-time smoothing (seconds in, seconds out).
float GrDevSmoothFrameTime(float t);

// ---- Display settings, fog, viewport, render targets ----------------------

void GrDevSetModeSetting(HGrDevice device, uint32_t mode, uint32_t id, uint32_t value);
void GrDevSelectMode(HGrDevice device, uint32_t mode);
uint32_t GrDevGetSetting(HGrDevice device, uint32_t id);
uint32_t GrDevGetModeSetting(HGrDevice device, uint32_t mode, uint32_t id);
uint32_t GrDevGetMode(HGrDevice device);
uint32_t GrDevGetShaderQuality(uint32_t deviceId);
bool GrDevApplySettings(HGrDevice device);
void GrDevSetName(HGrDevice device, const char16_t* title);
void GrDevSetFog(HGrDevice device, const GrColor* color, float start, float end);
void GrDevSetFogHeight(HGrDevice device, float low, float high);
void GrDevPushFog(HGrDevice device);
void GrDevPopFog(HGrDevice device);
void GrDevSetClipPlanes(HGrDevice device, uint32_t n, const float (*planes)[4]);
void GrDevSetViewport(HGrDevice device, const float rect[4]);
void GrDevSetRenderTarget(HGrDevice device, HGrTexture target, uint32_t wantDepth);
bool GrDevQueryAdapter(uint32_t backEnd, uint32_t adapter, uint32_t capacity, char16_t* description,
                       uint32_t* flags, uint32_t* videoMemory);
bool GrDevEnumDisplayMode(uint32_t backEnd, uint32_t adapter, uint32_t index, uint32_t* width,
                          uint32_t* height, uint32_t* bits, uint32_t* refresh);

// Pending bit of a setting id (0 for ids without one).
uint32_t GrDevSettingPendingBit(uint32_t id);

// ---- Callback slots served here ---------------------------------------------

void DdiDeviceGetConstants(uint32_t deviceId, uint32_t* count, const float (**values)[4]);
uint32_t DdiDeviceGetSetting(uint32_t deviceId, uint32_t id, uint32_t* value);
uint32_t DdiDeviceGetMode(uint32_t deviceId, uint32_t* mode);
uintptr_t DdiDeviceGetReserved(uint32_t deviceId);
const char* DdiDeviceGetName(uint32_t deviceId);
void DdiDeviceSetSetting(uint32_t deviceId, uint32_t mode, uint32_t id, uint32_t value,
                         uint32_t markPending);
void DdiDeviceSelectMode(uint32_t deviceId, uint32_t mode, uint32_t markPending);
void DdiDeviceNotifyReset(uint32_t deviceId);

// Module state: default device, live count, cached back-end choice, the
// frame-time smoothing. Shutdown requires that no device is alive.
void GrDevInit();
void GrDevShutdown();

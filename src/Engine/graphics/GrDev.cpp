/*
 * Runs graphics devices by writing commands as size-and-opcode records into three byte queues per
 * device and handing those queues to a DX8 or DX9 back end. A typical public call resolves its
 * handle, where null means the default device, and appends a record to queue 2; GrDevSubmit later
 * runs queues 0, 1 and 2 in that order. Changed display settings gather as bits in pendingChanges
 * and go out through pApply, which pBeginFrame calls before it opens a scene. Adapter queries,
 * mode enumeration and resets skip the queues and call the back end directly. The default device,
 * the live device count, the back end choice and the frame time smoothing are shared by all
 * devices.
 */
#include "Engine/graphics/GrDev.h"

#include <cstring>
#include <initializer_list>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Prop.h"
#include "Base/rtl/RtlMath.h"
#include "Base/rtl/Time.h"
#include "Base/rtl/Str.h"
#include "Engine/graphics/GrBackEnd.h"
#include "Engine/graphics/GrDdi.h"
#include "Engine/graphics/GrDebugView.h"
#include "Engine/graphics/GrFont.h"
#include "Engine/graphics/GrLight.h"
#include "Engine/graphics/GrMatDesc.h"
#include "Engine/graphics/GrMatFile.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPerf.h"
#include "Engine/graphics/FntColor.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexCube.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgBlt.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "platform/OsStr.h"

namespace {

constexpr uint32_t kQueueStep = 65536;
// One past the last queue index, so an idle submitState matches no queue in GrDevQueueAlloc.
constexpr uint32_t kIdle = 3;
constexpr uint32_t kDebugModes = 6;

struct GrDevState {
    // Held without a reference. The device's destructor clears it, so it does not outlive the
    // device.
    GrDevice* defaultDevice = nullptr;
    uint32_t liveCount = 0;
    // Zero means that pChoose has not decided yet.
    uint32_t backEndChoice = 0;
    FrameTimeSmoothing frameTime;
};

GrDevState& pState() {
    static GrDevState s;
    return s;
}

// Null covers both an unknown back end and one that is not installed, which lets pChoose skip a
// candidate where pEntry would assert.
GrBackEndEntry pEntryOrNull(uint32_t backEnd) {
    const GrBackEnds& t = GrBackEndTable();
    if (backEnd == GR_BACKEND_DX8) return t.dx8;
    if (backEnd == GR_BACKEND_DX9) return t.dx9;
    return nullptr;
}

GrBackEndEntry pEntry(uint32_t backEnd) {
    ASSERTMSG(backEnd == GR_BACKEND_DX8 || backEnd == GR_BACKEND_DX9, "device has no back end");
    GrBackEndEntry entry = pEntryOrNull(backEnd);
    ASSERTMSG(entry != nullptr, "back end not installed");
    return entry;
}

// Runs one record built on the stack straight through the back end.
uint32_t pDirect(uint32_t backEnd, uint32_t deviceId, const uint32_t* record, uint32_t size) {
    return pEntry(backEnd)(deviceId, size, record);
}

GrDevice* pFromId(uint32_t deviceId) {
    return static_cast<GrDevice*>(GrIdLookup(GR_ID_DEVICE, deviceId));
}

// The device that must exist for the operation.
GrDevice* pNeed(HGrDevice handle) {
    GrDevice* d = GrDevResolve(handle);
    ASSERTMSG(d != nullptr, "no graphics device");
    return d;
}

GrIdObject* pTexture(HGrTexture texture) {
    // A texture handle holds a reference object that views the texture data.
    GrIdObject* t = GrTextureGetRef(texture)->Data();
    ASSERTMSG(t->Type() == GR_ID_TEXTURE, "texture handle of another type");
    return t;
}

// A record of the device's builders: queue 2, or 0 while queue 2 runs.
ByteWriter pRecord(GrDevice* d, uint32_t size, uint32_t opcode) {
    ByteWriter w(GrDevAppend(d, size), size);
    w.U32(size);
    w.U32(opcode);
    return w;
}

bool pApply(GrDevice* d) {
    // With nothing pending this succeeds without a submit, so getters can call it freely outside a
    // frame.
    if (d->pendingChanges == 0) return true;
    ByteWriter w = pRecord(d, kDdiSizeApplySettings, DDI_OP_APPLY_SETTINGS);
    w.U32(d->pendingChanges);
    bool ok = GrDevSubmit(d);
    // The bits survive a failed submit, so the next apply sends the same changes again.
    if (ok) d->pendingChanges = 0;
    return ok;
}

void pBeginFrame(GrDevice* d) {
    d->frameBegun = 1;
    if (!d->sceneOpen) {
        // Pending settings go out before the scene is marked open, because applying them submits
        // the queues. Once a scene is open, further calls just set frameBegun again.
        if (d->pendingChanges) pApply(d);
        d->sceneOpen = 1;
    }
}

bool pEndScene(GrDevice* d) {
    ASSERTMSG(d->sceneOpen, "no scene open");
    bool ok = GrDevSubmit(d);
    // The submitted records no longer need the models: they may be given
    // another camera (a reflection drawn first) before the next scene.
    GrModelQueueClear(d->Id());
    d->sceneOpen = 0;
    GrLightEndScene();
    return ok;
}

uint32_t pChoose() {
    GrDevState& s = pState();
    if (s.backEndChoice) return s.backEndChoice;
    // DX8 is the answer if no candidate passes the test below. The choice is stored, so the
    // adapters are probed once.
    s.backEndChoice = GR_BACKEND_DX8;
    for (uint32_t candidate : {GR_BACKEND_DX9, GR_BACKEND_DX8}) {
        GrBackEndEntry entry = pEntryOrNull(candidate);
        if (entry == nullptr) continue;
        uint32_t flags = 0;
        // No device is needed for the probe: the record lives on the stack and goes to the entry
        // with device id 0. It asks about adapter 0 and wants the flags alone, so the description
        // and memory pointers are null.
        uint32_t record[kDdiSizeQueryAdapter / 4];
        ByteWriter w(record, sizeof(record));
        w.U32(kDdiSizeQueryAdapter);
        w.U32(DDI_OP_QUERY_ADAPTER);
        w.U32(0);
        w.U32(0);
        DdiPutPtr(w, nullptr);
        DdiPutPtr(w, &flags);
        DdiPutPtr(w, nullptr);
        uint32_t status = entry(0, kDdiSizeQueryAdapter, record);
        // DX9 is tried first but must report vertex shaders. If it answers without that flag, or
        // as a reference adapter, the loop goes on to DX8, which needs no shader flag.
        if (status == DDI_RESULT_OK && (flags & DDI_ADAPTER_REFERENCE) == 0 &&
            (candidate != GR_BACKEND_DX9 || (flags & DDI_ADAPTER_VERTEX_SHADERS) != 0)) {
            s.backEndChoice = candidate;
            break;
        }
    }
    return s.backEndChoice;
}

uint32_t pModeValue(const GrDevice* d, uint32_t mode, uint32_t id) {
    // Validity is one bit per setting id in a 32-bit word. A setting that was never stored reads
    // as 0.
    return (d->settingValid[mode] & (1u << id)) ? d->settings[mode][id] : 0;
}

void pStoreSetting(GrDevice* d, uint32_t mode, uint32_t id, uint32_t value, bool markPending) {
    d->settings[mode][id] = value;
    d->settingValid[mode] |= 1u << id;
    // A value stored for another mode has no effect yet, so it marks nothing; pSelectMode marks
    // everything when that mode is chosen. Ids above 15 have no pending bit.
    if (markPending && mode == d->currentMode && id <= 15)
        d->pendingChanges |= GrDevSettingPendingBit(id);
}

void pSelectMode(GrDevice* d, uint32_t mode, bool markPending) {
    if (mode == d->currentMode) return;
    d->currentMode = mode;
    // A different mode may change any setting, so all bits are raised rather than comparing the
    // two modes' values.
    if (markPending) d->pendingChanges = 0xFFFFFFFFu;
}

void pQueueFog(GrDevice* d, const GrFogState& f, uint32_t applyNow) {
    ByteWriter w = pRecord(d, kDdiSizeFog, DDI_OP_FOG);
    w.U32(f.color);
    w.F32(f.start);
    w.F32(f.end);
    w.U32(applyNow);
}

void pQueueFogHeight(GrDevice* d, const GrFogState& f, uint32_t applyNow) {
    ByteWriter w = pRecord(d, kDdiSizeFogHeight, DDI_OP_FOG_HEIGHT);
    w.F32(f.heightLow);
    w.F32(f.heightHigh);
    w.U32(applyNow);
}

// applyNow during a frame; otherwise the change waits for record 17.
uint32_t pApplyNow(GrDevice* d, uint32_t pendingBit) {
    // During a frame the record itself carries the order to apply, so no pending bit is raised.
    if (d->frameBegun) return 1;
    d->pendingChanges |= pendingBit;
    return 0;
}

void pHold(GrIdObject*& slot, GrIdObject* object) {
    // Adding the new reference first keeps the object alive when the slot already holds it. A null
    // object empties the slot.
    if (object) object->AddRef();
    if (slot) slot->Release();
    slot = object;
}

// The series order must match the sample array in GrDevEndFrame: raw time first, smoothed time
// second.
const char16_t* const kTimeSeries[2] = {u"Time", u"Smooth time"};
const uint32_t kTimeColours[2] = {0xFF4040FFu, 0xFFFFFF00u};
const float kTimeRange[2] = {0.0f, 100.0f};

}  // namespace

// ---- Device object ------------------------------------------------------------

GrDevice::GrDevice() : GrIdObject(GR_ID_DEVICE) {
    // The fog stack starts with one entry and GrDevPopFog refuses to remove the last, so the fog
    // setters can use Last() without a check.
    fogStack.AppendNew() = GrFogState{};
    for (uint32_t m = 0; m < GR_MODES; ++m) {
        // Shader quality is the one setting that is valid in every mode from the start.
        settings[m][GR_SET_SHADER_QUALITY] = 3;
        settingValid[m] = 1u << GR_SET_SHADER_QUALITY;
    }
    for (auto& q : queues) q.SetStep(kQueueStep);
    constantTable.SetStep(64);
    timingGraph =
        GrPerfGraphNew(u"Frame Time (ms)", 2, kTimeSeries, kTimeColours, kTimeRange, 0, nullptr);
    timingGraph->AddRef();
    ++pState().liveCount;
}

GrDevice::~GrDevice() {
    GrDevState& s = pState();
    {
        // The destroy record has no fields beyond the size and opcode that pRecord writes.
        ByteWriter w = pRecord(this, kDdiSizeDestroyDevice, DDI_OP_DESTROY_DEVICE);
        (void)w;
    }
    // This must run while the id is still registered, since appending looks the device up by id.
    // GrIdFreeDevice comes later for that reason.
    GrDevSubmit(this);
    GrModelQueueClear(Id());
    GrFontEndFrame();
    GrIdFreeDevice(Id());
    if (debugView) debugView->Release();
    pHold(cursorTexture, nullptr);
    pHold(renderTarget, nullptr);
    MemFree(name);
    name = nullptr;
    timingGraph->Release();
    timingGraph = nullptr;
    if (s.defaultDevice == this) s.defaultDevice = nullptr;
    // Cameras belong to no single device, so they are freed when the last one goes.
    if (--s.liveCount == 0) GrCameraFreeAll();
}

GrDevice* GrDevResolve(HGrDevice device) {
    // The result can still be null when no default device exists, so callers test it.
    if (device == nullptr) return pState().defaultDevice;
    return static_cast<GrDevice*>(GrIdLookupHandle(GR_ID_DEVICE, device));
}

HGrDevice GrDevCreate(uint32_t backEnd, uint32_t adapter, HGrDevice templateDevice) {
    GrDdiCallbacksInit();
    GrDevState& s = pState();
    GrDevice* t = templateDevice ? GrDevResolve(templateDevice) : nullptr;
    auto* d = new GrDevice;
    d->backEnd = backEnd != GR_BACKEND_CHOOSE ? backEnd : pChoose();
    // The template passes on its settings for every mode, their valid bits, the current mode and
    // the name. Its fog stack and debug view are not taken over.
    if (t) {
        std::memcpy(d->settings, t->settings, sizeof(d->settings));
        std::memcpy(d->settingValid, t->settingValid, sizeof(d->settingValid));
        d->currentMode = t->currentMode;
        ASSERT(d->name == nullptr);
        // The name is duplicated because each device frees its own in the destructor.
        if (t->name) d->name = StrDupA(t->name);
    }
    ByteWriter w = pRecord(d, kDdiSizeCreateDevice, DDI_OP_CREATE_DEVICE);
    w.U32(adapter);
    DdiPutPtr(w, &GrDdiCallbackTable());
    if (!GrDevSubmit(d)) {
        // A new device starts without references, so taking and dropping one disposes of it
        // through the destructor.
        d->AddRef();
        d->Release();
        return nullptr;
    }
    // The first device that the back end accepts becomes the default; a failed one has already
    // left above.
    if (s.defaultDevice == nullptr) s.defaultDevice = d;
    ASSERTMSG(PropIsInteractive(), "graphics device outside an interactive context");
    return HandleCreate(d, "HGrDevice", HANDLE_KEY_GRDEVICE, nullptr, nullptr);
}

bool GrDevExists() { return pState().defaultDevice != nullptr; }

void GrDevSetDefault(HGrDevice device) {
    ASSERTMSG(device != nullptr, "default device needs a real handle");
    pState().defaultDevice = GrDevResolve(device);
}

uint32_t GrDevGetDefaultId() {
    GrDevice* d = pState().defaultDevice;
    return d ? d->Id() : GR_ID_NONE;
}

uint32_t GrDevGetBackEnd(HGrDevice device) {
    GrDevice* d = GrDevResolve(device);
    return d ? d->backEnd : GR_BACKEND_NONE;
}

// ---- Queues and submit ------------------------------------------------------------

uint8_t* GrDevQueueAlloc(uint32_t deviceId, uint32_t queue, uint32_t size) {
    ASSERTMSG(queue < 3, "queue index out of range");
    ASSERTMSG(size >= 8 && size % 4 == 0, "record size");
    GrDevice* d = pFromId(deviceId);
    // A queue that is being run must not grow, as its buffer is in use and it is cleared
    // afterwards. While queue 2 runs, a record for it goes to (2 + 1) % 3 = 0 and waits for the
    // next submit; while queue 1 runs, its record moves to queue 2 and still goes out in this one.
    if (queue == d->submitState) queue = (queue + 1) % 3;
    Array<uint8_t>& q = d->queues[queue];
    uint32_t at = q.Count();
    q.GrowCount(at + size, true);
    ByteStore32(q.Data() + at, size);
    // The pointer holds until the queue grows again, so a caller must finish one record before it
    // appends the next.
    return q.Data() + at;
}

uint8_t* GrDevAppend(GrDevice* device, uint32_t size) {
    return GrDevQueueAlloc(device->Id(), 2, size);
}

bool GrDevSubmit(GrDevice* d) {
    // A back end callback may append records during a submit but must not start another submit.
    ASSERTMSG(d->submitState == kIdle, "submit while a submit runs");
    GrTextureFlushDirty();  // changed texture rectangles go out with the queues
    GrIdBeforeSubmit(d->Id());
    bool result = true;
    for (uint32_t q = 0; q < 3; ++q) {
        d->submitState = q;
        Array<uint8_t>& queue = d->queues[q];
        // The count is read when the queue's turn comes, so records added while an earlier queue
        // ran are included.
        if (queue.Count() == 0) continue;
        GrBackEndEntry entry = pEntry(d->backEnd);
        uint32_t status =
            entry(d->Id(), queue.Count(), reinterpret_cast<const uint32_t*>(queue.Data()));
        queue.Clear();
        // Each non-empty queue overwrites the result, so the caller gets the status of the last
        // one run. That is queue 2 whenever it holds records, the queue the device's own builders
        // use.
        result = status == DDI_RESULT_OK;
    }
    d->submitState = kIdle;
    GrIdAfterSubmit(d->Id());
    return result;
}

// ---- Frames ---------------------------------------------------------------------------

void GrDevClear(HGrDevice device, uint32_t flags, const GrColor* color) {
    GrDevice* d = pNeed(device);
    if (d == nullptr) return;
    // Opening the scene may submit pending settings, so it comes before the clear record is
    // written.
    pBeginFrame(d);
    uint32_t colour = color ? *color : 0;
    if (d->debugView)
        GrDebugClearOverride(static_cast<GrDebugView*>(d->debugView), &flags, &colour);
    ByteWriter w = pRecord(d, kDdiSizeClear, DDI_OP_CLEAR);
    w.U32(flags);
    w.U32(colour);
}

void GrDevBeginFrame(GrDevice* device) { pBeginFrame(device); }

bool GrDevEndScene(HGrDevice device) {
    GrDevice* d = GrDevResolve(device);
    if (d == nullptr) return false;
    // This makes sure a scene is open, so pEndScene's assertion holds even when nothing was drawn.
    pBeginFrame(d);
    return pEndScene(d);
}

// The smoothing history is shared, so frames of several devices feed the same average.
float GrDevSmoothFrameTime(float t) { return SmoothFrameTime(&pState().frameTime, t); }

void GrDevEndFrame(HGrDevice device) {
    GrDevice* d = pNeed(device);
    if (d == nullptr) return;
    pBeginFrame(d);
    ASSERT(d->frameBegun);
    uint64_t now = TimeGetFileTime();
    // File time counts units of 100 ns, so 0.0001 turns it into milliseconds: 166667 units become
    // about 16.7 ms. The difference is taken in 64-bit integers, before any rounding.
    float t = static_cast<float>(static_cast<double>(now - d->lastPresentTime) * 0.0001);
    // The smoother is fed seconds, and its result is brought back to milliseconds for the graph.
    float smooth = GrDevSmoothFrameTime(t / 1000.0f) * 1000.0f;
    d->lastPresentTime = now;
    const float sample[2] = {t, smooth};
    GrPerfGraphAddSampleTo(d->timingGraph, sample);
    ByteWriter w = pRecord(d, kDdiSizePresent, DDI_OP_PRESENT);
    // Passes on a reset noted by DdiDeviceNotifyReset, then clears the mark so that it is sent
    // with one present.
    w.U32(d->resetReported);
    d->resetReported = 0;
    // End-of-frame hooks: font clock, texture work budget, material files,
    // load pumps and processes, glyph colours.
    GrFontEndFrame();
    GrTextureResetWork();
    GrMatFilePollAll();
    GrTextureEndFrame();
    GrLightEndFrame();
    GrTextureCubeEndFrame();
    FntColorPurge(0);
    // The present record written above reaches the back end with this submit at the latest. The
    // frame is closed after it, so later fog or viewport changes become pending again.
    if (d->sceneOpen) pEndScene(d);
    d->frameBegun = 0;
    GrModelQueueClear(d->Id());
    GrPerfFrameEnd();
}

void GrDevReset(HGrDevice device) {
    GrDevice* d = pNeed(device);
    if (d == nullptr) return;
    // The reset bypasses the queues, so the records already waiting are sent first to keep their
    // order.
    GrDevSubmit(d);
    uint32_t record[2] = {};
    ByteWriter w(record, sizeof(record));
    w.U32(kDdiSizeReset);
    w.U32(DDI_OP_RESET);
    pDirect(d->backEnd, d->Id(), record, kDdiSizeReset);
    // Users of GrDevGetResetCount can compare it with a remembered value to notice a reset.
    ++d->resetCount;
}

void GrDevSignalReset(HGrDevice device) {
    if (GrDevice* d = GrDevResolve(device)) ++d->resetCount;
}

uint32_t GrDevGetResetCount(HGrDevice device) {
    GrDevice* d = GrDevResolve(device);
    return d ? d->resetCount : 0;
}

// ---- Immediate commands ---------------------------------------------------------

void GrDevTouchTextures(HGrDevice device, uint32_t count, const HGrTexture* textures) {
    GrDevice* d = pNeed(device);
    if (d == nullptr || count == 0) return;
    Array<uint32_t> ids;
    // Handles are turned into device ids first, as the usage marking works on ids.
    for (uint32_t i = 0; i < count; ++i) ids.Append(pTexture(textures[i])->Id());
    GrIdMarkUsed(d->Id(), count, ids.Data(), 0xFFFFFFFFu, 0.0f);
    GrDevSubmit(d);
}

bool GrDevCopyBackBuffer(HGrDevice device, HGrTexture texture) {
    GrDevice* d = pNeed(device);
    if (d == nullptr) return false;
    ASSERTMSG(!d->sceneOpen, "scene open");
    GrIdObject* t = pTexture(texture);
    ByteWriter w = pRecord(d, kDdiSizeCopyBackBuffer, DDI_OP_COPY_BACK_BUFFER);
    w.U32(t->Id());
    // Submitting at once lets the caller have the back end's status as the return value.
    return GrDevSubmit(d);
}

bool GrDevPrecacheMaterial(HGrDevice device, HGrMaterial material) {
    // Without a device nothing is prepared: the back ends answer "no device".
    GrDevice* d = GrDevResolve(device);
    if (d == nullptr) return false;
    ASSERTMSG(!d->sceneOpen, "scene open");
    GrMaterial* m = GrMaterialResolve(material);
    if (m == nullptr || !GrMaterialIsValid(m) || m->description == nullptr) return false;
    // Records queued before go out first, so that the result of the submit
    // is the back end's answer to the precache record alone.
    if (d->queues[0].Count() || d->queues[1].Count() || d->queues[2].Count()) GrDevSubmit(d);
    ByteWriter w = pRecord(d, kDdiSizePrecache, DDI_OP_PRECACHE);
    w.U32(m->description->Id());
    return GrDevSubmit(d);
}

uintptr_t GrDevGetWindow(HGrDevice device) {
    GrDevice* d = GrDevResolve(device);
    if (d == nullptr) return 0;
    ASSERTMSG(!d->sceneOpen, "scene open");
    if (d->sceneOpen) return 0;
    // Pending changes, such as a new mode, are applied before the window is asked for.
    pApply(d);
    uintptr_t window = 0;
    ByteWriter w = pRecord(d, kDdiSizeGetWindow, DDI_OP_GET_WINDOW);
    // The record holds the address of a local variable, so it has to be submitted before this
    // function returns. If the back end writes nothing, the result is 0.
    DdiPutPtr(w, &window);
    GrDevSubmit(d);
    return window;
}

bool GrDevImeCommand(HGrDevice device, uint32_t command, uint32_t a, uint32_t b) {
    GrDevice* d = pNeed(device);
    if (d == nullptr) return false;
    ASSERTMSG(!d->sceneOpen, "scene open");
    ByteWriter w = pRecord(d, kDdiSizeIme, DDI_OP_IME);
    w.U32(command);
    w.U32(a);
    w.U32(b);
    return GrDevSubmit(d);
}

void GrDevReadPixels(HGrDevice device, uint32_t format, const uint32_t size[2], void* buffer) {
    GrDevice* d = pNeed(device);
    if (d == nullptr) return;
    ASSERTMSG(format < IMG_FORMAT_COUNT && (ImgFormatGetFlags(format) & IMG_FMT_BLOCK) == 0,
              "read-back format must not be block-compressed");
    // Ending the scene sends the drawing queued so far ahead of the read.
    if (d->sceneOpen) pEndScene(d);
    ByteWriter w = pRecord(d, kDdiSizeReadPixels, DDI_OP_READ_PIXELS);
    // The back end is given the converter's address along with the wanted format, size and buffer.
    // The buffer belongs to the caller, hence the submit before returning.
    DdiPutAddr(w, reinterpret_cast<uintptr_t>(&GrDevReadPixelsConvert));
    w.U32(format);
    w.U32(size[0]);
    w.U32(size[1]);
    DdiPutPtr(w, buffer);
    GrDevSubmit(d);
}

void GrDevReadPixelsConvert(void* dst, uint32_t dstFormat, const uint32_t dstSize[2],
                            const void* src, uint32_t srcFormat, const uint32_t srcSize[2],
                            uint32_t srcPitch) {
    uint32_t bits = ImgFormatGetBits(dstFormat);
    if (src == nullptr) {
        // Without source pixels the whole destination is zeroed: 64 x 32 at 32 bits is 64 * 32 *
        // 32 / 8 = 8192 bytes.
        std::memset(dst, 0, static_cast<size_t>(dstSize[0]) * dstSize[1] * bits / 8);
        return;
    }
    // Destination rows are packed without padding, while the source brings its own pitch.
    uint32_t dstPitch = dstSize[0] * bits / 8;
    // Just the overlap is copied, with no scaling. For an 800 x 600 destination and a 640 x 480
    // source that is 640 x 480 pixels, and the rest of the destination is left untouched.
    ImgSize size{dstSize[0] < srcSize[0] ? dstSize[0] : srcSize[0],
                 dstSize[1] < srcSize[1] ? dstSize[1] : srcSize[1]};
    if (size.width == 0 || size.height == 0) return;
    uint8_t* dstLevels[2] = {static_cast<uint8_t*>(dst), nullptr};
    uint8_t* srcLevels[2] = {const_cast<uint8_t*>(static_cast<const uint8_t*>(src)), nullptr};
    uint32_t path = 0;
    ImgBltLevels(dstLevels, nullptr, dstFormat, &dstPitch, srcLevels, nullptr, srcFormat, &srcPitch,
                 &size, 1, 0, &path);
}

void GrDevSetCursor(HGrDevice device, HGrTexture image, const uint32_t hotSpot[2]) {
    GrDevice* d = pNeed(device);
    if (d == nullptr) return;
    // Settings and older records go out first. The cursor record itself stays queued until a later
    // submit.
    pApply(d);
    GrDevSubmit(d);
    GrIdObject* t = image ? pTexture(image) : nullptr;
    ByteWriter w = pRecord(d, kDdiSizeSetCursor, DDI_OP_SET_CURSOR);
    w.U32(t ? t->Id() : GR_ID_NONE);
    w.U32(hotSpot ? hotSpot[0] : 0);
    w.U32(hotSpot ? hotSpot[1] : 0);
    // The device keeps a reference to the image, so the texture whose id is in the queued record
    // stays alive. A null image releases the previous one.
    pHold(d->cursorTexture, t);
}

void GrDevSetDebugMode(HGrDevice device, uint32_t mode) {
    GrDevice* d = pNeed(device);
    if (d == nullptr) return;
    ASSERTMSG(mode < kDebugModes, "debug mode out of range");
    // The old view can go first, because the field is overwritten below in every case, with null
    // for modes 0 and 1.
    if (d->debugView) d->debugView->Release();
    d->debugMode = mode;
    // The view (modes 2-5) also switches the back end's performance overlay.
    d->debugView = GrDebugViewCreate(mode);
}

uint32_t GrDevGetDebugMode(HGrDevice device) {
    GrDevice* d = GrDevResolve(device);
    return d ? d->debugMode : 0;
}

void GrDevClearDeviceFlags(HGrDevice device, uint32_t bits) {
    GrDevice* d = pNeed(device);
    if (d == nullptr) return;
    ByteWriter w = pRecord(d, kDdiSizeClearDeviceFlags, DDI_OP_CLEAR_DEVICE_FLAGS);
    w.U32(bits);
    GrDevSubmit(d);
}

void GrDevSetConstant(HGrDevice device, uint32_t constantId, const float value[4]) {
    GrDevice* d = pNeed(device);
    if (d == nullptr) return;
    // Constants sit in one flat float array, four per id. Id 5 needs (5 + 1) * 4 = 24 floats and
    // fills places 20 to 23. No record is queued; the back end reads the table through
    // DdiDeviceGetConstants.
    d->constantTable.GrowCount((constantId + 1) * 4, true);
    for (uint32_t i = 0; i < 4; ++i) d->constantTable[constantId * 4 + i] = value[i];
}

// ---- Display settings ---------------------------------------------------------------

uint32_t GrDevSettingPendingBit(uint32_t id) {
    // Some settings share a bit and are therefore applied together: ids 6 and 7, ids 8 and 15, and
    // ids 10 and 11. Ids from 16 up yield 0, so changing them leaves nothing pending.
    static const uint32_t kBits[16] = {0x1,    0x4,    0x8,     0x10,   0x20,   0x100,
                                       0x400,  0x400,  0x800,   0x1000, 0x2000, 0x2000,
                                       0x4000, 0x8000, 0x20000, 0x800};
    return id < 16 ? kBits[id] : 0;
}

void GrDevSetModeSetting(HGrDevice device, uint32_t mode, uint32_t id, uint32_t value) {
    GrDevice* d = pNeed(device);
    if (d == nullptr) return;
    ASSERTMSG(mode < GR_MODES && id < GR_SETTINGS, "display setting out of range");
    ASSERTMSG(id != 21 && id != 22, "display setting not settable");
    // The conditions are tested again so that a call that gets past the assertions still changes
    // nothing. Ids 21 and 22 are closed to this function, but DdiDeviceSetSetting accepts them
    // from the back end.
    if (mode >= GR_MODES || id >= GR_SETTINGS || id == 21 || id == 22) return;
    pStoreSetting(d, mode, id, value, true);
}

void GrDevSelectMode(HGrDevice device, uint32_t mode) {
    GrDevice* d = pNeed(device);
    if (d == nullptr) return;
    ASSERTMSG(mode < GR_MODES, "display mode out of range");
    pSelectMode(d, mode, true);
}

uint32_t GrDevGetModeSetting(HGrDevice device, uint32_t mode, uint32_t id) {
    GrDevice* d = GrDevResolve(device);
    if (d == nullptr) return 0;
    ASSERTMSG(mode < GR_MODES && id < GR_SETTINGS, "display setting out of range");
    // Applying first lets the back end store its own values through DdiDeviceSetSetting before
    // they are read. Within a frame this is skipped, since it would submit in the middle of the
    // drawing.
    if (!d->frameBegun) pApply(d);
    return pModeValue(d, mode, id);
}

uint32_t GrDevGetSetting(HGrDevice device, uint32_t id) {
    GrDevice* d = GrDevResolve(device);
    if (d == nullptr) return 0;
    ASSERTMSG(id < GR_SETTINGS, "display setting out of range");
    if (!d->frameBegun) pApply(d);
    // The current mode can be out of range while none is selected; the answer is then 0.
    return d->currentMode < GR_MODES ? pModeValue(d, d->currentMode, id) : 0;
}

uint32_t GrDevGetMode(HGrDevice device) {
    GrDevice* d = GrDevResolve(device);
    if (d == nullptr) return GR_MODE_NONE;
    if (!d->frameBegun) pApply(d);
    return d->currentMode;
}

uint32_t GrDevGetShaderQuality(uint32_t deviceId) {
    GrDevice* d = pFromId(deviceId);
    // Falls back to 3, the constructor's default, when no mode is selected or the setting is not
    // valid. Unlike the other getters it applies nothing.
    if (d->currentMode >= GR_MODES ||
        !(d->settingValid[d->currentMode] & (1u << GR_SET_SHADER_QUALITY)))
        return 3;
    return d->settings[d->currentMode][GR_SET_SHADER_QUALITY];
}

bool GrDevApplySettings(HGrDevice device) {
    GrDevice* d = GrDevResolve(device);
    if (d == nullptr) return false;
    ASSERTMSG(!d->sceneOpen, "scene open");
    return pApply(d);
}

void GrDevSetName(HGrDevice device, const char16_t* title) {
    GrDevice* d = pNeed(device);
    if (d == nullptr) return;
    ASSERT(title != nullptr);
    // Four bytes are reserved per UTF-16 unit plus one for the terminator, so a title of 10 units
    // gets 41 bytes.
    uint32_t n = 4 * StrLenW(title) + 1;
    char* name = static_cast<char*>(ALLOC(n));
    OsStrWideToAnsi(name, title, n);
    MemFree(d->name);
    d->name = name;
    // The back end fetches the text through DdiDeviceGetName; the pending bit tells it that the
    // name changed.
    d->pendingChanges |= GR_PENDING_NAME;
}

// ---- Fog, clip planes, viewport, render target -----------------------------------

void GrDevSetFog(HGrDevice device, const GrColor* color, float start, float end) {
    GrDevice* d = pNeed(device);
    if (d == nullptr) return;
    // The values are also kept in the top entry, so that GrDevPopFog can send them again.
    GrFogState& top = d->fogStack.Last();
    top.color = color ? *color : 0;
    top.start = start;
    top.end = end;
    pQueueFog(d, top, pApplyNow(d, GR_PENDING_FOG));
}

void GrDevSetFogHeight(HGrDevice device, float low, float high) {
    GrDevice* d = pNeed(device);
    if (d == nullptr) return;
    GrFogState& top = d->fogStack.Last();
    top.heightLow = low;
    top.heightHigh = high;
    pQueueFogHeight(d, top, pApplyNow(d, GR_PENDING_FOG));
}

void GrDevPushFog(HGrDevice device) {
    GrDevice* d = pNeed(device);
    if (d == nullptr) return;
    // Copied to a local first, because appending may move the storage that Last() refers to. No
    // record is needed, as the fog in effect stays the same.
    GrFogState copy = d->fogStack.Last();
    d->fogStack.Append(copy);
}

void GrDevPopFog(HGrDevice device) {
    GrDevice* d = pNeed(device);
    if (d == nullptr) return;
    ASSERTMSG(d->fogStack.Count() >= 2, "fog stack holds one entry");
    if (d->fogStack.Count() < 2) return;
    d->fogStack.Pop();
    // Asked once and used for both records, so colour and range take effect together with the
    // heights.
    uint32_t applyNow = pApplyNow(d, GR_PENDING_FOG);
    pQueueFog(d, d->fogStack.Last(), applyNow);
    pQueueFogHeight(d, d->fogStack.Last(), applyNow);
}

void GrDevSetClipPlanes(HGrDevice device, uint32_t n, const float (*planes)[4]) {
    GrDevice* d = pNeed(device);
    if (d == nullptr) return;
    // The record's length depends on n, and the loop below must fill it with four floats per
    // plane. With n = 0 the planes pointer is not read.
    uint32_t size = DdiSizeClipPlanes(n);
    uint32_t applyNow = pApplyNow(d, GR_PENDING_CLIP_PLANES);
    ByteWriter w = pRecord(d, size, DDI_OP_CLIP_PLANES);
    w.U32(applyNow);
    w.U32(n);
    for (uint32_t i = 0; i < n; ++i)
        for (uint32_t j = 0; j < 4; ++j) w.F32(planes[i][j]);
}

void GrDevSetViewport(HGrDevice device, const float rect[4]) {
    GrDevice* d = pNeed(device);
    if (d == nullptr) return;
    // The corners are fractions of the target: {0, 0, 0.5, 1} is accepted, while {0.5, 0, 0.2, 1}
    // has its edges in the wrong order. An empty rectangle is allowed.
    ASSERTMSG(0.0f <= rect[0] && rect[0] <= rect[2] && rect[2] <= 1.0f && 0.0f <= rect[1] &&
                  rect[1] <= rect[3] && rect[3] <= 1.0f,
              "viewport outside the target");
    uint32_t applyNow = pApplyNow(d, GR_PENDING_VIEWPORT);
    ByteWriter w = pRecord(d, kDdiSizeViewport, DDI_OP_VIEWPORT);
    for (uint32_t i = 0; i < 4; ++i) w.F32(rect[i]);
    w.U32(applyNow);
}

void GrDevSetRenderTarget(HGrDevice device, HGrTexture target, uint32_t wantDepth) {
    GrDevice* d = pNeed(device);
    if (d == nullptr) return;
    ASSERTMSG(target != nullptr || wantDepth != 0, "back buffer without depth");
    GrIdObject* t = target ? pTexture(target) : nullptr;
    // Drawing into a texture starts outside a scene; the switch back to the
    // back buffer ends the texture's scene.
    ASSERTMSG(t == nullptr || !d->sceneOpen, "scene open");
    if (t != nullptr && d->sceneOpen) return;
    if (d->pendingChanges) pApply(d);
    // Whatever was drawn for the old target is sent before the switch. After that the device can
    // drop its reference to the old texture.
    GrDevSubmit(d);
    pHold(d->renderTarget, t);
    ByteWriter w = pRecord(d, kDdiSizeRenderTarget, DDI_OP_RENDER_TARGET);
    w.U32(t ? t->Id() : GR_ID_NONE);
    w.U32(wantDepth);
    // For a texture the scene stays open, so the switch goes out with the drawing that follows.
    // For the back buffer it is closed again at once, which submits the switch.
    pBeginFrame(d);
    if (t == nullptr && d->sceneOpen) pEndScene(d);
}

bool GrDevQueryAdapter(uint32_t backEnd, uint32_t adapter, uint32_t capacity, char16_t* description,
                       uint32_t* flags, uint32_t* videoMemory) {
    if (backEnd == GR_BACKEND_CHOOSE) backEnd = pChoose();
    // The outputs are optional and are cleared up front, so a failed query leaves an empty
    // description and zeros.
    if (description && capacity) description[0] = 0;
    if (flags) *flags = 0;
    if (videoMemory) *videoMemory = 0;
    uint32_t record[kDdiSizeQueryAdapter / 4];
    ByteWriter w(record, sizeof(record));
    w.U32(kDdiSizeQueryAdapter);
    w.U32(DDI_OP_QUERY_ADAPTER);
    w.U32(adapter);
    w.U32(capacity);
    DdiPutPtr(w, description);
    DdiPutPtr(w, flags);
    DdiPutPtr(w, videoMemory);
    return pDirect(backEnd, 0, record, kDdiSizeQueryAdapter) == DDI_RESULT_OK;
}

bool GrDevEnumDisplayMode(uint32_t backEnd, uint32_t adapter, uint32_t index, uint32_t* width,
                          uint32_t* height, uint32_t* bits, uint32_t* refresh) {
    // Unlike the outputs of GrDevQueryAdapter, all four are required here, because they are zeroed
    // without a null test.
    ASSERTMSG(width && height && bits && refresh, "display mode outputs required");
    if (backEnd == GR_BACKEND_CHOOSE) backEnd = pChoose();
    *width = *height = *bits = *refresh = 0;
    uint32_t record[kDdiSizeEnumMode / 4];
    ByteWriter w(record, sizeof(record));
    w.U32(kDdiSizeEnumMode);
    w.U32(DDI_OP_ENUM_MODE);
    w.U32(adapter);
    w.U32(index);
    DdiPutPtr(w, width);
    DdiPutPtr(w, height);
    DdiPutPtr(w, bits);
    DdiPutPtr(w, refresh);
    return pDirect(backEnd, 0, record, kDdiSizeEnumMode) == DDI_RESULT_OK;
}

// ---- Callback slots ---------------------------------------------------------------

void DdiDeviceGetConstants(uint32_t deviceId, uint32_t* count, const float (**values)[4]) {
    // The count is in groups of four floats, so a table of 24 floats reports 6. The pointer leads
    // into the table itself and may go stale when GrDevSetConstant grows it.
    GrDevice* d = pFromId(deviceId);
    *count = d->constantTable.Count() / 4;
    *values = reinterpret_cast<const float(*)[4]>(d->constantTable.Data());
}

uint32_t DdiDeviceGetSetting(uint32_t deviceId, uint32_t id, uint32_t* value) {
    GrDevice* d = pFromId(deviceId);
    ASSERTMSG(d->currentMode < GR_MODES, "no display mode selected");
    ASSERTMSG(id < GR_SETTINGS, "display setting out of range");
    // An unset value returns 0 and leaves the output untouched, so the back end can tell it from a
    // stored zero.
    if (!(d->settingValid[d->currentMode] & (1u << id))) return 0;
    *value = d->settings[d->currentMode][id];
    return 1;
}

uint32_t DdiDeviceGetMode(uint32_t deviceId, uint32_t* mode) {
    GrDevice* d = pFromId(deviceId);
    if (d->currentMode >= GR_MODES) return 0;
    *mode = d->currentMode;
    return 1;
}

uintptr_t DdiDeviceGetReserved(uint32_t deviceId) { return pFromId(deviceId)->backEndWord; }

const char* DdiDeviceGetName(uint32_t deviceId) {
    GrDevice* d = pFromId(deviceId);
    return d->name ? d->name : "Untitled";
}

void DdiDeviceSetSetting(uint32_t deviceId, uint32_t mode, uint32_t id, uint32_t value,
                         uint32_t markPending) {
    GrDevice* d = pFromId(deviceId);
    ASSERTMSG(mode < GR_MODES && id < GR_SETTINGS, "display setting out of range");
    // With markPending 0 the back end can record a value it has already put into effect without
    // causing another apply.
    pStoreSetting(d, mode, id, value, markPending != 0);
}

void DdiDeviceSelectMode(uint32_t deviceId, uint32_t mode, uint32_t markPending) {
    GrDevice* d = pFromId(deviceId);
    ASSERTMSG(mode < GR_MODES, "display mode out of range");
    pSelectMode(d, mode, markPending != 0);
}

void DdiDeviceNotifyReset(uint32_t deviceId) {
    GrDevice* d = pFromId(deviceId);
    // The mark travels with the next present record, while the counter informs callers of
    // GrDevGetResetCount.
    d->resetReported = 1;
    ++d->resetCount;
}

// ---- Module state ---------------------------------------------------------------------

void GrDevInit() {
    GrIdInit();
    GrPerfInit();
    GrLightInit();
    GrDdiCallbacksInit();
}

void GrDevShutdown() {
    GrDevState& s = pState();
    ASSERTMSG(s.liveCount == 0, "graphics device alive at shutdown");
    // Clears the default device, the back end choice and the smoothing history, so a later start
    // probes the adapters again.
    s = GrDevState{};
    GrLightShutdown();
}

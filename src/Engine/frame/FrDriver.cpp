/*
 * Ties the event context to the frame system: FrInitialize registers the handler table, and from
 * then on events drive the work. A time event stores the raw and smoothed frame times, and the
 * next draw event uses them to run timers, layout, updates and drawing in a fixed order. The
 * screen-size event decides whether a draw does that full pass or only adds up the time that went
 * by. One shared DriverState carries all this between the handlers. Changes of screen size, text
 * size or locale lead to the same pair of steps, a new interface scale and then a layout reset.
 */
#include "Engine/frame/FrDriver.h"

#include "Engine/frame/FrFont.h"

#include <cstdio>
#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/RtlMath.h"
#include "client/core/EvtApi.h"
#include "Engine/frame/FrCache.h"
#include "Engine/frame/FrCapture.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrCursor.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrModel.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/graphics/EvtGr.h"
#include "Engine/graphics/GrDev.h"

namespace {

constexpr uint32_t kCaptureWidth = 640;
constexpr uint32_t kCaptureHeight = 480;

// Times are in seconds. FrShutdown puts every field back to these defaults except steps.
struct DriverState {
    bool initialized = false;
    float raw = 0;
    float smoothed = 0;
    FrameTimeSmoothing smoothing;
    // Smoothed time of draws that came while the screen was not usable; the next full pass takes
    // it over.
    float accumulated = 0;
    // True while both screen dimensions are nonzero.
    bool usable = false;
    // Set by a screen-size event and used up by the next full draw pass.
    bool clearPending = false;
    bool capturing = false;
    uint32_t captureCounter = 0;
    int32_t sizeClass = 0;
    FrDriverSteps steps{};
};

// Built on first use, so the setters, such as FrSetDriverSteps, work before FrInitialize.
DriverState& pState() {
    static DriverState s;
    return s;
}

const FrDriverSteps& pSteps() { return pState().steps; }

// A zero width or height changes nothing and the last scale stays. The size class goes to the font
// module first, because FrUpdateInterfaceScale works from the class stored there.
void pComputeScale(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) return;
    // The interface scale follows the text size class and the screen.
    FrFontSetSizeClass(FrGetFontSizeClass());
    const uint32_t size[2] = {width, height};
    FrUpdateInterfaceScale(size);
}

// The default device's mode; a test's stand-in may give another size.
void pScreenSize(uint32_t* width, uint32_t* height) {
    // The zeros go in first, so a step that writes nothing counts as a screen without size.
    if (pSteps().getScreenSize) {
        *width = *height = 0;
        pSteps().getScreenSize(width, height);
        return;
    }
    *width = GrDevGetSetting(0, GR_SET_WIDTH);
    *height = GrDevGetSetting(0, GR_SET_HEIGHT);
}

// The root is checked because the size class and locale setters do not require FrInitialize to
// have run.
void pResetLayout() {
    if (FrIsValid(FrGetRoot())) FrRectResetAll(FrGetRoot());
}

void pCaptureStart() {
    DriverState& s = pState();
    ASSERTMSG(!s.capturing, "Screen capture started twice");
    FrCaptureStart(kCaptureWidth, kCaptureHeight);
    s.capturing = true;
}

void pCaptureStop() {
    DriverState& s = pState();
    if (!s.capturing) return;
    FrCaptureStop();
    s.capturing = false;
}

// Counter 7 gives "Capture/00000007.bmp". Even a ten-digit counter needs only 23 characters with
// the terminator, so both buffers hold it, and the plain cast widens correctly because the name is
// all ASCII.
void pCaptureFrame() {
    DriverState& s = pState();
    char name[32];
    std::snprintf(name, sizeof(name), "Capture/%08u.bmp", s.captureCounter++);
    char16_t path[32];
    uint32_t i = 0;
    for (; name[i]; ++i) path[i] = static_cast<char16_t>(name[i]);
    path[i] = 0;
    FrCaptureFrame(path);
}

// ---- Handlers -------------------------------------------------------------------

void pFrOnTime(const EvtDispatchInfo* info, const void* data) {
    ASSERTMSG(info->size == 4, "Time event data must be 4 bytes");
    DriverState& s = pState();
    uint32_t ms = *static_cast<const uint32_t*>(data);
    s.raw = static_cast<float>(ms) * 0.001f;
    s.smoothed = SmoothFrameTime(&s.smoothing, s.raw);
    // Without a positive smoothed time neither the ids are recycled nor the tick is sent, and
    // pFrOnDraw skips its work on the same condition.
    if (s.smoothed > 0) {
        FrRecycleIds();
        // The message carries a pointer to this local array, so a receiver that needs the times
        // later has to copy them.
        float times[2] = {s.smoothed, s.raw};
        FrMsgBroadcastSystem(FR_MSG_TIME_TICK, reinterpret_cast<FrWord>(times), 0);
    }
}

void pFrOnDraw(const EvtDispatchInfo* info, const void* data) {
    DriverState& s = pState();
    if (!(s.smoothed > 0)) return;
    ASSERTMSG(info->size >= 4, "Draw event without a parameter");
    const uint32_t param = *static_cast<const uint32_t*>(data);
    // The event loop sends the milliseconds since its last run: two runs in
    // one millisecond have nothing new to draw.
    if (param == 0) return;
    struct {
        float smoothed;
        float raw;
        uint32_t param;
    } start{s.smoothed, s.raw, param};
    FrMsgBroadcastSystem(FR_MSG_FRAME_START, reinterpret_cast<FrWord>(&start), 0);
    FrTimerTick(s.raw);
    // Without a usable screen the frame-start message and the timers still run; layout, updates
    // and drawing wait, and their time is saved up.
    if (!s.usable) {
        s.accumulated += s.smoothed;
        return;
    }
    float dt = s.smoothed;
    // The saved time takes the place of this draw's own: after three skipped draws of 0.02 s the
    // pass runs once with 0.06 s, then returns to single frame times.
    if (s.accumulated != 0) {
        dt = s.accumulated;
        s.accumulated = 0;
    }
    ASSERTMSG(dt >= 0, "Negative frame pass time");
    // A long wait is cut to one minute: 600 saved seconds become 60, and the rest is dropped
    // because the sum was already cleared.
    if (dt > 60.0f) dt = 60.0f;

    // Layout comes first, so the mouse recheck and the update message follow the rectangle update.
    FrRectUpdateAll();
    FrMouseRecheckIfDirty();
    GrDevApplySettings(nullptr);
    FrMsgBroadcastSystem(FR_MSG_UPDATE, reinterpret_cast<FrWord>(&dt), 0);
    FrContentPass(dt);
    FrCursorApply();
    // The clear has to precede FrCacheDraw, or it would wipe out the interface drawn for this
    // frame.
    if (s.clearPending) {
        const GrColor black = 0xFF000000u;
        GrDevClear(nullptr, 2, &black);
        s.clearPending = false;
    }
    FrCacheDraw(dt);
    FrCursorDraw();
    // Taken after the last drawing step and before the frame ends, so the picture holds the
    // finished frame.
    if (s.capturing) pCaptureFrame();
    FrMsgBroadcastSystem(FR_MSG_FRAME_END, 0, 0);
    GrDevEndFrame(nullptr);
}

// The first word goes straight to the show counter of the cursor, so each 0 sent needs a matching
// 1 to undo it.
void pFrOnCapture(const EvtDispatchInfo* info, const void* data) {
    ASSERT(info->size >= 4);
    FrShowCursor(*static_cast<const uint32_t*>(data));
}

void pFrOnInputLanguage(const EvtDispatchInfo* info, const void* data) {
    ASSERT(info->size >= 12);
    const auto* w = static_cast<const uint32_t*>(data);
    uint32_t language = w[2];
    if (language == 3 && w[0] == 0) {
        // The two settings change only while setting 2 is still 0, so a repeated event leaves them
        // alone.
        if (GrDevGetModeSetting(nullptr, 0, 2) == 0) {
            GrDevSetModeSetting(nullptr, 0, 2, 1);
            GrDevSetModeSetting(nullptr, 0, 5, 0);
        }
    }
    // FrKeyOnInputLanguage returns the language that applied before; the broadcast goes out only
    // on a real change, with the old language first.
    uint32_t previous = FrKeyOnInputLanguage(w[1], language);
    if (previous != language) {
        uint32_t pair[2] = {previous, language};
        FrMsgBroadcastSystem(FR_MSG_INPUT_LANGUAGE_CHANGED, reinterpret_cast<FrWord>(pair), 0);
    }
}

void pFrOnPlatformEvent30(const EvtDispatchInfo* info, const void* data) {
    ASSERT(info->size >= 12);
    const auto* w = static_cast<const uint32_t*>(data);
    // The fourth member points into the event's own data rather than a copy. With exactly 12 bytes
    // it points at the end, where nothing may be read.
    FrPlatformEventMsg msg{{w[0], w[1], w[2]}, w + 3};
    FrMsgBroadcastSystem(FR_MSG_PLATFORM_EVENT, reinterpret_cast<FrWord>(&msg), 0);
}

void pFrOnScreenSize(const EvtDispatchInfo* info, const void* data) {
    ASSERTMSG(info->size == 8, "Screen-size event data must be 8 bytes");
    DriverState& s = pState();
    const auto* w = static_cast<const uint32_t*>(data);
    bool usable = w[0] != 0 && w[1] != 0;
    // Saving starts from zero when the screen stops being usable, for example at 0 by 0.
    if (s.usable && !usable) s.accumulated = 0;
    s.usable = usable;
    if (!usable) return;
    // The scale must be set before the layout reset, which otherwise would work with the old
    // screen.
    pComputeScale(w[0], w[1]);
    pResetLayout();
    FrCursorOnScreenSize();
    s.clearPending = true;
}

// Keyboard, input-method and mouse events go to the key and mouse parts.
void pFrKeyEvent(const EvtDispatchInfo* info, const void* data,
                 void (*handler)(uint32_t, uint32_t, uint32_t)) {
    ASSERTMSG(info->size >= 12, "Key event data must be 12 bytes");
    const auto* w = static_cast<const uint32_t*>(data);
    handler(w[0], w[1], w[2]);
}
void pFrKeyOnChar(const EvtDispatchInfo* info, const void* data) {
    pFrKeyEvent(info, data, FrKeyOnChar);
}
void pFrKeyOnDown(const EvtDispatchInfo* info, const void* data) {
    pFrKeyEvent(info, data, FrKeyOnDown);
}
void pFrKeyOnUp(const EvtDispatchInfo* info, const void* data) {
    pFrKeyEvent(info, data, FrKeyOnUp);
}
void pFrImeEvent(const EvtDispatchInfo* info, const void* data) {
    // Several event types share this handler, so the type goes along for FrKeyOnImeEvent to tell
    // them apart.
    FrKeyOnImeEvent(info->type, data, info->size);
}

// Checks the size and returns a view into the event's data, valid only as long as that data is.
const FrMouseEvent* pMouseEvent(const EvtDispatchInfo* info, const void* data) {
    ASSERTMSG(info->size >= sizeof(FrMouseEvent), "Mouse event data must be 24 bytes");
    return static_cast<const FrMouseEvent*>(data);
}
void pFrMouseOnDelta(const EvtDispatchInfo* info, const void* data) {
    FrMouseOnDelta(pMouseEvent(info, data));
}
void pFrMouseOnDown(const EvtDispatchInfo* info, const void* data) {
    FrMouseOnDown(pMouseEvent(info, data));
}
void pFrOnMouseLeave(const EvtDispatchInfo*, const void*) { FrMouseOnLeave(); }
void pFrMouseOnMove(const EvtDispatchInfo* info, const void* data) {
    FrMouseOnMove(pMouseEvent(info, data));
}
void pFrMouseOnUp(const EvtDispatchInfo* info, const void* data) {
    FrMouseOnUp(pMouseEvent(info, data));
}
void pFrMouseOnWheel(const EvtDispatchInfo* info, const void* data) {
    FrMouseOnWheel(pMouseEvent(info, data));
}

struct HandlerRow {
    uint32_t type;
    EvtHandlerProc proc;
};

// Registration order of the event types.
const HandlerRow kHandlers[] = {
    {1, pFrOnTime},           {2, pFrOnDraw},
    {3, pFrKeyOnChar},        {5, pFrOnCapture},
    {11, pFrImeEvent},        {10, pFrImeEvent},
    {12, pFrImeEvent},        {13, pFrImeEvent},
    {14, pFrOnInputLanguage}, {15, pFrImeEvent},
    {16, pFrImeEvent},        {17, pFrImeEvent},
    {18, pFrImeEvent},        {20, pFrKeyOnDown},
    {21, pFrKeyOnUp},         {24, pFrMouseOnDown},
    {25, pFrOnMouseLeave},    {26, pFrMouseOnMove},
    {23, pFrMouseOnDelta},    {27, pFrMouseOnUp},
    {28, pFrMouseOnWheel},    {30, pFrOnPlatformEvent30},
    {32, pFrOnScreenSize},
};

}  // namespace

void FrInitialize(HHandle device) {
    DriverState& s = pState();
    ASSERTMSG(!s.initialized, "The frame system is already initialized");
    ASSERTMSG(device != nullptr, "The frame system needs a graphics device");
    // Playback lowers the cursor's show counter and captures every full pass, but only if the
    // folderExists step is set and finds the folder.
    if (EvtIsPlayback()) {
        FrShowCursor(0);
        if (pSteps().folderExists && pSteps().folderExists(u"Capture")) pCaptureStart();
    }
    EvtGrSetDevice(device);
    for (const HandlerRow& row : kHandlers) EvtAddHandler(row.type, row.proc, 0);
    uint32_t width, height;
    pScreenSize(&width, &height);
    if (width != 0 && height != 0) {
        pComputeScale(width, height);
        s.usable = true;
    } else {
        pComputeScale(1024, 768);
        s.usable = false;
    }
    // Runs after the scale is known; FrIsInitialized still answers 0 while it runs.
    FrFrameSystemStart();
    s.initialized = true;
}

// A call without a running frame system does nothing. Frames go first, while the content, textures
// and fonts they may use still exist.
void FrShutdown() {
    DriverState& s = pState();
    if (!s.initialized) return;
    FrFrameSystemStop();
    FrContentShutdown();
    pCaptureStop();
    FrModelFlushTextures();
    FrFontReleaseAll();
    // The steps are copied out before the state is destroyed and rebuilt in place, so a test's
    // steps outlast a restart.
    FrDriverSteps steps = s.steps;
    s.~DriverState();
    new (&s) DriverState;
    s.steps = steps;
}

uint32_t FrIsInitialized() { return pState().initialized; }

// With a zero screen size the class is only stored here; the font module receives it at the next
// nonzero size.
void FrSetFontSizeClass(int32_t sizeClass) {
    pState().sizeClass = sizeClass;
    uint32_t width, height;
    pScreenSize(&width, &height);
    pComputeScale(width, height);
    pResetLayout();
}

int32_t FrGetFontSizeClass() { return pState().sizeClass; }

uint32_t FrIsAutoFontSize() { return 0; }

void FrSetLocale(uint32_t value, uint32_t flags) {
    // Flag value 1 skips the font set and layout, while captions and the broadcast follow in
    // either case.
    if (!(flags & 1)) {
        FrFontSetLocale(value);
        uint32_t width, height;
        pScreenSize(&width, &height);
        pComputeScale(width, height);
        pResetLayout();
    }
    FrNonclientRefreshCaptions();
    // The second word is flag value 2 brought down to 0 or 1: flags 3 gives 1, flags 1 gives 0.
    uint32_t words[2] = {value, (flags >> 1) & 1};
    FrMsgBroadcastSystem(FR_MSG_LOCALE_CHANGED, reinterpret_cast<FrWord>(words), 0);
}

float FrGetFrameTime() { return pState().smoothed; }
float FrGetRawFrameTime() { return pState().raw; }

const FrDriverSteps& FrDriverGetSteps() { return pState().steps; }

// The steps are copied, so the caller's record may go away; null brings back the defaults.
void FrSetDriverSteps(const FrDriverSteps* steps) {
    pState().steps = steps ? *steps : FrDriverSteps{};
}

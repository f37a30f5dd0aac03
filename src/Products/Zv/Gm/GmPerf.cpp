// The performance window and its sound graph; one refresh timer serves
// every window.
#include "Products/Zv/Gm/GmPerf.h"

#include <algorithm>
#include <cstring>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Str.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/TextApi.h"
#include "Engine/graphics/GrPerf.h"
#include "Engine/sound/SndMain.h"
#include "Net/Msg/MsgUtil.h"
#include "client/core/EvtTimer.h"

namespace {

// All open performance windows share one linked list, one refresh timer and one sound graph, which
// the first window creates and the last one tears down. Each refresh encodes the figures once,
// stores a copy in every window and asks for it to be decoded. The decoded text comes back later
// as a message to that window, which keeps it for painting and measuring. The graph is fed
// separately, from the windows' update messages.
constexpr uint32_t kTextFigures = 1115;
constexpr float kRefreshSeconds = 1.0f;
// One over 1048576, so 52428800 bytes are plotted as 50.
constexpr float kBytesToMegabytes = 9.536743e-7f;

// encoded is kept so the text can be decoded again after a change of language; decoded is what
// gets drawn. Both include their terminator, so a count of 1 means an empty string.
struct PerfWindow {
    Array<char16_t> encoded;
    Array<char16_t> decoded;
    FrameId frame = 0;
    PerfWindow* prev = nullptr;
    PerfWindow* next = nullptr;
};

// count matches the length of the list; its steps from 0 to 1 and from 1 to 0 decide when the
// timer and the graph begin and end.
struct PerfState {
    PerfWindow* first = nullptr;
    PerfWindow* last = nullptr;
    uint32_t count = 0;
    HGrPerfGraph graph = nullptr;
};

PerfState& pState() {
    static PerfState s;
    return s;
}

// Linear search by frame; null for a frame without a window, which callers must check.
PerfWindow* pFind(FrameId f) {
    for (PerfWindow* p = pState().first; p; p = p->next)
        if (p->frame == f) return p;
    return nullptr;
}

void pRefresh(const EvtDispatchInfo*, const void*);

void pCreateGraph() {
    static const char16_t* const kSeries[5] = {u"Sounds", u"Streams", u"Scripts", u"Memory",
                                               u"Cache Misses"};
    static const uint8_t kColours[5][4] = {{0, 255, 0, 255},
                                           {64, 255, 255, 255},
                                           {255, 128, 128, 255},
                                           {0, 0, 255, 255},
                                           {255, 0, 255, 255}};
    uint32_t colours[5];
    // Copying the bytes keeps their order in memory the same as in the table, whatever the byte
    // order of the machine.
    for (uint32_t i = 0; i < 5; ++i) std::memcpy(&colours[i], kColours[i], 4);
    const float range[2] = {0, 100};
    pState().graph = GrPerfGraphCreate(u"Sounds", 5, kSeries, colours, range, 0, nullptr);
}

void pRefresh(const EvtDispatchInfo*, const void*) {
    PerfState& s = pState();
    // With no window left it returns without setting the timer again, which ends the cycle.
    if (!s.first) return;
    // The third figure is the larger of the two message rates, not their sum.
    const uint32_t traffic = std::max(MsgPerfGetRate(0), MsgPerfGetRate(1));
    const EncodedText text =
        TextEncodeFmt(kTextFigures, TEXT_PARAM_NUM1, GrPerfGetCounter(12, 2), TEXT_PARAM_NUM2,
                      GrPerfGetCounter(4, 3), TEXT_PARAM_NUM3, traffic, TEXT_PARAM_END);
    for (PerfWindow* p = s.first; p; p = p->next) {
        // The old text is dropped even when encoding gave nothing; the decoded text stays on
        // screen until a new one arrives.
        p->encoded.SetCount(0);
        if (text) p->encoded.Append(text, StrLenW(text) + 1);
        if (text) FrRequestText(p->frame, p->encoded.Data(), 0);
    }
    // Each run books the next one, a second later.
    EvtTimerSet(pRefresh, 0, kRefreshSeconds);
}

void pCreate(FrameId f) {
    PerfState& s = pState();
    FrSetMouseFlags(f, 0, ~0u);
    FrSubscribe(f, FR_MSG_UPDATE);
    auto* p = new PerfWindow();
    p->frame = f;
    // Appends at the tail; the window has to be in the list before the timer is set, as a refresh
    // that finds the list empty would not renew itself.
    p->prev = s.last;
    if (s.last)
        s.last->next = p;
    else
        s.first = p;
    s.last = p;
    if (++s.count == 1) {
        pCreateGraph();
        // A delay of 0 asks for the first figures without waiting out the one-second interval.
        EvtTimerSet(pRefresh, 0, 0);
    }
}

void pDestroy(FrameId f) {
    PerfState& s = pState();
    PerfWindow* p = pFind(f);
    // An unknown frame leaves the count alone, so the shared timer and graph can't be released
    // early.
    if (!p) return;
    if (p->prev)
        p->prev->next = p->next;
    else
        s.first = p->next;
    if (p->next)
        p->next->prev = p->prev;
    else
        s.last = p->prev;
    delete p;
    if (--s.count == 0) {
        // The timer goes with the last window, and clearing the handle makes pSample and
        // GmPerfHasGraph see that the graph is gone.
        EvtTimerKill(pRefresh, 0);
        HandleCloseSafe(s.graph);
        s.graph = nullptr;
    }
}

void pSample() {
    PerfState& s = pState();
    if (!s.graph) return;
    // The values must stay in the order of the series names given to the graph; only the fourth,
    // memory, is scaled.
    const float values[5] = {static_cast<float>(SndGetStat(0)), static_cast<float>(SndGetStat(1)),
                             static_cast<float>(SndGetStat(2)),
                             static_cast<float>(SndGetStat(3)) * kBytesToMegabytes,
                             static_cast<float>(SndGetStat(4))};
    GrPerfGraphAddSample(s.graph, values);
}

}  // namespace

uint32_t GmPerfProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            pCreate(f);
            break;
        case FR_MSG_DESTROY:
            pDestroy(f);
            break;
        case FR_MSG_PAINT: {
            const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
            const PerfWindow* p = pFind(f);
            // Fewer than 2 characters means no text beyond the terminator. The text lives on layer
            // 6, so other layers' repaints are skipped.
            if (!info || !p || p->decoded.Count() < 2 || !(info->layerMask & (1u << 6))) break;
            const float rect[4] = {0, 0, info->width, info->height};
            // The length leaves out the terminator: a count of 6 draws 5 characters.
            FrContentAddText(f, p->decoded.Data(), p->decoded.Count() - 1, rect, 16, FrGetFont(f),
                             0, 0xFFFFFFFFu, nullptr, nullptr, 6);
            break;
        }
        case FR_MSG_FONT_CHANGED:
            FrUpdateSize(f);
            FrInvalidate(f);
            break;
        case FR_MSG_TEXT_DECODED: {
            const auto* d = reinterpret_cast<const FrTextDecodedMsg*>(w);
            PerfWindow* p = pFind(f);
            if (!p || !d || !d->text) break;
            // Copies the text into the window's own array, then repaints just its layer and asks
            // for a new size, since the figures may have changed width.
            p->decoded.SetCount(0);
            p->decoded.Append(d->text, StrLenW(d->text) + 1);
            FrInvalidateLayers(f, 1u << 6);
            FrUpdateSize(f);
            break;
        }
        case FR_MSG_LOCALE_CHANGED:
            // Decodes the stored text again at once rather than waiting for the next refresh; a
            // window that has none yet is skipped.
            if (PerfWindow* p = pFind(f); p && p->encoded.Count())
                FrRequestText(f, p->encoded.Data(), 0);
            break;
        case FR_MSG_UPDATE:
            pSample();
            break;
        case FR_MSG_MEASURE: {
            auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            const PerfWindow* p = pFind(f);
            // Until the first text arrives the default procedure answers the measure.
            if (!m || !p || p->decoded.Count() < 2) break;
            const float rect[4] = {0, 0, m->maxWidth, m->maxHeight};
            const FrSize s = FrMeasureText(f, p->decoded.Data(), p->decoded.Count() - 1, rect, 16,
                                           FrGetFont(f), 0, nullptr);
            m->size[0] = s.width;
            m->size[1] = s.height;
            // Returns here so the default procedure doesn't run after the size has been set.
            return 0;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

uint32_t GmPerfCount() { return pState().count; }
bool GmPerfHasGraph() { return pState().graph != nullptr; }

// Never null: an unknown frame or one without text gives an empty string. The pointer leads into
// the window's own array, so it is good only until the next decoded text or the window's
// destruction.
const char16_t* GmPerfGetText(FrameId frame) {
    const PerfWindow* p = pFind(frame);
    return p && p->decoded.Count() ? p->decoded.Data() : u"";
}

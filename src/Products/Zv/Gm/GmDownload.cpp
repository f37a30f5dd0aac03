// The download status indicator of the pregame and the game view.
#include "Products/Zv/Gm/GmDownload.h"

#include <cmath>
#include <limits>
#include <map>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrModel.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Engine/graphics/GrPerf.h"
#include "Products/Zv/Ui/UiTip.h"
#include "client/game/MsCli.h"
#include "client/net/DnApi.h"
#include "client/net/DnTrack.h"
#include "client/net/GcAccount.h"
#include "platform/ExeAddr.h"
#include "Engine/frame/FrFrame.h"

namespace {

// Keeps a small per-frame indicator up to date from two clocks. The timer, set to one second,
// samples the latency and rebuilds the light and the tip, while the time tick watches the received
// byte count and decides whether the download icon is up. Each frame's state sits in a map entry
// made on create and erased on destroy, and message handlers look the entry up before using it.
// The enabled and tracking switches are shared by all indicators, so one download tracking session
// serves the whole module.
constexpr uint32_t kTextSep = 2, kTextFrames = 47357, kTextLatency = 47339, kTextServer = 47338,
                   kTextKb = 47336, kTextMb = 47337;
constexpr float kSize = 16.0f;

// The defaults match a new frame: no light, icon hidden. The byte count is the baseline that pTick
// compares with, and the two latency values are what the timer last sampled.
struct Indicator {
    uint32_t average = 0, bytes = 0, latest = 0, shown = 0, light = DN_STAT_LIGHT_NONE;
    // Adding elapsed time to infinity leaves infinity, so the linger rule cannot raise the icon
    // until a byte change or a new tracking session sets this to 0.
    double idle = std::numeric_limits<double>::infinity();
};
// Map entries stay in place when others are inserted or erased, so a reference to one holds until
// that frame is destroyed.
std::map<FrameId, Indicator>& pIndicators() {
    static std::map<FrameId, Indicator> m;
    return m;
}
struct DnStatModule {
    uint32_t enabled = 1;
    uint32_t tracking = 0;
};
DnStatModule& pMod() {
    static DnStatModule m;
    return m;
}

// The flag makes each DnTrackBegin meet at most one DnTrackEnd, so callers may call this whether
// or not tracking runs.
void pStopTracking() {
    if (!pMod().tracking) return;
    pMod().tracking = 0;
    DnTrackEnd();
}

// The frame is repainted only when the light changes, but the tip is rebuilt on every call because
// the frame rate and the address may have moved on.
void pRefreshTip(FrameId f, Indicator& d) {
    const uint32_t light = DnStatLight(d.latest, d.average);
    if (light != d.light) {
        d.light = light;
        FrInvalidate(f);
    }
    char16_t server[33] = {};
    ExeAddr addr{};
    const bool known = MsCliGetServerAddress(&addr) != 0;
    if (known) ExeAddrFormat(&addr, server, 33, 0);
    const EncodedText tip = DnStatTipText(GrPerfGetCounter(GR_COUNTER_FRAMES, 3), d.latest,
                                          d.average, known ? server : nullptr, d.bytes);
    if (!tip || !tip[0]) {
        FrClearTip(f);
        return;
    }
    // The tip data is sized in bytes with its terminating zero: 10 characters give 22 bytes.
    uint32_t n = 0;
    while (tip[n]) ++n;
    FrSetTip(f, 0, UiTipText, tip, (n + 1) * sizeof(char16_t));
    FrSetTipPlacement(f, 3, 12, FrPoint{0, 0});
}

void pCreate(FrameId f) {
    FrSetMouseFlags(f, 16, 8 | 32);
    Indicator& d = pIndicators()[f];
    d = Indicator{};
    // Data received before this frame existed becomes the baseline, so it does not count as a
    // change on the first tick.
    d.bytes = DnGetBytesReceived();
    FrSubscribe(f, FR_MSG_TIME_TICK);
    const FrameId icon =
        FrCreate(f, FRAME_STYLE_RELAYOUT_PARENT, DN_STAT_CHILD_ICON, CtlImgProc, 0, nullptr);
    char16_t name[8];
    FileMakeName(DN_STAT_FILE_ICON, name);
    if (HFrMaterial m = FrModelTextureMaterial(name, 7, 0)) {
        const float size[2] = {kSize, kSize}, uv[2] = {1, 1}, origin[2] = {0, 0};
        CtlImgSetImage(icon, m, size, uv, origin);
        HandleClose(m);
    }
    // Hidden to agree with shown = 0; pTick calls FrShow only when the wanted state differs from
    // the recorded one.
    FrShow(icon, 0);
    FrSetTimer(f, 0, 1.0f);
    pRefreshTip(f, d);
}

void pTick(FrameId f, Indicator& d, float elapsed) {
    DnStatModule& m = pMod();
    d.idle += elapsed;
    bool pending = false;
    if (m.enabled) {
        pending = DnHasPendingDownloads();
        // A session begins only with downloads pending, and it starts the linger time afresh.
        if (!m.tracking && pending && DnCanTrack()) {
            m.tracking = 1;
            d.idle = 0;
            DnTrackBegin(false, false);
        }
    }
    bool changed = false;
    uint32_t bytes = d.bytes;
    if (m.tracking || pending) {
        bytes = DnGetBytesReceived();
        changed = bytes != d.bytes;
    }
    // Pending downloads hold the icon up; otherwise it lingers while tracking runs. With the last
    // change at idle 0 and ticks of 1.0 s, it is still up at 3.0 and goes at 4.0, which also ends
    // tracking.
    const uint32_t wanted =
        m.enabled && (m.tracking || pending) && (changed || d.idle <= DN_STAT_LINGER || pending)
            ? 1
            : 0;
    if (wanted != d.shown) {
        d.shown = wanted;
        FrShow(FrGetChild(f, DN_STAT_CHILD_ICON), wanted);
        if (!wanted) pStopTracking();
    }
    if (changed) {
        d.bytes = bytes;
        d.idle = 0;
        pRefreshTip(f, d);
    }
}

void pPaint(FrameId f, const Indicator& d) {
    // The value for no light is one past the last cell in use, so this test also bounds the
    // texture origin below: light 2 reads from x = 32.
    if (d.light >= DN_STAT_LIGHT_NONE) return;
    FrSize s{};
    FrGetGeometry(f, nullptr, &s, nullptr, nullptr);
    const float rect[4] = {0, 0, s.width, s.height};
    char16_t name[8];
    FileMakeName(DN_STAT_FILE_LIGHTS, name);
    const uint32_t tex[2] = {64, 16}, origin[2] = {16 * d.light, 0}, cell[2] = {16, 16};
    FrContentAddTexture(f, rect, name, tex, origin, cell, 7, 0, 0, nullptr);
}

}  // namespace

uint32_t DnStatLight(uint32_t latest, uint32_t average) {
    // Only two zeros mean no sample. After that the latest value alone decides: 249 gives 0, 250
    // gives 1 and 750 gives 2.
    if (latest == 0 && average == 0) return DN_STAT_LIGHT_NONE;
    if (latest < 250) return 0;
    return latest < 750 ? 1 : 2;
}

EncodedText DnStatTipText(uint32_t frames, uint32_t latest, uint32_t average,
                          const char16_t* server, uint32_t bytes) {
    EncodedText text = TextEncodeFmt(kTextFrames, TEXT_PARAM_NUM1, frames, TEXT_PARAM_END);
    // Called just before each optional part, so a part left out leaves no stray separator.
    auto gap = [&text]() { text = TextAppendId(TextAppendId(text, kTextSep), kTextSep); };
    if (latest || average) {
        gap();
        text = TextAppendFmt(text, kTextLatency, TEXT_PARAM_NUM1, latest, TEXT_PARAM_NUM2, average,
                             TEXT_PARAM_END);
    }
    if (server) {
        gap();
        text = TextAppendFmt(text, kTextServer, TEXT_PARAM_STR1, server, TEXT_PARAM_END);
    }
    if (bytes) {
        // Units of 1024 bytes are shown as they are below 1000, then as thousands with one
        // truncated decimal: 1,536,000 bytes give k = 1500, passed as 1 and 5.
        const uint32_t k = bytes / 1024;
        gap();
        text = k < 1000 ? TextAppendFmt(text, kTextKb, TEXT_PARAM_NUM1, k, TEXT_PARAM_END)
                        : TextAppendFmt(text, kTextMb, TEXT_PARAM_NUM1, k / 1000, TEXT_PARAM_NUM2,
                                        (k / 100) % 10, TEXT_PARAM_END);
    }
    return text;
}

void DnStatEnable(uint32_t on) {
    // Tracking stops at once, but the icon goes down on each frame's next tick, when the cleared
    // flag forces wanted to 0.
    pMod().enabled = on;
    if (!on) pStopTracking();
}

uint32_t DnStatGetLight(FrameId frame) {
    auto it = pIndicators().find(frame);
    return it == pIndicators().end() ? DN_STAT_LIGHT_NONE : it->second.light;
}

bool DnStatIconShown(FrameId frame) {
    auto it = pIndicators().find(frame);
    return it != pIndicators().end() && it->second.shown;
}

uint32_t DnStat(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            pCreate(f);
            break;
        case FR_MSG_DESTROY:
            FrUnsubscribe(f, FR_MSG_TIME_TICK);
            pIndicators().erase(f);
            break;
        case FR_MSG_PAINT: {
            auto it = pIndicators().find(f);
            if (it != pIndicators().end()) pPaint(f, it->second);
            break;
        }
        case FR_MSG_TIMER: {
            auto it = pIndicators().find(f);
            if (it == pIndicators().end()) break;
            // Set again on each firing to keep the sampling going.
            FrSetTimer(f, 0, 1.0f);
            GcGetPing(&it->second.latest, &it->second.average);
            pRefreshTip(f, it->second);
            break;
        }
        case FR_MSG_TIME_TICK: {
            auto it = pIndicators().find(f);
            const auto* dt = reinterpret_cast<const float*>(w);
            if (it != pIndicators().end()) pTick(f, it->second, dt ? *dt : 0.0f);
            break;
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (m)
                FrSetPosition(FrGetChild(f, DN_STAT_CHILD_ICON),
                              FrPoint{(m->clientWidth - kSize) / 2, (m->clientHeight - kSize) / 2},
                              FrSize{kSize, kSize});
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (m && m->size) {
                m->size[0] = kSize;
                m->size[1] = kSize;
            }
            return 0;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

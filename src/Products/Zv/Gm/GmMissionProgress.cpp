// Mission progress bars: container, entries and their bar items.
#include "Products/Zv/Gm/GmMissionProgress.h"

#include <cmath>
#include <map>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlProgress.h"
#include "Products/Zv/Ui/UiTip.h"
#include "client/game/MsCli.h"

namespace {

// Bars from the mission client become frames at three levels: a container reacts to bars being
// added and removed, an entry per bar shows its name and tip, and a bar item drives the fading
// progress control. Each level keeps its record in a static map keyed by frame id, made on create
// and erased on destroy. Orientation flows down, from the container's layout to the entry and on
// to its bar item. Values don't: entry and bar item hold only the bar id and read the client's
// record again when a change event carries that id.
constexpr uint32_t kBarFull = 2048;
constexpr uint32_t kEntryStyle = 0x100, kTextStyle = 0x20300, kProgressStyle = 0x80;
// The border goes on the background layer, which is the one its paint
// rebuilds: layer 7 is the caret layer, hidden in a frame without focus.
constexpr uint32_t kBorderFile = 143005, kBorderLayer = 0;
// Seconds; the spring's stiffness is 2 / 0.5 = 4 per second, so a larger time makes the bars
// follow more slowly.
constexpr float kSmoothTime = 0.5f;

// The quadrant flags lower and right mean nothing until placed is set, which forces the first
// rectangle change to choose a tip placement even when both flags come out 0.
struct Entry {
    uint32_t bar = 0, orientation = 0, lower = 0, right = 0, placed = 0;
};
// shown, target and velocity are fractions of a full bar, not control units, and are scaled by
// kBarFull only on the way to the control. Away from the smooth map the control is fed from the
// client's value directly, so these three don't drive it there.
struct BarItem {
    uint32_t bar = 0, orientation = 0;
    float shown = 0, target = 0, velocity = 0;
};
// Layout walks this list, so it decides which entry sits nearest the corner; an id is taken out as
// soon as its bar is removed, while the frame is still fading.
struct Container {
    std::vector<FrameId> order;  // entries in creation order
};

std::map<FrameId, Entry>& pEntries() {
    static std::map<FrameId, Entry> m;
    return m;
}
std::map<FrameId, BarItem>& pItems() {
    static std::map<FrameId, BarItem> m;
    return m;
}
std::map<FrameId, Container>& pContainers() {
    static std::map<FrameId, Container> m;
    return m;
}

// The bar id a create parameter points at.
uint32_t pWord(FrWord w) { return w ? uint32_t(*reinterpret_cast<const uint32_t*>(w)) : 0u; }

// Fills out and returns true only when the bar exists and has a non-empty name. Both failures are
// logged, so this suits callers that need the name; probing for ids that may be absent goes
// straight to MsCliGetProgressBar.
bool pRecord(uint32_t bar, MsCliProgressBar* out) {
    if (!MsCliGetProgressBar(bar, out)) {
        LogPrintfA(kLogError, "GmMissionProgress: no progress bar %u", bar);
        return false;
    }
    if (!out->name || !out->name[0]) {
        LogPrintfA(kLogError, "GmMissionProgress: progress bar %u has no name", bar);
        return false;
    }
    return true;
}

// Pushes the client's current record into the progress control. A bar the client no longer holds
// leaves the control as it is, so an entry that is fading out keeps its last look.
void pItemUpdate(FrameId f, BarItem& b) {
    MsCliProgressBar r{};
    if (!MsCliGetProgressBar(b.bar, &r)) return;
    const FrameId progress = FrGetChild(f, 0);
    if (!progress) return;
    if (MsCliGetMapId() == GM_MPROGRESS_SMOOTH_MAP) {
        // Here only the goal moves; the control gets the eased value, which the time tick
        // advances. The value is cut at 0 because a negative number would wrap to a huge one in
        // the unsigned conversion. A shown value of 0.5 gives 1024.
        b.target = r.value;
        const float shown = b.shown > 0 ? b.shown : 0;
        CtlProgressSetValue(progress, uint32_t(std::lround(shown * float(kBarFull))));
    } else {
        const float value = r.value > 0 ? r.value : 0;
        CtlProgressSetValue(progress, uint32_t(std::lround(value * float(kBarFull))));
        // The second value goes over as a float in the same 0 to 2048 scale, so 0.75 becomes 1536.
        const float target = r.secondValue * float(kBarFull);
        CtlProgressSetTarget(progress, &target);
    }
    // The fading bar reads the style as its pips; colour A tints the bar and
    // colour B the border, each fading from the colour shown now.
    FrSendMsg(progress, UI_PROGRESS_SET_PIPS, r.style, 0);
    // Both colours are passed as addresses inside the local record, so the pointers hold only
    // until this function returns.
    FrSendMsg(progress, UI_PROGRESS_FADE_BAR, reinterpret_cast<FrWord>(&r.colourA), 0);
    FrSendMsg(progress, UI_PROGRESS_FADE_BORDER, reinterpret_cast<FrWord>(&r.colourB), 0);
}

// Runs on create and again on each change of this bar. A record without a tip leaves the tip set
// earlier in place.
void pEntryTexts(FrameId f, uint32_t bar) {
    MsCliProgressBar r{};
    if (!pRecord(bar, &r)) return;
    if (const FrameId text = FrGetChild(f, GM_MPROGRESS_CHILD_TEXT)) CtlTextSetText(text, r.name);
    // The size is in bytes and counts the terminator: a tip of 4 characters passes (4 + 1) * 2 =
    // 10.
    if (r.tip) FrSetTip(f, 0, UiTipText, r.tip, (StrLenW(r.tip) + 1) * sizeof(char16_t));
}

// Does nothing when the orientation is unchanged, so the container can send it on every layout
// without causing a new size update each time.
void pSetOrientation(FrameId f, uint32_t orientation) {
    ASSERTMSG(orientation < 2, "GmMissionProgress: orientation past 1");
    auto it = pEntries().find(f);
    if (it == pEntries().end() || it->second.orientation == orientation) return;
    it->second.orientation = orientation;
    // The bar item keeps its own copy and measures by it, so it must learn of the change before
    // the entry's size is worked out again.
    if (const FrameId bar = FrGetChild(f, GM_MPROGRESS_CHILD_BAR))
        FrSendMsg(bar, GM_MPROGRESS_ORIENT, orientation, 0);
    if (const FrameId text = FrGetChild(f, GM_MPROGRESS_CHILD_TEXT))
        FrShow(text, orientation == 0 ? 1u : 0u);
    FrUpdateSize(f);
}

// A bar is 16 thick and at least 150 long. Horizontal with 400 on offer gives 400 x 16; with 100
// on offer it still gives 150 x 16.
FrSize pItemSize(uint32_t orientation, float maxW, float maxH) {
    return orientation == 0 ? FrSize{maxW > 150 ? maxW : 150, 16}
                            : FrSize{16, maxH > 150 ? maxH : 150};
}

// Whether the frame's centre lies in the upper and the left half of its parent.
void pHalves(FrameId f, bool* upper, bool* left) {
    // Positions grow upward, so a centre above half the parent's height is the upper half. A
    // centre exactly on the middle line counts as lower, or as right.
    FrPoint pos{};
    FrSize s{}, ps{};
    FrGetGeometry(f, &pos, &s, &ps, nullptr);
    *upper = pos.y + s.height / 2 > ps.height / 2;
    *left = pos.x + s.width / 2 < ps.width / 2;
}

// Stacks the entries from the corner the container is nearest to. Horizontal bars pile up
// vertically and vertical bars side by side; a square container counts as vertical.
void pContainerLayout(FrameId f, float w, float h) {
    auto it = pContainers().find(f);
    if (it == pContainers().end()) return;
    bool upper = false, left = false;
    pHalves(f, &upper, &left);
    const bool horizontal = w > h;
    float along = 0;
    for (FrameId e : it->second.order) {
        if (!FrIsValid(e)) continue;
        // Orientation goes first because the entry's measured size depends on it.
        FrSendMsg(e, GM_MPROGRESS_ORIENT, horizontal ? 0u : 1u, 0);
        const FrSize s = FrMeasure(e, FrSize{w, h});
        if (horizontal) {
            const float x = left ? 0 : w - s.width;
            // In the upper half the stack grows downward. With h = 200 and entries 40 high, the
            // first lands at y = 200 - 0 - 40 = 160, and after the gap of 3 the second at 200 - 43
            // - 40 = 117. In the lower half they land at 0 and 43.
            const float y = upper ? h - along - s.height : along;
            FrSetPosition(e, FrPoint{x, y}, s);
            along += s.height + 3;
        } else {
            // From the right edge with w = 100 and entries 16 wide, the first gets x = 84 and the
            // second 100 - 18 - 16 = 66.
            const float x = left ? along : w - along - s.width;
            const float y = upper ? h - s.height : 0;
            FrSetPosition(e, FrPoint{x, y}, s);
            along += s.width + 2;
        }
    }
}

}  // namespace

// The factor e approximates exp(-x) by a cubic polynomial, which keeps the step stable for long
// frames. With shown 0, velocity 0, target 1 and dt 0.1, x is 0.4 and e about 0.671, so shown
// becomes 1 - 1.4 * 0.671, about 0.061, and velocity about 1.07. The caller must carry velocity
// over to the next step.
void GmMissionProgressSmooth(float* shown, float* velocity, float target, float dt) {
    const float omega = 2.0f / kSmoothTime;
    const float x = omega * dt;
    const float e = 1.0f / (((0.16666667f * x + 0.5f) * x + 1.0f) * x + 1.0f);
    // change and temp are both taken from the old position and speed, so they have to be computed
    // before either output is overwritten.
    const float change = *shown - target;
    const float temp = (*velocity + omega * change) * dt;
    *shown = target + (change + temp) * e;
    *velocity = (*velocity - omega * temp) * e;
}

uint32_t GmMissionProgress(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            // The record must exist before the loop below, whose messages already append entries
            // to it.
            pContainers()[f] = Container{};
            FrSetMouseFlags(f, 0, ~0u);
            FrSubscribe(f, MS_EVENT_BAR_ADDED);
            FrSubscribe(f, MS_EVENT_BAR_REMOVED);
            // Bars the mission already holds.
            for (uint32_t id = 0; id < 32; ++id) {
                // Each bar found is sent to this same procedure as an added event, so existing and
                // later bars take one path. The bar id doubles as the child id.
                MsCliProgressBar r{};
                if (MsCliGetProgressBar(id, &r)) FrSendMsg(f, MS_EVENT_BAR_ADDED, id, 0);
            }
            return 0;
        case FR_MSG_DESTROY:
            pContainers().erase(f);
            return FrDefProc(msg, w, l);
        case MS_EVENT_BAR_ADDED: {
            const uint32_t id = uint32_t(w);
            // A bar that already has an entry is ignored, so a repeated event can't create a
            // second one.
            if (FrGetChild(f, id)) return 0;
            MsCliProgressBar r{};
            if (!pRecord(id, &r)) return 0;
            // The entry receives the address of this local and has to read the id while it is
            // being created.
            uint32_t param = id;
            const FrameId e = FrCreate(f, kEntryStyle, id, GmMissionProgressEntry,
                                       reinterpret_cast<FrWord>(&param), nullptr);
            if (!e) return 0;
            pContainers()[f].order.push_back(e);
            // Starts invisible, so the entry doesn't show at full strength before its fade of 0.2
            // s begins.
            FrSetAlpha(e, 0);
            FrFadeAlpha(e, 0, 0.0f, 1.0f, 0.2f);
            FrInvalidateLayout(f);
            return 0;
        }
        case MS_EVENT_BAR_REMOVED:
            if (const FrameId e = FrGetChild(f, uint32_t(w))) {
                // The frame lives on through its fade of 0.4 s, but its id leaves the order at
                // once so that later layouts give its place to the others.
                FrFadeAlpha(e, FR_FADE_DESTROY, 1.0f, 0.0f, 0.4f);
                auto& order = pContainers()[f].order;
                for (auto i = order.begin(); i != order.end(); ++i)
                    if (*i == e) {
                        order.erase(i);
                        break;
                    }
            }
            return 0;
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (m) pContainerLayout(f, m->clientWidth, m->clientHeight);
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (m && m->size) {
                // Claims all the space offered; the entries are then arranged inside it by the
                // layout.
                m->size[0] = m->maxWidth;
                m->size[1] = m->maxHeight;
            }
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}

uint32_t GmMissionProgressEntry(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            // Two steps of indirection: w points at the create parameter, and that parameter is
            // itself the address of the bar id. A null at either step gives id 0.
            const uint32_t id = w ? pWord(*reinterpret_cast<const FrWord*>(w)) : 0;
            Entry& e = pEntries()[f];
            e = Entry{};
            e.bar = id;
            uint32_t param = id;
            FrCreate(f, 0, GM_MPROGRESS_CHILD_BAR, GmMissionProgressBar,
                     reinterpret_cast<FrWord>(&param), nullptr);
            const FrameId text =
                FrCreate(f, kTextStyle, GM_MPROGRESS_CHILD_TEXT, CtlTextProc, 0, nullptr);
            FrSetMouseFlags(text, 0, ~0u);
            // Needs the text child created just above, since the name is written straight into it.
            pEntryTexts(f, id);
            FrSubscribe(f, MS_EVENT_BAR_CHANGED);
            return 0;
        }
        case FR_MSG_DESTROY:
            pEntries().erase(f);
            return FrDefProc(msg, w, l);
        case GM_MPROGRESS_ORIENT:
            pSetOrientation(f, uint32_t(w));
            return 0;
        case MS_EVENT_BAR_CHANGED: {
            auto it = pEntries().find(f);
            // Every entry hears the changes of all bars, so those with another id are dropped
            // here.
            if (it != pEntries().end() && uint32_t(w) == it->second.bar)
                pEntryTexts(f, it->second.bar);
            return 0;
        }
        case FR_MSG_PAINT: {
            const auto* p = reinterpret_cast<const FramePaintInfo*>(w);
            // Bit 0 of the mask stands for kBorderLayer; the border is added only when that layer
            // is being rebuilt.
            if (p && (p->layerMask & 1u)) {
                const float widths[4] = {8, 8, 8, 8};
                const uint32_t size[2] = {32, 32};
                FrContentAddBorder(f, p->frameRect, widths, UiArtFileName(kBorderFile).text, size,
                                   7, 26, kBorderLayer, nullptr);
            }
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_RECT_CHANGED: {
            bool upper = false, left = false;
            pHalves(f, &upper, &left);
            Entry& e = pEntries()[f];
            const uint32_t lower = upper ? 0u : 1u, right = left ? 0u : 1u;
            // Acts on the first call and then only when the centre moves to another quadrant, so
            // ordinary moves and resizes don't trigger a layout.
            if (!e.placed || lower != e.lower || right != e.right) {
                e.placed = 1;
                e.lower = lower;
                e.right = right;
                if (right)
                    FrSetTipPlacement(f, 12, 10, FrPoint{0, 0});
                else
                    FrSetTipPlacement(f, 10, 12, FrPoint{0, 0});
                FrInvalidateLayout(f);
            }
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            auto it = pEntries().find(f);
            if (!m || it == pEntries().end()) return 0;
            // The name takes its height off the top of this rectangle and the bar gets what is
            // left. A client area 200 x 36 with a name 20 high leaves 200 x 16 at the bottom. When
            // vertical, the name is skipped and the bar fills everything.
            FrameRect rest{0, 0, m->clientWidth, m->clientHeight};
            const FrameId text = FrGetChild(f, GM_MPROGRESS_CHILD_TEXT);
            if (it->second.orientation == 0 && text)
                MarginsPlace(text, MARGINS_TOP | MARGINS_LEFT | MARGINS_CONSUME_HEIGHT, &rest,
                             nullptr);
            if (const FrameId bar = FrGetChild(f, GM_MPROGRESS_CHILD_BAR))
                FrSetPosition(bar, FrPoint{rest.left, rest.bottom},
                              FrSize{rest.right - rest.left, rest.top - rest.bottom});
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            auto it = pEntries().find(f);
            if (!m || !m->size || it == pEntries().end()) return 0;
            const uint32_t o = it->second.orientation;
            const FrSize bar = pItemSize(o, m->maxWidth, m->maxHeight);
            if (o == 0) {
                const FrameId text = FrGetChild(f, GM_MPROGRESS_CHILD_TEXT);
                // The name's height is added to the bar's 16, so a name 14 high makes the entry 30
                // high. Its width is all that is offered.
                const float th =
                    text ? FrMeasure(text, FrSize{m->maxWidth, m->maxHeight}).height : 0.0f;
                m->size[0] = m->maxWidth;
                m->size[1] = th + bar.height;
            } else {
                m->size[0] = bar.width;
                m->size[1] = m->maxHeight;
            }
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}

uint32_t GmMissionProgressBar(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            // The reference stays good across the child creation below, because inserting into a
            // std::map doesn't move its other elements.
            BarItem& b = pItems()[f];
            b = BarItem{};
            b.bar = w ? pWord(*reinterpret_cast<const FrWord*>(w)) : 0;
            FrSetMouseFlags(f, 0, ~0u);
            const FrameId progress = FrCreate(f, kProgressStyle, 0, UiCtlProgressFade, 0, nullptr);
            if (progress) CtlProgressSetMaximum(progress, kBarFull);
            MsCliProgressBar r{};
            // Starting at the current value makes a new bar appear in place instead of sweeping up
            // from 0.
            if (MsCliGetProgressBar(b.bar, &r)) b.shown = r.value;
            pItemUpdate(f, b);
            FrSubscribe(f, MS_EVENT_BAR_CHANGED);
            FrSubscribe(f, FR_MSG_TIME_TICK);
            return 0;
        }
        case FR_MSG_DESTROY:
            pItems().erase(f);
            return FrDefProc(msg, w, l);
        case GM_MPROGRESS_ORIENT: {
            ASSERTMSG(w < 2, "GmMissionProgress: orientation past 1");
            auto it = pItems().find(f);
            if (it != pItems().end()) it->second.orientation = uint32_t(w);
            FrUpdateSize(f);
            return 0;
        }
        case MS_EVENT_BAR_CHANGED: {
            auto it = pItems().find(f);
            if (it != pItems().end() && uint32_t(w) == it->second.bar) pItemUpdate(f, it->second);
            return 0;
        }
        case FR_MSG_TIME_TICK: {
            auto it = pItems().find(f);
            const auto* dt = reinterpret_cast<const float*>(w);
            // Only the smooth map animates here; elsewhere a change event has already set the
            // final value. The tick passes the address of the elapsed time, which may be null.
            if (it != pItems().end() && dt && MsCliGetMapId() == GM_MPROGRESS_SMOOTH_MAP) {
                BarItem& b = it->second;
                // Step first, then update: the update sends the new shown value to the control and
                // also picks up a fresh target for the next tick.
                GmMissionProgressSmooth(&b.shown, &b.velocity, b.target, *dt);
                pItemUpdate(f, b);
            }
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (!m) return 0;
            if (const FrameId c = FrGetChild(f, 0))
                FrSetPosition(c, FrPoint{0, 0}, FrSize{m->clientWidth, m->clientHeight});
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            auto it = pItems().find(f);
            if (!m || !m->size || it == pItems().end()) return 0;
            const FrSize s = pItemSize(it->second.orientation, m->maxWidth, m->maxHeight);
            m->size[0] = s.width;
            m->size[1] = s.height;
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}

// The game view's map and title labels.
#include "Products/Zv/Gm/GmLabel.h"

#include <algorithm>
#include <cmath>

#include "Base/rtl/Array.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmApi.h"
#include "client/game/ConstMission.h"
#include "client/game/GuCli.h"
#include "client/game/MsCli.h"

namespace {

constexpr uint32_t kTitleStyle = 37120;
constexpr uint32_t kTitleFont = 10;
constexpr uint32_t kTimerShow = 0, kTimerSubtitle = 1, kTimerHide = 2;
constexpr uint32_t kMapNoLabel = 646;
constexpr uint32_t kRowName = 29;
constexpr uint32_t kKindGuildHall = 4;
constexpr uint32_t kGuildText = 510;
constexpr uint32_t kNoText = 0;

// The subtitle text of a map's label kind (0: none).
uint32_t pSubtitleOf(uint32_t kind) {
    switch (kind) {
        case 0:
            return 819;
        case 1:
        case 12:
        case 15:
            return 23682;
        case 2:
        case 14:
            return 23681;
        case 5:
        case 6:
            return 31435;
        case 7:
            return 818;
        case 8:
            return 1213;
        case 9:
            return 820;
        case 10:
            return 32240;
        case 11:
            return 31434;
        case 13:
            return 32241;
        case 18:
            return 71287;
        case 19:
            return 77605;
        // Kind 4 also lands here, but GmLabelShowMap handles it before asking and uses the guild's
        // name instead.
        default:
            return kNoText;
    }
}

// Ids of the labels not yet dismissed, shared by all views and kept in ascending order for the
// binary search in pRemove.
Array<uint32_t>& pList() {
    static Array<uint32_t> list;
    return list;
}

// Rounds to whole seconds that fit in 16 bits: 2.4 gives 2, 0.4 gives 0 and anything huge gives
// 65535. The negated test also turns NaN into 0, which must not reach the integer cast.
uint32_t pWhole(float seconds) {
    if (!(seconds > 0.0f)) return 0;
    const float r = std::round(seconds);
    return r >= 65535.0f ? 65535u : static_cast<uint32_t>(r);
}

// Reads all it needs from the record during creation and keeps no pointer to it, so callers can
// pass a local GmLabelDesc.
void pCreate(FrameId f, const GmLabelDesc* d) {
    FrSetMouseFlags(f, 0, ~0u);
    Array<uint32_t>& list = pList();
    list.Append(f);
    // Append puts the id at the end, so the order has to be restored each time.
    std::sort(list.Data(), list.Data() + list.Count());
    const FrameId title = FrCreate(f, kTitleStyle, 0, CtlTextProc, 0, nullptr);
    FrSetFont(title, kTitleFont);
    if (d->title && d->title[0]) CtlTextSetText(title, d->title);
    // Both lines start fully transparent and appear only when pTimer fades them in.
    FrSetAlpha(title, 0.0f);
    const FrameId sub = FrCreate(f, kTitleStyle, 1, CtlTextProc, 0, nullptr);
    FrSetFont(sub, d->subtitleFont);
    if (d->subtitle && d->subtitle[0]) CtlTextSetText(sub, d->subtitle);
    FrSetAlpha(sub, 0.0f);
    // Hold goes in the high 16 bits and fade in the low 16, which is why pWhole caps at 65535. A
    // hold of 6 and a fade of 2 give 6 * 65536 + 2 = 393218.
    FrSetUserData(f, pWhole(d->hold) << 16 | pWhole(d->fade));
    FrSetTimer(f, kTimerShow, d->delay > 0.0f ? d->delay : 0.0f);
}

// Finding nothing is normal: GmLabelHideAll empties the list while the frames still exist, and a
// label created without a record was never added.
void pRemove(FrameId f) {
    Array<uint32_t>& list = pList();
    const uint32_t* end = list.Data() + list.Count();
    const uint32_t* at = std::lower_bound(static_cast<const uint32_t*>(list.Data()), end, f);
    if (at != end && *at == f) list.RemoveOrdered(static_cast<uint32_t>(at - list.Data()));
}

void pLayout(FrameId f, const FrameLayoutMsg* m) {
    const FrameId title = FrGetChild(f, 0), sub = FrGetChild(f, 1);
    if (!title || !sub) return;
    const float w = m->clientWidth, h = m->clientHeight;
    const FrSize s0 = FrMeasure(title, {w, h}), s1 = FrMeasure(sub, {w, h});
    // Centres both lines and the 12 gap between them as one block. In a client area 200 high, with
    // a title of 40 and a subtitle of 20, y is 100 - 36 = 64; the subtitle sits at 64 and the
    // title at 96.
    const float y = h / 2 - (s0.height + s1.height + 12.0f) / 2;
    FrSetPosition(sub, {w / 2 - s1.width / 2, y}, s1);
    FrSetPosition(title, {w / 2 - s0.width / 2, y + s1.height + 12.0f}, s0);
}

// Drives the label in three steps. With the map label's delay 3, hold 6 and fade 2, the title
// starts to fade in at 3 seconds, the subtitle at 4, and the whole label starts to fade out at 9.
void pTimer(FrameId f, uint32_t id) {
    const float hold = static_cast<float>(FrGetUserData(f) >> 16);
    const float fade = static_cast<float>(FrGetUserData(f) & 0xFFFF);
    // Killed before the step runs, so each step happens once per label.
    FrKillTimer(f, id);
    switch (id) {
        case kTimerShow:
            if (const FrameId t = FrGetChild(f, 0)) FrFadeAlpha(t, 0, 0.0f, 1.0f, fade);
            FrSetTimer(f, kTimerSubtitle, 1.0f);
            // The hold counts from the start of the title's fade, so it includes the time spent
            // fading in.
            FrSetTimer(f, kTimerHide, hold);
            break;
        case kTimerSubtitle:
            if (const FrameId t = FrGetChild(f, 1)) FrFadeAlpha(t, 0, 0.0f, 1.0f, fade);
            break;
        case kTimerHide:
            // Fades the label frame itself, not its two text children.
            FrFadeAlpha(f, 1, 1.0f, 0.0f, fade);
            break;
        default:
            break;
    }
}

}  // namespace

// Every message, handled or not, ends in FrDefProc.
uint32_t GmLabelProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            if (const auto* q = reinterpret_cast<const FrameClassInfo*>(w))
                if (q->style) *q->style |= 0x80;
            break;
        case FR_MSG_CREATE: {
            // w points to a word that holds the record's address. Without a record the frame has
            // no children and no timers, and pLayout returns early for it.
            const FrWord param = w ? *reinterpret_cast<const FrWord*>(w) : 0;
            const auto* d = reinterpret_cast<const GmLabelDesc*>(param);
            if (!d) {
                LogPrintfA(kLogError, "GmLabel: a label without its record shows nothing");
                break;
            }
            pCreate(f, d);
            break;
        }
        case FR_MSG_DESTROY:
            pRemove(f);
            break;
        case FR_MSG_LAYOUT:
            if (w) pLayout(f, reinterpret_cast<const FrameLayoutMsg*>(w));
            break;
        case FR_MSG_TIMER:
            if (w) pTimer(f, reinterpret_cast<const FrTimerMsg*>(w)->timerId);
            break;
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

void GmLabelHideAll() {
    Array<uint32_t>& list = pList();
    for (uint32_t i = 0; i < list.Count(); ++i) {
        const FrameId f = list[i];
        // All three timers are stopped, since a label still in its delay would otherwise fade its
        // text in after being dismissed.
        for (uint32_t t : {kTimerShow, kTimerSubtitle, kTimerHide}) FrKillTimer(f, t);
        FrFadeAlpha(f, 1, 1.0f, 0.0f, 1.0f);
    }
    // From here GmLabelCount reports 0 although the frames may still be fading out.
    list.Clear();
}

FrameId GmLabelShowText(FrameId view, uint32_t childId, const GmLabelText* text) {
    if (!text) return 0;
    // Must come before FrCreate: pCreate adds the new label to the list, and hiding afterwards
    // would dismiss it too.
    GmLabelHideAll();
    // The larger-case font 8 needs both the flag and a subtitle that is not empty; otherwise font
    // 9 is set.
    const bool big = text->subtitle && text->subtitle[0] && text->subtitleFlag;
    GmLabelDesc d{};
    d.title = text->title;
    d.subtitle = text->subtitle;
    d.subtitleFont = big ? 8 : 9;
    d.colour = text->colour;
    d.delay = 0.0f;
    // A zero or negative hold means 4 seconds.
    d.hold = text->hold > 0.0f ? text->hold : 4.0f;
    d.fade = 2.0f;
    return FrCreate(view, 0, childId, GmLabelProc, reinterpret_cast<FrWord>(&d), nullptr);
}

uint32_t GmLabelCount() { return pList().Count(); }

// Gives the rounded whole seconds stored at creation, not the exact values of the record; either
// pointer may be null.
void GmLabelGetTimes(FrameId label, uint32_t* hold, uint32_t* fade) {
    const uint32_t v = FrGetUserData(label);
    if (hold) *hold = v >> 16;
    if (fade) *fade = v & 0xFFFF;
}

FrameId GmLabelShowMap(FrameId view) {
    const uint32_t map = MsCliGetMapId();
    const ConstMapRow* row = map < CONST_MAP_COUNT ? ConstMissionGetMap(map) : nullptr;
    // The early returns come before GmLabelHideAll, so a map without a label leaves those on
    // screen alone.
    if (!row || map == kMapNoLabel) return 0;
    const uint32_t kind = GmApiGetMapLabelKind(map);
    // Kinds 2, 14 and 18 are shown in any instance type, the others only in type 0.
    if (kind != 2 && kind != 14 && kind != 18 && MsCliGetInstanceType() != 0) return 0;
    GmLabelDesc d{};
    // A row without a name leaves the title empty, but the subtitle can still appear.
    d.title = row[kRowName] ? TextEncodeId(row[kRowName]) : nullptr;
    d.subtitleFont = 9;
    if (kind == kKindGuildHall) {
        // The hall's guild comes from the server: without one the label has no second line.
        const uint32_t guild = GuCliGetHallGuild();
        const char16_t* name = guild ? GuCliGetGuildName(guild) : nullptr;
        if (name && name[0]) {
            d.subtitle = TextEncodeFmt(kGuildText, TEXT_PARAM_STR1, name, TEXT_PARAM_END);
            d.subtitleFont = 8;
        } else {
            LogPrintfA(kLogError, "GmLabel: the guild hall of map %u names no guild", map);
        }
    } else if (const uint32_t sub = pSubtitleOf(kind)) {
        d.subtitle = TextEncodeId(sub);
    }
    d.colour = 0;
    d.delay = 3.0f;
    d.hold = 6.0f;
    d.fade = 2.0f;
    GmLabelHideAll();
    return FrCreate(view, 0, 0, GmLabelProc, reinterpret_cast<FrWord>(&d), nullptr);
}

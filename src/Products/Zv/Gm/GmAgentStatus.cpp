// Agent status rows and their status dot.
#include "Products/Zv/Gm/GmAgentStatus.h"

#include <cmath>
#include <map>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvCharAct.h"
#include "Products/Zv/Av/AvSelect.h"
#include "Products/Zv/Gm/GmChat.h"
#include "Products/Zv/Gm/GmAgentIcon.h"
#include "Products/Zv/Gm/GmCoreAction.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/UiCtlProgressTinted.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"
#include "client/game/MsCli.h"
#include "Engine/frame/FrFrame.h"

namespace {

// Drives two kinds of frame: an agent's status row and the strip of condition icons and state dot
// at its end. Both keep their state in a map keyed by frame id, filled on FR_MSG_CREATE and erased
// on FR_MSG_DESTROY. Messages and subscribed game events change a row's agent or flags, and the
// update helpers then push values and colours down to the child frames. Bar values are read again
// on each time tick, while the strip listens to its own events. Fill, colour, size and dot-cell
// arithmetic sits in functions that touch no frame.
constexpr uint32_t kTypeCharacter = 219;
constexpr uint32_t kBarMax = 2048;
constexpr uint32_t kTextBarNumber = 4;
// Tested both in the character flags and in the flags of a vital, so the two sets share this bit.
constexpr uint32_t kCharDead = 0x10;
// The union of the four kDotConditionFlags: 0x8000 + 0x800 + 0x80 + 2. A condition added there has
// to be added here too, or its flag events are dropped.
constexpr uint32_t kConditionMask = 0x8882;
constexpr uint32_t kFileConditions = 143004, kFileDot = 164481;

struct Row {
    uint32_t agent = 0;
    // Non-zero when the row was filled by player; a click then reports the player instead of the
    // agent.
    uint32_t player = 0;
    uint32_t flags = 0;
    // Read once at creation and fixed afterwards; it decides which children exist.
    uint32_t style = 0;
};

std::map<FrameId, Row>& pRows() {
    static std::map<FrameId, Row> rows;
    return rows;
}
// Null for a frame without a row, so callers test it. The pointer survives insertions of other
// rows, since std::map does not move its nodes, and ends with the erase on destroy.
Row* pRow(FrameId f) {
    auto it = pRows().find(f);
    return it == pRows().end() ? nullptr : &it->second;
}

// The create parameter arrives by address.
uint32_t pCreateAgent(FrWord w) { return w ? uint32_t(*reinterpret_cast<const FrWord*>(w)) : 0u; }

uint32_t pRound(float x) { return x <= 0.0f ? 0u : uint32_t(std::lround(x)); }

// Skips a child that does not exist. Style decides which children a row has, so callers can send
// without checking first.
void pSend(FrameId c, uint32_t msg, FrWord w) {
    if (c) FrSendMsg(c, msg, w, 0);
}

// Leaves a bar with value 0, no text, no marks and a second value of full length; the caller's
// colour goes out as the first colour.
void pResetBar(FrameId bar, uint32_t colour) {
    if (!bar) return;
    pSend(bar, GM_BAR_VALUE, 0);
    pSend(bar, GM_BAR_TEXT, 0);
    pSend(bar, GM_BAR_SECOND_VALUE, kBarMax);
    pSend(bar, GM_BAR_MARKS, 0);
    pSend(bar, GM_BAR_FIRST_COLOUR, colour);
    pSend(bar, GM_BAR_SECOND_COLOUR, 8);
}

void pFillBar(FrameId bar, const Row& r, const AvVitalInfo& v, uint32_t first, uint32_t second,
              float scale, uint32_t minimum, float override) {
    if (!bar) return;
    // The row's style decides whether a number and marks come back; without GM_STATUS_NUMBERS the
    // text sent below is null and the marks are 0.
    const GmStatusBarFill fill = GmAgentStatusFillBar(v, r.style, scale, minimum, override);
    pSend(bar, GM_BAR_VALUE, fill.value);
    EncodedText text = nullptr;
    if (fill.hasNumber)
        text = TextEncodeFmt(kTextBarNumber, TEXT_PARAM_NUM1, fill.number, TEXT_PARAM_END);
    pSend(bar, GM_BAR_TEXT, reinterpret_cast<FrWord>(text));
    pSend(bar, GM_BAR_SECOND_VALUE, fill.second);
    pSend(bar, GM_BAR_MARKS, fill.marks);
    pSend(bar, GM_BAR_SECOND_COLOUR, second);
    pSend(bar, GM_BAR_FIRST_COLOUR, first);
}

void pUpdateEnergy(FrameId f, const Row& r) {
    const FrameId bar = FrGetChild(f, GM_STATUS_CHILD_ENERGY);
    if (!bar) return;
    // Greyed is tested before the agent, so a disabled row shows the reset bar even while its
    // agent still has values.
    if (r.flags & GM_STATUS_GREYED) return pResetBar(bar, 2);
    if (r.agent && AvIsCharacter(r.agent)) {
        AvVitalInfo v{};
        AvGetEnergy(r.agent, &v);
        // The scale of 0.33 turns regeneration into marks: a maximum of 30 at a rate of 0.044
        // gives 1.32 / 0.33 = 4. The minimum of 0 lets the number fall to 0.
        return pFillBar(bar, r, v, 3, 8, 0.33f, 0, 0.0f);
    }
    pResetBar(bar, 8);
}

void pUpdateHealth(FrameId f, const Row& r) {
    const FrameId bar = FrGetChild(f, GM_STATUS_CHILD_HEALTH);
    if (!bar) return;
    if (r.flags & GM_STATUS_GREYED) return pResetBar(bar, 2);
    if (r.agent && AvIsCharacter(r.agent)) {
        AvVitalInfo v{};
        AvGetHealth(r.agent, &v);
        uint32_t first = 0, second = 0;
        GmAgentStatusHealthColours(v.flags, r.style, AvGetColorIndex(r.agent),
                                   AvIsAgentValid(r.agent), &first, &second);
        // With flag 32 a full vital fills four fifths of the bar: 0.8 * 2048 rounds to 1638.
        const float override = (v.flags & 32) ? 0.8f : 0.0f;
        // The minimum of 1 keeps a living character with a fraction of a point from reading 0.
        // Marks divide by 2 here, so a maximum of 480 at a rate of 0.0125 gives 6 / 2 = 3.
        return pFillBar(bar, r, v, first, second, 2.0f, 1, override);
    }
    // Reached when the row has no character. A placeholder row still goes through the normal fill
    // with a made-up vital, where the energy bar would be reset.
    if (r.style & GM_STATUS_PLACEHOLDER) {
        const AvVitalInfo full{1.0f, 1, 0.0f, 1.0f, 0};
        return pFillBar(bar, r, full, 5, 8, 2.0f, 1, 0.0f);
    }
    pResetBar(bar, 8);
}

void pUpdateBars(FrameId f, const Row& r) {
    pUpdateEnergy(f, r);
    pUpdateHealth(f, r);
}

void pUpdateLook(FrameId f, const Row& r) {
    // Hover and selection reach the bars only under the highlight style; the label colour below is
    // sent for any style.
    if (r.style & GM_STATUS_HIGHLIGHT) {
        for (uint32_t child : {GM_STATUS_CHILD_ENERGY, GM_STATUS_CHILD_HEALTH}) {
            const FrameId bar = FrGetChild(f, child);
            pSend(bar, GM_BAR_HOVER, (r.flags & GM_STATUS_HOVER) ? 1 : 0);
            pSend(bar, GM_BAR_SELECTED, (r.flags & GM_STATUS_SELECTED) ? 1 : 0);
        }
    }
    // The label takes the address of its colour.
    uint32_t colour = GmAgentStatusLabelColour(r.flags, r.style);
    // 65 is GM_ICON_SET_COLOUR. The address is that of a local, so it holds only for the duration
    // of this send.
    pSend(FrGetChild(f, GM_STATUS_CHILD_LABEL), 65, reinterpret_cast<FrWord>(&colour));
}

// The selection rule: in an outpost (instance type 0) a row only ever gains
// the selected flag from it, and says so to its parent.
void pApplySelection(FrameId f, Row& r, uint32_t selected) {
    // The test for agent 0 keeps an empty row from counting as selected when nothing is selected.
    const bool isSelected = r.agent != 0 && r.agent == selected;
    const bool outpost = MsCliGetInstanceType() == 0;
    const uint32_t old = r.flags;
    if (isSelected)
        r.flags |= GM_STATUS_SELECTED;
    else if (!outpost)
        r.flags &= ~GM_STATUS_SELECTED;
    // An unchanged flag costs no redraw, but the notice below still goes out whenever the
    // selection names this agent in an outpost.
    if (r.flags != old) pUpdateLook(f, r);
    if (outpost && isSelected) FrNotifyParent(f, 6, 1, 0);
}

void pSetMouse(FrameId f, const Row& r) {
    // In an outpost a greyed row keeps its mouse flags, which matches pClick letting such a row
    // act there.
    const bool none = (r.flags & GM_STATUS_GREYED) && MsCliGetInstanceType() != 0;
    FrSetMouseFlags(f, none ? 0u : 17u, none ? 17u : 0u);
}

void pShowAgent(FrameId f, Row& r, uint32_t agent) {
    // A different agent first puts colours 8 and 9 on both bars. Showing the same agent again
    // skips this, and pUpdateBars at the end sends the final colours in either case.
    if (agent != r.agent) {
        for (uint32_t child : {GM_STATUS_CHILD_ENERGY, GM_STATUS_CHILD_HEALTH}) {
            const FrameId bar = FrGetChild(f, child);
            pSend(bar, GM_BAR_SECOND_COLOUR, 8);
            pSend(bar, GM_BAR_FIRST_COLOUR, 9);
        }
    }
    r.agent = agent;
    // Greyed belongs to the row and outlives a change of agent. The other flags describe the
    // former agent or the moment, so they are dropped and worked out again below.
    const uint32_t keep = r.flags & GM_STATUS_GREYED;
    r.flags = keep;
    if (agent && (AvGetCharFlags(agent) & kCharDead)) r.flags |= GM_STATUS_DEAD;
    if (agent && agent == AvGetSelection()) r.flags |= GM_STATUS_SELECTED;
    if (FrIsMouseOver(f)) r.flags |= GM_STATUS_HOVER;
    // Rows without GM_STATUS_FOLLOW_VALID never gain the invalid flag, here or in pRowEvent.
    if ((r.style & GM_STATUS_FOLLOW_VALID) && agent && !AvIsAgentValid(agent))
        r.flags |= GM_STATUS_INVALID;
    pUpdateLook(f, r);
    // Agent 0 is passed on as well, so the children hear that the row became empty.
    pSend(FrGetChild(f, GM_STATUS_CHILD_CORE_ACTION), 64, agent);
    pSend(FrGetChild(f, GM_STATUS_CHILD_LABEL), 64, agent);
    if (const FrameId dot = FrGetChild(f, GM_STATUS_CHILD_DOT)) {
        FrSendMsg(dot, GM_DOT_SHOW_AGENT, agent, 0);
        FrShow(dot, (r.flags & GM_STATUS_GREYED) ? 0u : 1u);
    }
    pSetMouse(f, r);
    // The selected flag is already set above if it applies, so this call matters for the notice to
    // the parent in an outpost.
    pApplySelection(f, r, AvGetSelection());
    pUpdateBars(f, r);
}

// Builds the children the style asks for. The style 0x28800 is GM_STATUS_NUMBERS, GM_STATUS_HEALTH
// and GM_STATUS_COMPACT together, which yields a single health bar with neither label nor dot.
void pCreateChildren(FrameId f, const Row& r) {
    const uint32_t s = r.style;
    if (s & GM_STATUS_CORE_ACTION)
        FrCreate(f, FRAME_STYLE_RELAYOUT_PARENT, GM_STATUS_CHILD_CORE_ACTION, GmCoreActionCtlProc,
                 0, nullptr);
    const uint32_t barStyle =
        ((s & GM_STATUS_COMPACT) ? 0x6100u : 0x2100u) | ((s & GM_STATUS_FAINT) ? 0x8000u : 0u);
    for (uint32_t child : {GM_STATUS_CHILD_ENERGY, GM_STATUS_CHILD_HEALTH}) {
        if (!(s & (child == GM_STATUS_CHILD_ENERGY ? GM_STATUS_ENERGY : GM_STATUS_HEALTH)))
            continue;
        const FrameId bar = FrCreate(f, barStyle, child, UiCtlProgressTinted, 0, nullptr);
        // Gives the bar kBarMax, the same 2048 units in which pFillBar sends its values.
        FrSendMsg(bar, 68, kBarMax, 0);
        FrSetZOrder(bar, -1);
    }
    if (!(s & (GM_STATUS_NO_DOT | GM_STATUS_NUMBERS)))
        FrCreate(f, FRAME_STYLE_RELAYOUT_PARENT, GM_STATUS_CHILD_DOT, GmAgentStatusDot, 0, nullptr);
    if (!(s & GM_STATUS_NUMBERS)) {
        // Translates row style to label style: no dot becomes GM_ICON_NO_LEVEL, faint
        // GM_ICON_FAINT and placeholder GM_ICON_CHARACTER. The bits differ between the two sets,
        // so they cannot be passed through.
        const uint32_t labelStyle = 0x100u | ((s & GM_STATUS_NO_DOT) ? 0x400u : 0u) |
                                    ((s & GM_STATUS_FAINT) ? 0x1000u : 0u) |
                                    ((s & GM_STATUS_PLACEHOLDER) ? 0x2000u : 0u);
        const FrameId label =
            FrCreate(f, labelStyle, GM_STATUS_CHILD_LABEL, GmAgentIconCtl, 0, nullptr);
        // 67 is GM_ICON_SET_RUN_FLAGS.
        FrSendMsg(label, 67, 16, 0);
    }
}

void pLayout(FrameId f, const Row& r, float w, float h) {
    // Without an area the children keep their former places.
    if (w == 0.0f || h == 0.0f) return;
    FrameRect rect{0, 0, w, h};
    if (const FrameId c = FrGetChild(f, GM_STATUS_CHILD_CORE_ACTION)) {
        MarginsPlace(c, MARGINS_LEFT | MARGINS_CENTRE | MARGINS_CONSUME_WIDTH, &rect, nullptr);
        MarginsInset(MARGINS_LEFT, &rect, 3.0f);
    }
    const FrameId energy = FrGetChild(f, GM_STATUS_CHILD_ENERGY);
    const FrameId health = FrGetChild(f, GM_STATUS_CHILD_HEALTH);
    FrameRect bars = rect;
    if (energy && health) {
        // Coordinates grow upward from the bottom edge. In a row 34 high the energy bar takes 22
        // to 34 and the health bar 0 to 22.
        const FrameRect top{bars.left, bars.top - 12.0f, bars.right, bars.top};
        FrSetPosition(energy, FrPoint{top.left, top.bottom},
                      FrSize{top.right - top.left, top.top - top.bottom});
        // Lowering the top also moves the label and dot, which are placed in what remains: they
        // lie over the health bar.
        bars.top -= 12.0f;
    } else if (energy) {
        FrSetPosition(energy, FrPoint{bars.left, bars.bottom},
                      FrSize{bars.right - bars.left, bars.top - bars.bottom});
    }
    if (health)
        FrSetPosition(health, FrPoint{bars.left, bars.bottom},
                      FrSize{bars.right - bars.left, bars.top - bars.bottom});
    FrameRect rest = bars;
    MarginsInset(MARGINS_LEFT, &rest, 3.0f);
    MarginsInset(MARGINS_RIGHT, &rest, 4.0f);
    if (const FrameId m = FrGetChild(f, GM_STATUS_CHILD_MARKER))
        MarginsPlace(m, MARGINS_LEFT | MARGINS_CENTRE | MARGINS_CONSUME_WIDTH, &rest, nullptr);
    const FrameId dot = FrGetChild(f, GM_STATUS_CHILD_DOT);
    // A hidden dot strip takes no width, which leaves its room to the label.
    if (dot && FrIsVisible(dot)) {
        MarginsPlace(dot, MARGINS_RIGHT | MARGINS_CENTRE | MARGINS_CONSUME_WIDTH, &rest, nullptr);
        MarginsInset(MARGINS_RIGHT, &rest, 4.0f);
    }
    if (const FrameId label = FrGetChild(f, GM_STATUS_CHILD_LABEL)) {
        // Characters and placeholders get a left-aligned label; anything else, an empty row
        // included, has it centred.
        if ((r.agent && AvIsCharacter(r.agent)) || (r.style & GM_STATUS_PLACEHOLDER)) {
            MarginsInset(MARGINS_LEFT, &rest, 2.0f);
            MarginsPlace(label, MARGINS_LEFT | MARGINS_CENTRE, &rest, nullptr);
        } else {
            MarginsPlace(label, MARGINS_CENTRE, &rest, nullptr);
        }
    }
}

// The view events carry the agent id itself, the others the address of their words.
void pRowEvent(FrameId f, Row& r, uint32_t event, FrWord w) {
    // For the two view events this is an id cast to a pointer and must not be read through; their
    // branch uses w itself.
    const auto* words = reinterpret_cast<const uint32_t*>(w);
    switch (event) {
        case AV_EVENT_CHAR_VIEW_CREATED:
        case AV_EVENT_CHAR_VIEW_REMOVED:
            if (!(r.style & GM_STATUS_FOLLOW_VALID) || !r.agent || uint32_t(w) != r.agent) return;
            if (event == AV_EVENT_CHAR_VIEW_CREATED)
                r.flags &= ~GM_STATUS_INVALID;
            else
                r.flags |= GM_STATUS_INVALID;
            pUpdateLook(f, r);
            return;
        case AV_EVENT_CHAR_FLAGS:
            // words[0] is the agent, words[1] the flag values and words[2] the bits the event
            // concerns. Unless the dead bit is among those, the row's state stays as it is.
            if (!words || words[0] != r.agent || !(words[2] & kCharDead)) return;
            if (words[1] & kCharDead)
                r.flags |= GM_STATUS_DEAD;
            else
                r.flags &= ~GM_STATUS_DEAD;
            pUpdateLook(f, r);
            return;
        case AV_EVENT_SELECTION: {
            const auto* e = reinterpret_cast<const AvSelectEvent*>(words);
            // An event without data falls back to asking for the current selection.
            pApplySelection(f, r, e ? e->selection : AvGetSelection());
            return;
        }
        default:
            return;
    }
}

// A first-button press on the row: the game view acts on the agent (or
// player); a numeric row may call its agent as the target first.
void pClick(FrameId f, const Row& r, const FrameMouseMsg* m) {
    const bool outpost = MsCliGetInstanceType() == 0;
    if ((r.flags & GM_STATUS_GREYED) && !outpost) return;
    const bool modifier = (m->modifiers & 1) != 0;
    // A plain press sends action 6 from any row; with the modifier a labelled row sends 3 and a
    // numeric row 7.
    uint32_t action = modifier ? 3u : 6u;
    if (r.style & GM_STATUS_NUMBERS) {
        action = modifier ? 7u : 6u;
        if (GmReportModifierHeld() && r.agent && AvIsCharacter(r.agent)) {
            // A row with a health bar calls kind 5, one without it kind 1, and a dead agent
            // overrides both with 0. The call goes out before the broadcast below.
            uint32_t kind = (r.style & GM_STATUS_HEALTH) ? 5u : 1u;
            if (AvGetCharFlags(r.agent) & kCharDead) kind = 0;
            CharMsgSendCallTarget(kind, r.agent);
        }
    }
    // The player wins over the agent, so a row whose player has no agent can still be chosen.
    if (r.player)
        FrBroadcast(GM_EVENT_PLAYER_CHOSEN, action, r.player);
    else
        FrBroadcast(GM_EVENT_AGENT_CHOSEN, action, r.agent);
    if (outpost) FrNotifyParent(f, 6, 1, 0);
}

}  // namespace

GmStatusBarFill GmAgentStatusFillBar(const AvVitalInfo& v, uint32_t style, float scale,
                                     uint32_t minimum, float override) {
    GmStatusBarFill fill{};
    // Capping at the current share keeps value at or below second in the plain branch, which the
    // assertion there relies on.
    const float shown = v.shown < v.current ? v.shown : v.current;
    if (style & GM_STATUS_NUMBERS) {
        fill.hasNumber = 1;
        // A dead agent keeps the number 0 from the zeroed fill, and the minimum does not lift it.
        if (!(v.flags & kCharDead)) {
            float points = float(v.maximum) * shown;
            if (points < float(minimum)) points = float(minimum);
            // The small addition catches products that land just under a whole number: 239.9995
            // becomes 240.0005 and reads 240, not 239.
            fill.number = uint32_t(std::floor(points + 0.001f));
        }
        ASSERTMSG(scale > 0.0f, "GmAgentStatus: bar scale of 0");
        // The sign of the rate carries through, so a falling vital gives negative marks.
        const float marks = float(v.maximum) * v.rate / scale;
        fill.marks = int32_t(std::lround(marks));
    }
    if (override > 0.0f) {
        // With an override of 0.8 and half the vital shown, value is 819 and second 1638. Here
        // second marks the share a full vital would take, not the current one.
        fill.value = pRound(shown * override * float(kBarMax));
        fill.second = pRound(override * float(kBarMax));
    } else {
        fill.value = pRound(shown * float(kBarMax));
        fill.second = pRound(v.current * float(kBarMax));
        ASSERTMSG(fill.value <= fill.second, "GmAgentStatus: bar value above its second value");
    }
    return fill;
}

// The first match wins, so a dead agent that is selected keeps the dead colour, and a greyed row
// shows nothing of its other states.
uint32_t GmAgentStatusLabelColour(uint32_t flags, uint32_t style) {
    if (flags & GM_STATUS_GREYED) return 0xFF808080u;
    if (flags & GM_STATUS_DEAD) return 0xFFA0A0A0u;
    if (flags & GM_STATUS_INVALID) return 0xFFC0C0C0u;
    if ((flags & GM_STATUS_SELECTED) && (style & GM_STATUS_HIGHLIGHT)) return 0xFFFFEB46u;
    return 0xFFFFFFFFu;
}

FrSize GmAgentStatusMeasure(uint32_t style, float maxWidth, float maxHeight) {
    FrSize size{maxWidth, 22.0f};
    if (style & GM_STATUS_COMPACT) {
        const bool wide = maxWidth >= maxHeight;
        const float longer = wide ? maxWidth : maxHeight;
        const float shorter = wide ? maxHeight : maxWidth;
        // A compact bar is 8% as thick as it is long: 200 by 30 gives 200 by 16. 300 by 10 would
        // give 24 and is cut to 10, while 40 by 30 would give 3.2 and is raised to 4. The floor
        // comes last and so beats the cut.
        float across = 0.08f * longer;
        if (across > shorter) across = shorter;
        if (across < 4.0f) across = 4.0f;
        size = wide ? FrSize{longer, across} : FrSize{across, longer};
    }
    // The same 12 that pLayout takes off the top for the energy bar; change both together.
    if ((style & GM_STATUS_ENERGY) && (style & GM_STATUS_HEALTH)) size.height += 12.0f;
    return size;
}

void GmAgentStatusHealthColours(uint32_t healthFlags, uint32_t style, uint32_t colourIndex,
                                uint32_t valid, uint32_t* first, uint32_t* second) {
    // This style ignores the health flags altogether; the agent's colour goes into second, with 7
    // standing in when the agent is not valid.
    if (style & GM_STATUS_OWN_COLOUR) {
        *first = 5;
        *second = valid ? colourIndex : 7;
        return;
    }
    *second = 8;
    // Several flags may be set at once and the order ranks them: flags of 65 hold both 64 and 1
    // and give colour 7.
    if (healthFlags & 64)
        *first = 7;
    else if (healthFlags & 1)
        *first = 0;
    else if (healthFlags & 0x400)
        *first = 1;
    else
        *first = 5;
}

uint32_t GmAgentStatus(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            Row& r = pRows()[f];
            r = Row{};
            // The mask covers bits 0x400 to 0x100000, exactly the row style flags. A new flag
            // outside that range would be lost here.
            r.style = FrTestStyle(f, 0x1FFC00u);
            // The children have to exist before pShowAgent, because messages to missing children
            // are dropped silently.
            pCreateChildren(f, r);
            const uint32_t events[] = {AV_EVENT_CHAR_VIEW_CREATED, AV_EVENT_CHAR_VIEW_REMOVED,
                                       AV_EVENT_CHAR_FLAGS, AV_EVENT_SELECTION};
            for (uint32_t e : events) FrSubscribe(f, e);
            // Bars are refreshed by polling, so a row without bars needs no tick.
            if (r.style & (GM_STATUS_ENERGY | GM_STATUS_HEALTH)) FrSubscribe(f, FR_MSG_TIME_TICK);
            pShowAgent(f, r, pCreateAgent(w));
            return 0;
        }
        case FR_MSG_DESTROY:
            // From here on pRow gives null for this frame, so a late message does nothing to the
            // row.
            pRows().erase(f);
            return FrDefProc(msg, w, l);
        case GM_STATUS_SHOW_AGENT:
            if (Row* r = pRow(f)) {
                // Forgetting the player makes later clicks report the agent again.
                r->player = 0;
                pShowAgent(f, *r, uint32_t(w));
            }
            return 0;
        case GM_STATUS_SHOW_PLAYER:
            if (Row* r = pRow(f)) {
                const uint32_t player = uint32_t(w);
                pShowAgent(f, *r, player ? CharCliPlayerGetAgentId(player) : 0);
                // Set after pShowAgent, which has just told the label about the agent; the player
                // message (GM_ICON_SHOW_PLAYER) follows so that it is the last word the label
                // gets.
                r->player = player;
                pSend(FrGetChild(f, GM_STATUS_CHILD_LABEL), 68, player);
            }
            return 0;
        case GM_STATUS_ENABLE:
            if (Row* r = pRow(f)) {
                if (w)
                    r->flags &= ~GM_STATUS_GREYED;
                else
                    r->flags |= GM_STATUS_GREYED;
                if (const FrameId dot = FrGetChild(f, GM_STATUS_CHILD_DOT))
                    FrShow(dot, w ? 1u : 0u);
                // 66 is GM_ICON_ENABLE. The flag was changed above, because the three updates
                // below read it.
                pSend(FrGetChild(f, GM_STATUS_CHILD_LABEL), 66, w);
                pSetMouse(f, *r);
                pUpdateBars(f, *r);
                pUpdateLook(f, *r);
            }
            return 0;
        case GM_STATUS_SET_SELECTED:
            if (Row* r = pRow(f)) {
                // Sets or clears the flag without the outpost rule of pApplySelection, so a parent
                // can deselect a row in an outpost this way.
                if (w)
                    r->flags |= GM_STATUS_SELECTED;
                else
                    r->flags &= ~GM_STATUS_SELECTED;
                pUpdateLook(f, *r);
            }
            return 0;
        case GM_STATUS_SET_NAME:
            pSend(FrGetChild(f, GM_STATUS_CHILD_LABEL), 69, w);
            return 0;
        case GM_STATUS_SET_PROFESSION:
            pSend(FrGetChild(f, GM_STATUS_CHILD_LABEL), 70, w);
            return 0;
        case FR_MSG_MOUSE_DOWN: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            if (const Row* r = pRow(f); r && m && m->button == 0) pClick(f, *r, m);
            return 0;
        }
        case FR_MSG_MOUSE_OVER:
            if (Row* r = pRow(f)) {
                const uint32_t old = r->flags;
                // The state is asked from the frame system, not taken from the message, and
                // repeated messages without a change cause no redraw.
                if (FrIsMouseOver(f))
                    r->flags |= GM_STATUS_HOVER;
                else
                    r->flags &= ~GM_STATUS_HOVER;
                if (old != r->flags) pUpdateLook(f, *r);
            }
            return FrDefProc(msg, w, l);
        case FR_MSG_TIME_TICK:
            if (Row* r = pRow(f)) pUpdateBars(f, *r);
            return FrDefProc(msg, w, l);
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            const Row* r = pRow(f);
            if (m && r) pLayout(f, *r, m->clientWidth, m->clientHeight);
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            const Row* r = pRow(f);
            // If there is no row or no place for the result, the size is left untouched.
            if (m && m->size && r) {
                const FrSize s = GmAgentStatusMeasure(r->style, m->maxWidth, m->maxHeight);
                m->size[0] = s.width;
                m->size[1] = s.height;
            }
            return 0;
        }
        case AV_EVENT_CHAR_VIEW_CREATED:
        case AV_EVENT_CHAR_VIEW_REMOVED:
        case AV_EVENT_CHAR_FLAGS:
        case AV_EVENT_SELECTION:
            if (Row* r = pRow(f)) pRowEvent(f, *r, msg->msgId, w);
            return 0;
        default:
            return FrDefProc(msg, w, l);
    }
}

// ---- Status dot ------------------------------------------------------------------

namespace {

// The position fixes the child and the picture: entry i drives child i + 1 with picture cell i, so
// 0x800 at index 2 shows child 3 with cell 2. Child 0 is the state dot.
constexpr uint32_t kDotConditionFlags[4] = {128, 2, 0x800, 0x8000};

// The condition marks and the dot, both 16 x 16 cells on a 32 x 32 texture.
enum : uint32_t { kDotListConditions, kDotListDot };
// Entries follow the order of the enum above, whose values index the loaded lists.
constexpr UiArtListFile kDotListFiles[2] = {{0, 7, 18, {16, 16}, {32, 32}, kFileConditions, 4},
                                            {0, 7, 18, {16, 16}, {32, 32}, kFileDot, 3}};
// One pair of lists serves all the strips: taken when the class starts, released when it stops.
UiArtListSet<2>& pDotLists() {
    static UiArtListSet<2> lists;
    return lists;
}
HFrameImageList pDotList(uint32_t which) { return pDotLists()[which]; }

std::map<FrameId, uint32_t>& pDots() {
    static std::map<FrameId, uint32_t> dots;
    return dots;
}

// Shows a child; a change of what shows re-measures the strip.
void pDotShow(FrameId f, uint32_t child, bool shown) {
    const FrameId c = FrGetChild(f, child);
    // Returning when nothing changes avoids a new layout for each repeated event.
    if (!c || (FrIsVisible(c) != 0) == shown) return;
    FrShow(c, shown ? 1u : 0u);
    FrInvalidateLayout(f);
}

void pDotConditions(FrameId f, uint32_t flags) {
    for (uint32_t i = 0; i < 4; ++i) pDotShow(f, i + 1, (flags & kDotConditionFlags[i]) != 0);
}

void pDotState(FrameId f, uint32_t state) {
    const int32_t cell = GmAgentStatusDotCell(state);
    const FrameId c = FrGetChild(f, 0);
    // The picture is changed before the child is shown, so the dot does not appear with the former
    // state's cell.
    if (c && cell >= 0 && pDotList(kDotListDot))
        CtlSend67Args2(c, pDotList(kDotListDot), uint32_t(cell));
    pDotShow(f, 0, cell >= 0);
}

void pDotAgent(FrameId f, uint32_t agent) {
    // Recorded even for an agent that is not valid or not a character, so that later events naming
    // it are still matched.
    pDots()[f] = agent;
    if (agent && AvIsAgentValid(agent) && AvGetType(agent) == kTypeCharacter) {
        pDotConditions(f, AvGetCharFlags(agent));
        pDotState(f, AvGetDotState(agent));
        return;
    }
    for (uint32_t i = 0; i < GM_DOT_CHILDREN; ++i) pDotShow(f, i, false);
}

float pDotSize(float height) { return height < 16.0f ? height : 16.0f; }

}  // namespace

// Shifts state to picture by one: 1 gives cell 0 and 3 gives cell 2.
int32_t GmAgentStatusDotCell(uint32_t state) {
    // States above 3 have no picture: the dot hides as for 0.
    return state >= 1 && state <= 3 ? int32_t(state - 1) : -1;
}

uint32_t GmAgentStatusDotCondition(uint32_t flag) {
    // Compares for equality, so a combination such as 0x82 gives 0 although both of its bits are
    // conditions.
    for (uint32_t i = 0; i < 4; ++i)
        if (flag == kDotConditionFlags[i]) return i + 1;
    return 0;
}

uint32_t GmAgentStatusDot(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_START:
            pDotLists().Take(kDotListFiles, "GmAgentStatusDot: images loaded twice");
            // A missing file is logged and the strip keeps running; the users of a list test it
            // before sending pictures.
            for (uint32_t i = 0; i < 2; ++i)
                if (!pDotList(i))
                    LogPrintfA(kLogError, "GmAgentStatusDot: images (file %u) missing",
                               kDotListFiles[i].fileId);
            return 0;
        case FR_MSG_CLASS_STOP:
            pDotLists().Release();
            return 0;
        case FR_MSG_CREATE: {
            FrSetMouseFlags(f, 0, ~0u);
            for (uint32_t i = 0; i < GM_DOT_CHILDREN; ++i) {
                const FrameId c = FrCreate(f, 0, i, CtlImageListProc, 0, nullptr);
                FrShow(c, 0);
                // Condition pictures never change, so they are set once here; the state dot gets
                // its cell from pDotState.
                if (i > 0 && pDotList(kDotListConditions))
                    CtlSend67Args2(c, pDotList(kDotListConditions), i - 1);
            }
            FrSubscribe(f, AV_EVENT_CHAR_FLAGS);
            FrSubscribe(f, AV_EVENT_MARK_VALUE);
            // A row creates its strip without a parameter, which gives agent 0, and names the
            // agent afterwards through GM_DOT_SHOW_AGENT.
            pDotAgent(f, pCreateAgent(w));
            return 0;
        }
        case FR_MSG_DESTROY:
            pDots().erase(f);
            return FrDefProc(msg, w, l);
        case GM_DOT_SHOW_AGENT:
            pDotAgent(f, uint32_t(w));
            return 0;
        case AV_EVENT_CHAR_FLAGS: {
            const auto* e = reinterpret_cast<const uint32_t*>(w);
            // e[2] filters events that concern no condition; e[1] holds the full flags, so all
            // four icons are set from it together.
            if (e && e[0] == pDots()[f] && (e[2] & kConditionMask)) pDotConditions(f, e[1]);
            return 0;
        }
        case AV_EVENT_MARK_VALUE: {
            const auto* e = reinterpret_cast<const uint32_t*>(w);
            if (!e) return 0;
            if (e[0] == pDots()[f])
                pDotState(f, e[1]);
            else
                pDotShow(f, 0, false);
            return 0;
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (!m) return 0;
            const float h = m->clientHeight, s = pDotSize(h);
            float right = m->clientWidth;
            for (uint32_t i = 0; i < GM_DOT_CHILDREN; ++i) {
                const FrameId c = FrGetChild(f, i);
                if (!c || !FrIsVisible(c)) continue;
                // Places from the right edge, starting with the state dot, and hidden children
                // leave no gap. At 48 by 22 with children 0, 1 and 3 shown, the left edges are 32,
                // 16 and 0, each 3 from the bottom.
                right -= s;
                FrSetPosition(c, FrPoint{right, (h - s) / 2.0f}, FrSize{s, s});
            }
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (!m || !m->size) return 0;
            const float s = pDotSize(m->maxHeight);
            uint32_t shown = 0;
            for (uint32_t i = 0; i < GM_DOT_CHILDREN; ++i)
                if (const FrameId c = FrGetChild(f, i); c && FrIsVisible(c)) ++shown;
            // With nothing shown the width is 0; pDotShow asks for a new layout whenever this
            // count changes.
            m->size[0] = s * float(shown);
            m->size[1] = s;
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}

/*
 * Builds the attributes window: portrait, name and professions at the top, an experience panel
 * below, and a tab control with the factions, titles and general pages. Each part is a frame
 * procedure that creates its children, fills them from the character client and refreshes them on
 * events it subscribed to. Layout works by placing children one after another in a rectangle that
 * shrinks as space is used, so the order of the calls decides the arrangement. The selected tab is
 * kept in one static value that outlives the window and is shared by every window made.
 */
#include "Products/Zv/Win/AttribFrame.h"

#include <algorithm>

#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmCharAttrib.h"
#include "Products/Zv/Gm/GmDoll.h"
#include "Products/Zv/Ui/Controls/UiCtlProgress.h"
#include "Products/Zv/Ui/Controls/UiCtlView.h"
#include "Products/Zv/Ui/UiTip.h"
#include "Products/Zv/Win/AttribAccountStat.h"
#include "Products/Zv/Win/AttribFactions.h"
#include "Products/Zv/Win/AttribTitles.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliMap.h"
#include "client/game/CharCliNames.h"
#include "client/game/ConstChar.h"
#include "Products/Zv/Av/AvStatus.h"

namespace {

constexpr uint32_t kTextBoth = 767, kTextBarLabel = 776, kTextTipLow = 774, kTextTipHigh = 775;
constexpr uint32_t kTextAccountName = 59947, kTextNotice = 59946;
constexpr uint32_t kCounterExperience = 0, kCounterLevel = 9, kNoNextLevel = 0xFFFFFFFFu;
constexpr uint32_t kStyleChild = 256, kStyleLine = 0x20100, kStyleText = 768;
constexpr uint32_t kStylePortrait = 2304;  // the agent doll over its framed background
constexpr float kPortraitSide = 52;

// The page shown when the window is next created; the factions page at first.
uint32_t& pRememberedPage() {
    static uint32_t page = ATTRIB_PAGE_FACTIONS;
    return page;
}

EncodedText pProfessionName(uint32_t profession) {
    return TextEncodeId(ConstCharGetProfessionName(profession));
}

void pFillProfessions(FrameId window) {
    // A null text means there is no usable primary profession. The line is then emptied, so that
    // no earlier text stays behind.
    const EncodedText text = AttribFrameProfessionsText(CharCliGetControlledAgentId());
    const FrameId line = FrGetChild(window, ATTRIB_CHILD_PROFESSIONS);
    if (text)
        CtlTextSetText(line, text);
    else
        CtlTextSetPlain(line, u"");
}

// The area of message 45 or 46; *measure is the measure record for 46.
FrSize pArea(const FrameMsg* msg, FrWord w, FrameMeasureMsg** measure) {
    if (msg->msgId == FR_MSG_MEASURE) {
        *measure = reinterpret_cast<FrameMeasureMsg*>(w);
        return FrSize{(*measure)->maxWidth, (*measure)->maxHeight};
    }
    const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
    return FrSize{m->clientWidth, m->clientHeight};
}

void pSetText(FrameId frame, EncodedText text) {
    // Sets the frame's tooltip, not its visible text. The byte count includes the terminating
    // zero.
    FrSetTip(frame, 0, UiTipText, text, (StrLenW(text) + 1) * sizeof(char16_t));
}

}  // namespace

uint32_t AttribFrameGetRememberedPage() { return pRememberedPage(); }

EncodedText AttribFrameProfessionsText(uint32_t agentId) {
    // Agent 0 stands for no agent and is not looked up; it gives null like an unknown primary
    // profession.
    const uint32_t primary = agentId ? CharCliAgentGetPrimaryProfession(agentId) : 0;
    const uint32_t secondary = agentId ? CharCliAgentGetSecondaryProfession(agentId) : 0;
    // Valid professions are 1 to 10. Primary 3 with secondary 5 gives the combined text, 3 with 0
    // or 11 gives the name of 3 alone, and primary 0 gives null whatever the secondary is.
    if (primary == 0 || primary > 10) return nullptr;
    if (secondary == 0 || secondary > 10) return pProfessionName(primary);
    return TextEncodeFmt(kTextBoth, TEXT_PARAM_TEXT1, pProfessionName(primary), TEXT_PARAM_TEXT2,
                         pProfessionName(secondary), TEXT_PARAM_END);
}

// ---- Window ----------------------------------------------------------------------------

uint32_t AttribFrameProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            FrCreate(frame, kStyleChild, ATTRIB_CHILD_STATS, AttribStatsProc, 0, nullptr);
            const FrameId portrait =
                FrCreate(frame, kStylePortrait, ATTRIB_CHILD_PORTRAIT, GmAgentDoll, 0, nullptr);
            FrSendMsg(portrait, GM_AGENT_DOLL_SHOW, CharCliGetControlledAgentId(), 0);
            // These arrays live on the stack and are passed by address, so they are valid only
            // while the two messages are being handled.
            const uint32_t focus[2] = {0, 1}, mouse[3] = {0, 0, 14};
            FrSendMsg(portrait, GM_AGENT_DOLL_FOCUS, reinterpret_cast<FrWord>(focus), 0);
            FrSendMsg(portrait, GM_AGENT_DOLL_MOUSE, reinterpret_cast<FrWord>(mouse), 0);
            const FrameId pages =
                FrCreate(frame, kStyleChild, ATTRIB_CHILD_PAGES, UiCtlTabPage, 0, nullptr);
            const FrameId name =
                FrCreate(frame, kStyleLine, ATTRIB_CHILD_NAME, CtlTextProc, 0, nullptr);
            // The name can be missing; an empty string is shown then. It is read only here, at
            // creation.
            const char16_t* own = CharCliPlayerGetNameString(CharCliGetControlledPlayerId());
            CtlTextSetPlain(name, own ? own : u"");
            FrSetFont(name, 8);
            const FrameId professions =
                FrCreate(frame, kStyleLine, ATTRIB_CHILD_PROFESSIONS, CtlTextProc, 0, nullptr);
            FrSetFont(professions, 7);
            // Must follow the creation of the professions line, which it finds by child id.
            pFillProfessions(frame);
            CtlQuery64Args5(pages, TextEncodeId(27539), 0, ATTRIB_PAGE_FACTIONS, AttribFactionsProc,
                            0);
            CtlQuery64Args5(pages, TextEncodeId(27540), 0, ATTRIB_PAGE_TITLES, AttribTitlesProc, 0);
            // Static because its address is handed to the page control, so it stays valid after
            // this handler returns.
            static CtlViewContent general{0, AttribGeneralProc, 0};
            CtlQuery64Args5(pages, TextEncodeId(61659), 0x8000, ATTRIB_PAGE_GENERAL, UiCtlView,
                            reinterpret_cast<FrWord>(&general));
            // Comes after the three pages have been added, since the page to select must exist.
            // The remembered value is the page that was open when a window last reported a
            // selection.
            FrSendMsg(pages, CTLPAGE_SELECT, pRememberedPage(), 0);
            FrSubscribe(frame, AV_EVENT_PROFESSIONS);
            return 0;
        }
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (n && n->childId == ATTRIB_CHILD_PAGES && n->code == CTLPAGE_NOTIFY_SELECTED) {
                // Starts from the remembered page, so if the control writes no answer the memory
                // keeps its value.
                uint32_t current = pRememberedPage();
                FrSendMsg(FrGetChild(frame, ATTRIB_CHILD_PAGES), CTLPAGE_GETCURRENT, 0,
                          reinterpret_cast<FrWord>(&current));
                pRememberedPage() = current;
            }
            return 0;
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            // Height is counted from the bottom: the rectangle's top starts at H and sinks as
            // things are placed below it.
            const float W = m->clientWidth, H = m->clientHeight;
            FrameRect rect{0, 0, W, H};
            MarginsConstraint square{MARGINS_FIXED_WIDTH | MARGINS_FIXED_HEIGHT,
                                     kPortraitSide,
                                     kPortraitSide,
                                     0,
                                     0,
                                     0,
                                     0};
            MarginsPlace(FrGetChild(frame, ATTRIB_CHILD_PORTRAIT), 0x94, &rect, &square);
            // The height the portrait really took, needed further down to find where the header
            // ends.
            const float portraitHeight = square.outHeight;
            // From here the rectangle is the area beside the portrait: 10 units of space at the
            // left, 8 above the name and 6 between name and professions.
            MarginsInset(MARGINS_LEFT, &rect, 10);
            MarginsInset(MARGINS_TOP, &rect, 8);
            MarginsPlace(FrGetChild(frame, ATTRIB_CHILD_NAME), 0x114, &rect, nullptr);
            MarginsInset(MARGINS_TOP, &rect, 6);
            MarginsPlace(FrGetChild(frame, ATTRIB_CHILD_PROFESSIONS), 0x114, &rect, nullptr);
            const float lines = H - rect.top;
            // Starts again at full width, because the rectangle so far covers only the part beside
            // the portrait.
            rect = FrameRect{0, 0, W, H};
            // The taller of the two columns ends the header. With a portrait of 52 and lines of
            // 46, the panel begins 54 below the window's top; with lines of 60 it begins at 62.
            MarginsInset(MARGINS_TOP, &rect, std::max(portraitHeight, lines) + 2);
            MarginsPlace(FrGetChild(frame, ATTRIB_CHILD_STATS), 0x130, &rect, nullptr);
            MarginsInset(MARGINS_TOP, &rect, 4);
            // Placed last so that the pages get what the header and the panel have left over.
            MarginsPlace(FrGetChild(frame, ATTRIB_CHILD_PAGES), 0x60, &rect, nullptr);
            return 0;
        }
        case AV_EVENT_PROFESSIONS: {
            // The first word of the event data is the agent. The event also comes for other
            // agents, whose professions are not shown here; missing data counts as agent 0 and is
            // ignored.
            const auto* e = reinterpret_cast<const uint32_t*>(w);
            const uint32_t agent = e ? e[0] : 0;
            if (agent && agent == CharCliGetControlledAgentId()) pFillProfessions(frame);
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}

// ---- Experience panel --------------------------------------------------------------

namespace {

void pFillStats(FrameId panel) {
    const uint32_t e = CharCliPointsGet(kCounterExperience);
    uint32_t low = 0, high = 0;
    // Gives the experience at which the current level begins and the one at which the next begins.
    // An upper bound of 0xFFFFFFFF marks that no further level follows.
    CharCliLevelBand(e, &low, &high);
    const FrameId bar = FrGetChild(panel, ATTRIB_STATS_BAR);
    const bool last = high == kNoNextLevel;
    // The bar shows progress within the level, not the total. For a band from 1000 to 3000 and
    // 1600 points, the maximum is 2000, the value 600 and the tip says 1400 are missing. With no
    // next level the bar is full at 1 of 1, which also avoids subtracting from the marker value.
    CtlProgressSetMaximum(bar, last ? 1 : high - low);
    CtlProgressSetValue(bar, last ? 1 : e - low);
    // The label carries the whole experience, 1600 in the example above, unlike the bar itself.
    FrSendMsg(
        bar, CTLPROGRESS_SETTEXT,
        reinterpret_cast<FrWord>(TextEncodeFmt(kTextBarLabel, TEXT_PARAM_NUM1, e, TEXT_PARAM_END)),
        0);
    // The tip has one wording below level 20 and another from 20 on; both receive the points still
    // missing, or 0 when there is no next level.
    const uint32_t tipText = CharCliPointsGet(kCounterLevel) < 20 ? kTextTipLow : kTextTipHigh;
    pSetText(bar, TextEncodeFmt(tipText, TEXT_PARAM_NUM1, last ? 0 : high - e, TEXT_PARAM_END));
}

}  // namespace

uint32_t AttribStatsProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            for (uint32_t child : {ATTRIB_STATS_LEVEL, ATTRIB_STATS_SKILLS}) {
                // Level uses statistic 9 and the other child 13. The record lives for one turn of
                // the loop, so the child must take what it needs from it during creation.
                const GmCharStatCreate stat{child == ATTRIB_STATS_LEVEL ? 9u : 13u};
                FrCreate(frame, kStyleText, child, GmCharStatProc, reinterpret_cast<FrWord>(&stat),
                         nullptr);
            }
            const FrameId bar = UiCtlProgressBarCreate(frame, 0, ATTRIB_STATS_BAR);
            // The bar carries the tip with the missing points, so it has to notice the mouse,
            // unlike the bars of the faction rows.
            FrSetMouseFlags(bar, FR_MOUSE_HOVER | FR_MOUSE_LEFT, 0);
            FrSetTipPlacement(bar, FR_TIP_TOP, FR_TIP_BOTTOM, {0, 0});
            pFillStats(frame);
            FrSubscribe(frame, CHAR_EVENT_POINTS);
            return 0;
        }
        case CHAR_EVENT_POINTS:
            // The event's word names the counter that changed; only experience, counter 0, refills
            // the bar.
            if (w == kCounterExperience) pFillStats(frame);
            return 0;
        case FR_MSG_LAYOUT:
        case FR_MSG_MEASURE: {
            FrameMeasureMsg* mm = nullptr;
            const FrSize area = pArea(msg, w, &mm);
            const bool measure = mm != nullptr;
            const float W = area.width, H = area.height;
            const FrameId bar = FrGetChild(frame, ATTRIB_STATS_BAR);
            const FrameId level = FrGetChild(frame, ATTRIB_STATS_LEVEL);
            const FrameId skills = FrGetChild(frame, ATTRIB_STATS_SKILLS);
            if (measure) {
                const FrSize b = FrMeasure(bar, {W, H}), a = FrMeasure(level, {W, H}),
                             c = FrMeasure(skills, {W, H});
                mm->size[0] = W;
                // The bar sits above the two statistics, which share one line. A bar of 14 counts
                // as 16, so with statistics 20 and 22 high the panel asks for 16 + 22 = 38.
                mm->size[1] = std::max(b.height, 16.0f) + std::max(a.height, c.height);
                return 0;
            }
            FrameRect rect{0, 0, W, H};
            MarginsPlace(bar, 0x121, &rect, nullptr);
            // Level and skills share the space under the bar. Placing the level in a copy keeps
            // the original rectangle whole for the skills.
            FrameRect rest = rect;
            MarginsPlace(level, 0x85, &rest, nullptr);
            MarginsPlace(skills, 0x89, &rect, nullptr);
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}

// ---- General page ----------------------------------------------------------------

namespace {

// Accepts a null record as well as one with a null or empty name. The line is then hidden, and the
// page layout gives it no space.
void pShowAccountName(FrameId page, const CharCliNameRecord* rec) {
    const FrameId line = FrGetChild(page, ATTRIB_GENERAL_ACCOUNT);
    const char16_t* name = rec ? rec->name : nullptr;
    if (!name || !name[0]) {
        FrShow(line, 0);
        return;
    }
    CtlTextMlSetText(line, TextEncodeFmt(kTextAccountName, TEXT_PARAM_STR1, name, TEXT_PARAM_END));
    FrShow(line, 1);
}

}  // namespace

uint32_t AttribGeneralProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            const FrameId notice =
                FrCreate(frame, kStyleText, ATTRIB_GENERAL_NOTICE, CtlTextMlProc, 0, nullptr);
            CtlTextMlSetText(notice, TextEncodeId(kTextNotice));
            const FrameId account =
                FrCreate(frame, kStyleText, ATTRIB_GENERAL_ACCOUNT, CtlTextMlProc, 0, nullptr);
            // Hidden until a name is known; the call below shows it at once if the record is
            // already there.
            FrShow(account, 0);
            // The 1 selects the kind of group that AttribPointsProc builds.
            FrCreate(frame, kStyleText, ATTRIB_GENERAL_POINTS, AttribPointsProc, 1, nullptr);
            pShowAccountName(frame, CharCliGetNameRecord());
            FrSubscribe(frame, CHAR_EVENT_ACCOUNT);
            FrSubscribe(frame, CHAR_EVENT_ACCOUNT_NAME);
            return 0;
        }
        case CHAR_EVENT_ACCOUNT:
        case CHAR_EVENT_ACCOUNT_NAME:
            // Both events carry the account record in their first word, and the function copes
            // with a null one.
            pShowAccountName(frame, reinterpret_cast<const CharCliNameRecord*>(w));
            return 0;
        case FR_MSG_LAYOUT:
        case FR_MSG_MEASURE: {
            FrameMeasureMsg* mm = nullptr;
            const FrSize area = pArea(msg, w, &mm);
            const bool measure = mm != nullptr;
            const float W = area.width, H = area.height;
            FrameRect rect{0, 0, W, H};
            FrSize extent{0, 0};
            // The account name comes above the notice although it was created after it, since this
            // list sets the order. A hidden account line is skipped together with its gap, so the
            // notice moves up.
            for (uint32_t child : {ATTRIB_GENERAL_ACCOUNT, ATTRIB_GENERAL_NOTICE}) {
                const FrameId f = FrGetChild(frame, child);
                if (!FrIsShown(f)) continue;
                if (measure)
                    MarginsMeasure(f, 0x130, &rect, &extent, nullptr);
                else
                    MarginsPlace(f, 0x130, &rect, nullptr);
                // The 16 units after each line are added to the extent only when measuring; in a
                // layout they merely lower the top for the next child.
                MarginsInsetAccumulate(MARGINS_TOP, &rect, 16, measure ? &extent : nullptr);
            }
            MarginsConstraint minimum{MARGINS_MIN_WIDTH, 120, 0, 0, 0, 0, 0};
            const FrameId points = FrGetChild(frame, ATTRIB_GENERAL_POINTS);
            if (measure) {
                // Uses the same minimum width of 120 as the placing below, so that the measured
                // size matches the final arrangement.
                MarginsMeasure(points, 0x94, &rect, &extent, &minimum);
                mm->size[0] = extent.width;
                // Leaves 16 units free under the points group.
                mm->size[1] = extent.height + 16;
            } else {
                MarginsPlace(points, 0x94, &rect, &minimum);
            }
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}

// ---- Points group --------------------------------------------------------------------

uint32_t AttribPointsProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            // The create word points to the kind; without one the kind is 0. Any other value is
            // treated as kind 1.
            const uint32_t kind =
                w ? static_cast<uint32_t>(*reinterpret_cast<const FrWord*>(w)) : 0;
            const FrameId title = FrCreate(frame, 4864, 0, CtlTextProc, 0, nullptr);
            CtlTextSetText(title, TextEncodeId(kind ? 68600 : 68597));
            FrSetFont(title, 8);
            const FrameId list = FrCreate(frame, 4864 | CTLFRAMELIST_STYLE_FITWIDTH, 1,
                                          CtlFrameListProc, 0, nullptr);
            // The numbers are row indexes of AttribAccountStat, in the order in which they are
            // added. Kind 1 adds only index 2, which reads values[5] of the account record.
            static const uint32_t kKind0[] = {3, 4, 5, 1};
            static const uint32_t kKind1[] = {2};
            if (kind)
                for (uint32_t e : kKind1) CtlQuery65Args4(list, 0, e, AttribAccountStat, e);
            else
                for (uint32_t e : kKind0) CtlQuery65Args4(list, 0, e, AttribAccountStat, e);
            return 0;
        }
        case FR_MSG_LAYOUT:
        case FR_MSG_MEASURE: {
            FrameMeasureMsg* mm = nullptr;
            const FrSize area = pArea(msg, w, &mm);
            const bool measure = mm != nullptr;
            FrameRect rect{0, 0, area.width, area.height};
            FrSize extent{0, 0};
            // The title, child 0, goes first so that the list, child 1, is put under it.
            for (uint32_t child : {0u, 1u}) {
                if (measure)
                    MarginsMeasure(FrGetChild(frame, child), 274, &rect, &extent, nullptr);
                else
                    MarginsPlace(FrGetChild(frame, child), 304, &rect, nullptr);
            }
            if (measure) {
                mm->size[0] = extent.width;
                mm->size[1] = extent.height;
            }
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}

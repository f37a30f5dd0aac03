/*
 * Shows the teams of a match as a ring of panels that fade in, stay for a while and fade out.
 * GmMatchShowTeams checks the map, collects the agents that have a team and creates the container
 * frame. The container sorts them by rank and creates a panel for each, with the agent's id as
 * child id. After that each panel runs on its own two timers, while the container places the
 * panels on a circle and closes once the last has gone. The agent list and the delays are passed
 * as addresses of locals, so the create handlers must read them before they return.
 */
#include "Products/Zv/Gm/GmMatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmDoll.h"
#include "Products/Zv/Ui/UiStart.h"
#include "client/game/ConstColor.h"
#include "client/game/MsCli.h"

namespace {

constexpr uint32_t kMatchStyle = 0xa0, kMatchChild = 0;
// The map types that show the display. Type 16 also gets a different rank line.
constexpr uint32_t kMatchMapTypes[] = {3, 16, 12};
constexpr uint32_t kMatchMapRanked = 16;
constexpr uint32_t kMatchChildName = 0, kMatchChildState = 1, kMatchChildRank = 2,
                   kMatchChildCape = 3;
constexpr uint32_t kMatchNameStyle = 0x100, kMatchStateStyle = 0x20100, kMatchRankStyle = 0x100,
                   kMatchCapeStyle = 0x3d00;
constexpr uint32_t kMatchNameFont = 8, kMatchStateFont = 7, kMatchRankFont = 0;
constexpr uint32_t kMatchTextLiteral = 8, kMatchTextRankLine = 531,
                   kMatchTextRankLineRanked = 61746, kMatchTextRank = 4, kMatchTextNoRank = 537,
                   kMatchDefaultRating = 1000;
constexpr float kMatchPanelWidth = 300, kMatchPanelHeight = 96, kMatchCape = 96,
                kMatchTextLeft = 100, kMatchLineGap = 4;
constexpr float kMatchFadeIn = 1.0f, kMatchShown = 10.0f, kMatchFadeOut = 0.5f;
constexpr float kMatchPi = 3.14159265358979f;

// The container's layout data, allocated when the container is created and freed when it is
// destroyed. The frame's instance slot holds the only lasting pointer to it.
struct MatchRec {
    FrameId frame;
    float step;    // radians between panels
    float radius;  // frame units
};

// Returns a reference to the instance slot, so the create and destroy handlers can assign through
// it.
MatchRec*& pMatchSlot(FrameMsg* msg) { return *reinterpret_cast<MatchRec**>(msg->instance); }

// Rank 0 means no rank. It becomes the largest key, so unranked teams sort after ranked ones.
uint32_t pMatchRankKey(uint32_t agent) {
    const uint32_t rank = MsCliTeamGetRank(MsCliGetAgentTeam(agent, 0));
    return rank ? rank : 0xFFFFFFFFu;
}

// Passes the panel's current alpha on to the doll, which takes it by message. FR_MSG_TIME_TICK
// calls this, so the doll follows the panel through both fades.
void pMatchDollAlpha(FrameId panel) {
    const FrameId doll = FrGetChild(panel, kMatchChildCape);
    if (!doll) return;
    const float alpha = FrGetAlpha(panel);
    uint32_t bits = 0;
    // The message word carries the float's bits, not its number: 0.5 travels as 0x3F000000, where
    // a plain conversion would give 0.
    std::memcpy(&bits, &alpha, sizeof bits);
    FrSendMsg(doll, GM_DOLL_ALPHA, bits, 0);
}

FrameId pMatchText(FrameId panel, uint32_t style, uint32_t childId, uint32_t font,
                   EncodedText text) {
    const FrameId t = FrCreate(panel, style, childId, CtlTextProc, 0, nullptr);
    FrSetFont(t, font);
    FrSetMouseFlags(t, 0, 0xFFFFFFFFu);
    if (text) CtlTextSetText(t, text);
    return t;
}

// Fills one panel and starts its clock. The panel is invisible until timer 0 fires after the
// delay; the timer is set before the team test, so an empty panel also runs its course and goes
// away.
void pMatchTeamCreate(FrameId panel, float delay) {
    const uint32_t agent = FrGetChildId(panel);
    const uint32_t team = MsCliGetAgentTeam(agent, 0);
    FrSetAlpha(panel, 0);
    FrSubscribe(panel, FR_MSG_TIME_TICK);
    FrSetTimer(panel, 0, delay);
    if (!team) return;  // agents without a team were left out when the list was made
    const char16_t* name = MsCliTeamGetName(team);
    pMatchText(
        panel, kMatchNameStyle, kMatchChildName, kMatchNameFont,
        TextEncodeFmt(kMatchTextLiteral, TEXT_PARAM_STR1, name ? name : u"", TEXT_PARAM_END));
    const uint32_t stateText = GmMatchStateText(MsCliTeamGetState(team));
    pMatchText(panel, kMatchStateStyle, kMatchChildState, kMatchStateFont,
               stateText ? TextEncodeId(stateText) : nullptr);
    pMatchText(panel, kMatchRankStyle, kMatchChildRank, kMatchRankFont,
               GmMatchRankText(team, MsCliGetMapType()));
    const FrameId cape = FrCreate(panel, kMatchCapeStyle, kMatchChildCape, GmDoll, 0, nullptr);
    FrSetMouseFlags(cape, 0, 0xFFFFFFFFu);
    FrSetPosition(cape, {0, 0}, {kMatchCape, kMatchCape});
    const uint32_t colour = MsCliTeamGetColor(team);
    // -129 is the complement of 128: every bit is set except the one worth 128, so that part alone
    // is not hidden.
    FrSendMsg(cape, GM_DOLL_HIDE_PARTS, static_cast<FrWord>(-129), 0);
    // A team without a colour gets 0 here instead of a table lookup.
    const uint32_t backdrop[2] = {colour ? ConstColorGetTeamColor(colour) : 0u, 1};
    FrSendMsg(cape, GM_DOLL_BACKDROP, reinterpret_cast<FrWord>(backdrop), 0);
    FrSendMsg(cape, GM_DOLL_CAPE, reinterpret_cast<FrWord>(MsCliTeamGetGuildCape(team)), 0);
    FrSendMsg(cape, GM_DOLL_LOOK, colour, 0);
    const uint32_t focus[2] = {1, 1};
    FrSendMsg(cape, GM_DOLL_FOCUS, reinterpret_cast<FrWord>(focus), 0);
    // Zero is also the bit pattern of 0.0f, so the doll starts as invisible as its panel.
    FrSendMsg(cape, GM_DOLL_ALPHA, 0, 0);
}

// The text column right of the cape: the name (two lines at most), then the
// state and the rank lines, each 4 units below the one above.
void pMatchTeamLayout(FrameId panel, float width) {
    const float columnWidth = std::max(0.0f, width - kMatchTextLeft);
    // Heights count upwards, so the column starts at the panel's top and works down. A name 30
    // high is placed at 66, and the next line has its top at 62. A child that does not exist takes
    // up no space.
    float top = kMatchPanelHeight;
    for (const uint32_t id : {kMatchChildName, kMatchChildState, kMatchChildRank}) {
        const FrameId t = FrGetChild(panel, id);
        if (!t) continue;
        // Measured with ample height so that the text wraps within the column and reports its full
        // height; the name is then cut to two lines.
        float height = FrMeasure(t, FrSize{columnWidth, 10000}).height;
        if (id == kMatchChildName) height = std::min(height, 2 * FrGetFontHeight(t));
        FrSetPosition(t, {kMatchTextLeft, top - height}, {columnWidth, height});
        top -= height + kMatchLineGap;
    }
}

// Takes a sorted copy and leaves the caller's list as it was. The assertion on the count also
// keeps the division by n below away from zero.
void pMatchContainerCreate(FrameMsg* msg, const GmMatchAgents* list) {
    ASSERTMSG(list && list->count >= 1 && list->agents, "GmMatch: no agents");
    auto* r = static_cast<MatchRec*>(ALLOCZERO(sizeof(MatchRec)));
    r->frame = msg->frameId;
    pMatchSlot(msg) = r;
    Array<uint32_t> sorted;
    for (uint32_t i = 0; i < list->count; ++i) sorted.Append(list->agents[i]);
    GmMatchSortByRank(sorted.Count(), sorted.Data());
    const uint32_t n = sorted.Count();
    for (uint32_t i = 0; i < n; ++i) {
        // Lives for one pass of the loop only. The panel reads it through the pointer while it
        // handles its create message.
        const float delay = GmMatchDelay(i, n);
        FrCreate(msg->frameId, 0, sorted[i], GmMatchTeamProc, reinterpret_cast<FrWord>(&delay),
                 nullptr);
    }
    r->step = 2 * kMatchPi / float(n);
    r->radius = GmMatchRadius(n);
}

// Each panel centred on the circle, the first straight below the centre.
void pMatchContainerLayout(const MatchRec* r, float width, float height) {
    const float cx = width / 2, cy = height / 2;
    uint32_t k = 0;
    // Children are visited in the order they were created, which is rank order, so the best team
    // stands at the bottom. With four teams the step is 90 degrees, and the next ones stand right,
    // top and left.
    for (FrameId c = FrGetRelative(r->frame, FR_REL_FIRST_CREATED, 0); c;
         c = FrGetRelative(r->frame, FR_REL_NEXT_CREATED, c), ++k) {
        const FrSize size = FrMeasure(c, FrSize{width, height});
        const float a = float(k) * r->step;
        const float x = cx + r->radius * std::sin(a), y = cy - r->radius * std::cos(a);
        FrSetPosition(c, {x - size.width / 2, y - size.height / 2}, size);
    }
}

}  // namespace

void GmMatchSortByRank(uint32_t count, uint32_t* agents) {
    // Stable, so teams with equal rank, and the unranked ones among themselves, keep the order
    // they came in.
    std::stable_sort(agents, agents + count,
                     [](uint32_t a, uint32_t b) { return pMatchRankKey(a) < pMatchRankKey(b); });
}

float GmMatchDelay(uint32_t index, uint32_t teams) {
    // Three or more teams appear one after the other, at 2.0, 2.2 and 2.4 seconds for three. Two
    // teams appear together after 2 seconds.
    return teams >= 3 ? 2.0f + float(index) * 0.2f : 2.0f;
}

// More teams need a wider ring. Two panels stand 200 apart between centres, which leaves 104 units
// between them at a height of 96.
float GmMatchRadius(uint32_t teams) { return teams < 3 ? 100.0f : teams <= 4 ? 200.0f : 240.0f; }

EncodedText GmMatchRankText(uint32_t teamId, uint32_t mapType) {
    const uint32_t rank = MsCliTeamGetRank(teamId);
    const uint32_t rating = MsCliTeamGetRating(teamId);
    // The rank text is copied before the outer text is built from it.
    Array<char16_t> rankText;
    const EncodedText inner =
        rank ? TextEncodeFmt(kMatchTextRank, TEXT_PARAM_NUM1, rank, TEXT_PARAM_END)
             : TextEncodeId(kMatchTextNoRank);
    for (const char16_t* p = inner; *p; ++p) rankText.Append(*p);
    // The loop stops before the terminator, so it is added here; the outer text needs a terminated
    // string.
    rankText.Append(u'\0');
    return TextEncodeFmt(mapType == kMatchMapRanked ? kMatchTextRankLineRanked : kMatchTextRankLine,
                         TEXT_PARAM_TEXT1, rankText.Data(), TEXT_PARAM_NUM1,
                         rating ? rating : kMatchDefaultRating, TEXT_PARAM_END);
}

uint32_t GmMatchStateText(uint32_t state) {
    // A team's state code names its territory, in the UI start's words.
    const uint32_t text = UiGetTerritoryNameText(static_cast<int32_t>(state));
    // Turns the lookup's own "none" value into 0, so that callers can test the result directly.
    return text == UI_TEXT_NONE ? 0 : text;
}

// Does nothing unless the instance type is 1, the map type is listed above and at least two agents
// have a team. Agents without a team are logged and left out.
void GmMatchShowTeams(FrameId parent) {
    if (MsCliGetInstanceType() != 1) return;
    const uint32_t mapType = MsCliGetMapType();
    bool matchMap = false;
    for (const uint32_t t : kMatchMapTypes) matchMap = matchMap || t == mapType;
    if (!matchMap) return;
    Array<uint32_t> all, agents;
    MsCliGetTeamAgents(&all);
    for (uint32_t i = 0; i < all.Count(); ++i) {
        if (MsCliGetAgentTeam(all[i], 0)) {
            agents.Append(all[i]);
        } else {
            LogPrintfA(kLogError, "GmMatch: agent %u has no team", all[i]);
        }
    }
    if (agents.Count() < 2) return;
    // Points into the local array, which lives until FrCreate has returned; the container has
    // copied the ids by then.
    const GmMatchAgents list{agents.Count(), agents.Data()};
    FrCreate(parent, kMatchStyle, kMatchChild, GmMatchProc, reinterpret_cast<FrWord>(&list),
             nullptr);
}

uint32_t GmMatchProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            // The create parameter arrives by address: the address of the list.
            const FrWord arg = w ? *reinterpret_cast<const FrWord*>(w) : 0;
            pMatchContainerCreate(msg, reinterpret_cast<const GmMatchAgents*>(arg));
            return 0;
        }
        case FR_MSG_DESTROY:
            if (pMatchSlot(msg)) FREE(pMatchSlot(msg));
            // Cleared after the free, so a layout message arriving later finds no record and is
            // skipped.
            pMatchSlot(msg) = nullptr;
            return 0;
        case FR_MSG_CHILD_NOTIFY: {
            // The last panel going closes the display on the next update.
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            // When the first and the last created child are the same frame, no second panel is
            // left, so the container may go too. The zero-length fade removes it.
            if (n && n->code == FR_NOTIFY_DESTROYED &&
                FrGetRelative(msg->frameId, FR_REL_FIRST_CREATED, 0) ==
                    FrGetRelative(msg->frameId, FR_REL_LAST_CREATED, 0))
                FrFadeAlpha(msg->frameId, FR_FADE_DESTROY, 0, 0, 0);
            return 0;
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (m && pMatchSlot(msg))
                pMatchContainerLayout(pMatchSlot(msg), m->clientWidth, m->clientHeight);
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}

uint32_t GmMatchTeamProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            const FrWord arg = w ? *reinterpret_cast<const FrWord*>(w) : 0;
            const auto* delay = reinterpret_cast<const float*>(arg);
            pMatchTeamCreate(msg->frameId, delay ? *delay : 0.0f);
            return 0;
        }
        case FR_MSG_TIME_TICK:
            pMatchDollAlpha(msg->frameId);
            return FrDefProc(msg, w, l);
        case FR_MSG_TIMER: {
            const auto* t = reinterpret_cast<const FrTimerMsg*>(w);
            if (!t) return 0;
            // Killed before anything else, so each timer acts once.
            FrKillTimer(msg->frameId, t->timerId);
            if (t->timerId == 0) {
                FrFadeAlpha(msg->frameId, FR_FADE_FROM, 0, 1, kMatchFadeIn);
                // Started together with the fade-in, so the ten seconds include it. A panel with a
                // delay of 2 starts to fade in at 2, is full at 3, starts to fade out at 12 and is
                // gone at 12.5.
                FrSetTimer(msg->frameId, 1, kMatchShown);
            } else if (t->timerId == 1) {
                // This fade destroys the panel at its end, and the container then learns of it
                // through FR_MSG_CHILD_NOTIFY.
                FrFadeAlpha(msg->frameId, FR_FADE_DESTROY, 1, 0, kMatchFadeOut);
            }
            return 0;
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (m) pMatchTeamLayout(msg->frameId, m->clientWidth);
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (m && m->size) {
                // The size is fixed whatever room is offered; the container's circle and the text
                // column both build on it.
                m->size[0] = kMatchPanelWidth;
                m->size[1] = kMatchPanelHeight;
            }
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}

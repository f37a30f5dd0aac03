/*
 * Runs the frame that holds the game world and its interface panes: it draws the map through the
 * camera, places and hides the panes, and passes input and game events on to the walking, camera,
 * window and label code. GmViewProc receives the messages, and the helpers behind it share one
 * static GmViewState, which creation resets. The frame start message moves the camera and tests
 * its frustum, the update message fills the world's draw lists if that test passed, and the render
 * message draws and releases them. Plain panes need a procedure from GmViewSetChildProc before the
 * view is created, or they are left out. A pane shows only while none of its hide reasons is set,
 * so preferences, cinematics, the mission map and game state can hide it independently.
 */
#include "Products/Zv/Gm/GmView.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Random.h"
#include "Base/rtl/Str.h"
#include "Base/rtl/Time.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/PostProc.h"
#include "Engine/Map/MapQuery.h"
#include "Engine/Map/MapSmall.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/TextApi.h"
#include "Engine/frame/FrTree.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/model/Model.h"
#include "Engine/sound/SndMain.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvManager.h"
#include "Products/Zv/Av/AvSelect.h"
#include "client/game/ChCliApi.h"
#include "client/game/CharCliAgent.h"
#include "Products/Zv/Gm/AtText.h"
#include "Products/Zv/Gm/GmCinematic.h"
#include "Products/Zv/Cam/GmCam.h"
#include "Products/Zv/Gm/GmHeroCommander.h"
#include "Products/Zv/Gm/GmHeroNotice.h"
#include "Products/Zv/Gm/GmViewSkillCalls.h"
#include "Products/Zv/Gm/GmLabel.h"
#include "Products/Zv/Gm/GmMatch.h"
#include "Products/Zv/Gm/GmPerf.h"
#include "Products/Zv/Gm/GmStartMenu.h"
#include "Products/Zv/Gm/GmViewInt.h"
#include "Products/Zv/Gm/GmWalk.h"
#include "Products/Zv/Gm/HelpGuideHistory.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiCtlDistrict.h"
#include "Products/Zv/Ui/UiFrameQueue.h"
#include "Products/Zv/Ui/UiOptions.h"
#include "Products/Zv/Ui/UiRoot.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/Ui/UiTip.h"
#include "client/core/Param.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliEffect.h"
#include "client/game/ConstMission.h"
#include "client/game/GdCli.h"
#include "client/game/GuCli.h"
#include "client/game/ItCli.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"
#include "Products/Zv/Gm/GmCoreAction.h"
#include "client/game/TrdCli.h"
#include "client/game/CharCliStateMsg.h"
#include "Engine/frame/FrFrame.h"

namespace {

// A frustum corner with a coordinate beyond this limit, in either direction, makes
// GmViewCheckFrustum refuse the camera.
constexpr float kFrustumLimit = 1000000.0f;
constexpr float kFarPlane = 48000.0f;
constexpr uint32_t kPrefDoubleTap = 66, kPrefTargetCall = 21, kPrefClickMove = 23;
constexpr uint32_t kMapTypeNoHistory = 14;
// {agent id, attribute}: an agent's attribute points changed.
// Words of the map's constant row: its type (4 a guild hall) and its owner word.
constexpr uint32_t kRowType = 3, kRowOwner = 10, kTypeGuildHall = 4;
// Timer ids on the view frame. pTimer tells them apart, and GmViewToggleMissionMap starts and
// kills the second one.
constexpr uint32_t kTimerFadeError = 0, kTimerMissionMap = 1;
constexpr uint32_t kChildCinematic = 1, kChildError = 4;
// The mouse-interest flags of the view: buttons, drop target and wheel.
constexpr uint32_t kMouseInterest = 1 | 2 | 4 | 8 | 32;

// {child id, always shown, window preference slot}.
struct Pane {
    uint32_t child;
    // Non-zero keeps the stored preference from hiding the pane, whatever bit 0 of its window
    // flags says. The other hide reasons still apply to it.
    uint32_t always;
    uint32_t slot;
};
// The order shows outside this code: GmViewAnswerPaneQuery publishes the table as parallel
// columns, in which index i has to mean the same pane. Slots are unique within the table, so the
// search in pApplyPanes can stop at its first match.
constexpr Pane kPlayerPanes[] = {
    {11, 0, 3},   {12, 0, 4},   {13, 0, 6},   {14, 0, 7},   {75, 0, 9},
    {76, 0, 10},  {74, 0, 11},  {78, 0, 28},  {83, 0, 13},  {84, 1, 14},
    {91, 0, 0},   {92, 0, 1},   {93, 0, 2},   {94, 0, 12},  {95, 0, 16},
    {100, 0, 19}, {101, 0, 20}, {102, 0, 22}, {103, 0, 23}, {109, 1, 25},
    {107, 0, 27}, {108, 0, 29}, {110, 0, 30}, {111, 0, 32}, {112, 0, 33},
};
// No slot here occurs in the player table. Pane 12 uses slot 5 while observing and slot 4 while
// playing, so a placement stored for one mode leaves the other alone.
constexpr Pane kObserverPanes[] = {{12, 0, 5},   {14, 0, 8},   {84, 0, 15},
                                   {85, 0, 17},  {87, 0, 18},  {101, 0, 21},
                                   {103, 0, 24}, {109, 1, 26}, {110, 0, 31}};

// The pane table in the columns the customization page reads.
struct PaneColumns {
    // All three columns are sized for the player table's 25 entries. The observer table fills 9
    // and leaves zeros behind them, and as 0 is also a valid slot, a reader has to stop at the
    // count given with the columns.
    uint32_t child[std::size(kPlayerPanes)];
    uint32_t always[std::size(kPlayerPanes)];
    uint32_t slot[std::size(kPlayerPanes)];
};
// Turns an array of records into parallel arrays at compile time. A table longer than kPlayerPanes
// would write past the columns, which the compiler rejects in a constant expression, so the
// longest table has to set the column size.
template <size_t N>
constexpr PaneColumns pColumns(const Pane (&panes)[N]) {
    PaneColumns c{};
    for (size_t i = 0; i < N; ++i) {
        c.child[i] = panes[i].child;
        c.always[i] = panes[i].always;
        c.slot[i] = panes[i].slot;
    }
    return c;
}
// Constants with static storage, because GmViewAnswerPaneQuery hands out pointers into them that
// outlive the call.
constexpr PaneColumns kPlayerColumns = pColumns(kPlayerPanes);
constexpr PaneColumns kObserverColumns = pColumns(kObserverPanes);
// The first child id of the customization page's placement overlays.
constexpr uint32_t kFirstOverlayChild = 134;

// The panes created with the view, with their names (player view only where marked).
struct PaneChild {
    uint32_t child;
    const char16_t* name;
    uint32_t style;
    // Passed to FrSetZOrder after creation; 0 skips that call. The same scale holds the flash at
    // 1, the score summary at 3, the cinematic at 5 and the performance line at 8, so weigh a new
    // key against those.
    int32_t sortKey;
    bool playerOnly;
};
// Panes are created in this order. Ids 85 and 87 carry false in the last column although a player
// does not get them: pCreatePanes tests those two by number. Id 75 has no entry, because the
// district choice needs a condition of its own and is made after the loop.
constexpr PaneChild kPaneChildren[] = {
    {74, u"Effects", 1024, -2, false},
    {76, u"DnStat", 0, 0, false},
    {78, u"LevelProgress", 0, 0, true},
    {83, u"MissionProgress", 0, 0, true},
    {91, u"NpcDialogue1", 0, 0, true},
    {92, u"NpcDialogue2", 0, 0, true},
    {94, u"Hint", 0, 0, true},
    {100, u"SkillBar", 12288, 0, true},
    {102, u"SkillUpkeep", 3072, 0, true},
    {103, u"SkillWarmup", 0, 1, true},
    {107, u"StatEnergy", 149504, 1, true},
    {108, u"StatHealth", 165888, 1, true},
    {111, u"BtnTrade", 32768, 0, true},
    {112, u"WeaponBar", 0, 0, true},
    {85, u"ObserveAuto", 0, 0, false},
    {87, u"ObservedPartiesHud", 0, -3, false},
    {93, u"Blurb", 0, 0, false},
    {12, u"Chat", 0, 0, false},
    {14, u"DamageMonitor", 0, 1, false},
    {84, u"MissionStatus", 0, 4, false},
    {95, u"NotifyText", 0, 0, false},
    {101, u"SkillMonitor", 0, 1, false},
    {109, u"StartMenuBar", 32, 7, false},
    {110, u"Target", 0, 0, false},
    {11, u"Bundle", 0, 2, false},
    {13, u"Compass", 0, -1, false},
};

// Pairs child ids with names for callers of GmViewPaneSlots. Ids 75 and 111 are absent, as
// pCreatePanes fixes their procedures itself, and so are the queue panes 91 to 95, which run
// UiFrameQueue.
constexpr GmViewPaneSlot kPaneSlots[] = {
    {1, "Cinematic"},      {11, "Bundle"},        {12, "Chat"},
    {13, "Compass"},       {14, "DamageMonitor"}, {74, "Effects"},
    {76, "DnStat"},        {78, "LevelProgress"}, {83, "MissionProgress"},
    {84, "MissionStatus"}, {85, "ObserveAuto"},   {87, "ObservedPartiesHud"},
    {100, "SkillBar"},     {101, "SkillMonitor"}, {102, "SkillUpkeep"},
    {103, "SkillWarmup"},  {107, "StatEnergy"},   {108, "StatHealth"},
    {109, "StartMenuBar"}, {110, "Target"},       {112, "WeaponBar"},
    {132, "MissionMap"},   {2, "CreditsRoll"},    {3, "CreditsWindow"},
    {10, "Book"},
};

// The panes' caption texts, which name them in the interface customisation.
struct PaneCaption {
    uint32_t child;
    uint32_t text;
};
constexpr PaneCaption kPaneCaptions[] = {
    {11, 734},  {12, 845},  {13, 735},   {14, 51742}, {74, 737},  {75, 736},  {76, 57883},
    {78, 739},  {83, 742},  {84, 59866}, {85, 743},   {87, 744},  {91, 731},  {92, 732},
    {93, 733},  {94, 741},  {95, 51771}, {100, 745},  {101, 746}, {102, 748}, {103, 747},
    {107, 738}, {108, 740}, {109, 749},  {110, 750},  {112, 752},
};
// An id without an entry, such as the trade button's 111, and a frame that was not made both pass
// through without effect, so callers need not test either.
void pSetPaneCaption(FrameId pane, uint32_t child) {
    for (const PaneCaption& c : kPaneCaptions)
        if (c.child == child && pane) FrSetCaption(pane, TextEncodeId(c.text));
}

// The panes that are frame queues, with their queue priorities.
struct QueuePane {
    uint32_t child;
    uint32_t priority;
};
constexpr QueuePane kQueuePanes[] = {{91, 3}, {92, 3}, {93, 0}, {94, 2}, {95, 0}};
// Returns the address and not the value, because the queue frame receives that address as its
// create argument and the static table keeps it valid. Null tells pCreatePanes that the pane is
// not a queue.
const uint32_t* pQueuePriority(uint32_t child) {
    for (const QueuePane& q : kQueuePanes)
        if (q.child == child) return &q.priority;
    return nullptr;
}

constexpr uint32_t kChildDistrict = 75, kDistrictStyle = 2048;
constexpr uint32_t kChildMissionStatus = 84;
constexpr uint32_t kChildTrade = 111, kChildTradeWindow = 70;
constexpr uint32_t kTextTrade = 1094, kTextTradeTip = 39368;
constexpr uint32_t kMsgTradeOpen = 65;
constexpr uint32_t kAllegianceHostile = 3;

// Hands out a reference, so the same method serves GmViewSetChildProc for writing and pCreatePanes
// for reading. An entry is null until it is set, and the table outlives the view: destroying and
// creating a view keeps the registered procedures.
FrameProc& pChildProc(uint32_t childId) {
    static FrameProc procs[GM_VIEW_CHILDREN] = {};
    ASSERTMSG(childId < GM_VIEW_CHILDREN, "GmView: a pane id out of range");
    return procs[childId];
}

// Pops the stack back to a mark count (a view without a size pushed no
// perspective, so there may be nothing to pop).
void pPopTo(uint32_t stack, uint32_t marks) {
    // Counting the marks avoids assuming how many pushes took place: with 3 recorded and 5 now, 2
    // are popped. The comparison has to come before the subtraction, since the unsigned difference
    // would wrap if now were the smaller.
    const uint32_t now = GrTransGetMarkCount(stack);
    if (now > marks) GrTransPop(stack, now - marks);
}

// One state for the whole program, made on first use. It exists without a view too, in which case
// view is 0, and pOnCreate overwrites it for each new view.
GmViewState& pState() {
    static GmViewState s{};
    return s;
}

// Brings the frame in line with its mask, where any set bit hides it. A child that does not exist
// yet is passed over; its mask keeps the bits, and pCreatePanes applies them once the frame is
// made.
void pShowChild(FrameId view, uint32_t childId) {
    if (const FrameId c = FrGetChild(view, childId)) FrShow(c, pState().childHidden[childId] == 0);
}

// Places the pane from its preference slot, then sets or clears only the preference reason. A pane
// already hidden by a cinematic or the mission map therefore stays hidden, even if its preference
// says shown.
void pApplyPane(FrameId view, const Pane& p) {
    const FrameId child = FrGetChild(view, p.child);
    if (!child) return;
    const PrWindow w = GmViewPlaceFromPref(child, p.slot);
    const bool show = p.always || (w.flags & 1);
    GmViewSetHidden(view, p.child, show, GM_HIDE_PREFERENCE);
}

// A negative slot applies the whole table, otherwise just the pane that owns the slot. The table
// follows the observing state, so a change to slot 4, a player slot, does nothing while observing.
void pApplyPanes(FrameId view, int32_t onlySlot) {
    const Pane* panes = pState().observing ? kObserverPanes : kPlayerPanes;
    const uint32_t n = pState().observing ? std::size(kObserverPanes) : std::size(kPlayerPanes);
    if (onlySlot < 0) {
        for (uint32_t i = 0; i < n; ++i) pApplyPane(view, panes[i]);
        return;
    }
    for (uint32_t i = n; i-- > 0;) {
        if (panes[i].slot == static_cast<uint32_t>(onlySlot)) {
            pApplyPane(view, panes[i]);
            return;
        }
    }
}

// The panes that show the controlled agent, told of a new one: the skill
// bar (65), the effect and upkeep monitors and the own energy and health bars (64).
void pSetPaneAgent(FrameId view, uint32_t agent) {
    if (const FrameId bar = FrGetChild(view, 100)) FrSendMsg(bar, 65, agent, 0);
    // These children get the same message in pCreatePanes; this repeats it when the controlled
    // agent changes. While observing, 102, 107 and 108 were never created and are skipped.
    for (uint32_t child : {74u, 102u, 107u, 108u})
        if (const FrameId f = FrGetChild(view, child)) FrSendMsg(f, 64, agent, 0);
}

// Creates the panes that fit the mode and the instance, then the district choice and the
// start-menu icons. It reads observing, instanceType and mapId from the state, so pOnCreate has to
// fill those first.
void pCreatePanes(FrameId view) {
    const bool observing = pState().observing != 0;
    for (const PaneChild& c : kPaneChildren) {
        if (c.playerOnly && observing) continue;
        if ((c.child == 85 || c.child == 87) && !observing) continue;
        const uint32_t* priority = pQueuePriority(c.child);
        // The create argument is the address of the priority for a queue pane and 0 for the
        // others. The trade button replaces it with its text further down.
        FrWord arg = reinterpret_cast<FrWord>(priority);
        FrameProc proc = priority ? UiFrameQueue : pChildProc(c.child);
        // The mission status stands in a placement container, which keeps it
        // against the screen edge nearest to the pane.
        const bool placed = c.child == kChildMissionStatus && proc;
        // The container takes the pane's child id, so hiding, placing and caption work on the
        // container. The real procedure goes in as its content once the frame exists.
        if (placed) proc = UiPlacementContainer;
        if (c.child == kChildTrade) {
            // The trade button, shown only while another player is selected.
            proc = UiCtlBtn;
            arg = reinterpret_cast<FrWord>(TextEncodeId(kTextTrade));
            pState().childHidden[kChildTrade] |= 1u << GM_HIDE_STATE;
        }
        // A plain pane that has no registered procedure is left out silently. Later code copes,
        // because it looks each pane up with FrGetChild and tests the result.
        if (!proc) continue;
        // No weapon bar on maps of kind 5 in an explorable instance.
        if (c.child == 112 && pState().instanceType == 1 && MsCliIsMapKind5()) continue;
        // The skill bar is edited in the deck builder while in an outpost.
        const bool outpost = pState().instanceType == 0;
        // The outpost adds one style bit to those of the table: 12288 | 2048 gives 14336. Other
        // panes, and the skill bar elsewhere, keep the table's value.
        const uint32_t style = c.child == 100 && outpost ? c.style | 2048 : c.style;
        const FrameId f = FrCreate(view, style, c.child, proc, arg, c.name);
        if (c.child == kChildTrade) {
            // The size passed with the tip counts the terminating zero: a text of 9 units needs (9
            // + 1) * 2 = 20 bytes. Without the extra unit the stored text would have no end.
            const EncodedText tip = TextEncodeId(kTextTradeTip);
            FrSetTip(f, 0, UiTipText, tip, (StrLenW(tip) + 1) * sizeof(char16_t));
        }
        pSetPaneCaption(f, c.child);
        if (c.sortKey) FrSetZOrder(f, c.sortKey);
        // Applies reasons recorded before the frame existed. For the trade button that is the bit
        // set a few lines above, so it starts hidden.
        if (pState().childHidden[c.child]) FrShow(f, 0);
        // The controlled agent may not be known at this point. In that case CHAR_EVENT_CONTROLLED
        // supplies it later through pSetPaneAgent, which has to cover the same panes as these
        // lines.
        if (c.child == 100) FrSendMsg(f, 65, CharCliGetControlledAgentId(), 0);
        if (placed) UiPlacementAdd(f, 0, 0, pChildProc(c.child), 0);
        // A queue pane's standing content, where the program gives one.
        if (priority && pChildProc(c.child)) {
            // The record is a local whose address goes out with the message, so it is valid only
            // during the send.
            UiPlacementChild content{0, 1, pChildProc(c.child), 0};
            FrSendMsg(f, UI_QUEUE_ADD, reinterpret_cast<FrWord>(&content), 0);
        }
        // The effect and upkeep monitors follow the controlled agent.
        if (c.child == 74 || c.child == 102) FrSendMsg(f, 64, CharCliGetControlledAgentId(), 0);
        // The own energy and health bars show the controlled agent.
        if (c.child == 107 || c.child == 108) FrSendMsg(f, 64, CharCliGetControlledAgentId(), 0);
    }
    // An outpost's district choice, set to the district the player is in.
    if (pState().instanceType == 0 && MsCliGetDistrictNumber() > 0) {
        // Reached only with a district number above 0, so the cast to unsigned below cannot turn a
        // negative number into a huge one.
        const FrameId d =
            FrCreate(view, kDistrictStyle, kChildDistrict, UiCtlDistrictDrop, 0, u"District");
        pSetPaneCaption(d, kChildDistrict);
        DistrictChoice c{pState().mapId, MsCliGetTerritory(), MsCliGetDistrictRegion(),
                         static_cast<uint32_t>(MsCliGetDistrictNumber())};
        FrSendMsg(d, UI_DISTRICT_SET, reinterpret_cast<FrWord>(&c), 0);
        if (pState().childHidden[kChildDistrict]) FrShow(d, 0);
    }
    // The start-menu icons, from the last entry down.
    for (uint32_t e = GM_START_MENU_ENTRIES; e-- > 0;)
        if (GmStartMenuIsEntryOffered(e) && GmStartMenuHasIcon(e) &&
            !FrGetChild(view, GM_VIEW_ICON_FIRST + e))
            GmStartMenuPlaceIcon(e, view, GM_VIEW_ICON_FIRST + e);
}

// Registers the view for broadcast events that GmViewProc and its helpers answer. Messages meant
// for the frame itself, such as create, layout and render, have cases there but no entry here. A
// new event case needs its id added to one of these lists.
void pSubscribe(FrameId view) {
    static const uint32_t kEvents[] = {
        CHAR_EVENT_CONTROLLED,    GM_EVENT_WALK_PLAYER,    GM_EVENT_FORCE_WALK,
        GM_EVENT_CINEMATIC_BEGIN, GM_EVENT_CINEMATIC_END,  GM_EVENT_PLACEMENT_SAVE,
        GM_EVENT_REBIND,          GM_EVENT_CLEAR_AUTO_RUN, PR_EVENT_WINDOW,
        FR_MSG_TIME_TICK,         FR_MSG_FRAME_START,      FR_MSG_UPDATE,
        FR_MSG_KEY_MAP_CHANGED,
    };
    for (uint32_t e : kEvents) FrSubscribe(view, e);
    // The camera's, the screen flash's and the customization page's events.
    static const uint32_t kCameraEvents[] = {
        AV_EVENT_FOCUS_AGENT,       UI_CUSTOMIZE_EVENT_QUERY, GM_EVENT_FLASH,
        AV_EVENT_CHAR_VIEW_REMOVED, CHAR_EVENT_EFFECT_ADDED,  CHAR_EVENT_EFFECT_ENDED,
        GM_EVENT_CAMERA_MARKER,     GM_EVENT_ORBIT,
    };
    for (uint32_t e : kCameraEvents) FrSubscribe(view, e);
    // The labels' and the camera shake's events.
    static const uint32_t kLabelEvents[] = {
        GM_EVENT_LABEL,
        GU_EVENT_JOINED,
        GU_EVENT_LEFT,
        GM_EVENT_CAMERA_QUERY,
        GM_EVENT_SHAKE,
        GM_EVENT_SHAKE_SMOOTH,
        GM_EVENT_SHAKE_FROM_AGENT,
        GM_EVENT_SHAKE_FROM_POINT,
        GM_EVENT_EXAMINE,
        GM_EVENT_EXAMINE_TOGGLE,
        AV_EVENT_SELECTION,
        GM_EVENT_AGENT_CHOSEN,
        GM_EVENT_PLAYER_CHOSEN,
        GM_EVENT_FORCED_HOVER,
        GM_EVENT_HELD_208_QUERY,
    };
    for (uint32_t e : kLabelEvents) FrSubscribe(view, e);
    // The credits and the tournament window's ways in.
    static const uint32_t kWindowEvents[] = {GM_EVENT_CREDITS_ROLL, GM_EVENT_CREDITS_WINDOW,
                                             GM_EVENT_TOURN_TOGGLE, GM_EVENT_TOURN_OPEN,
                                             GM_EVENT_TOURN_SHOW};
    for (uint32_t e : kWindowEvents) FrSubscribe(view, e);
    // The announcement, vote and whisper requests.
    static const uint32_t kChatEvents[] = {GM_EVENT_ANNOUNCEMENT, GM_EVENT_VOTE, GM_EVENT_WHISPER};
    for (uint32_t e : kChatEvents) FrSubscribe(view, e);
    FrSubscribe(view, GM_EVENT_ITEM_MOVE);
    FrSubscribe(view, GM_EVENT_ITEM_EQUIP);
    FrSubscribe(view, GM_EVENT_ITEM_DYE);
    FrSubscribe(view, GM_EVENT_STORAGE_OPEN);
    // The server opens a book with the item event {item, sound}.
    FrSubscribe(view, ITEM_EVENT_ITEM_WORD);
    // The trade window and the NPC interaction window open on these.
    FrSubscribe(view, TRD_EVENT_STARTED);
    FrSubscribe(view, GM_EVENT_TRADE_WITH);
    FrSubscribe(view, GD_EVENT_DIALOGUE);
    FrSubscribe(view, CH_EVENT_VENDOR_OPEN);
    // The skill lists' group memory follows attributes and added heroes.
    static const uint32_t kSkillListEvents[] = {CHAR_EVENT_ATTRIBUTE_REMOVED, CHAR_EVENT_ATTRIBUTE,
                                                PY_EVENT_HERO_ADDED};
    for (uint32_t e : kSkillListEvents) FrSubscribe(view, e);
    // The hero commander follows the party's heroes.
    FrSubscribe(view, PY_EVENT_HERO_REMOVED);
    FrSubscribe(view, PY_EVENT_OWN_PARTY);
    // The party window opens with the party; the redirect popup on the offer.
    FrSubscribe(view, PY_EVENT_FLAG8);
    FrSubscribe(view, PY_EVENT_REDIRECT);
    // The score summary follows the character client's summary records.
    FrSubscribe(view, GM_EVENT_SCORE_SUMMARY);
    // The server's skill offers open the capture, place and tome windows.
    for (uint32_t e : {GM_EVENT_SKILL_CAPTURE, GM_EVENT_SKILL_PLACE, GM_EVENT_SKILL_TOME})
        FrSubscribe(view, e);
    // The overhead texts and the shell keep their own event lists. Those ids have no case in
    // GmViewProc and reach their handlers through its default branch.
    uint32_t overheadCount = 0;
    const uint32_t* overhead = GmViewOverheadEvents(&overheadCount);
    for (uint32_t i = 0; i < overheadCount; ++i) FrSubscribe(view, overhead[i]);
    uint32_t shellCount = 0;
    const uint32_t* shell = GmViewShellEvents(&shellCount);
    for (uint32_t i = 0; i < shellCount; ++i) FrSubscribe(view, shell[i]);
}

// The match introduction shows once per view.
void pShowMatchOnce(FrameId view) {
    // The flag lives in the view state, so creating a new view allows the introduction again. The
    // callers are pOnCreate, for a view that starts visible, and the end of a cinematic; whichever
    // comes first shows it.
    GmViewState& s = pState();
    if (s.flags & GM_VIEW_MATCH_SHOWN) return;
    s.flags |= GM_VIEW_MATCH_SHOWN;
    GmMatchShowTeams(view);
}

// Builds the view in a fixed order: state, camera and walking, panes, windows, placements, then
// subscriptions. Bit 0 of createWord starts the view hidden, with no world drawn and the panes
// hidden under the interface reason, until pCinematic lifts both.
void pOnCreate(FrameId view, FrWord createWord) {
    GmViewState& s = pState();
    const uint32_t now = TimeGetMs();
    // Drops all flags, hide masks and sizes of an earlier view. It has to come before the
    // assignments below, which it would otherwise wipe out.
    s = GmViewState{};
    s.view = view;
    // Starts the clock a minute in the past, so an elapsed-time test sees at least 60 seconds. If
    // now is below 60000 the unsigned subtraction wraps, and a later unsigned difference is still
    // right: set at 10000, it reads 65000 at 15000.
    s.lastTradeActivity = now - 60000;
    s.observing = MsCliIsObserving();
    s.instanceType = MsCliGetInstanceType();
    s.mapId = MsCliGetMapId();
    FrSetHideWithInterface(view, 0);
    if (!FrIsInterfaceShown()) AvHideAll();
    AtInit();
    GmCamClear();
    GmCamSetRequest(6, s.observing);
    GmCamSetRequest(7, s.observing && PrGetFlag(24));
    GmCamSetRequest(8, s.instanceType == 0);
    if (AvGetFocusAgent()) GmCamFollowAgent(AvGetFocusAgent());
    if (GmViewGetSkillCalls().refreshGroups) GmViewGetSkillCalls().refreshGroups();
    GmWalkShutdown();
    GmWalkSetDoubleTap(PrGetFlag(kPrefDoubleTap) != 0);
    // The preference is stored as on and the flag as off, so both of these tests are inverted.
    if (!PrGetFlag(kPrefClickMove)) s.flags |= GM_VIEW_NO_CLICK_MOVE;
    if (!PrGetFlag(kPrefTargetCall)) s.flags |= GM_VIEW_NO_TARGET_CALL;
    if (s.instanceType == 1 && (MsCliGetMapFlags() & 0x20000)) s.flags |= GM_VIEW_EXTRA_WORLD_LIST;

    // Has to come before pApplyPanes, which passes over panes that do not exist, and after the
    // state fields above, which decide the panes to create.
    pCreatePanes(view);
    GmViewPartyWindowSync(view);
    // The developer's performance line, under the command line's "perf" flag.
    if (ParamGetFlag(PARAM_PERF))
        FrSetZOrder(FrCreate(view, 0, GM_VIEW_CHILD_PERF, GmPerfProc, 0, u"Perf"), 8);
    GmViewWindowsRestore(view);
    // Items waiting in the auxiliary bag show at once in an outpost or town.
    constexpr uint32_t kRowAuxiliary = 20, kAuxiliaryBag = 6;
    if (s.instanceType == 0 && ItCliBagGetItemCount(kAuxiliaryBag))
        GmViewWindowSet(view, kRowAuxiliary, true, 0);
    FrSetForm(view, u"GmView");
    // The value -1 selects the whole table. It runs after the form is set, so the player's stored
    // placements are written after the form's.
    pApplyPanes(view, -1);
    GmViewBindActions(view);
    pSubscribe(view);
    // The party came with the map, before the view listened: the player's
    // heroes take their commanders now.
    if (!s.observing && GmContextExists()) GmHeroCommanderSync();
    GmViewPartyMarkersAll(view);
    FrSetMouseFlags(view, kMouseInterest, 0);

    // A guild hall or a map with an owner waits for the guild client before its label.
    if (const ConstMapRow* row = s.mapId < CONST_MAP_COUNT ? ConstMissionGetMap(s.mapId) : nullptr;
        row && (row[kRowType] == kTypeGuildHall || row[kRowOwner] != 0))
        s.flags |= GM_VIEW_LABEL_DEFERRED;
    // A hidden start draws no world and holds back both the match introduction and the map label.
    // The beginning of a cinematic lifts the first, its end the other two.
    const bool hidden = (createWord & 1) != 0;
    if (hidden) {
        s.flags |= GM_VIEW_HIDDEN_START | GM_VIEW_NO_WORLD;
        GmViewHideRange(view, 1, false);
    } else {
        pShowMatchOnce(view);
    }
    // The cinematic child exists from the start in either case; a hidden start only adds one style
    // bit, 128 + 1024 = 1152. Its id 1 lies outside both ranges of GmViewHideRange, so hiding the
    // panes does not hide the cinematic.
    if (const FrameProc cinematic = pChildProc(kChildCinematic)) {
        const FrameId c =
            FrCreate(view, hidden ? 1152 : 128, kChildCinematic, cinematic, 0, nullptr);
        FrSetZOrder(c, 5);
    }
    // Shows the label at once only if nothing is left to wait for. Otherwise pEndLabelWait shows
    // it when the last of the two flags goes.
    if (!(s.flags & (GM_VIEW_HIDDEN_START | GM_VIEW_LABEL_DEFERRED))) GmLabelShowMap(view);
    GmHeroStartNotices();
    if (MsCliGetMapType() != kMapTypeNoHistory && s.mapId < 877 && HelpGuideHistoryExists())
        HelpGuideNoteMap(s.mapId, s.instanceType);
}

void pReleaseLists();

// Releases the draw lists first, since a world pass that was never rendered still holds model
// handles.
void pOnDestroy() {
    GmViewState& s = pState();
    pReleaseLists();
    GmWalkShutdown();
    GmCamClear();
    AtShutdown();
    // Goes out while view and viewSize are still set, so listeners can read them during the
    // broadcast.
    FrBroadcast(GM_EVENT_VIEW_GONE, 0, 0);
    s.viewSize[0] = s.viewSize[1] = 0;
    // Makes a later CGmViewCameraScope do nothing, as it tests this id first.
    s.view = 0;
}

// The loading screen (the game root's child 0) covers the view while it fades
// out. The view's windows are top-level frames, which the frame system draws
// above every other frame, so they stay hidden until the loading screen has
// gone; then the ones hidden here show again.
void pCoverWindows(FrameId view) {
    GmViewState& s = pState();
    constexpr uint32_t kLoadingChild = 0;
    const FrameId parent = FrGetParent(view);
    const bool loading = parent && FrGetChild(parent, kLoadingChild) != 0;
    // Only windows recorded in covered come back. One destroyed in the meantime fails the validity
    // test, and the ancestor test drops an id that no longer belongs to this view. With the count
    // at 0 afterwards, the following frames have nothing to restore.
    if (!loading) {
        for (uint32_t i = 0; i < s.coveredCount; ++i)
            if (FrIsValid(s.covered[i]) && FrIsAncestorOf(view, s.covered[i]))
                FrShow(s.covered[i], 1);
        s.coveredCount = 0;
        return;
    }
    FrameId windows[256];
    // The tree may report more windows than fit the array, so the count is cut to 256 before it
    // bounds the loop.
    const uint32_t n = std::min(FrTreeGetTopLevel(windows, 256), 256u);
    // Stops when covered is full, because a window hidden without a record would never be shown
    // again. Windows past that point stay visible.
    for (uint32_t i = 0; i < n && s.coveredCount < std::size(s.covered); ++i) {
        const FrameId w = windows[i];
        // Windows that are already hidden are not recorded. This keeps one hidden for another
        // reason from appearing when loading ends, and keeps the next frame from recording the
        // same window twice.
        if (w == view || !FrIsAncestorOf(view, w) || !FrIsShown(w)) continue;
        FrShow(w, 0);
        s.covered[s.coveredCount++] = w;
    }
}

// Prepares the frame for pUpdate. The camera moves first, then its frustum is tested, then the
// agents and their overhead texts follow. Swapping the first two would test the camera of the
// previous frame.
void pFrameStart(FrameId view, const float* times) {
    GmViewState& s = pState();
    pCoverWindows(view);
    const float elapsed = times ? times[0] : 0.0f;
    UiRootPumpServices(elapsed);
    GmCamUpdate(&s.camera.eye, &s.camera.lookAt, elapsed, &s.camera.fov);
    // pUpdate reads this result, and an unusable camera makes it skip the world.
    s.frustumValid = GmViewCheckFrustum(view);
    if (UiGetStartHooks().agentsFrame) UiGetStartHooks().agentsFrame(elapsed);
    // The overhead texts follow the camera and the agent views just moved.
    GmViewOverheadFrame(view, elapsed);
    SndUpdate();
}

void pTimeTick(const float* times) {
    GmViewState& s = pState();
    const float elapsed = times ? times[0] : 0.0f;
    if (!s.observing) GmWalkUpdate(elapsed);
    // Counts down to 0 and stops there: from 0.5 with ticks of 0.2 it goes 0.3, 0.1, 0. A plain
    // subtraction would run below zero.
    s.callTargetScore = s.callTargetScore > elapsed ? s.callTargetScore - elapsed : 0.0f;
}

// An eye equal to its target gives no viewing direction, and a look-at matrix cannot be built from
// it. One differing coordinate is enough to count as set.
bool pCameraSet() {
    const GmViewCamera& c = pState().camera;
    return c.eye.x != c.lookAt.x || c.eye.y != c.lookAt.y || c.eye.z != c.lookAt.z;
}

}  // namespace

// Loads the view's camera onto the transform stacks for the life of the object, so code outside
// the world pass can project with the same view. With no valid view, no camera direction or an
// unusable field of view it returns before touching the stacks, and the destructor then has
// nothing to undo.
CGmViewCameraScope::CGmViewCameraScope() {
    const GmViewState& s = pState();
    const GmViewCamera& c = s.camera;
    if (!s.view || !FrIsValid(s.view) || !pCameraSet() || !(c.fov > 0) || !std::isfinite(c.fov))
        return;
    // The up vector is -z here, in pUpdate and in GmViewCheckFrustum. The three have to agree, or
    // a projection through this scope would not match the drawn world.
    const Vector3 up{0, 0, -1};
    // Both marks are taken before FrSetPerspective, which may push onto the projection stack.
    // Taken later, they would leave that push behind.
    m_viewMarks = GrTransGetMarkCount(GR_STACK_VIEW);
    m_projMarks = GrTransGetMarkCount(GR_STACK_PROJECTION);
    FrSetPerspective(s.view, c.fov, kFarPlane);
    GrTransPush(GR_STACK_VIEW);
    GrTransIdentity(GR_STACK_VIEW);
    GrTransLookAt(GR_STACK_VIEW, &c.eye, &c.lookAt, &up);
    m_active = true;
}

// Returns both stacks to their recorded depth. Scopes that nest, or that sit inside other pushes,
// therefore have to end in reverse order.
CGmViewCameraScope::~CGmViewCameraScope() {
    if (!m_active) return;
    pPopTo(GR_STACK_VIEW, m_viewMarks);
    pPopTo(GR_STACK_PROJECTION, m_projMarks);
}

namespace {

// The world pass's two draw lists, drawn by the render message; the agent
// models the scene list holds are closed once it is drawn (or replaced).
struct WorldLists {
    // The handles in agents belong to this struct and pReleaseLists closes them. The scene list
    // keeps handles of its own, so it is only cleared.
    Array<HHandle> scene, second, agents;
    uint8_t colour[4] = {};
    // True from the end of a world pass until the next release. It stops pRender from drawing
    // lists that no pass has filled.
    bool filled = false;
};
WorldLists& pLists() {
    static WorldLists l;
    return l;
}

// Runs after every render, before each refill and when the view goes. A second call in a row finds
// empty lists and does nothing, so callers need not test first.
void pReleaseLists() {
    WorldLists& l = pLists();
    for (HHandle h : l.agents) HandleClose(h);
    l.agents.Clear();
    l.scene.Clear();
    l.second.Clear();
    l.filled = false;
}

// The render message: the world's lists through the screen passes, the
// clear colour the fog's when the world pass saw water.
void pRender(FrameId view) {
    GmViewState& s = pState();
    WorldLists& l = pLists();
    const FrameId overlay = FrGetChild(view, GM_VIEW_MISSION_MAP);
    // Both conditions are needed. The flag is set only once the overlay has faded in, so the world
    // still shows through during the fade.
    const bool covered = (s.flags & GM_VIEW_MISSION_MAP_OPEN) && overlay && FrIsVisible(overlay);
    if (l.filled && !covered && !(s.flags & GM_VIEW_NO_WORLD) && GrDevExists()) {
        // Packs the three bytes with the third highest and an opaque alpha: {0x10, 0x20, 0x30}
        // becomes 0xFF302010.
        const uint32_t colour =
            0xFF000000u | uint32_t(l.colour[2]) << 16 | uint32_t(l.colour[1]) << 8 | l.colour[0];
        PostProcRender(&l.scene, &l.second, (s.flags & GM_VIEW_WORLD_FLAG) ? 1u : 0u, &colour);
    }
    // Stands outside the condition, so lists that were filled but not drawn are released as well
    // and their model handles do not outlive the frame.
    pReleaseLists();
}

// The world pass: the map drawn through the camera snapshot.
void pUpdate(FrameId view, float elapsed) {
    GmViewState& s = pState();
    // Comes before the early return below, so model time goes on while the world is not drawn.
    ModelAdvanceTime(elapsed);
    // Every frame starts from black behind the panes, so nothing of an earlier
    // screen stays: the world pass clears depth only, and it does not run at
    // all while the camera has no view (no agent to follow yet). The clear is
    // a scene of its own: the world pass prepares materials outside a scene.
    if (GrDevExists()) {
        const GrColor black = 0xFF000000u;
        GrDevClear(nullptr, 3, &black);
        GrDevEndScene(nullptr);
    }
    // Leaving here fills no lists, so pRender has nothing to draw and the black clear remains. The
    // frustum result comes from pFrameStart.
    if ((s.flags & GM_VIEW_NO_WORLD) || !pCameraSet() || !s.frustumValid || !MapIsLoaded()) return;
    const Vector3 up{0, 0, -1};
    // These marks let the end of the pass restore both stacks, however many entries the
    // perspective and the map code in between have pushed.
    const uint32_t viewMarks = GrTransGetMarkCount(GR_STACK_VIEW);
    const uint32_t projMarks = GrTransGetMarkCount(GR_STACK_PROJECTION);
    FrSetPerspective(view, s.camera.fov, kFarPlane);
    GrTransPush(GR_STACK_VIEW);
    GrTransIdentity(GR_STACK_VIEW);
    GrTransLookAt(GR_STACK_VIEW, &s.camera.eye, &s.camera.lookAt, &up);
    Vector3 dir{};
    // Writes dir, which the call on the next line needs, so the two cannot change places.
    MapUpdate(&s.camera.eye, &s.camera.lookAt, elapsed, &up, &dir);
    ModelViewChanged(s.camera.eye.x, s.camera.eye.y, s.camera.eye.z, dir.x, dir.y, dir.z);
    // The presentation sees through the same camera; the agents' models join
    // the map's in one draw list (the list holds its own handles of them).
    AvSetCamera(&s.camera.eye, &s.camera.lookAt);
    // Drops whatever a pass without a render left behind. Without this the new agent models would
    // be added to stale ones.
    pReleaseLists();
    WorldLists& l = pLists();
    uint32_t first = 0, count = 0;
    if (AvIsStarted()) {
        // Reports where its models begin in the array and how many there are, and only that range
        // goes on to the scene list. Started at index 2 with a count of 3, the loop appends
        // entries 2, 3 and 4.
        AvCollect(&l.agents, &first, elapsed, &count);
        if (count) GrModelListSetCamera(count, l.agents.Data() + first);
        for (uint32_t i = first; i < first + count; ++i) l.scene.Append(l.agents[i]);
    }
    uint32_t flag = 0;
    MapDraw(&l.scene, &l.second, elapsed, &flag, l.colour);
    l.filled = true;
    // Stores the result of MapDraw for pRender, which runs in a later message. The bit is cleared
    // as well as set, so a value from an earlier frame cannot linger.
    s.flags = flag ? s.flags | GM_VIEW_WORLD_FLAG : s.flags & ~GM_VIEW_WORLD_FLAG;
    pPopTo(GR_STACK_VIEW, viewMarks);
    pPopTo(GR_STACK_PROJECTION, projMarks);
}

// A null size keeps the stored one. The form is chosen on each layout, and the device is tested
// before its mode is read; with no device the windowed form applies.
void pLayout(FrameId view, const float* size) {
    GmViewState& s = pState();
    if (size) {
        s.viewSize[0] = size[0];
        s.viewSize[1] = size[1];
    }
    FrSetForm(view, GrDevExists() && GrDevGetMode(nullptr) == GR_MODE_FULLSCREEN
                        ? u"GmView-FullScreen"
                        : u"GmView-Windowed");
}

void pTimer(FrameId view, uint32_t timer) {
    GmViewState& s = pState();
    if (timer == kTimerFadeError) {
        if (const FrameId e = FrGetChild(view, kChildError)) FrFadeAlpha(e, 1, 1, 0, 1.5f);
    } else if (timer == kTimerMissionMap) {
        // The mission map has finished fading in. User data 2 marks it open, and only now are the
        // panes beneath it hidden, so they stay visible during the fade. If the overlay is gone,
        // nothing changes.
        const FrameId overlay = FrGetChild(view, GM_VIEW_MISSION_MAP);
        if (!overlay) return;
        FrSetUserData(overlay, 2);
        s.flags |= GM_VIEW_MISSION_MAP_OPEN;
        GmViewHideRange(view, 2, false);
    }
}

// One of the two waits of the map label ends; the later one shows it.
void pEndLabelWait(FrameId view, uint32_t flag) {
    GmViewState& s = pState();
    // A wait that was never set, or has already ended, returns here, so a guild event later in the
    // game does not bring the label back. With both flags set, the cinematic's end clears one and
    // shows nothing; the guild event then clears the other and shows the label.
    if (!(s.flags & flag)) return;
    s.flags &= ~flag;
    if (!(s.flags & (GM_VIEW_HIDDEN_START | GM_VIEW_LABEL_DEFERRED))) GmLabelShowMap(view);
}

// The two halves mirror each other: what the beginning hides or requests, the end shows or
// withdraws. The world flag is the exception, since clearing it ends a hidden start for good.
void pCinematic(FrameId view, bool begins) {
    GmViewState& s = pState();
    s.cinematic = begins;
    if (begins) {
        s.flags &= ~GM_VIEW_NO_WORLD;
        GmCamSetRequest(0, 1);
        GmWalkClearAutoRun();
        GmViewHideRange(view, 1, false);
        AvHideAll();
        GmLabelHideAll();
        return;
    }
    GmCamSetRequest(0, 0);
    // Removes just the interface reason, so panes hidden by a preference or by game state remain
    // hidden after the cinematic.
    GmViewHideRange(view, 1, true);
    pShowMatchOnce(view);
    AvShowAll();
    // Has no effect on a view that did not start hidden, because its flag is not set.
    pEndLabelWait(view, GM_VIEW_HIDDEN_START);
}

// Shake events: the words are f32 bits, word 2 of the message their count.
float pWordFloat(const uint32_t* words, uint32_t i) {
    float f;
    // Copies the bits, since reading a uint32_t through a float pointer would break the language's
    // aliasing rules.
    std::memcpy(&f, &words[i], sizeof f);
    return f;
}

// Checks the words before any of them reaches the camera. The plain event takes intensity and one
// more value; the agent form adds an agent id and the point form an x and a y. The smooth form
// passes its three values on unchanged, without regard to distance.
void pShake(uint32_t event, const uint32_t* words, uint32_t count) {
    const uint32_t need = event == GM_EVENT_SHAKE ? 2 : event == GM_EVENT_SHAKE_FROM_POINT ? 4 : 3;
    if (!words || count < need) {
        LogPrintfA(kLogError, "GmView: a shake event 0x%x with %u words is ignored", event, count);
        return;
    }
    for (uint32_t i = 0; i < need; ++i) {
        // The third word of the agent form is an id, not a float, and its bits might happen to
        // look non-finite.
        if (event == GM_EVENT_SHAKE_FROM_AGENT && i == 2) continue;
        if (!std::isfinite(pWordFloat(words, i))) {
            LogPrintfA(kLogError, "GmView: a shake event 0x%x with a non-finite word", event);
            return;
        }
    }
    if (event == GM_EVENT_SHAKE_SMOOTH) {
        GmCamShakeSmooth(pWordFloat(words, 0), pWordFloat(words, 1), pWordFloat(words, 2));
        return;
    }
    float intensity = pWordFloat(words, 0);
    if (event != GM_EVENT_SHAKE) {
        // The shake fades with the focus agent's distance from its source.
        const uint32_t focus = AvGetFocusAgent();
        // With no focus agent there is no distance to measure, so the shake is dropped.
        if (!focus || !AvIsAgentValid(focus)) return;
        Vector3 at{};
        AvGetPosition(&at, focus);
        float distance = 0.0f;
        if (event == GM_EVENT_SHAKE_FROM_AGENT) {
            if (!words[2] || !AvIsAgentValid(words[2])) return;
            Vector3 from{};
            AvGetPosition(&from, words[2]);
            const Vector3 d{from.x - at.x, from.y - at.y, from.z - at.z};
            distance = std::sqrt(d.LengthSquared());
        } else {
            // The point has no height, so this distance is measured in the plane, while the agent
            // form uses all three axes.
            const float dx = pWordFloat(words, 2) - at.x, dy = pWordFloat(words, 3) - at.y;
            distance = std::sqrt(dx * dx + dy * dy);
        }
        // An intensity of 2 at distance 500 becomes 2 - 1.6 = 0.4, and from distance 625 on
        // nothing is left. The negated test below also drops a NaN, which a plain comparison with
        // <= 0 would let through.
        intensity -= 0.0032f * distance;
        if (!(intensity > 0.0f)) return;
    }
    GmCamShake(intensity, pWordFloat(words, 1));
}

// A selection change: the trade button shows for another player's agent that
// is not hostile while no trade is open; examine mode asks about the selection.
void pSelectionChanged(FrameId view, const AvSelectEvent* e) {
    if (!e) return;
    if (const FrameId button = FrGetChild(view, kChildTrade)) {
        (void)button;
        const uint32_t agent = e->selection;
        const FrameId trade = FrGetChild(view, kChildTradeWindow);
        // Asks the trade window itself whether a trade is open. A window that does not exist
        // counts as no trade.
        const bool tradeOpen = trade && FrSendMsg(trade, kMsgTradeOpen, 0, 0) != 0;
        // This feeds the same hide reason that pCreatePanes set at creation, so the first suitable
        // selection reveals the button. If the preference hides it too, it stays hidden.
        const bool show = agent && agent != CharCliGetControlledAgentId() && AvIsPlayer(agent) &&
                          CharCliAgentGetAllegiance(agent) != kAllegianceHostile && !tradeOpen;
        GmViewSetHidden(view, kChildTrade, show, GM_HIDE_STATE);
    }
    if ((pState().flags & GM_VIEW_EXAMINE) && e->selection && e->selectionChanged) GmViewExamine();
}

// The camera's view written through the query's three pointers.
void pCameraQuery(const FrWord* record) {
    // If any of the three addresses is missing nothing is written, so the asker keeps the values
    // it had in its variables.
    if (!record || !record[0] || !record[1] || !record[2]) return;
    GmCamGetView(reinterpret_cast<Vector3*>(record[0]), reinterpret_cast<Vector3*>(record[1]),
                 reinterpret_cast<float*>(record[2]));
}

}  // namespace

GmViewState& GmViewGetState() { return pState(); }

// Places the frame from the stored window and returns that window, so that pApplyPane can read its
// shown bit without a second lookup.
PrWindow GmViewPlaceFromPref(FrameId frame, uint32_t slot) {
    PrWindow w{};
    PrGetWindow(slot, &w);
    PrPlacement p{};
    PrWindowToPlacement(&w, &p);
    const FramePlacement fp{p.flags, p.rect[0], p.rect[1], p.rect[2], p.rect[3]};
    FrSetPlacement(frame, &fp);
    return w;
}

void GmViewSetFlag(uint32_t flag, bool on) {
    GmViewState& s = pState();
    s.flags = on ? s.flags | flag : s.flags & ~flag;
}

// Picks the table by the same observing test as pApplyPanes, so the page edits the slots that the
// view applies. The arrays remain owned here, and only the first count entries are meaningful.
void GmViewAnswerPaneQuery(FrameId view, UiWindowQuery* query) {
    ASSERT(query != nullptr);
    const bool observing = pState().observing != 0;
    const PaneColumns& c = observing ? kObserverColumns : kPlayerColumns;
    query->holder = view;
    query->count = observing ? std::size(kObserverPanes) : std::size(kPlayerPanes);
    query->windowIds = c.child;
    query->flags = c.always;
    query->prefIds = c.slot;
    query->firstOverlayId = kFirstOverlayChild;
}

// Affects frames created afterwards. The ordinary panes read it once in pCreatePanes, while the
// mission map and the score summary read it when they are first opened.
void GmViewSetChildProc(uint32_t childId, FrameProc proc) { pChildProc(childId) = proc; }

// The count is written without a test, so the pointer must not be null. The returned table is
// static and is not to be freed.
const GmViewPaneSlot* GmViewPaneSlots(uint32_t* count) {
    *count = static_cast<uint32_t>(std::size(kPaneSlots));
    return kPaneSlots;
}
FrameProc GmViewGetChildProc(uint32_t childId) { return pChildProc(childId); }

// Each reason owns one bit, and the frame shows only when the mask is 0. With reasons 0 and 2 set
// the mask is 5; showing for reason 0 leaves 4, so the pane stays hidden until reason 2 is cleared
// too.
void GmViewSetHidden(FrameId view, uint32_t childId, bool show, uint32_t reason) {
    ASSERTMSG(childId < GM_VIEW_CHILDREN, "GmView: a child id out of range");
    ASSERTMSG(reason < 4, "GmView: a hide reason out of range");
    uint8_t& mask = pState().childHidden[childId];
    mask = show ? uint8_t(mask & ~(1u << reason)) : uint8_t(mask | (1u << reason));
    pShowChild(view, childId);
}

// Reads the mask and not the frame, so a pane that was never created counts as shown as long as no
// reason is set.
uint32_t GmViewIsShown(uint32_t childId) {
    ASSERTMSG(childId < GM_VIEW_CHILDREN, "GmView: a child id out of range");
    return pState().childHidden[childId] == 0;
}

uint32_t GmViewIsShownFor(uint32_t childId, uint32_t reason) {
    ASSERTMSG(childId < GM_VIEW_CHILDREN, "GmView: a child id out of range");
    ASSERTMSG(reason < 4, "GmView: a hide reason out of range");
    return (pState().childHidden[childId] & (1u << reason)) == 0;
}

// Mode 1 covers ids 10 to 132 under the interface reason, mode 2 ids 11 to 130 under the overlay
// reason. As the reasons differ, a cinematic and an open mission map can overlap, and ending one
// does not undo the other.
void GmViewHideRange(FrameId view, uint32_t mode, bool show) {
    ASSERTMSG(mode == 1 || mode == 2, "GmView: a hide range mode out of range");
    // The mission map is child 132, which the second range leaves out, so opening the map does not
    // hide the map itself. Ids without a frame only have their masks changed.
    const uint32_t first = mode == 1 ? 10 : 11, last = mode == 1 ? 132 : 130;
    for (uint32_t id = first; id <= last; ++id)
        GmViewSetHidden(view, id, show, mode == 1 ? GM_HIDE_INTERFACE : GM_HIDE_OVERLAY);
}

void GmViewGetSize(float out[2]) {
    out[0] = pState().viewSize[0];
    out[1] = pState().viewSize[1];
}

uint32_t GmViewGetFlags() { return pState().flags; }
const GmViewCamera& GmViewGetCamera() { return pState().camera; }

// Gives each kind a block of GM_VIEW_AGENT_LIMIT ids, so agent 5 of kind 2 sits at twice the limit
// plus 5 and no two pairs collide. Kinds start at 1, so no valid result falls below the limit, and
// 0 can stand for failure.
uint32_t GmViewOverheadChildId(uint32_t kind, uint32_t agent) {
    if (kind < 1 || kind > 4 || agent >= GM_VIEW_AGENT_LIMIT) {
        LogPrintfA(kLogError, "GmView: no overhead text of kind %u over agent %u", kind, agent);
        return 0;
    }
    return kind * GM_VIEW_AGENT_LIMIT + agent;
}

// Builds the camera's matrices, carries the eight corners of the view volume back into the world
// and checks that their bounding box stays within the limit. The stacks are restored before the
// verdict. A camera without direction returns false without a log line, as it is normal before
// there is anything to follow.
bool GmViewCheckFrustum(FrameId view) {
    const GmViewCamera& c = pState().camera;
    if (!pCameraSet()) return false;
    // Written as a negation so that a NaN is refused too.
    if (!(c.fov > 0) || !std::isfinite(c.fov)) {
        // The camera's field of view came out unusable: the last frame's matrices stay.
        LogPrintfA(kLogError, "GmView: a field of view of %f; the frame keeps the last view",
                   c.fov);
        return false;
    }
    const Vector3 up{0, 0, -1};
    const uint32_t viewMarks = GrTransGetMarkCount(GR_STACK_VIEW);
    const uint32_t projMarks = GrTransGetMarkCount(GR_STACK_PROJECTION);
    GrTransPush(GR_STACK_VIEW);
    GrTransIdentity(GR_STACK_VIEW);
    GrTransLookAt(GR_STACK_VIEW, &c.eye, &c.lookAt, &up);
    FrSetPerspective(view, c.fov, kFarPlane);
    Vector3 corners[8];
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (uint32_t i = 0; i < 8; ++i) {
        // The bits of i choose the corner: bit 0 the x side, bit 1 the y side and bit 2 the depth.
        // For i = 6 that is depth 1, x -1 and y 1.
        GrTransUnproject(&corners[i], i >> 2, (i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f);
        const float v[3] = {corners[i].x, corners[i].y, corners[i].z};
        for (uint32_t k = 0; k < 3; ++k) {
            // The first corner sets both bounds. Otherwise the zeros they start with would pull
            // the box towards the origin.
            if (i == 0 || v[k] < lo[k]) lo[k] = v[k];
            if (i == 0 || v[k] > hi[k]) hi[k] = v[k];
        }
    }
    pPopTo(GR_STACK_VIEW, viewMarks);
    pPopTo(GR_STACK_PROJECTION, projMarks);
    bool ok = true;
    // Tests for being inside and negates the result, so a bound that is NaN counts as a failure.
    for (uint32_t k = 0; k < 3; ++k)
        if (!(lo[k] >= -kFrustumLimit && hi[k] <= kFrustumLimit)) ok = false;
    if (ok) return true;
    LogPrintfA(kLogError, "Invalid frustum:");
    LogPrintfA(kLogError, "Fov = %f", c.fov);
    LogPrintfA(kLogError, "Position = %f, %f, %f", c.eye.x, c.eye.y, c.eye.z);
    LogPrintfA(kLogError, "Target = %f, %f, %f", c.lookAt.x, c.lookAt.y, c.lookAt.z);
    LogPrintfA(kLogError, "Fov = %f", c.fov);
    for (uint32_t i = 0; i < 8; ++i)
        LogPrintfA(kLogError, "Point %u: %f, %f, %f", i, corners[i].x, corners[i].y, corners[i].z);
    return false;
}

// Turns held actions and the instance type into a mask by joining one part for each held flag.
// With GM_VIEW_HELD_137 held in an explorable instance while playing, the part is 0x8000693 |
// 0x2000000 = 0xA000693; transient reduces it to 0xA000093.
uint32_t GmViewNameMask(uint32_t held, bool transient, uint32_t instanceType, bool observing) {
    const bool explorable = instanceType == 1;
    uint32_t mask = 0;
    if (held & GM_VIEW_HELD_148) mask |= explorable ? 0x2008u : 0x2000001u;
    if (held & GM_VIEW_HELD_137) {
        uint32_t part = explorable ? 0x8000693u | (observing ? 0u : 0x2000000u) : 0x6a0u;
        // Removes the bits from this part alone. With 0x2000 held as well, the last line adds
        // 0x600 again.
        if (transient) part &= ~0x600u;
        mask |= part;
    }
    if (held & 0x2000) mask |= 0x1000600u;
    return mask;
}

// The overlay's user data holds its phase: 0 fading in, 2 open, 1 closing or closed. A closed
// overlay is kept and faded in again, so its procedure is needed only the first time; without one,
// the call does nothing.
void GmViewToggleMissionMap(FrameId view) {
    GmViewState& s = pState();
    FrameId overlay = FrGetChild(view, GM_VIEW_MISSION_MAP);
    if (!overlay || FrGetUserData(overlay) == 1) {
        if (!overlay) {
            const FrameProc proc = pChildProc(GM_VIEW_MISSION_MAP);
            if (!proc) return;
            overlay = FrCreate(view, FRAME_STYLE_TOPLEVEL | FRAME_STYLE_FILL_PARENT,
                               GM_VIEW_MISSION_MAP, proc, 0, nullptr);
        }
        FrSetUserData(overlay, 0);
        FrFadeAlpha(overlay, 4, 0, 1, 0.3f);
        // Lasts as long as the fade above, so pTimer marks the map open when it is fully visible.
        // Change the two durations together.
        FrSetTimer(view, kTimerMissionMap, 0.3f);
        FrSendMsg(overlay, 64, 1, 0);
        return;
    }
    if (FrGetUserData(overlay) == 0) {
        // The map was closed during its fade-in. A timer left running would still fire, mark the
        // closing map open and hide the panes. They have not been hidden yet, so there is nothing
        // to show again.
        FrKillTimer(view, kTimerMissionMap);
    } else {
        // Cleared at the start of the fade-out, so pRender draws the world again behind the fading
        // map.
        s.flags &= ~GM_VIEW_MISSION_MAP_OPEN;
        GmViewHideRange(view, 2, true);
    }
    FrSendMsg(overlay, 64, 0, 0);
    FrSetUserData(overlay, 1);
    FrFadeAlpha(overlay, 4, 1, 0, 0.3f);
}

void GmViewStartOf(const MapLocations* locations, const float rect[4], uint32_t position,
                   Vector3* out, Vector3* direction) {
    // The fallback is the middle of the rectangle, which is given as minimum x and y, then maximum
    // x and y: {0, 0, 200, 100} gives (100, 50). The angle is a quarter turn, and since the
    // direction is the negated cosine and sine, it comes out close to (0, -1, 0).
    float x = (rect[0] + rect[2]) / 2, y = (rect[1] + rect[3]) / 2, angle = 1.5707964f;
    const Array<MapLocation>* starts = locations ? &locations->lists[0] : nullptr;
    if (starts && starts->Count()) {
        // A position beyond the list takes the first start. A start with any non-finite value is
        // ignored as a whole, so position and angle never come from different sources.
        const MapLocation& l = (*starts)[position < starts->Count() ? position : 0];
        if (std::isfinite(l.x) && std::isfinite(l.y) && std::isfinite(l.angle))
            x = l.x, y = l.y, angle = l.angle;
    }
    *out = {x, y, 0.0f};
    *direction = {-std::cos(angle), -std::sin(angle), 0.0f};
}

// Returns 0 and leaves both outputs untouched while no map is loaded, so a caller has to test the
// result. Otherwise it returns 1, even if the map has no start and the middle was used.
uint32_t GmViewGetStartPosition(uint32_t position, Vector3* out, uint32_t size,
                                Vector3* direction) {
    (void)size;
    const Map* map = MapGetCurrent();
    if (!MapIsLoaded() || !map) return 0;
    MapRect r{};
    MapGetRect(&r);
    const float rect[4] = {r.minX, r.minY, r.maxX, r.maxY};
    GmViewStartOf(map->locations, rect, position, out, direction);
    const MapPoint at{out->x, out->y, 0};
    // A point without ground beneath it gets height 0, whatever the query may have left in z.
    if (!MapQueryAltitude(&at, &out->z, 0.0f, nullptr)) out->z = 0.0f;
    return 1;
}

// Every path returns 0 and no default frame procedure is called. Depending on the message, w and l
// carry plain ids or addresses of the sender's records; a null address is tested here or in the
// method that receives it.
uint32_t GmViewProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId view = msg->frameId;
    GmViewState& s = pState();
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            // A viewport: mouse positions come in -1..1, as the world's rays take them.
            if (w) *reinterpret_cast<FrameClassInfo*>(w)->style |= FRAME_STYLE_VIEWPORT;
            return 0;
        case FR_MSG_CREATE:
            // The message carries the address of the create word.
            pOnCreate(view, w ? *reinterpret_cast<const FrWord*>(w) : 0);
            return 0;
        case FR_MSG_DESTROY:
            pOnDestroy();
            return 0;
        case FR_MSG_ACTION_DOWN:
            if (w) {
                const auto* a = reinterpret_cast<const FrameActionMsg*>(w);
                GmViewActionDown(view, a->action, a->modifiers);
            }
            return 0;
        case FR_MSG_ACTION_UP:
            if (w) GmViewActionUp(view, reinterpret_cast<const FrameActionMsg*>(w)->action);
            return 0;
        case FR_MSG_MOUSE_DOWN:
            if (w) GmViewMouseDown(view, reinterpret_cast<const FrameMouseMsg*>(w));
            return 0;
        case FR_MSG_MOUSE_UP:
            if (w) GmViewMouseUp(view, reinterpret_cast<const FrameMouseMsg*>(w));
            return 0;
        case FR_MSG_MOUSE_MOVE:
            if (w) {
                const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
                // The position is stored while observing too, but then it does not reach the
                // walking code.
                s.mousePos[0] = m->x;
                s.mousePos[1] = m->y;
                s.flags |= GM_VIEW_MOUSE_PENDING;
                if (!s.observing) GmWalkMouseMove(s.mousePos);
            }
            return 0;
        case FR_MSG_MOUSE_DELTA:
            if (w) {
                const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
                GmCamMouseMove(m->buttons, Vector2{m->x, m->y});
            }
            return 0;
        case FR_MSG_MOUSE_WHEEL:
            if (w && !(s.flags & GM_VIEW_MISSION_MAP_OPEN)) {
                // The button field carries the signed wheel amount here, so it is cast before
                // dividing. A wheel notch is 120: -240 becomes -2 steps, and anything smaller than
                // 120 becomes 0.
                const int32_t amount =
                    static_cast<int32_t>(reinterpret_cast<const FrameMouseMsg*>(w)->button);
                GmCamWheel(amount / 120);
            }
            return 0;
        case FR_MSG_DRAG_QUERY:
            if (w) GmViewDropQuery(reinterpret_cast<const FrameDragMsg*>(w));
            return 0;
        case FR_MSG_DROP:
            if (w) GmViewDrop(view, reinterpret_cast<const FrameDragMsg*>(w));
            return 0;
        case FR_MSG_CHILD_NOTIFY:
            if (w) GmViewChildNotify(view, reinterpret_cast<const FrameNotify*>(w));
            return 0;
        case FR_MSG_LAYOUT:
            pLayout(view, reinterpret_cast<const float*>(w));
            return 0;
        case FR_MSG_TIMER:
            if (w) pTimer(view, reinterpret_cast<const FrTimerMsg*>(w)->timerId);
            return 0;
        case FR_MSG_FRAME_START:
            pFrameStart(view, reinterpret_cast<const float*>(w));
            return 0;
        case FR_MSG_TIME_TICK:
            pTimeTick(reinterpret_cast<const float*>(w));
            return 0;
        case FR_MSG_UPDATE:
            pUpdate(view, w ? *reinterpret_cast<const float*>(w) : 0.0f);
            return 0;
        case FR_MSG_RENDER:
            pRender(view);
            return 0;
        case FR_MSG_KEY_MAP_CHANGED:
            GmViewWindowsRefreshKeys(view);
            return 0;
        case GM_EVENT_WALK_PLAYER:
            GmWalkSetPlayer(static_cast<uint32_t>(w));
            return 0;
        case CHAR_EVENT_CONTROLLED:
            // The server names the agent after the view started.
            pSetPaneAgent(view, static_cast<uint32_t>(w));
            return 0;
        case GM_EVENT_FORCE_WALK:
            if (s.lastInteraction != 0) GmViewCloseTransient(view);
            GmWalkForceUpdate();
            return 0;
        case GM_EVENT_CINEMATIC_BEGIN:
            pCinematic(view, true);
            return 0;
        case GM_EVENT_CINEMATIC_END:
            pCinematic(view, false);
            return 0;
        case GM_EVENT_PLACEMENT_SAVE:
            GmViewWindowSavePlacement(view, static_cast<FrameId>(w));
            return 0;
        case GM_EVENT_REBIND:
            // The old bindings go first, or they would stay in force beside the new ones.
            FrUnbindActions(view);
            GmViewBindActions(view);
            return 0;
        case AV_EVENT_CHAR_VIEW_REMOVED:
            GmCamForgetAgent(static_cast<uint32_t>(w));
            return 0;
        case CHAR_EVENT_EFFECT_ADDED:
            // Only the effects on the player's own character move the camera.
            if (const auto* e = reinterpret_cast<const CharCliEffect*>(l);
                e && w && w == CharCliGetControlledAgentId()) {
                const GmCamBuffEvent buff = {static_cast<uint32_t>(w), e->skillId, e->level,
                                             e->effectId};
                GmCamOnBuffAdded(&buff);
            }
            return 0;
        case CHAR_EVENT_EFFECT_ENDED:
            GmCamOnBuffRemoved(static_cast<uint32_t>(w));
            return 0;
        case GM_EVENT_CAMERA_MARKER:
            GmCamFollowMarker(static_cast<uint32_t>(w));
            return 0;
        case GM_EVENT_ORBIT:
            // The followed character died: the camera circles it.
            GmCamSetRequest(1, 1);
            return 0;
        case GM_EVENT_FLASH:
            // A short full-screen flash in the event's colour; it replaces the last one.
            if (w) {
                // Both flashes use one child id, so the old frame has to go before the new one is
                // made.
                if (const FrameId old = FrGetChild(view, GM_VIEW_CHILD_FLASH)) FrDestroy(old);
                const FrameId flash = FrCreate(view, FRAME_STYLE_FILL_PARENT, GM_VIEW_CHILD_FLASH,
                                               GmOverlay, w, nullptr);
                FrSetZOrder(flash, 1);
                FrFadeAlpha(flash, 5, 0.5f, 0.0f, 0.25f);
            }
            return 0;
        case GM_EVENT_LABEL:
            GmLabelShowText(view, 0, reinterpret_cast<const GmLabelText*>(w));
            return 0;
        case GU_EVENT_JOINED:
        case GU_EVENT_LEFT:
            // Joining and leaving both end the wait. The flag is cleared by the first of them, so
            // later ones change nothing.
            pEndLabelWait(view, GM_VIEW_LABEL_DEFERRED);
            return 0;
        case GM_EVENT_FORCED_HOVER:
            // A forced hover holds the hover agent until it ends.
            if (w && static_cast<uint32_t>(w) < GM_VIEW_AGENT_LIMIT) {
                // An id of 0, or one at or above the agent limit, takes the other branch and ends
                // the forced hover.
                s.flags |= GM_VIEW_HOVER_FORCED;
                AvSetHover(static_cast<uint32_t>(w));
            } else {
                s.flags &= ~GM_VIEW_HOVER_FORCED;
            }
            return 0;
        case GM_EVENT_HELD_208_QUERY:
            if (w) *reinterpret_cast<uint32_t*>(w) = (s.flags & GM_VIEW_HELD_208) ? 1u : 0u;
            return 0;
        case GM_EVENT_AGENT_CHOSEN:
            GmViewAgentChosen(static_cast<uint32_t>(w), static_cast<uint32_t>(l), 0);
            return 0;
        case GM_EVENT_PLAYER_CHOSEN:
            if (const uint32_t player = static_cast<uint32_t>(l))
                GmViewAgentChosen(static_cast<uint32_t>(w), CharCliPlayerGetAgentId(player),
                                  player);
            return 0;
        case AV_EVENT_SELECTION:
            pSelectionChanged(view, reinterpret_cast<const AvSelectEvent*>(w));
            return 0;
        case GM_EVENT_EXAMINE:
            GmViewExamine();
            return 0;
        case GM_EVENT_EXAMINE_TOGGLE:
            GmViewToggleExamine();
            return 0;
        case GM_EVENT_CAMERA_QUERY:
            pCameraQuery(reinterpret_cast<const FrWord*>(w));
            return 0;
        case GM_EVENT_SHAKE:
        case GM_EVENT_SHAKE_SMOOTH:
        case GM_EVENT_SHAKE_FROM_AGENT:
        case GM_EVENT_SHAKE_FROM_POINT:
            pShake(msg->msgId, reinterpret_cast<const uint32_t*>(w), static_cast<uint32_t>(l));
            return 0;
        case UI_CUSTOMIZE_EVENT_QUERY:
            if (w) GmViewAnswerPaneQuery(view, reinterpret_cast<UiWindowQuery*>(w));
            return 0;
        case AV_EVENT_FOCUS_AGENT:
            // The camera follows the agent the world view is focused on.
            GmCamFollowAgent(AvGetFocusAgent());
            return 0;
        case GM_EVENT_CLEAR_AUTO_RUN:
            // Request 1 is the one GM_EVENT_ORBIT turns on, so this event also stops the camera
            // from circling.
            GmCamSetRequest(1, 0);
            GmWalkClearAutoRun();
            return 0;
        case PR_EVENT_WINDOW:
            // The cast keeps the sign, so a word of -1 reapplies the whole table, while other
            // values name the one slot that changed.
            pApplyPanes(view, static_cast<int32_t>(w));
            return 0;
        case GM_EVENT_CREDITS_ROLL:
            GmViewShowCredits(view, false, static_cast<uint32_t>(w));
            return 0;
        case GM_EVENT_CREDITS_WINDOW:
            GmViewShowCredits(view, true, 5);
            return 0;
        case GM_EVENT_TOURN_TOGGLE:
        case GM_EVENT_TOURN_OPEN:
        case GM_EVENT_TOURN_SHOW:
            GmViewTournamentEvent(view, msg->msgId, w);
            return 0;
        case GM_EVENT_ITEM_MOVE:
            if (w) GmViewItemMove(view, reinterpret_cast<const uint32_t*>(w));
            return 0;
        case GM_EVENT_ITEM_EQUIP:
            if (w) GmViewItemEquipRequest(view, reinterpret_cast<const uint32_t*>(w));
            return 0;
        case GM_EVENT_ITEM_DYE:
            // A dye dropped on an item (or the other way round) opens the dye window with both.
            if (w) GmViewWindowSet(view, 11, true, w);
            return 0;
        case GM_EVENT_STORAGE_OPEN:
            if (w) GmViewStorageOpen(view, reinterpret_cast<const uint32_t*>(w));
            return 0;
        case ITEM_EVENT_ITEM_WORD:
            if (w) GmViewOpenBook(view, reinterpret_cast<const uint32_t*>(w));
            return 0;
        case TRD_EVENT_STARTED:
            GmViewTradeStarted(view, static_cast<uint32_t>(w), static_cast<uint32_t>(l));
            return 0;
        case GM_EVENT_TRADE_WITH:
            GmViewTradeWith(view, static_cast<uint32_t>(w));
            return 0;
        case GD_EVENT_DIALOGUE:
            GmViewNpcDialogue(view, reinterpret_cast<const FrWord*>(w));
            return 0;
        case CH_EVENT_VENDOR_OPEN:
            GmViewVendor(view, reinterpret_cast<const VnOpenRecord*>(w));
            return 0;
        case GM_EVENT_ANNOUNCEMENT:
            // A new announcement replaces the one shown.
            GmViewWindowSet(view, GM_VIEW_ROW_ANNOUNCEMENT, false, 0);
            // A zero word just closes the current announcement.
            if (w) GmViewWindowSet(view, GM_VIEW_ROW_ANNOUNCEMENT, true, w);
            return 0;
        case GM_EVENT_VOTE:
            if (l) {
                // The request is a local and its text belongs to the sender, so neither outlives
                // the event.
                const GmVoteRequest request{static_cast<uint32_t>(w),
                                            reinterpret_cast<const char16_t*>(l)};
                GmViewWindowSet(view, GM_VIEW_ROW_VOTE, true, reinterpret_cast<FrWord>(&request));
            }
            return 0;
        case GM_EVENT_SCORE_SUMMARY:
            if (!w) return 0;
            if (const FrameId summary = FrGetChild(view, GM_VIEW_CHILD_SCORE_SUMMARY)) {
                // A summary already on screen is given the new record instead of a second frame
                // under the same child id.
                FrSendMsg(summary, 64, w, 0);
            } else if (const FrameProc proc = pChildProc(GM_VIEW_CHILD_SCORE_SUMMARY)) {
                const FrameId made = FrCreate(view, FRAME_STYLE_RELAYOUT_PARENT,
                                              GM_VIEW_CHILD_SCORE_SUMMARY, proc, w, nullptr);
                if (made) FrSetZOrder(made, 3);
            }
            return 0;
        case GM_EVENT_WHISPER:
            if (const FrameId chat = FrGetChild(view, GM_VIEW_CHILD_CHAT))
                FrSendMsg(chat, 69, w, 0);
            return 0;
        case CHAR_EVENT_ATTRIBUTE_REMOVED:
            if (GmViewGetSkillCalls().attributeChanged)
                GmViewGetSkillCalls().attributeChanged(static_cast<uint32_t>(w),
                                                       static_cast<uint32_t>(l));
            return 0;
        case CHAR_EVENT_ATTRIBUTE:
            // Here l is the address of a record whose id is passed on, so a null has to be ruled
            // out. In the removal event above, l is the attribute id itself and 0 passes through.
            if (GmViewGetSkillCalls().attributeChanged && l)
                GmViewGetSkillCalls().attributeChanged(
                    static_cast<uint32_t>(w), reinterpret_cast<const CharCliAttribute*>(l)->id);
            return 0;
        case PY_EVENT_HERO_ADDED:
            // The hook hears of every added hero. The commander below is only for heroes of the
            // player's own, with party word 0 and a matching owner.
            if (GmViewGetSkillCalls().playerUpdated) GmViewGetSkillCalls().playerUpdated(w, l);
            // A hero of the player's own party takes a commander.
            if (const auto* hero = reinterpret_cast<const PartyClient::Hero*>(l);
                hero && w == 0 && hero->ownerId == MsCliGetPlayerId() && GmContextExists())
                GmHeroCommanderAdd(hero->heroId);
            return 0;
        case PY_EVENT_HERO_REMOVED:
            // The record holds the party word, the agent and the owner, in that order. The first
            // and last have to match before the agent is looked up among the commanders; an agent
            // without one is ignored.
            if (const auto* r = reinterpret_cast<const uint32_t*>(w);
                r && r[0] == 0 && r[2] == MsCliGetPlayerId() && GmContextExists())
                if (const uint32_t hero = GmHeroCommanderFindByAgent(r[1])) {
                    // Sent before the removal, so listeners can still find the commander entry.
                    FrBroadcast(GM_EVENT_COMMANDER_CLOSE, hero, 0);
                    GmHeroCommanderRemove(hero);
                }
            return 0;
        case PY_EVENT_OWN_PARTY:
            if (!MsCliIsObserving() && GmContextExists()) GmHeroCommanderSync();
            GmViewPartyWindowSync(view);
            return 0;
        case PY_EVENT_FLAG8:
            GmViewPartyWindowSync(view);
            return 0;
        case PY_EVENT_REDIRECT:
            GmViewRedirectOpen(view);
            return 0;
        case GM_EVENT_SKILL_CAPTURE:
        case GM_EVENT_SKILL_PLACE:
        case GM_EVENT_SKILL_TOME:
            GmViewSkillOffer(view, msg->msgId, reinterpret_cast<const uint32_t*>(w));
            return 0;
        default:
            // Events without a case are offered to the developer's handler, then to the shell,
            // then to the overhead texts, and the first that accepts one ends the search. An id
            // claimed by an earlier handler never reaches a later one.
            if (GmViewDevEvent(msg->msgId, w, l)) return 0;
            if (!GmViewShellEvent(view, msg->msgId, w, l))
                GmViewOverheadEvent(view, msg->msgId, w, l);
            return 0;
    }
}

/*
 * Builds the rows of the party roster and keeps each in step with the party and character clients.
 * A row creates its status bar as child 0 and keeps a selection record; a click sends a record to
 * the parent, and the look changes when message 64 comes back. The player row adds a menu, an
 * assist button, one row per hero and, for the own player, a list of heroes to add. The pet and
 * minion row adds a numbered button for pets. Changes that affect height invalidate the layout,
 * and the measure and layout messages then place the children.
 */
#include "Products/Zv/Pt/PtRows.h"

#include <algorithm>
#include <string>

#include "Base/rtl/EdAssert.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvSelect.h"
#include "Products/Zv/Pt/PtButtons.h"
#include "Products/Zv/Pt/PtHero.h"
#include "Products/Zv/Pt/PtRoster.h"
#include "Products/Zv/Pt/PtUtil.h"
#include "Products/Zv/Ui/Controls/UiCtlDropMenu.h"
#include "Base/rtl/Log.h"
#include "client/game/ConstMission.h"
#include "client/game/MsCli.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliHero.h"
#include "client/game/PyCli.h"
#include "Products/Zv/Gm/GmAgentStatus.h"
#include "Products/Zv/Gm/GmHeroCommander.h"

namespace {

constexpr uint32_t kMouseEnabled = 17;
constexpr uint32_t kMsgAbsent = 65, kMsgPlayer = 66, kMsgSelected = 67;
// Stands in for a measured height when a status bar has no content or a row has no bar.
constexpr float kRowHeight = 20;

// The status bar: the agent status display of the row's agent.
struct CStatusBar {
    FrameId frame;
    // Zero for a player row's bar: that row names its player afterwards with kMsgPlayer.
    uint32_t agentId;

    FrameId Content() const { return FrGetChild(frame, 0); }

    // The create message's w points at the word that holds the create argument, so the agent id is
    // read through it; a null w gives agent 0.
    void OnCreate(FrWord w) {
        agentId = w ? static_cast<uint32_t>(*reinterpret_cast<const FrWord*>(w)) : 0;
        FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, 0, GmAgentStatus, agentId, nullptr);
    }

    // Class messages pass through with their words unchanged, so a row can address its bar and
    // reach the agent status display inside it.
    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord l) {
        if (const FrameId c = Content()) FrSendMsg(c, msg->msgId, w, l);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_MEASURE) {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            float h = kRowHeight;
            if (const FrameId c = Content())
                h = FrMeasure(c, FrSize{m->maxWidth, m->maxHeight}).height;
            // The extra 4 units go in before the snapping, so the result still lies on the grid: a
            // content height of 20 becomes 24 when the snap unit is below 1 and stays 20
            // otherwise, and that value is snapped.
            if (FrGetSnapUnit() < 1.0f) h += 4;
            m->size[0] = m->maxWidth;
            m->size[1] = FrSnapToGrid(h);
        } else if (msg->msgId == FR_MSG_LAYOUT) {
            FrSize size{};
            FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
            if (const FrameId c = Content()) FrSetPosition(c, FrPoint{0, 0}, size);
        }
    }
};

// What the player and henchman rows share: the status bar, the selected
// look, the click that asks for the selection and the enabled state.
struct CMemberRow {
    FrameId frame;
    // Kept in the row and not built on the stack, since a click hands out its address.
    PtSelection self;
    // Written by message 64 and not by the click, so the roster decides which row is selected.
    uint32_t selected;

    // Has to run before anything is sent to Bar(), because it creates that child. The id names the
    // row in selection records and agentId is what the bar displays: a henchman row passes the
    // same id for both, a player row passes agent 0.
    void Begin(uint32_t kind, uint32_t id, uint32_t agentId) {
        self = PtSelection{kind, 1, id};
        FrCreate(frame, PtStatusBarStyle(frame) | 0x300, 0, PtStatusBarProc, agentId, nullptr);
        FrSetMouseFlags(frame, FrIsEnabled(frame) ? kMouseEnabled : 0, 0);
    }

    FrameId Bar() const { return FrGetChild(frame, 0); }

    // The record's id is not compared here, so the sender must address the right row; CPlayerRow
    // makes that comparison before it calls this. A record with valid 0 takes the selected look
    // away.
    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId != 64 || !w) return;
        const auto* r = reinterpret_cast<const PtSelection*>(w);
        selected = r->valid;
        if (const FrameId bar = Bar()) FrSendMsg(bar, kMsgSelected, selected, 0);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_ENABLE_CHANGED: {
                const uint32_t on = FrIsEnabled(frame);
                // Enabling sets the mouse flags and clears none; disabling sets none and clears
                // them all through the ~0 mask.
                FrSetMouseFlags(frame, on ? kMouseEnabled : 0, on ? 0 : ~0u);
                if (const FrameId bar = Bar()) FrEnable(bar, on);
                return;
            }
            case FR_MSG_MOUSE_DOWN:
                // The record goes out with valid 1 even if the row is already selected, so a
                // second click repeats the request and does not undo the selection.
                FrNotifyParent(frame, 7, reinterpret_cast<FrWord>(&self), 0);
                return;
            case FR_MSG_MEASURE: {
                const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
                m->size[0] = m->maxWidth;
                m->size[1] =
                    Bar() ? FrMeasure(Bar(), FrSize{m->maxWidth, m->maxHeight}).height : kRowHeight;
                return;
            }
            case FR_MSG_LAYOUT: {
                FrSize size{};
                FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
                if (const FrameId bar = Bar()) FrSetPosition(bar, FrPoint{0, 0}, size);
                return;
            }
        }
    }
};

// Events of a player row: 0x10000112 a call for a target {record {caller,
// target, player whose call ended}}.
constexpr uint32_t kChildMenu = 1, kChildAssist = 2, kChildAddList = 3, kHeroChildBase = 4;
// The chosen item's id comes back in word1 of UI_DROPMENU_NOTIFY_CHOSEN.
constexpr uint32_t kMenuChoose = 1, kMenuClear = 2;

// A player's row with the heroes that player owns. Child ids 0 to 3 are the bar, the menu, the
// assist button and the add list; hero rows follow from 4.
struct CPlayerRow : CMemberRow {
    uint32_t partyId;
    uint32_t playerId;
    // Agent ids in slot order, packed to the front: a 0 marks a free slot and no hero stands
    // behind one. AddHero fills the first free slot and RemoveHero closes the gap, so both can
    // search from the start.
    uint32_t heroes[PT_HEROES_PER_PLAYER];
    uint32_t selectedHero;
    // The agent the assist button selects; 0 while the player calls no target, and the button is
    // then hidden.
    uint32_t calledTarget;
    // Nonzero while the row is subscribed to PY_EVENT_SESSION, which keeps subscribing and
    // unsubscribing in pairs.
    uint32_t watchingSession;

    FrameId Child(uint32_t c) const { return FrGetChild(frame, c); }
    // The agent id is shifted by 4 to keep clear of the fixed children: agent 1 is child 5. A
    // result of 0 means the hero has no row, which AddHero uses to detect a hero listed twice.
    FrameId HeroRow(uint32_t agentId) const { return FrGetChild(frame, agentId + kHeroChildBase); }

    // Brings the row up to the party's present state first and subscribes to events last. The
    // status bar comes before the rest, since the player id, the absent mark and the layout all go
    // through it.
    void OnCreate(FrWord w) {
        const auto* r = w ? *reinterpret_cast<const PtMemberEvent* const*>(w) : nullptr;
        ASSERTMSG(r && r->entry, "PtPlayerRow: no member record");
        const auto* p = static_cast<const PartyClient::Player*>(r->entry);
        partyId = r->partyId;
        playerId = p->playerId;
        Begin(PT_SELECT_PLAYER, playerId, 0);
        // The menu is made only for the controlled player's own row, in instance type 0 and when
        // not observing. Other code therefore has to expect that the menu child is missing.
        const uint32_t controlled = CharCliGetControlledAgentId();
        if (controlled && CharCliPlayerGetAgentId(playerId) == controlled &&
            MsCliGetInstanceType() == 0 && !MsCliIsObserving()) {
            const UiCtlDropMenuCreate menu{PtRowMenuItemProc, 0};
            FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, kChildMenu, UiCtlDropMenu,
                     reinterpret_cast<FrWord>(&menu), nullptr);
        }
        // The assist button exists from the start, merely hidden, so ShowAssist, HideAssist and
        // the layout can use it without checking for it.
        FrShow(FrCreate(frame, FRAME_STYLE_TOPLEVEL, kChildAssist, PtAssistButton, 0, nullptr), 0);
        FrSendMsg(Bar(), kMsgPlayer, playerId, 0);
        if (!(p->flags & 1)) FrSendMsg(Bar(), kMsgAbsent, 0, 0);
        // A call made before this row existed raises no further event, so it is taken from the
        // entry. The mark goes on only if this player is also the latest caller.
        if (p->target) {
            const PartyClient::Player* latest = PyCliGetLatestCaller(0);
            ShowAssist(p->target, latest && latest->playerId == playerId);
        }
        // Heroes already in the party are picked up here; later ones arrive through
        // PY_EVENT_HERO_ADDED. The enumeration covers the whole party, hence the owner check.
        for (uint32_t i = 0; const PartyClient::Hero* h = PyCliGetHero(partyId, i); ++i)
            if (h->ownerId == playerId) AddHero(h);
        UpdateAddList();
        for (const uint32_t e : std::initializer_list<uint32_t>{
                 uint32_t{CHAR_EVENT_HERO_POOL_ADDED}, uint32_t{PY_EVENT_HERO_ADDED},
                 uint32_t{PY_EVENT_HERO_REMOVED}, PY_EVENT_CALLED_TARGET,
                 uint32_t{PY_EVENT_PLAYER_PRESENT}, uint32_t{PY_EVENT_PLAYER_ABSENT}})
            FrSubscribe(frame, e);
    }

    void Relayout() {
        FrInvalidateLayout(frame);
        FrUpdateSize(frame);
    }

    // The mark sets the latest call apart from older ones that are still shown on other rows.
    void ShowAssist(uint32_t target, bool latest) {
        calledTarget = target;
        const FrameId a = Child(kChildAssist);
        FrShow(a, 1);
        FrSendMsg(a, PT_ASSIST_SET_MARK, latest ? 1 : 0, 0);
        Relayout();
    }

    void HideAssist() {
        calledTarget = 0;
        FrShow(Child(kChildAssist), 0);
        Relayout();
    }

    // A hero of this player takes the first free slot; a hero past the
    // seventh, one listed twice, or one whose ids cannot name its selection
    // comes from the server and is logged and left out.
    void AddHero(const PartyClient::Hero* h) {
        uint32_t slot = 0;
        while (slot < PT_HEROES_PER_PLAYER && heroes[slot]) ++slot;
        // Both ids must stay below 0xffff because PtPackIds joins them into the single id of a
        // selection record. The duplicate test relies on the hero's row existing as a child, and
        // agent 0 is refused because 0 means a free slot.
        if (slot == PT_HEROES_PER_PLAYER || !h->agentId || HeroRow(h->agentId) ||
            h->agentId >= 0xffff || playerId >= 0xffff) {
            LogPrintfA(kLogError, "PtPlayerRow: hero %u of player %u left out", h->agentId,
                       playerId);
            return;
        }
        heroes[slot] = h->agentId;
        // The record lives on this stack frame, so the hero row has to take what it needs while it
        // is being created.
        const PtMemberEvent record{partyId, h};
        const FrameId row =
            FrCreate(frame, FrTestStyle(frame, 0x1fff) | 0x300, h->agentId + kHeroChildBase,
                     PtHeroRowProc, reinterpret_cast<FrWord>(&record), nullptr);
        // A hero row created under a disabled player row must start disabled too; later changes
        // are passed on by FR_MSG_ENABLE_CHANGED.
        FrEnable(row, FrIsEnabled(frame));
        FrSendMsg(row, PT_HERO_SET_SLOT, slot, 0);
        Relayout();
    }

    void RemoveHero(uint32_t agentId) {
        uint32_t slot = 0;
        while (slot < PT_HEROES_PER_PLAYER && heroes[slot] != agentId) ++slot;
        // The test for agent 0 matters because the search above would stop at the first free slot
        // and take it for a match.
        if (slot == PT_HEROES_PER_PLAYER || !agentId) {
            LogPrintfA(kLogError, "PtPlayerRow: no hero %u of player %u", agentId, playerId);
            return;
        }
        if (selectedHero == agentId) {
            // The parent is told with valid 0 while the hero's row still exists, so the selection
            // does not go on naming a hero that has left.
            const PtSelection off{PT_SELECT_HERO, 0, PtPackIds(playerId, agentId)};
            FrNotifyParent(frame, 7, reinterpret_cast<FrWord>(&off), 0);
            selectedHero = 0;
        }
        if (const FrameId row = HeroRow(agentId)) FrDestroy(row);
        // Later heroes move up one slot and their rows learn the new number. With heroes 5, 7, 9
        // and 7 removed, 9 moves from slot 2 to slot 1 and the slot behind it becomes 0.
        for (uint32_t i = slot; i + 1 < PT_HEROES_PER_PLAYER; ++i) {
            heroes[i] = heroes[i + 1];
            if (heroes[i]) FrSendMsg(HeroRow(heroes[i]), PT_HERO_SET_SLOT, i, 0);
        }
        heroes[PT_HEROES_PER_PLAYER - 1] = 0;
        Relayout();
    }

    // The controlled player's own row lists the pool's heroes to add while
    // parties form and the map takes heroes.
    void UpdateAddList() {
        const ConstMapRow* row = nullptr;
        const uint32_t map = MsCliGetMapId();
        if (map < CONST_MAP_COUNT) row = ConstMissionGetMap(map);
        // A map without a row counts as one that takes heroes; bit 26 of word 4 rules them out.
        const bool own = playerId == MsCliGetPlayerId() && MsCliGetInstanceType() == 0 &&
                         !(row && (row[4] & (1u << 26)));
        uint32_t cursor = 0;
        // An empty pool gives no list at all. CHAR_EVENT_HERO_POOL_ADDED calls this method again,
        // so the list appears with the first hero.
        const bool want = own && CharCliHeroEnumPool(&cursor) != nullptr;
        const FrameId list = Child(kChildAddList);
        if (want && !list) {
            FrEnable(FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, kChildAddList, PtHeroAddListProc, 0,
                              nullptr),
                     FrIsEnabled(frame));
        } else if (!want && list) {
            FrDestroy(list);
        }
        const bool watch = want;
        // Compares against the remembered state so that repeated calls neither subscribe twice nor
        // unsubscribe without a subscription.
        if (watch != (watchingSession != 0)) {
            watchingSession = watch;
            if (watch)
                FrSubscribe(frame, PY_EVENT_SESSION);
            else
                FrUnsubscribe(frame, PY_EVENT_SESSION);
        }
        // Here list still holds the child found before the change, so the test is true exactly
        // when a list was created or destroyed above.
        if ((list != 0) != want) Relayout();
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord l) {
        switch (msg->msgId) {
            case PY_EVENT_HERO_ADDED:
                if (static_cast<uint32_t>(w) == partyId && l &&
                    reinterpret_cast<const PartyClient::Hero*>(l)->ownerId == playerId)
                    AddHero(reinterpret_cast<const PartyClient::Hero*>(l));
                return;
            case PY_EVENT_HERO_REMOVED: {
                const auto* rec = reinterpret_cast<const uint32_t*>(w);
                // The record is {party id, hero's agent id, owner's player id}.
                if (rec && rec[0] == partyId && rec[2] == playerId) RemoveHero(rec[1]);
                return;
            }
            case PY_EVENT_CALLED_TARGET: {
                const auto* rec = reinterpret_cast<const uint32_t*>(w);
                if (!rec) return;
                // Hiding comes before showing because one record can end a player's call and start
                // the next. With player 12, {12, 340, 12} hides the old call and then shows target
                // 340; in the other order the new call would be lost.
                if (rec[2] == playerId) HideAssist();
                if (rec[0] == playerId && rec[1])
                    ShowAssist(rec[1], true);
                else if (rec[0])
                    FrSendMsg(Child(kChildAssist), PT_ASSIST_SET_MARK, 0, 0);
                return;
            }
            case PY_EVENT_PLAYER_PRESENT:
            case PY_EVENT_PLAYER_ABSENT: {
                const auto* e = reinterpret_cast<const PartyClient::Player*>(l);
                if (!e || e->playerId != playerId) return;
                if (msg->msgId == PY_EVENT_PLAYER_PRESENT) {
                    // Naming the player again gives the bar its display back after the absent
                    // mark.
                    FrSendMsg(Bar(), kMsgPlayer, playerId, 0);
                } else {
                    FrSendMsg(Bar(), kMsgAbsent, 0, 0);
                    // An absent player's call is dropped as well, and the row lays itself out
                    // again.
                    HideAssist();
                }
                return;
            }
            case PY_EVENT_SESSION:
                if (const FrameId list = Child(kChildAddList))
                    FrSendMsg(list, PT_HERO_ADD_UPDATE, 0, 0);
                // The add list may have changed its height, and this row's height includes it.
                Relayout();
                return;
            case CHAR_EVENT_HERO_POOL_ADDED:
                UpdateAddList();
                return;
            case 64: {
                const auto* r = reinterpret_cast<const PtSelection*>(w);
                if (!r) return;
                // Player records go to the base only when they name this row, since the base does
                // not check the id.
                if (r->kind == PT_SELECT_PLAYER && r->id == playerId) {
                    CMemberRow::OnClassMsg(msg, w, l);
                } else if (r->kind == PT_SELECT_HERO) {
                    uint32_t owner = 0, hero = 0;
                    // Undoes PtPackIds(playerId, agentId). Only the owner's row reacts, and it
                    // hands the same record on to the hero's row.
                    PtUnpackIds(r->id, &owner, &hero);
                    if (owner != playerId) return;
                    selectedHero = r->valid ? hero : 0;
                    if (const FrameId row = HeroRow(hero)) FrSendMsg(row, 64, w, 0);
                }
                return;
            }
        }
    }

    void OnChildNotify(const FrameNotify* n) {
        if (n->childId == 0 && n->code == 6) {
            // The bar supplies the valid word itself, so this path can ask for selecting as well
            // as unselecting, unlike a click on the row.
            const PtSelection r{PT_SELECT_PLAYER, static_cast<uint32_t>(n->word1), playerId};
            FrNotifyParent(frame, 7, reinterpret_cast<FrWord>(&r), 0);
        } else if (n->childId == kChildMenu && n->code == UI_DROPMENU_NOTIFY_OPENED) {
            const FrameId menu = Child(kChildMenu);
            // The entries are added each time the menu reports that it opened, not when it is
            // created.
            for (const uint32_t item : {kMenuChoose, kMenuClear}) {
                const UiCtlDropMenuEntryRec e{
                    item,
                    {nullptr, PtRowMenuItemProc, item, TextEncodeId(item == 1 ? 65933 : 68603)}};
                FrSendMsg(menu, UI_DROPMENU_ADD, reinterpret_cast<FrWord>(&e), 0);
            }
        } else if (n->childId == kChildMenu && n->code == UI_DROPMENU_NOTIFY_CHOSEN) {
            const uint32_t item = static_cast<uint32_t>(n->word1);
            ASSERTMSG(item == kMenuChoose || item == kMenuClear, "PtPlayerRow: unknown menu item");
            uint32_t index = 0;
            // The player is looked up first, so the choice is queried only for someone who is
            // still in the party. A choice that would change nothing is not sent.
            const bool set = PyCliFindPlayer(partyId, playerId, &index) &&
                             PyCliIsPlayerChoiceSet(partyId, playerId);
            if (item == kMenuChoose && !set) PyCliSetChoiceFlag(1);
            if (item == kMenuClear && set) PyCliSetChoiceFlag(0);
        } else if (n->childId == kChildAssist && n->code == FR_NOTIFY_ACTIVATED) {
            // The called agent may be gone by the time the button is pressed, so it is checked
            // before it becomes the selection.
            if (calledTarget && AvIsAgentValid(calledTarget)) AvSetSelection(calledTarget);
        } else if (n->childId >= kHeroChildBase && n->code == 7) {
            // word1 already points at the hero row's selection record and is passed up as it is.
            FrNotifyParent(frame, 7, n->word1, 0);
        }
    }

    // The assist button faces away from the middle of the screen.
    void OnRectChanged() {
        FrSize s{};
        FrGetGeometry(frame, nullptr, &s, nullptr, nullptr);
        const FrPoint at = FrMapPoint(frame, FrPoint{s.width / 2, 0}, 0);
        // Compares the middle of the row with the middle of the screen, both halved: at 400 on a
        // screen 1000 wide, 200 is below 250 and the button is mirrored.
        const uint32_t mirrored = at.x / 2 < FrRectGetScreen().width / 2 / 2 ? 1 : 0;
        const FrameId a = Child(kChildAssist);
        uint32_t was = 0;
        FrSendMsg(a, PT_ASSIST_GET_MIRRORED, 0, reinterpret_cast<FrWord>(&was));
        // The layout is invalidated only when the side changes, not on each movement of the row.
        if (was == mirrored) return;
        FrSendMsg(a, PT_ASSIST_SET_MIRRORED, mirrored, 0);
        FrInvalidateLayout(frame);
    }

    // The parts below the status bar's line: the hero rows in slot order,
    // then the hero add list.
    template <typename F>
    void EachBelow(F f) const {
        // Measuring and layout both walk the children through this method, so the height asked for
        // and the places given cannot disagree about which parts count.
        for (const uint32_t agent : heroes)
            if (agent)
                if (const FrameId row = HeroRow(agent)) f(row);
        if (const FrameId list = Child(kChildAddList); list && FrIsVisible(list)) f(list);
    }

    float MenuWidth() const {
        const FrameId menu = Child(kChildMenu);
        // Yields 0 for a missing or hidden menu, which lets the bar start at the left edge without
        // a special case.
        return menu && FrIsVisible(menu) ? FrMeasure(menu, FrSize{100, 100}).width : 0;
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord l) {
        switch (msg->msgId) {
            case FR_MSG_CHILD_NOTIFY:
                OnChildNotify(reinterpret_cast<const FrameNotify*>(w));
                return;
            case FR_MSG_RECT_CHANGED:
                OnRectChanged();
                return;
            case FR_MSG_MEASURE: {
                auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
                // The menu narrows the bar's line but not the rows below it: with a menu of 16 in
                // a width of 200, the bar is measured at 184 and a hero row at 200.
                const FrSize limit{std::max(0.0f, m->maxWidth - MenuWidth()), m->maxHeight};
                float h = FrMeasure(Bar(), limit).height;
                EachBelow([&](FrameId f) {
                    h += FrMeasure(f, FrSize{m->maxWidth, m->maxHeight}).height;
                });
                m->size[0] = m->maxWidth;
                m->size[1] = h;
                return;
            }
            case FR_MSG_LAYOUT: {
                // y grows upward: the status bar's line on top, the rest below it.
                FrSize size{};
                FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
                const float menuW = MenuWidth();
                const FrSize limit{std::max(0.0f, size.width - menuW), size.height};
                const float lineH = FrMeasure(Bar(), limit).height;
                float y = size.height - lineH;
                if (const FrameId menu = Child(kChildMenu); menu && menuW > 0) {
                    const FrSize ms = FrMeasure(menu, FrSize{size.width, size.height});
                    FrSetPosition(menu, FrPoint{0, y + (lineH - ms.height) / 2}, ms);
                }
                FrSetPosition(Bar(), FrPoint{menuW, y}, FrSize{limit.width, lineH});
                if (const FrameId a = Child(kChildAssist); FrIsVisible(a)) {
                    const FrSize as = FrMeasure(a, FrSize{size.width, size.height});
                    uint32_t mirrored = 0;
                    FrSendMsg(a, PT_ASSIST_GET_MIRRORED, 0, reinterpret_cast<FrWord>(&mirrored));
                    // The button shares the line with the bar: at the right edge when mirrored,
                    // otherwise directly after the menu.
                    const float x = mirrored ? size.width - as.width : menuW;
                    FrSetPosition(a, FrPoint{x, y + (lineH - as.height) / 2}, as);
                }
                EachBelow([&](FrameId f) {
                    const float h = FrMeasure(f, FrSize{size.width, size.height}).height;
                    // Each part is placed below the previous one: in a row 60 high with three
                    // lines of 20, the bar sits at 40, the first hero at 20 and the second at 0.
                    y -= h;
                    FrSetPosition(f, FrPoint{0, y}, FrSize{size.width, h});
                });
                return;
            }
            case FR_MSG_ENABLE_CHANGED:
                // The base handles the row and its bar; the hero rows and the add list are
                // separate children and have to be told here.
                CMemberRow::OnSystem(msg, w, l);
                for (const uint32_t agent : heroes)
                    if (agent) FrEnable(HeroRow(agent), FrIsEnabled(frame));
                if (const FrameId list = Child(kChildAddList)) FrEnable(list, FrIsEnabled(frame));
                return;
        }
        CMemberRow::OnSystem(msg, w, l);
    }
};

struct CHenchmanRow : CMemberRow {
    void OnCreate(FrWord w) {
        const auto* r = w ? *reinterpret_cast<const PtMemberEvent* const*>(w) : nullptr;
        ASSERTMSG(r && r->entry, "PtHenchmanRow: no member record");
        const auto* h = static_cast<const PartyClient::Henchman*>(r->entry);
        // A henchman is selected by agent id, the same id the bar displays.
        Begin(PT_SELECT_HENCHMAN, h->agentId, h->agentId);
    }
};

// Pet events: 0x100001a9 / 0x100001ac a pet's commander window closed /
// opened, 0x100001a2 {agent, address of a word} asks a pet's number,
// 0x100001aa the same asks whether its window is open, 0x100001ab / 0x100001a8
// open / close it.

struct CTeamAgentRow : CMemberRow {
    // Also the key that pet events carry in w; events for other agents are ignored, apart from the
    // renumbering in Refresh.
    uint32_t agentId;
    uint32_t petNumber;
    // Pet events are subscribed to once, when the agent first proves to be a pet; a minion's row
    // stays without them.
    uint32_t subscribed;

    FrameId Button() const { return FrGetChild(frame, 1); }

    void OnCreate(FrWord w) {
        const auto* r = w ? *reinterpret_cast<const PtMemberEvent* const*>(w) : nullptr;
        ASSERTMSG(r && r->entry, "PtTeamAgent: no agent record");
        agentId = *static_cast<const uint32_t*>(r->entry);
        // Selection kind 0: no record of this row is ever sent, because OnSystem swallows the
        // mouse press.
        Begin(0, agentId, agentId);
        FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, 1, PtAgentCommanderBtn, 0, nullptr);
        FrSubscribe(frame, CHAR_EVENT_PET_DATA);
        Refresh();
    }

    // The button shows for pets: their number counts the active heroes
    // first, then the pet's place in the character client's pet list.
    void Refresh() {
        uint32_t words[CHAR_PET_WORDS] = {};
        const bool pet = CharCliPetGet(agentId, words) != 0;
        const FrameId button = Button();
        if (FrIsVisible(button) != pet) FrInvalidateLayout(frame);
        FrShow(button, pet);
        if (!pet) return;
        // Counts places from 1 until the agent turns up. With 3 active heroes, the second pet in
        // the list gets number 2 + 3 = 5.
        uint32_t cursor = 0, place = 0, found = 0;
        while (const uint32_t a = CharCliPetEnum(&cursor)) {
            ++place;
            if (a == agentId) {
                found = 1;
                break;
            }
        }
        ASSERTMSG(found, "PtTeamAgent: pet not in the pet list");
        petNumber = place + CharCliHeroGetActiveCount();
        CtlBtnSetText(button, TextEncodeFmt(4, TEXT_PARAM_NUM1, petNumber, TEXT_PARAM_END));
        uint32_t open = 0;
        // The answer is written through the address in l during the broadcast; if nobody answers,
        // open stays 0 and the button is unchecked.
        FrBroadcast(GM_EVENT_PET_IS_OPEN, agentId, reinterpret_cast<FrWord>(&open));
        CtlSend65W(button, open ? 1 : 0);
        if (!subscribed) {
            subscribed = 1;
            for (const uint32_t e : {GM_EVENT_PET_COMMANDER_CLOSED, GM_EVENT_PET_COMMANDER_OPENED,
                                     GM_EVENT_PET_POSITION})
                FrSubscribe(frame, e);
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord l) {
        switch (msg->msgId) {
            case CHAR_EVENT_PET_DATA:
                // Runs for any pet's data, because another pet coming or going can move this one's
                // place in the list. The parent is notified only for this row's own agent.
                Refresh();
                if (static_cast<uint32_t>(w) == agentId) FrNotifyParent(frame, 6, agentId, 0);
                return;
            case GM_EVENT_PET_COMMANDER_CLOSED:
            case GM_EVENT_PET_COMMANDER_OPENED:
                if (static_cast<uint32_t>(w) == agentId)
                    CtlSend65W(Button(), msg->msgId == GM_EVENT_PET_COMMANDER_OPENED ? 1 : 0);
                return;
            case GM_EVENT_PET_POSITION:
                // Answers with the number last worked out by Refresh, and only if the asker
                // supplied an address.
                if (static_cast<uint32_t>(w) == agentId && l)
                    *reinterpret_cast<uint32_t*>(l) = petNumber;
                return;
        }
        CMemberRow::OnClassMsg(msg, w, l);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord l) {
        switch (msg->msgId) {
            case FR_MSG_MOUSE_DOWN:
                return;
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                if (n->childId == 1 && n->code == CTLBTN_NOTIFY_CHECKED)
                    FrBroadcast(GM_EVENT_PET_OPEN, agentId, 0);
                if (n->childId == 1 && n->code == CTLBTN_NOTIFY_UNCHECKED)
                    FrBroadcast(GM_EVENT_PET_CLOSE_ALL, agentId, 0);
                return;
            }
            case FR_MSG_MEASURE: {
                CMemberRow::OnSystem(msg, w, l);
                auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
                // The button is 20 high, so the row must not be lower than that even if its bar
                // is.
                if (FrIsVisible(Button())) m->size[1] = std::max(m->size[1], 20.0f);
                return;
            }
            case FR_MSG_LAYOUT: {
                FrSize size{};
                FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
                float x = 0;
                if (FrIsVisible(Button())) {
                    // Centred in height: a row 24 high puts the button at 2. The bar then starts
                    // at 20 and gives up that much width.
                    FrSetPosition(Button(), FrPoint{0, (size.height - 20) / 2}, FrSize{20, 20});
                    x = 20;
                }
                if (const FrameId bar = Bar())
                    FrSetPosition(bar, FrPoint{x, 0},
                                  FrSize{std::max(0.0f, size.width - x), size.height});
                return;
            }
        }
        CMemberRow::OnSystem(msg, w, l);
    }
};

}  // namespace

uint32_t PtStatusBarProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CStatusBar>::Proc(msg, w, l);
}

uint32_t PtPlayerRowProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CPlayerRow>::Proc(msg, w, l);
}

uint32_t PtHenchmanRowProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CHenchmanRow>::Proc(msg, w, l);
}

uint32_t PtTeamAgentProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CTeamAgentRow>::Proc(msg, w, l);
}

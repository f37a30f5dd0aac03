// The party window's formation panel (start, remove, leave and party search
// buttons, the invite panel and the join pane) and its small controls.
#include "Products/Zv/Pt/PtFormation.h"

#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlMsgDlg.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Av/AvSelect.h"
#include "Products/Zv/Gm/GmStartMenu.h"
#include "Products/Zv/Pt/PtButtons.h"
#include "Products/Zv/Pt/PtFrame.h"
#include "Products/Zv/Pt/PtRoster.h"
#include "Products/Zv/Pt/PtSearch.h"
#include "Products/Zv/Pt/PtUtil.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/Controls/UiCtlView.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliHero.h"
#include "client/game/CharCliMap.h"
#include "client/game/CharCliNames.h"
#include "client/game/ConstMission.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"
#include "Products/Zv/Pt/GmMissionStatus.h"

namespace {

// Runs the panel where a party is formed: its children report by notification codes, and the panel
// or a button handler turns these into party client requests. A selection in the invite panel's
// roster travels up to the panel, which hands it to the remove button; a later press comes back to
// that button's handler as message 76. A start press may first open a dialog, then sends a request
// and marks it in the panel's state until an event answers. Flag 7 and the session state decide
// what is shown. Children that appear, vanish or grow make the panel lay itself out anew and tell
// its parent.
constexpr uint32_t kFmMapFlags = 4, kFmMapType = 3, kFmMapShortSize = 6, kFmMapLimit = 7;
constexpr uint32_t kFmMapPlayers = 9, kFmMapName = 29;
// Two separate bits of CFmPanel::state. Pending stands for a request sent and not yet answered,
// waiting for the step in which a map option is asked for or chosen. Either bit disables the start
// button.
constexpr uint32_t kFmStateWaiting = 1, kFmStatePending = 2;
constexpr uint32_t kFmInviteGapMs = 1000;
constexpr float kFmButtonMin = 120;

// A map id outside the table, or one without a row, reads as 0 for each word. Callers then see no
// flags, type 0 and a limit of 0, and since no party size is below 0 such a map allows no
// invitations.
uint32_t pFmMapWord(uint32_t word) {
    const uint32_t map = MsCliGetMapId();
    const ConstMapRow* row = map < CONST_MAP_COUNT ? ConstMissionGetMap(map) : nullptr;
    return row ? row[word] : 0;
}

bool pFmBusy() { return PyCliIsSessionActive() != 0; }

// Players, heroes and henchmen of party 0 together. The leave button compares this with 1: a lone
// player gives 1 + 0 + 0 = 1, a player with one hero gives 2.
uint32_t pFmMembers() {
    return PyCliGetPlayerCount(0) + PyCliGetHeroCount(0) + PyCliGetHenchmanCount(0);
}

// Puts a roster inside a scrolling view. The content record is a local passed by address, so it
// has to be read while the frame is created. Callers get the view back and reach the roster inside
// it through CtlQuery7FFFFFFC.
FrameId pFmNewRosterView(FrameId parent, uint32_t style, uint32_t childId, uint32_t rosterStyle) {
    CtlViewContent content{rosterStyle, PtRosterProc, 0};
    return FrCreate(parent, style, childId, UiCtlView, reinterpret_cast<FrWord>(&content), nullptr);
}

// ---- Action button ---------------------------------------------------------------------

struct CFmAction {
    FrameId frame;
    uint32_t pressed;
    // The last selection handed over by message 75, used in mode 0. It is a copy, so it does not
    // follow the roster by itself; Act empties it after a removal so that a second press cannot
    // repeat the request.
    PtSelection remembered;
    uint32_t tip;
    uint32_t mode;

    // The mode has to be stored before Update, which branches on it. The events subscribed to
    // below are the same for each mode, and OnClassMsg sorts out which of them matter for the
    // button at hand.
    void Init(uint32_t m) {
        mode = m;
        ASSERTMSG(mode < 4, "PtActionButton: mode out of range");
        static const uint32_t kText[4] = {1209, 1212, 1, 57810};
        CtlBtnSetText(frame, TextEncodeId(kText[mode]));
        tip = 100267;
        Update();
        for (const uint32_t e :
             {uint32_t{PT_EVENT_SEARCH_DESTROYED}, uint32_t{PT_EVENT_SEARCH_CREATED},
              uint32_t{PY_EVENT_HENCHMAN_ADDED}, uint32_t{PY_EVENT_HENCHMAN_REMOVED},
              uint32_t{PY_EVENT_HERO_ADDED}, uint32_t{PY_EVENT_HERO_REMOVED},
              uint32_t{PY_EVENT_FLAG7}, uint32_t{PY_EVENT_PLAYER_ADDED},
              uint32_t{PY_EVENT_PLAYER_REMOVED}, uint32_t{PY_EVENT_SESSION}})
            FrSubscribe(frame, e);
    }

    // Tells whether the remembered entry may be removed now. Nothing may while a session is
    // active. A hero needs to belong to the controlled player but does not need flag 7; another
    // player, a henchman or an invitation (kind 5) needs flag 7, and the controlled player can't
    // remove itself.
    bool RemoveAllowed() const {
        if (pFmBusy() || !remembered.valid) return false;
        const bool flag7 = PyCliIsFlag7() != 0;
        switch (remembered.kind) {
            case PT_SELECT_HERO: {
                uint32_t owner = 0;
                // A hero's selection id packs the owner's player id and the agent id together.
                // Only the owner matters here, so the second output is null; Act unpacks both.
                PtUnpackIds(remembered.id, &owner, nullptr);
                return owner == MsCliGetPlayerId();
            }
            case PT_SELECT_PLAYER:
                return remembered.id != MsCliGetPlayerId() && flag7;
            case PT_SELECT_HENCHMAN:
            case 5:
                return flag7;
        }
        return false;
    }

    // Works out whether the button is shown and enabled, from the party client and the remembered
    // selection. It must run again whenever one of these changes, since nothing is derived at
    // paint time.
    void Update() {
        if (mode == 0) {
            FrShow(frame, !pFmBusy());
            const bool on = RemoveAllowed();
            FrEnable(frame, on);
            uint32_t t = 1209;
            if (on && remembered.kind == 5) t = 1211;
            if (!on && remembered.valid)
                t = remembered.kind == PT_SELECT_HERO                         ? 51805
                    : (remembered.kind == PT_SELECT_PLAYER && PyCliIsFlag7()) ? 1209
                                                                              : 51806;
            tip = t;
            // Code 10 tells the panel that this button may have appeared or vanished. The panel
            // then lays out its children anew and passes the news to its own parent, because its
            // height may differ.
            FrNotifyParent(frame, 10, 0, 0);
        } else if (mode == 1) {
            // Leaving makes sense with at least two members, heroes and henchmen included, so this
            // visibility follows the member events as well as the session.
            FrShow(frame, pFmMembers() > 1 && !pFmBusy());
            tip = 39942;
            FrNotifyParent(frame, 10, 0, 0);
        } else {
            tip = 52266;
        }
    }

    // Carries out the button's action when the panel sends message 76. The remove button picks the
    // request by the kind of the remembered entry, because a hero, a henchman, a player and an
    // invitation each have their own call.
    void Act() {
        FrNotifyParent(frame, 9, 0, 0);
        if (mode == 0) {
            // Works on a copy, so that the entry stays the same through the switch even if one of
            // the calls leads to a new message 75.
            const PtSelection r = remembered;
            if (!r.valid) return;
            switch (r.kind) {
                case PT_SELECT_HENCHMAN:
                    ASSERTMSG(r.id != 0, "PtActionButton: no henchman");
                    PyCliKickHenchman(r.id);
                    break;
                case PT_SELECT_HERO: {
                    uint32_t owner = 0, agent = 0;
                    PtUnpackIds(r.id, &owner, &agent);
                    ASSERTMSG(owner && agent && owner == MsCliGetPlayerId(),
                              "PtActionButton: hero of another player");
                    // The party may list a hero the character client does not
                    // hold in play (yet): nothing to ask for then.
                    const CharCliActiveHero* h = CharCliHeroFindByAgent(agent);
                    // The kick is addressed by hero id, not by the agent id the selection carries,
                    // so the hero is looked up first. An id outside 1 to CHAR_HERO_ID_LAST is
                    // logged like a missing hero and no request goes out.
                    if (h && h->heroId >= 1 && h->heroId <= CHAR_HERO_ID_LAST)
                        CharCliHeroKickFromParty(h->heroId);
                    else
                        LogPrintfA(kLogError, "PtActionButton: hero %u is not in play", agent);
                    break;
                }
                case 5:
                    ASSERTMSG(r.id != 0, "PtActionButton: no invitation");
                    PyCliCancelInvite(r.id);
                    break;
                case PT_SELECT_PLAYER:
                    ASSERTMSG(r.id != 0, "PtActionButton: no player");
                    PyCliKickPlayer(r.id);
                    break;
            }
            // With the entry emptied, Update disables the button until the roster reports another
            // selection.
            remembered = PtSelection{};
            Update();
        } else if (mode == 1) {
            PyCliLeaveParty();
            CharCliHeroKickFromParty(38);
        } else if (mode == 3) {
            // The button does not know whether the search is open. It broadcasts a toggle and
            // leaves it to the receiver to open or close it.
            FrBroadcast(PT_EVENT_SEARCH_TOGGLE, 0, 0);
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case 75:
                if (mode == 0 && w) {
                    // The selection is copied out of the sender's memory, so the pointer need not
                    // outlive the message. Buttons of other modes ignore it.
                    remembered = *reinterpret_cast<const PtSelection*>(w);
                    Update();
                }
                return;
            case 76:
                Act();
                return;
            case PY_EVENT_FLAG7:
                // Flag 7 enters the rules of the remove button alone; the leave button's
                // visibility depends on the member count and the session.
                if (mode == 0) Update();
                return;
            case PY_EVENT_SESSION:
                Update();
                return;
            case PT_EVENT_SEARCH_DESTROYED:
            case PT_EVENT_SEARCH_CREATED:
                FrInvalidate(frame);
                return;
            default:
                // Member events change the count that the leave button is shown by. The remove
                // button does not react to them and keeps its remembered entry.
                if (mode == 1 && PtIsPartyEvent(msg->msgId)) Update();
                return;
        }
    }
};

// The button's mode comes with its procedure (a pushed handler has no
// create argument).
template <uint32_t M>
struct CFmActionOf : CFmAction {
    void OnCreate(FrWord) { Init(M); }
};

// ---- Invite panel ----------------------------------------------------------------------

struct CFmInvite {
    FrameId frame;
    // The time of the last accepted invite press in milliseconds, where 0 means there was none
    // yet.
    uint32_t lastInvite;
    // Kept as a member because its address goes up to the panel in notification 6 and on to the
    // remove button.
    PtSelection selection;
    uint32_t kind;  // 0 none, 1 agent, 2 player
    // Its meaning follows `kind`: an agent id for kind 1, a player number for kind 2, and 0 for
    // kind 0. The two must be set together.
    uint32_t candidate;

    FrameId Child(uint32_t c) const { return FrGetChild(frame, c); }

    void OnCreate(FrWord) {
        pFmNewRosterView(frame, 0x8300, PT_INVITE_CHILD_VIEW, 0x300);
        FrCreate(frame, 0x8100, PT_INVITE_CHILD_BUTTON, PtInviteButtonProc, 0, nullptr);
        const FrameId name = FrCreate(frame, 0x24b900, PT_INVITE_CHILD_NAME, UiCtlEdit, 0, nullptr);
        CtlSend68W(name, PY_NAME_CHARS + 1);
        // Sets the first state of the button and the name box, so both must have been created by
        // now. The events that follow only keep this state current.
        Candidate();
        for (const uint32_t e : {AV_EVENT_SELECTION, uint32_t{PY_EVENT_HENCHMAN_ADDED},
                                 uint32_t{PY_EVENT_HENCHMAN_REMOVED}, uint32_t{PY_EVENT_HERO_ADDED},
                                 uint32_t{PY_EVENT_HERO_REMOVED}, uint32_t{PY_EVENT_PLAYER_ADDED},
                                 uint32_t{PY_EVENT_PLAYER_REMOVED}, uint32_t{PY_EVENT_FLAG7},
                                 uint32_t{PY_EVENT_SESSION}})
            FrSubscribe(frame, e);
    }

    // Turns the current target into somebody who could be invited. A player number from
    // PtAgentCanJoin wins over the agent: number 12 gives kind 2 and candidate 12, while number 0
    // with target 40 gives kind 1 and candidate 40. No target, or one that can't join, leaves both
    // at 0.
    void Candidate() {
        const uint32_t target = AvGetTarget();
        uint32_t number = 0;
        kind = 0;
        candidate = 0;
        if (target && PtAgentCanJoin(target, &number)) {
            kind = number ? 2 : 1;
            candidate = number ? number : target;
        }
        Refresh();
    }

    // Inviting needs flag 7 and no active session. On maps of type 4 the size is not checked;
    // elsewhere both the whole party and its players must be below the map's limits. With a limit
    // of 8, a party of 7 may still invite and a party of 8 may not.
    bool Allowed() const {
        if (!PyCliIsFlag7() || pFmBusy()) return false;
        return pFmMapWord(kFmMapType) == 4 || (PtPartyGetSize(0) < pFmMapWord(kFmMapLimit) &&
                                               PyCliGetPlayerCount(0) < pFmMapWord(kFmMapPlayers));
    }

    // Brings the visibility, the enabled state and the hint in line with the party and the
    // candidate. It runs on each change of the typed text too, so the costly layout at the end is
    // done only when the visibility really changed.
    void Refresh() {
        const bool allowed = Allowed();
        const FrameId button = Child(PT_INVITE_CHILD_BUTTON), name = Child(PT_INVITE_CHILD_NAME);
        const bool before = FrIsVisible(button) && FrIsVisible(name);
        FrShow(button, allowed);
        FrShow(name, allowed);
        FrEnable(button, allowed && (CtlQuery66Zero(name) != 0 || kind != 0));
        EncodedText hint = nullptr;
        if (kind == 1) {
            const char16_t* n = CharCliAgentGetName(candidate);
            // An agent's name goes in as a plain string parameter, unlike the player's name below.
            // A missing or empty name falls back to text 704 in both cases.
            hint =
                n && *n ? TextEncodeFmt(8, TEXT_PARAM_STR1, n, TEXT_PARAM_END) : TextEncodeId(704);
        } else if (kind == 2) {
            // A player's name is an encoded literal already: text 8 nests it.
            const char16_t* n = CharCliPlayerGetName(PlayerOfNumber());
            hint =
                n && *n ? TextEncodeFmt(8, TEXT_PARAM_TEXT1, n, TEXT_PARAM_END) : TextEncodeId(704);
        }
        FrSendMsg(name, CTLEDIT_SETHINT, reinterpret_cast<FrWord>(hint), 0);
        // The button and the name box are shown and hidden together, and the space they take is
        // part of this panel's height, so its size has to be worked out again.
        if (before != allowed) {
            FrInvalidateLayout(frame);
            FrUpdateSize(frame);
        }
    }

    // The player id behind the candidate's player number: the number names
    // the agent's player in the character client.
    uint32_t PlayerOfNumber() const { return candidate; }

    void Invite() {
        const uint32_t now = TimeGetMs();
        // Presses within 1000 ms of the last accepted one are dropped. The unsigned subtraction
        // stays right when the clock wraps: from 0xFFFFFF00 to 0x100 it gives 0x200, or 512 ms,
        // which is still too soon.
        if (lastInvite && now - lastInvite < kFmInviteGapMs) return;
        // A clock reading of 0 is stored as 1, since 0 stands for no earlier invite. The time is
        // taken before the candidate is looked at, so a press that finds nobody to invite also
        // starts the gap.
        lastInvite = now ? now : 1;
        char16_t name[PY_NAME_CHARS + 1] = {};
        CtlEditGetText(Child(PT_INVITE_CHILD_NAME), PY_NAME_CHARS + 1, name);
        // A typed name goes before the target. The buffer starts zeroed and has room for the
        // terminator, so an empty box gives an empty string and the candidate is used instead.
        if (name[0]) {
            PyCliInviteByName(name);
        } else if (kind == 1) {
            ASSERTMSG(candidate != 0, "PtInvitePanel: no candidate");
            PyCliInviteHenchman(candidate);
        } else if (kind == 2) {
            ASSERTMSG(candidate != 0, "PtInvitePanel: no candidate");
            PyCliInvitePlayer(candidate);
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord l) {
        const uint32_t id = msg->msgId;
        if (id == AV_EVENT_SELECTION) {
            Candidate();
            return;
        }
        if (PtIsPartyEvent(id) || id == PY_EVENT_FLAG7 || id == PY_EVENT_SESSION) {
            // A party event whose first word is 0 makes the panel ask again whether the target can
            // join, as somebody may have just come in or left. Other events leave the candidate
            // alone and renew only what is shown.
            if (PtIsPartyEvent(id) && w == 0) Candidate();
            Refresh();
        }
        (void)l;
    }

    void OnNotify(const FrameNotify* n) {
        switch (n->childId) {
            case PT_INVITE_CHILD_BUTTON:
                if (n->code == PT_INVITE_BUTTON_NOTIFY_CLICK) Invite();
                return;
            case PT_INVITE_CHILD_NAME:
                if (n->code == CTLEDIT_NOTIFY_CHANGED) Refresh();
                if (n->code == CTLEDIT_NOTIFY_BLUR) {
                    // Leaving the box throws the typed name away. The button must then be judged
                    // again, because a candidate may now be the one thing that keeps it enabled.
                    CtlEditSetText(Child(PT_INVITE_CHILD_NAME), u"");
                    Refresh();
                }
                if (n->code == CTLEDIT_NOTIFY_ENTER) {
                    // The click must come before the focus is dropped. It runs through the
                    // button's notification to Invite, which reads the box; dropping the focus
                    // first would bring the blur that empties it, and the name would be lost.
                    FrSendMsg(Child(PT_INVITE_CHILD_BUTTON), PT_INVITE_BUTTON_CLICK, 0, 0);
                    FrSetFocus(0);
                }
                if (n->code == CTLEDIT_NOTIFY_ESCAPE || n->code == CTLEDIT_NOTIFY_TAB)
                    FrSetFocus(0);
                return;
            case PT_INVITE_CHILD_VIEW:
                if (n->code == 7 && n->word1) {
                    // The roster's selection is stored and sent up as code 6 with the member's
                    // address. The panel passes that pointer to the remove button, which makes its
                    // own copy.
                    selection = *reinterpret_cast<const PtSelection*>(n->word1);
                    FrNotifyParent(frame, 6, reinterpret_cast<FrWord>(&selection), 0);
                }
                if (n->code == 0x7fffffff) FrNotifyParent(frame, 7, 0, 0);
                return;
        }
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_CHILD_NOTIFY:
                OnNotify(reinterpret_cast<const FrameNotify*>(w));
                return;
            case FR_MSG_MEASURE: {
                const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
                const FrameId view = Child(PT_INVITE_CHILD_VIEW);
                // The roster is measured, not the view around it, so the wanted height is that of
                // the whole content. Without a view or a roster the height starts at 0.
                const FrameId roster = view ? CtlQuery7FFFFFFC(view) : 0;
                float h = roster ? FrMeasure(roster, FrSize{m->maxWidth, m->maxHeight}).height : 0;
                const FrameId button = Child(PT_INVITE_CHILD_BUTTON);
                if (FrIsVisible(button)) {
                    const float bh = FrMeasure(button, FrSize{m->maxWidth, m->maxHeight}).height;
                    const float nh =
                        FrMeasure(Child(PT_INVITE_CHILD_NAME), FrSize{m->maxWidth, m->maxHeight})
                            .height;
                    // The 2 is the gap that the layout leaves between this line and the roster. A
                    // roster of 100 with a button of 22 and a name box of 24 asks for 100 + 2 + 24
                    // = 126.
                    h += 2 + std::max(bh, nh);
                }
                m->size[0] = m->maxWidth;
                m->size[1] = h;
                return;
            }
            case FR_MSG_LAYOUT: {
                FrSize size{};
                FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
                const FrameId button = Child(PT_INVITE_CHILD_BUTTON);
                const FrameId name = Child(PT_INVITE_CHILD_NAME);
                float bottom = 0;
                if (FrIsVisible(button)) {
                    ASSERTMSG(FrIsVisible(name), "PtInvitePanel: invite button without name box");
                    const FrSize bs = FrMeasure(button, size);
                    const FrSize ns = FrMeasure(name, size);
                    const float line = std::max(bs.height, ns.height);
                    // The button keeps its width at the right edge and the name box takes the
                    // rest: in 200 with a button of 22 the box is 178 wide. Both get the height of
                    // the taller one.
                    FrSetPosition(button, FrPoint{size.width - bs.width, 0},
                                  FrSize{bs.width, line});
                    FrSetPosition(name, FrPoint{0, 0},
                                  FrSize{std::max(0.0f, size.width - bs.width), line});
                    bottom = line + 2;
                }
                // The view fills what is left after the invite line, or the whole panel while that
                // line is hidden. The bound keeps the height at 0 or more in a very low panel.
                FrSetPosition(Child(PT_INVITE_CHILD_VIEW), FrPoint{0, bottom},
                              FrSize{size.width, std::max(0.0f, size.height - bottom)});
                return;
            }
        }
    }
};

// ---- Join pane -------------------------------------------------------------------------

struct CFmJoin {
    FrameId frame;

    FrameId Child(uint32_t c) const { return FrGetChild(frame, c); }
    // The roster sits inside the view, which is child 0. The result is 0 while the view does not
    // exist, and the callers treat that as an empty roster.
    FrameId Roster() const {
        const FrameId v = Child(0);
        return v ? CtlQuery7FFFFFFC(v) : 0;
    }

    void OnCreate(FrWord) {
        FrCreate(frame, 0x8300, 1, UiCtlBtn, reinterpret_cast<FrWord>(TextEncodeId(1219)), nullptr);
        FrCreate(frame, 0x8300, 2, UiCtlBtn, reinterpret_cast<FrWord>(TextEncodeId(1220)), nullptr);
        FrEnable(Child(1), 0);
        FrEnable(Child(2), 0);
        // The view comes after the two buttons, so a notification from the roster while it is
        // being set up would find them in place for Update.
        pFmNewRosterView(frame, 0x8200, 0, PT_ROSTER_STYLE_INVITES);
        Update();
        FrSubscribe(frame, PY_EVENT_FLAG7);
    }

    // Asks the roster for its selection each time with message 64, so this pane holds no copy that
    // could grow old. The record starts zeroed, so a missing roster reads as no selection. The
    // result is the id of an entry of kind 4, or 0.
    uint32_t Selected() const {
        PtSelection s{};
        if (const FrameId r = Roster()) FrSendMsg(r, 64, reinterpret_cast<FrWord>(&s), 0);
        if (!s.valid) return 0;
        ASSERTMSG(s.kind == 4 && s.id != 0, "PtJoin: selection of another kind");
        return s.id;
    }

    // Both buttons are visible by flag 7 alone, so the pane's height does not jump with the
    // selection; a selected invitation is needed on top of that to enable them.
    void Update() {
        const bool flag7 = PyCliIsFlag7() != 0, any = Selected() != 0;
        for (const uint32_t c : {1u, 2u}) {
            FrShow(Child(c), flag7);
            FrEnable(Child(c), flag7 && any);
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord, FrWord) {
        if (msg->msgId == PY_EVENT_FLAG7) Update();
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                if ((n->childId == 1 || n->childId == 2) && n->code == 6) {
                    const uint32_t id = Selected();
                    if (id) {
                        if (n->childId == 1)
                            PyCliAcceptInvite(id);
                        else
                            PyCliDeclineInvite(id);
                    }
                    // Both buttons go dead after either one is pressed, so the same invitation is
                    // not answered twice. The next selection notice from the roster, or a change
                    // of flag 7, runs Update and can enable them again.
                    FrEnable(Child(1), 0);
                    FrEnable(Child(2), 0);
                }
                if (n->childId == 0 && n->code == 7) Update();
                // Code 6 from the roster goes up unchanged; its first word decides in the panel
                // whether this pane is shown.
                if (n->childId == 0 && n->code == 6) FrNotifyParent(frame, 6, n->word1, 0);
                return;
            }
            case FR_MSG_MEASURE: {
                const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
                const FrameId roster = Roster();
                float h = roster ? FrMeasure(roster, FrSize{m->maxWidth, m->maxHeight}).height : 0;
                float bh = 0;
                for (const uint32_t c : {1u, 2u})
                    if (FrIsVisible(Child(c)))
                        bh = std::max(
                            bh, FrMeasure(Child(c), FrSize{m->maxWidth, m->maxHeight}).height);
                m->size[0] = m->maxWidth;
                // The buttons stand side by side, so the taller one adds to the height, not their
                // sum. Hidden buttons add nothing.
                m->size[1] = h + bh;
                return;
            }
            case FR_MSG_LAYOUT: {
                FrSize size{};
                FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
                float x = size.width, bh = 0;
                // Places the buttons from the right edge inwards, so the decline button is
                // outermost and the accept button lies left of it. With a width of 300 and the
                // least width of 100 each, they start at x 200 and x 100.
                for (const uint32_t c : {2u, 1u}) {
                    if (!FrIsVisible(Child(c))) continue;
                    FrSize s = FrMeasure(Child(c), size);
                    s.width = std::max(s.width, 100.0f);
                    x -= s.width;
                    FrSetPosition(Child(c), FrPoint{x, 0}, s);
                    bh = std::max(bh, s.height);
                }
                FrSetPosition(Child(0), FrPoint{0, bh},
                              FrSize{size.width, std::max(0.0f, size.height - bh)});
                return;
            }
        }
    }
};

// ---- Formation panel -------------------------------------------------------------------

struct CFmPanel {
    FrameId frame;
    // An entry key held back because flag 6 was not set when it was chosen. The flag 6 event sends
    // and clears it, and a refusal drops it; 0 means no key.
    uint32_t storedKey;
    // The kFmState bits. Each change must be followed by UpdateStart, which is where the bits take
    // effect on the start button.
    uint32_t state;

    FrameId Child(uint32_t c) const { return FrGetChild(frame, c); }

    // Which children exist depends on the map and is settled here once: the start button, the
    // search button and the roster group are each optional. The code elsewhere therefore looks a
    // child up by id and checks it before use.
    void OnCreate(FrWord) {
        if (PtMapHasStartButton()) {
            const FrameId start =
                FrCreate(frame, 0x8300, PT_FORMATION_CHILD_START, UiCtlBtn, 0, nullptr);
            FrSetHandlerFlags(start, UiCtlBtn, 3, 0);
        }
        if (GmStartMenuIsEntryEnabled(14)) NewAction(PT_FORMATION_CHILD_SEARCH, 3);
        if (PtMapShowsRoster()) {
            const FrameId invite =
                FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, PT_FORMATION_CHILD_INVITE,
                         PtInvitePanelProc, 0, nullptr);
            FrPushHandler(invite, UiCtlFrameSkin, 0);
            NewAction(PT_FORMATION_CHILD_REMOVE, 0);
            NewAction(PT_FORMATION_CHILD_LEAVE, 1);
            const FrameId join = FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, PT_FORMATION_CHILD_JOIN,
                                          PtJoinProc, 0, nullptr);
            FrPushHandler(join, UiCtlFrameSkin, 0);
            // The pane stays hidden until its roster reports, through code 6, a nonzero word.
            FrShow(join, 0);
        }
        UpdateStart();
        PtSubscribePartyEvents(frame);
        for (const uint32_t e : std::initializer_list<uint32_t>{
                 uint32_t{PY_EVENT_REFUSED}, uint32_t{PY_EVENT_SESSION}, uint32_t{PY_EVENT_OPTIONS},
                 uint32_t{PY_EVENT_START_ANSWER}, uint32_t{PY_EVENT_FLAG6},
                 GM_MSTATUS_EVT_READY_PRESSED, uint32_t{PY_EVENT_FLAG7},
                 uint32_t{PT_EVENT_MODE_WORD}, uint32_t{PY_EVENT_MODE}})
            FrSubscribe(frame, e);
        UpdateModes();
    }

    // The difficulty mode pair exists while the character client's mode
    // word is set; it may be used while the party may make requests.
    void UpdateModes() {
        FrameId pair = Child(PT_FORMATION_CHILD_MODES);
        const bool want = CharCliGetModeWord() != 0;
        if (!want) {
            // The pair is destroyed, not hidden, when the mode word is cleared, and a missing pair
            // needs no new layout.
            if (pair) {
                FrDestroy(pair);
                FrInvalidateLayout(frame);
            }
            return;
        }
        if (!pair) {
            pair = FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, PT_FORMATION_CHILD_MODES,
                            PtModePairProc, 0, nullptr);
            FrInvalidateLayout(frame);
        }
        FrEnable(pair, PyCliIsFlag7() && !pFmBusy());
        // Sent on each call, not just for a new pair, because a mode event may have changed the
        // party's mode while the pair stayed in place.
        FrSendMsg(pair, PT_MODES_REFRESH, 0, 0);
    }

    // Stacks the action handler on a plain button, so one frame has both the button's behaviour
    // and the CFmAction state. That is why messages 75 and 76 can be sent straight to the button's
    // frame.
    void NewAction(uint32_t child, uint32_t mode) {
        const FrameId b = FrCreate(frame, 0x8300, child, UiCtlBtn, 0, nullptr);
        FrSetHandlerFlags(b, UiCtlBtn, 3, 0);
        FrPushHandler(b, PtActionButton(mode), 0);
    }

    // The start button: shown while requests may be made and the party
    // client is not busy, enabled while no start is pending or waiting.
    void UpdateStart() {
        const FrameId start = Child(PT_FORMATION_CHILD_START);
        // Maps without a start button have no such child. The event handlers can then change the
        // state and call this without checking first.
        if (!start) return;
        FrShow(start, PyCliIsFlag7() && !pFmBusy());
        // State 0 enables the button; 1, 2 and 3 disable it.
        FrEnable(start, (state & (kFmStateWaiting | kFmStatePending)) == 0);
        const uint32_t flags = pFmMapWord(kFmMapFlags), type = pFmMapWord(kFmMapType);
        uint32_t text = 0;
        // The first matching rule names the button. Flag bit 20 comes before the map type; after
        // it types 4 and 15 have their own texts, then type 9, then flag bit 18. Type 9 without
        // bit 20 thus gives 36701 whatever bit 18 says.
        if (flags & (1u << 20))
            text = 1214;
        else if (!PtMapIsType4Or15())
            text = type == 9 ? 36701 : (flags & (1u << 18)) ? 31436 : 31437;
        else
            text = type == 15 ? 61768 : 61767;
        CtlBtnSetText(start, TextEncodeId(text));
        FrInvalidateLayout(frame);
    }

    void Dialog(uint32_t child, EncodedText text) {
        // A dialog still open under the same child id is removed first, so the id names one dialog
        // at most. Button 6 is the one OnNotify acts on to go ahead; button 4 starts nothing.
        if (const FrameId old = Child(child)) FrDestroy(old);
        const FrameId d = FrCreate(frame, 0x25000, child, UiCtlMsgDlgSkin,
                                   reinterpret_cast<FrWord>(text), nullptr);
        FrPushHandler(d, UiCtlDlg, 0);
        FrSendMsg(d, DLGMSG_SETBUTTON6, reinterpret_cast<FrWord>(TextEncodeId(25)), 0);
        FrSendMsg(d, DLGMSG_SETBUTTON4, reinterpret_cast<FrWord>(TextEncodeId(26)), 0);
    }

    void Pressed() {
        const uint32_t flags = pFmMapWord(kFmMapFlags);
        const uint32_t size = PtPartyGetSize(0);
        // A warning comes first when the map sets bit 8 without bit 19 and the party is below the
        // map's short size. With a short size of 4, a party of 3 gets the dialog and one of 4
        // starts at once. Confirming leads to the same Start(1).
        if ((flags & 0x100) && !(flags & 0x80000) && size < pFmMapWord(kFmMapShortSize)) {
            Dialog(PT_FORMATION_CHILD_WARNING,
                   TextEncodeFmt(1223, TEXT_PARAM_TEXT1, TextEncodeId(pFmMapWord(kFmMapName)),
                                 TEXT_PARAM_NUM1, pFmMapWord(kFmMapLimit), TEXT_PARAM_NUM2, size,
                                 TEXT_PARAM_END));
            return;
        }
        Start(1);
    }

    // Sends the request that fits the map, or its cancel when such a start is already under way,
    // so one button serves both. The flag reaches only the enter request: 1 for a normal start, 0
    // after the answer dialog was confirmed.
    void Start(uint32_t flag) {
        const uint32_t flags = pFmMapWord(kFmMapFlags);
        if (PtMapIsType4Or15()) {
            // The bit is set before the request goes out here and in the other branches, so an
            // answer that came during the call would clear it and not be overwritten.
            state |= kFmStatePending;
            if (!PyCliIsFlag6())
                PyCliRequestStart();
            else
                PyCliRequestStartCancel();
        } else if (!(flags & (1u << 20))) {
            state |= kFmStatePending;
            if (!PyCliIsEnterPending())
                PyCliRequestEnter(flag);
            else
                PyCliRequestEnterCancel();
        } else if (!PyCliIsEnterPending()) {
            // Maps with flag bit 20 need an option chosen first. The state becomes waiting, not
            // pending, and the enter request follows later through PT_FORMATION_ENTER_MAP.
            state |= kFmStateWaiting;
            PyCliRequestOptions();
        } else {
            state |= kFmStatePending;
            PyCliRequestEnterCancel();
        }
        UpdateStart();
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            // The answer is 3 without a roster on this map, 4 while the join pane is visible, and
            // 2 otherwise. It changes as the pane comes and goes, so it should be asked for again
            // after notification 7.
            case PT_FORMATION_KIND:
                ASSERTMSG(w != 0, "PtFormation: no out word");
                *reinterpret_cast<uint32_t*>(w) =
                    !PtMapShowsRoster() ? 3
                    : Child(PT_FORMATION_CHILD_JOIN) && FrIsVisible(Child(PT_FORMATION_CHILD_JOIN))
                        ? 4
                        : 2;
                return;
            case PT_FORMATION_ENTER_MAP: {
                const auto* r = reinterpret_cast<const uint32_t*>(w);
                ASSERTMSG(r && r[0] < 877, "PtFormation: map out of range");
                // The choice is made, so waiting gives way to pending: state 1 becomes 2. The
                // button stays disabled throughout.
                state = (state & ~kFmStateWaiting) | kFmStatePending;
                PyCliRequestEnterMap(r[0], r[1], 0);
                UpdateStart();
                return;
            }
            case PT_FORMATION_WAITING:
                state = w ? (state | kFmStateWaiting) : (state & ~kFmStateWaiting);
                UpdateStart();
                return;
            case PY_EVENT_REFUSED:
                // The refused start will not set flag 6, so the held key is dropped; otherwise a
                // later, unrelated start would send it.
                storedKey = 0;
                state &= ~kFmStatePending;
                UpdateStart();
                return;
            case PY_EVENT_SESSION:
                state &= ~kFmStatePending;
                UpdateStart();
                return;
            case PY_EVENT_OPTIONS:
                // The request has been answered, but the party still has to choose, so pending
                // turns into waiting and the button remains disabled. The options go up to the
                // parent as code 6.
                state = (state & ~kFmStatePending) | kFmStateWaiting;
                UpdateStart();
                FrNotifyParent(frame, 6, w, 0);
                return;
            case PY_EVENT_START_ANSWER: {
                state &= ~kFmStatePending;
                UpdateStart();
                const auto* a = reinterpret_cast<const uintptr_t*>(w);
                // A dialog opens only while flag 7 is set, for a code other than 8 and with a text
                // to show. Its button 6 starts again with flag 0.
                if (a && PyCliIsFlag7() && a[1] != 8 && a[2])
                    Dialog(PT_FORMATION_CHILD_MESSAGE, reinterpret_cast<EncodedText>(a[2]));
                return;
            }
            case PY_EVENT_FLAG6:
                // A held key means the start was made for the sake of that entry, so the entry is
                // requested now and the key cleared, which keeps the next event from sending it
                // twice. Without a key, a first word of 1 broadcasts the wait.
                if (storedKey) {
                    PyCliRequestEntryByKey(storedKey);
                    storedKey = 0;
                } else if (w == 1) {
                    FrBroadcast(PT_EVENT_FORMATION_WAIT, 1, 0);
                }
                return;
            case GM_MSTATUS_EVT_READY_PRESSED:
                // An entry needs flag 6. Without it the key is held and the start button gets
                // message 64; the flag 6 event then picks the key up. With the flag already set
                // the request goes out at once and the wait is ended.
                if (!PyCliIsFlag6()) {
                    storedKey = static_cast<uint32_t>(w);
                    if (const FrameId start = Child(PT_FORMATION_CHILD_START)) CtlSend64(start);
                } else {
                    PyCliRequestEntryByKey(static_cast<uint32_t>(w));
                    FrBroadcast(PT_EVENT_FORMATION_WAIT, 0, 0);
                }
                return;
            case PY_EVENT_FLAG7:
                UpdateStart();
                UpdateModes();
                return;
            case PT_EVENT_MODE_WORD:
            case PY_EVENT_MODE:
                UpdateModes();
                return;
        }
    }

    void OnNotify(const FrameNotify* n) {
        switch (n->childId) {
            case PT_FORMATION_CHILD_START:
                if (n->code == 6) Pressed();
                return;
            case PT_FORMATION_CHILD_REMOVE:
            case PT_FORMATION_CHILD_LEAVE:
            case PT_FORMATION_CHILD_SEARCH:
                // The press goes back to the button that sent it, because the handler stacked on
                // that frame knows its mode and the remembered selection. The three buttons can
                // therefore share one case.
                if (n->code == 6) FrSendMsg(n->frame, 76, 0, 0);
                if (n->code == 10) {
                    FrInvalidateLayout(frame);
                    FrNotifyParent(frame, 8, 0, 0);
                }
                return;
            case PT_FORMATION_CHILD_INVITE:
                if (n->code == 6)
                    if (const FrameId remove = Child(PT_FORMATION_CHILD_REMOVE))
                        FrSendMsg(remove, 75, n->word1, 0);
                if (n->code == 7) FrNotifyParent(frame, 8, 0, 0);
                return;
            case PT_FORMATION_CHILD_JOIN:
                if (n->code == 6) {
                    // The roster's word shows or hides the pane. Since this also changes the
                    // answer to PT_FORMATION_KIND, the parent is told with code 7.
                    FrShow(Child(PT_FORMATION_CHILD_JOIN), n->word1 != 0);
                    FrInvalidateLayout(frame);
                    FrNotifyParent(frame, 7, 0, 0);
                }
                return;
            case PT_FORMATION_CHILD_MESSAGE:
                if (n->code == DLGMSG_NOTIFY_BTN6) Start(0);
                return;
            case PT_FORMATION_CHILD_WARNING:
                if (n->code == DLGMSG_NOTIFY_BTN6) Start(1);
                return;
        }
    }

    // Two edges close in on each other: `bottom` grows from 0 past the join pane and the buttons,
    // `top` shrinks from the height past the mode pair, and the invite panel gets the gap.
    // Example: height 400, font height 16 (g = 8), pair 24 and two buttons of 30 give top 368,
    // bottom 60 and an invite panel of 308.
    void Layout() {
        FrSize size{};
        FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
        const float g = FrGetFontHeight(frame) * 0.5f;
        float bottom = 0, top = size.height;
        const FrameId modes = Child(PT_FORMATION_CHILD_MODES);
        if (modes && FrIsVisible(modes)) {
            const FrSize ms = FrMeasure(modes, size);
            top -= g + ms.height;
            FrSetPosition(modes, FrPoint{(size.width - ms.width) / 2, top}, ms);
        }
        const FrameId join = Child(PT_FORMATION_CHILD_JOIN);
        if (join && FrIsVisible(join)) {
            const FrSize js = FrMeasure(join, size);
            bottom += g;
            FrSetPosition(join, FrPoint{0, bottom}, FrSize{size.width, js.height});
            bottom += js.height + g;
        }
        for (const uint32_t id : {PT_FORMATION_CHILD_SEARCH, PT_FORMATION_CHILD_START,
                                  PT_FORMATION_CHILD_LEAVE, PT_FORMATION_CHILD_REMOVE}) {
            const FrameId b = Child(id);
            if (!b || !FrIsVisible(b)) continue;
            FrSize s = FrMeasure(b, size);
            // At least 120 wide, but never wider than the panel, so the centred position can't
            // turn negative. In a panel of 200 a narrow button is 120 wide at x 40; in one of 100
            // it is 100 wide at x 0.
            s.width = std::min(size.width, std::max(s.width, kFmButtonMin));
            FrSetPosition(b, FrPoint{(size.width - s.width) / 2, bottom}, s);
            bottom += s.height;
        }
        // Placed last because both edges must be final. The bound gives height 0 when the other
        // children already fill the panel.
        if (const FrameId invite = Child(PT_FORMATION_CHILD_INVITE))
            FrSetPosition(invite, FrPoint{0, bottom},
                          FrSize{size.width, std::max(0.0f, top - bottom)});
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_CHILD_NOTIFY:
                OnNotify(reinterpret_cast<const FrameNotify*>(w));
                return;
            case FR_MSG_LAYOUT:
                Layout();
                return;
            case FR_MSG_MEASURE: {
                const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
                const FrSize limit{m->maxWidth, m->maxHeight};
                float h = 0, width = kFmButtonMin;
                const float g = FrGetFontHeight(frame) * 0.5f;
                // Adds up the heights of the visible children, with the same gaps around the join
                // pane and the mode pair that Layout uses. The start button adds one half line
                // more, which Layout leaves to the invite panel.
                for (const uint32_t id : {PT_FORMATION_CHILD_START, PT_FORMATION_CHILD_INVITE,
                                          PT_FORMATION_CHILD_SEARCH, PT_FORMATION_CHILD_REMOVE,
                                          PT_FORMATION_CHILD_LEAVE}) {
                    const FrameId c = Child(id);
                    if (!c || !FrIsVisible(c)) continue;
                    const FrSize s = FrMeasure(c, limit);
                    h += s.height + (id == PT_FORMATION_CHILD_START ? g : 0);
                    width = std::max(width, s.width);
                }
                const FrameId modes = Child(PT_FORMATION_CHILD_MODES);
                if (modes && FrIsVisible(modes)) h += g + FrMeasure(modes, limit).height;
                const FrameId join = Child(PT_FORMATION_CHILD_JOIN);
                if (join && FrIsVisible(join)) h += 2 * g + FrMeasure(join, limit).height;
                m->size[0] = std::min(m->maxWidth, width);
                m->size[1] = h;
                return;
            }
        }
    }
};

}  // namespace

uint32_t PtFormationProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CFmPanel>::Proc(msg, w, l);
}
uint32_t PtInvitePanelProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CFmInvite>::Proc(msg, w, l);
}
uint32_t PtJoinProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CFmJoin>::Proc(msg, w, l);
}
// Picks the procedure whose template argument carries the mode. There is one for 0, 1 and 3; any
// other value, mode 2 included, meets the assertion.
FrameProc PtActionButton(uint32_t mode) {
    switch (mode) {
        case 0:
            return CtlInstance<CFmActionOf<0>>::Proc;
        case 1:
            return CtlInstance<CFmActionOf<1>>::Proc;
        default:
            ASSERTMSG(mode == 3, "PtActionButton: mode out of range");
            return CtlInstance<CFmActionOf<3>>::Proc;
    }
}

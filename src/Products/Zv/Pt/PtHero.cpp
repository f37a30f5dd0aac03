// A player's hero rows (status bar and, for the controlled player's heroes,
// the commander button with the hero's number) and the controlled player's
// hero add list.
#include "Products/Zv/Pt/PtHero.h"

#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmHeroCommander.h"
#include "Products/Zv/Pt/PtButtons.h"
#include "Products/Zv/Pt/PtRoster.h"
#include "Products/Zv/Pt/PtRows.h"
#include "Products/Zv/Pt/PtUtil.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "client/game/CharCliHero.h"
#include "client/game/ConstChar.h"
#include "client/game/ConstMission.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"

namespace {

constexpr uint32_t kHrMouseEnabled = 17;
constexpr uint32_t kHrMsgSelected = 67;
// Button and indent are equally wide, so bars start at 20 + 2 = 22 whether or not a row has a
// button.
constexpr float kHrButtonSide = 20, kHrIndent = 20, kHrGap = 2;
// The commander window of a hero: asked whether open {agent, address of a
// result word}, and told as it closes and opens {agent}.

struct CHeroRow {
    FrameId frame;
    // Both ids are kept because they serve different messages: selections and the commander's
    // opened and closed events name the agent, while the requests to open or close name the hero.
    uint32_t agentId;
    uint32_t heroId;
    // Counted from 0, and -1 until PT_HERO_SET_SLOT arrives.
    int32_t slot;
    uint32_t ownerId;

    FrameId Bar() const { return FrGetChild(frame, 0); }
    FrameId Button() const { return FrGetChild(frame, 1); }

    // The word is the address of a pointer to the record, hence the double step. The ids are
    // copied out, so the row does not hold on to the party client's entry.
    void OnCreate(FrWord w) {
        const auto* r = w ? *reinterpret_cast<const PtMemberEvent* const*>(w) : nullptr;
        ASSERTMSG(r && r->entry, "PtHero: no hero record");
        const auto* h = static_cast<const PartyClient::Hero*>(r->entry);
        agentId = h->agentId;
        heroId = h->heroId;
        ownerId = h->ownerId;
        slot = -1;
        uint32_t style = PtStatusBarStyle(frame) | 0x300;
        if (MsCliGetInstanceType() == 0) style &= ~0x10000u;
        FrCreate(frame, style, 0, PtStatusBarProc, agentId, nullptr);
        FrSetMouseFlags(frame, FrIsEnabled(frame) ? kHrMouseEnabled : 0, 0);
        // Only the controlled player's heroes get child 1. From here on a nonzero Button() doubles
        // as the test for an own hero, in messages, measuring and layout.
        if (ownerId == MsCliGetPlayerId()) {
            const FrameId b =
                FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, 1, PtAgentCommanderBtn, 0, nullptr);
            // The commander window may already be open when the row is made, so it is asked
            // through a broadcast. If nobody answers, open stays 0 and the button starts
            // unchecked.
            uint32_t open = 0;
            FrBroadcast(GM_EVENT_COMMANDER_IS_OPEN, agentId, reinterpret_cast<FrWord>(&open));
            CtlSend65W(b, open ? 1 : 0);
            // Subscribed only in rows that have a button, which is what the assertion in
            // OnClassMsg relies on.
            FrSubscribe(frame, GM_EVENT_COMMANDER_CLOSED);
            FrSubscribe(frame, GM_EVENT_COMMANDER_OPENED);
        }
    }

    // Owner and agent packed together form the id that the selection message is compared with, so
    // both places must pack them in the same order.
    PtSelection Record(uint32_t valid) const {
        return PtSelection{PT_SELECT_HERO, valid, PtPackIds(ownerId, agentId)};
    }

    // A press on the row asks for selection and never for deselection. The record is a local,
    // valid only during the notification.
    void AskSelection() {
        const PtSelection r = Record(1);
        FrNotifyParent(frame, 7, reinterpret_cast<FrWord>(&r), 0);
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case PT_HERO_SET_SLOT:
                // The slot is stored even in rows without a button; where there is one, slot 2 is
                // shown as 3.
                slot = static_cast<int32_t>(w);
                if (const FrameId b = Button())
                    CtlBtnSetText(
                        b, TextEncodeFmt(4, TEXT_PARAM_NUM1, uint32_t(slot + 1), TEXT_PARAM_END));
                return;
            case 64: {
                // The highlight changes only through a record that names this hero, so clearing it
                // takes a record with the same id and valid 0. Records for other rows are ignored.
                const auto* r = reinterpret_cast<const PtSelection*>(w);
                if (r && r->kind == PT_SELECT_HERO && r->id == PtPackIds(ownerId, agentId))
                    FrSendMsg(Bar(), kHrMsgSelected, r->valid, 0);
                return;
            }
            case GM_EVENT_COMMANDER_CLOSED:
            case GM_EVENT_COMMANDER_OPENED:
                // The events reach every subscribed row, so each picks out its own agent. The
                // button then follows the window, however that was opened or closed.
                if (static_cast<uint32_t>(w) != agentId) return;
                ASSERTMSG(Button() != 0, "PtHero: commander event without a button");
                CtlSend65W(Button(), msg->msgId == GM_EVENT_COMMANDER_OPENED ? 1 : 0);
                return;
        }
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_ENABLE_CHANGED: {
                const uint32_t on = FrIsEnabled(frame);
                // Disabling must also drop the mouse flags, otherwise the row itself would keep
                // asking for selection while its bar is disabled.
                FrSetMouseFlags(frame, on ? kHrMouseEnabled : 0, on ? 0 : ~0u);
                FrEnable(Bar(), on);
                return;
            }
            case FR_MSG_MOUSE_DOWN:
                AskSelection();
                return;
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                if (n->childId == 0 && n->code == 6) {
                    // The bar sends the wanted state in its first word, so unlike a press on the
                    // row this can also ask for deselection.
                    const PtSelection r = Record(static_cast<uint32_t>(n->word1));
                    FrNotifyParent(frame, 7, reinterpret_cast<FrWord>(&r), 0);
                } else if (n->childId == 1 && n->code == CTLBTN_NOTIFY_CHECKED) {
                    // Sends the hero id, not the agent id that the opened and closed events bring
                    // back.
                    FrBroadcast(GM_EVENT_COMMANDER_OPEN, heroId, 0);
                } else if (n->childId == 1 && n->code == CTLBTN_NOTIFY_UNCHECKED) {
                    FrBroadcast(GM_EVENT_COMMANDER_CLOSE, heroId, 0);
                }
                return;
            }
            case FR_MSG_MEASURE: {
                auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
                // The bar is offered what remains beside the button or indent: of 200 units, 178.
                // The layout below uses the same sum, so a height measured here fits the width
                // given there.
                const float left = (Button() ? kHrButtonSide : kHrIndent) + kHrGap;
                const FrSize bar =
                    FrMeasure(Bar(), FrSize{std::max(0.0f, m->maxWidth - left), m->maxHeight});
                m->size[0] = m->maxWidth;
                // With a button the row is at least 20 high, even if the bar is lower.
                m->size[1] = std::max(bar.height, Button() ? kHrButtonSide : 0.0f);
                return;
            }
            case FR_MSG_LAYOUT: {
                // The button (or an indent as wide) on the left, the bar beside it.
                FrSize size{};
                FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
                float x = kHrIndent;
                if (const FrameId b = Button()) {
                    // Centres the button vertically: in a row 26 high it sits at (26 - 20) / 2 =
                    // 3.
                    FrSetPosition(b, FrPoint{0, (size.height - kHrButtonSide) / 2},
                                  FrSize{kHrButtonSide, kHrButtonSide});
                    x = kHrButtonSide;
                }
                x += kHrGap;
                // The clamp keeps the width from going negative in a frame narrower than 22.
                FrSetPosition(Bar(), FrPoint{x, 0},
                              FrSize{std::max(0.0f, size.width - x), size.height});
                return;
            }
        }
    }
};

// ---- Hero add list -----------------------------------------------------------------------

constexpr uint32_t kHrPoolHero = 0, kHrPoolAgent = 1, kHrPoolLevel = 2, kHrPoolPrimary = 3,
                   kHrPoolSecondary = 4, kHrPoolCustom = 9, kHrPoolName = 20;
// Counts 16-bit characters, while kHrPoolName is an index in 32-bit words: the name starts at byte
// 80 of the record and takes up to 40 bytes.
constexpr uint32_t kHrHeroNameChars = 20;

// "W/Mo20 Name": the profession label and the hero's constant or own name.
EncodedText pHeroLabel(const uint32_t* r) {
    const EncodedText label =
        PtProfessionLabel(r[kHrPoolPrimary], r[kHrPoolSecondary], int32_t(r[kHrPoolLevel]));
    if (r[kHrPoolCustom]) {
        // One character longer than the longest name and zeroed, so a name that fills all 20
        // places without a terminator still ends properly.
        char16_t name[kHrHeroNameChars + 1] = {};
        const auto* chars = reinterpret_cast<const char16_t*>(r + kHrPoolName);
        for (uint32_t i = 0; i < kHrHeroNameChars && chars[i]; ++i) name[i] = chars[i];
        return TextEncodeFmt(1222, TEXT_PARAM_TEXT1, label, TEXT_PARAM_STR2, name, TEXT_PARAM_END);
    }
    const uint32_t hero = r[kHrPoolHero];
    // The id is checked against the last known hero before the table is read. An unknown id or
    // missing row falls back to a fixed text instead of failing.
    const uint32_t* row = hero <= CHAR_HERO_ID_LAST ? ConstHeroGet(hero) : nullptr;
    return TextEncodeFmt(1222, TEXT_PARAM_TEXT1, label, TEXT_PARAM_TEXT2,
                         TextEncodeId(row ? row[3] : 100267), TEXT_PARAM_END);
}

// The list is rebuilt from the pool on each change rather than patched. Each item carries its hero
// id as value, with 0 for the prompt, and whether the list is shown is decided separately in
// Update.
struct CHeroAddList {
    FrameId frame;

    FrameId List() const { return FrGetChild(frame, 0); }

    void OnCreate(FrWord) {
        const FrameId list = FrCreate(frame, 0xb00, 0, CtlDropListProc, 0, nullptr);
        FrPushHandler(list, UiCtlDropListSkin, 0);
        const float rows = 150.0f;
        FrSendMsg(list, CTLDROPLIST_SETMAXHEIGHT, reinterpret_cast<FrWord>(&rows), 0);
        for (const uint32_t e : std::initializer_list<uint32_t>{
                 CHAR_EVENT_HERO_ACTIVE, CHAR_EVENT_HERO_POOL_ADDED, CHAR_EVENT_HERO_LEFT,
                 CHAR_EVENT_HERO_DATA, CHAR_EVENT_HERO_DATA2})
            FrSubscribe(frame, e);
        PtSubscribePartyEvents(frame);
        Fill();
        Update();
    }

    // Item 0 asks for a choice; then the pool's heroes not in play, by
    // primary profession 1-10, marked heroes as disabled items.
    void Fill() {
        const FrameId list = List();
        // Cleared first, since every refill starts from nothing. The pool is walked once per
        // profession with a fresh cursor, so heroes of one profession keep the pool's order, and a
        // hero whose primary profession is outside the loop's range is not listed.
        FrSendMsg(list, CTLDROPLIST_CLEAR, 0, 0);
        CtlDropListAddItem(list, TextEncodeId(50539), 0);
        for (uint32_t p = 1; p < CONST_PROFESSIONS; ++p) {
            uint32_t cursor = 0;
            while (const uint32_t* r = CharCliHeroEnumPool(&cursor)) {
                if (r[kHrPoolAgent] != 0 || r[kHrPoolPrimary] != p) continue;
                if (CharCliHeroIsFlagged(r[kHrPoolHero]))
                    CtlDropListAddDisabledItem(list, pHeroLabel(r), r[kHrPoolHero]);
                else
                    CtlDropListAddItem(list, pHeroLabel(r), r[kHrPoolHero]);
            }
        }
        // Goes back to the prompt. Should the list report this selection too, its value 0 makes
        // the handler below ignore it.
        FrSendMsg(list, CTLDROPLIST_SELECT, 0, 0);
    }

    void Update() {
        const bool show = PtHeroAddListFits() && !PyCliIsSessionActive();
        // Stops here when nothing changes, which spares the parent row a new layout on every party
        // event.
        if ((FrIsVisible(frame) != 0) == show) return;
        FrShow(frame, show);
        // Showing or hiding the list changes the height the parent row needs, so the parent is
        // measured again.
        if (const FrameId row = FrGetParent(frame)) {
            FrInvalidateLayout(row);
            FrUpdateSize(row);
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case PT_HERO_ADD_UPDATE:
                Update();
                return;
            // These events change both which heroes are offered and how many are active, so items
            // and visibility are both redone. The data events below affect only the items.
            case CHAR_EVENT_HERO_ACTIVE:
            case CHAR_EVENT_HERO_POOL_ADDED:
            case CHAR_EVENT_HERO_LEFT:
                Fill();
                Update();
                return;
            case CHAR_EVENT_HERO_DATA:
            case CHAR_EVENT_HERO_DATA2:
                Fill();
                return;
        }
        // Party events of the own party change the room left.
        if (PtIsPartyEvent(msg->msgId)) {
            // The removal event brings the address of the party id, the others the id itself. A
            // null address becomes ~0u, which does not match the own party's 0.
            const uint32_t party = msg->msgId == PY_EVENT_HERO_REMOVED
                                       ? (w ? *reinterpret_cast<const uint32_t*>(w) : ~0u)
                                       : static_cast<uint32_t>(w);
            if (party == 0) Update();
        }
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                if (n->childId != 0 || n->code != CTLDROPLIST_NOTIFY_SELECTED) return;
                // The notification names the item, so it is first turned into the item's value.
                // The prompt yields 0 and is dropped. Nothing is changed locally; the list is
                // refilled when a hero event arrives.
                const uint32_t hero = CtlQuery72Args(List(), static_cast<uint32_t>(n->word1));
                if (hero && hero <= CHAR_HERO_ID_LAST) CharCliHeroAddToParty(hero);
                return;
            }
            case FR_MSG_MEASURE: {
                auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
                // Keeps the same indent as the layout: of 200 units the list gets 180 and starts
                // at 20.
                const FrSize s = FrMeasure(
                    List(), FrSize{std::max(0.0f, m->maxWidth - kHrIndent), m->maxHeight});
                m->size[0] = m->maxWidth;
                m->size[1] = s.height;
                return;
            }
            case FR_MSG_LAYOUT: {
                FrSize size{};
                FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
                FrSetPosition(List(), FrPoint{kHrIndent, 0},
                              FrSize{std::max(0.0f, size.width - kHrIndent), size.height});
                return;
            }
        }
    }
};

}  // namespace

// Two separate limits must both leave room: the party size against the map's limit, and the active
// heroes against the lower of the player's limit and 7. With a limit of 9 the seventh hero is the
// last; with a limit of 3 the third is.
uint32_t PtHeroAddListFits() {
    return PtPartyGetSize(0) < PtMapGetPartyLimit() &&
           CharCliHeroGetActiveCount() <
               std::min(CharCliHeroGetLimit(), uint32_t{PT_HEROES_PER_PLAYER});
}

uint32_t PtHeroRowProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CHeroRow>::Proc(msg, w, l);
}

uint32_t PtHeroAddListProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CHeroAddList>::Proc(msg, w, l);
}

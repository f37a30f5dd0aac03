// A row of the roster's invitation lists: the other party's first player,
// its size and member tip when it has more than one member, and the
// selection highlight.
#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvSelect.h"
#include "Products/Zv/Gm/GmAgentIcon.h"
#include "Products/Zv/Gm/GmCtlSelection.h"
#include "Products/Zv/Pt/PtRoster.h"
#include "Products/Zv/Pt/PtUtil.h"
#include "Products/Zv/Ui/UiTip.h"
#include "client/game/CharCli.h"
#include "client/game/PyCli.h"
#include "Products/Zv/Gm/GmView.h"

namespace {

constexpr uint32_t kPeSelected = 0xFFFFEAB8u, kPePlain = 0xFFF0F0F0u;
// The kinds have to equal kSelectInvite and kSelectSent of the roster, which finds the list of a
// row by them when it handles a selection record.
constexpr uint32_t kPeSelectInvite = 4, kPeSelectSent = 5;

// A plain string as a literal text; text 704 when it is empty.
EncodedText pPeName(const char16_t* name) {
    return name && *name ? TextEncodeFmt(8, TEXT_PARAM_STR1, name, TEXT_PARAM_END)
                         : TextEncodeId(704);
}

// The tag may lie in the local buffer, so it is encoded here while the buffer still lives. Without
// a tag the text gets an empty string, not null.
EncodedText pPeLabel(uint32_t agentId) {
    Array<char16_t> buffer;
    const char16_t* tag = GmAgentIconTag(agentId, buffer);
    return TextEncodeFmt(8, TEXT_PARAM_STR1, tag ? tag : u"", TEXT_PARAM_END);
}

// The label goes in as the first text and the name as the second, so a text id passed here needs
// places for both.
EncodedText pPeLine(uint32_t textId, uint32_t agentId, const char16_t* name) {
    return TextEncodeFmt(textId, TEXT_PARAM_TEXT1, pPeLabel(agentId), TEXT_PARAM_TEXT2,
                         pPeName(name), TEXT_PARAM_END);
}

// A null list becomes the line itself; later lines follow text 2 as a separator. Three lines give
// line, 2, line, 2, line, with none at the end.
void pPeAppend(EncodedText* list, EncodedText line) {
    *list = *list ? TextConcat(TextAppendId(*list, 2), line) : line;
}

// The row never marks itself. A click or a matching target only asks through AskSelection, and the
// highlight changes when message 64 comes back from the roster. partyId is set at creation and
// stays the key by which events and selection records are matched.
struct CPartyEntry {
    FrameId frame;
    uint32_t partyId;

    FrameId Child(uint32_t c) const { return FrGetChild(frame, c); }
    // The style tells the two kinds apart: the roster creates received invitations with
    // PT_ROSTER_STYLE_INVITES and sent ones with style 0.
    uint32_t Kind() const {
        return FrTestStyle(frame, PT_ROSTER_STYLE_INVITES) ? kPeSelectInvite : kPeSelectSent;
    }

    void OnCreate(FrWord w) {
        ASSERTMSG(w != 0, "PtPartyEntry: no entry id");
        // The creation word is the address of a word that holds the party id, not the id itself.
        partyId = static_cast<uint32_t>(*reinterpret_cast<const FrWord*>(w));
        const FrameId hl = FrCreate(frame, 0, 1, GmCtlSelectionProc, 0, u"Selection");
        FrSetZOrder(hl, -1);
        FrCreate(frame, GM_ICON_CHARACTER, 0, GmAgentIconCtl, 0, u"NameProf");
        FrCreate(frame, 0x22000, 2, CtlTextProc, 0, u"TxtCount");
        // The children (0 name, 1 highlight, 2 count) lose their mouse flags, which leaves the
        // mouse to the row as a whole.
        for (const uint32_t c : {0u, 1u, 2u}) FrSetMouseFlags(Child(c), 0, ~0u);
        FrSetMouseFlags(frame, 17, 0);
        Count();
        Leader();
        // Asked once here for an agent that was selected before the row existed. These three calls
        // need partyId and the children, so they stay after both.
        Target();
        PtSubscribePartyEvents(frame);
        FrSubscribe(frame, AV_EVENT_SELECTION);
    }

    // The size is in bytes and includes the terminator: 10 characters give (10 + 1) * 2 = 22. A
    // null text leaves the present tip alone.
    void SetTip() {
        const EncodedText t = PtPartyEntryTip(partyId);
        if (t) FrSetTip(frame, 0, UiTipText, t, (StrLenW(t) + 1) * sizeof(char16_t));
    }

    // A selected agent that is a player of this party selects the row.
    void Target() {
        const uint32_t target = AvGetTarget();
        const uint32_t number = target ? AvGetPlayerNumber(target) : 0;
        uint32_t index = 0;
        if (number && PyCliFindPlayer(partyId, number, &index)) AskSelection();
    }

    // A party of one shows no count and has no tip. A missing tip is made here, but an existing
    // one is not rebuilt; OnClassMsg does that when members change.
    void Count() {
        const uint32_t size = PtPartyGetSize(partyId);
        const FrameId count = Child(2);
        FrShow(count, size >= 2);
        if (size < 2)
            FrClearTip(frame);
        else if (!FrHasTip(frame))
            SetTip();
        if (size >= 2)
            CtlTextSetText(count, TextEncodeFmt(1221, TEXT_PARAM_NUM1, size, TEXT_PARAM_END));
        FrSetForm(frame, size >= 2 ? u"PartyEntry" : u"PartyEntry-NoCount");
        // The layout gives the name the room that a hidden count leaves free, so it has to run
        // again after the count is shown or hidden.
        FrInvalidateLayout(frame);
    }

    // The party's first player, named as a plain text.
    void Leader() {
        // Index 0 is the first player. With no player the name stays as it was.
        const PartyClient::Player* p = PyCliGetPlayer(partyId, 0);
        if (p) FrSendMsg(Child(0), GM_ICON_SHOW_PLAYER, p->playerId, 0);
    }

    // The record lives on the stack, so the receiver has to copy it during the call, as the
    // roster's Select does.
    void AskSelection() {
        PtSelection r{Kind(), 1, partyId};
        FrNotifyParent(frame, 7, reinterpret_cast<FrWord>(&r), 0);
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord l) {
        if (msg->msgId == 64) {
            const auto* r = reinterpret_cast<const PtSelection*>(w);
            if (!r || r->id != partyId || r->kind != Kind()) return;
            // Selection uses state B and the pointer state A, so the pointer leaving the row does
            // not take the selection mark away.
            FrSendMsg(Child(1), GM_SELECTION_SET_B, r->valid, 0);
            uint32_t colour = r->valid ? kPeSelected : kPePlain;
            FrSendMsg(Child(0), GM_ICON_SET_COLOUR, reinterpret_cast<FrWord>(&colour), 0);
            FrSendMsg(Child(2), CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&colour), 0);
            return;
        }
        if (msg->msgId == AV_EVENT_SELECTION) {
            Target();
            return;
        }
        // A removed hero comes as the address of its record {party id, agent, owner}.
        const uint32_t party = msg->msgId == PY_EVENT_HERO_REMOVED
                                   ? (w ? *reinterpret_cast<const uint32_t*>(w) : ~0u)
                                   : static_cast<uint32_t>(w);
        // Count runs first because it drops the tip of a party that shrank to one; the test below
        // then rebuilds only a tip that remains. The range test relies on the order of the event
        // ids: an id placed between its two ends would rebuild the tip too.
        if (PtIsPartyEvent(msg->msgId) && party == partyId) {
            Count();
            const uint32_t id = msg->msgId;
            if (FrHasTip(frame) &&
                ((id >= PY_EVENT_HENCHMAN_ADDED && id <= PY_EVENT_HERO_REMOVED) ||
                 id == PY_EVENT_PLAYER_ADDED || id == PY_EVENT_PLAYER_REMOVED))
                SetTip();
            if (msg->msgId == PY_EVENT_PLAYER_REMOVED || msg->msgId == PY_EVENT_PLAYER_ADDED)
                Leader();
        }
        (void)l;
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_MOUSE_DOWN: {
                const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
                if (!m || m->button != 0) return;
                // A set low bit of dbl sends 3, otherwise 6. A party without a first player sends
                // no broadcast but still asks for the selection.
                if (const PartyClient::Player* p = PyCliGetPlayer(partyId, 0))
                    FrBroadcast(GM_EVENT_PLAYER_CHOSEN, (m->dbl & 1) ? 3 : 6, p->playerId);
                AskSelection();
                return;
            }
            case FR_MSG_MOUSE_OVER:  // word 1: the pointer came (1) or left (0)
                FrSendMsg(Child(1), GM_SELECTION_SET_A, w != 0, 0);
                return;
            case FR_MSG_RECT_CHANGED: {
                // The tip opens on the side of the screen with more room.
                FrSize s{};
                FrGetGeometry(frame, nullptr, &s, nullptr, nullptr);
                // The middle of the row decides: on a screen 1920 wide, 300 is below 960 and gives
                // 10 then 12, while 1500 gives 12 then 10.
                const FrPoint at = FrMapPoint(frame, FrPoint{s.width / 2, 0}, 0);
                const bool left = at.x < FrRectGetScreen().width / 2;
                FrSetTipPlacement(frame, left ? 10 : 12, left ? 12 : 10, FrPoint{0, 0});
                return;
            }
            case FR_MSG_MEASURE: {
                const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
                const FrSize s = FrMeasure(Child(0), FrSize{m->maxWidth, m->maxHeight});
                m->size[0] = m->maxWidth;
                // The 4 is the margin of 2 above and below that the layout takes off again: a name
                // 20 high makes a row of 24.
                m->size[1] = s.height + 4;
                return;
            }
            case FR_MSG_LAYOUT: {
                FrSize size{};
                FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
                FrSetPosition(Child(1), FrPoint{0, 0}, size);
                // With width 200 and a count 30 wide, right goes from 198 to 168: the count spans
                // 168 to 198, and the name starts at 2 with width 164, which leaves a gap of 2.
                // Without a count the name gets 194. A row too narrow gives width 0, not a
                // negative one.
                float right = size.width - 2;
                if (FrIsVisible(Child(2))) {
                    const FrSize cs = FrMeasure(Child(2), size);
                    right -= cs.width;
                    FrSetPosition(Child(2), FrPoint{right, 2}, FrSize{cs.width, size.height - 4});
                }
                FrSetPosition(Child(0), FrPoint{2, 2},
                              FrSize{right > 4 ? right - 4 : 0, size.height - 4});
                return;
            }
        }
    }
};

}  // namespace

// Each player is followed by the heroes that player owns, and henchmen come last. The result is
// null when no line was added, which SetTip tests for.
EncodedText PtPartyEntryTip(uint32_t partyId) {
    EncodedText list = nullptr;
    for (uint32_t i = 0; const PartyClient::Player* p = PyCliGetPlayer(partyId, i); ++i) {
        pPeAppend(&list, pPeLine(1222, CharCliPlayerGetAgentId(p->playerId),
                                 CharCliPlayerGetNameString(p->playerId)));
        for (uint32_t k = 0; const PartyClient::Hero* h = PyCliGetHero(partyId, k); ++k)
            if (h->ownerId == p->playerId)
                pPeAppend(&list, pPeLine(50540, h->agentId, CharCliAgentGetName(h->agentId)));
    }
    for (uint32_t i = 0; const PartyClient::Henchman* h = PyCliGetHenchman(partyId, i); ++i) {
        // The extra zeroed element ends the name even when it fills all PY_NAME_CHARS places.
        char16_t name[PY_NAME_CHARS + 1] = {};
        for (uint32_t c = 0; c < PY_NAME_CHARS && h->name[c]; ++c) name[c] = h->name[c];
        pPeAppend(&list, pPeLine(1222, h->agentId, name));
    }
    return list;
}

uint32_t PtPartyEntryProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CPartyEntry>::Proc(msg, w, l);
}

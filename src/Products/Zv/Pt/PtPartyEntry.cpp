// A row of the roster's invitation lists: the other party's first player,
// its size when it has more than one member, and the selection highlight.
#include "Base/rtl/EdAssert.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmCtlSelection.h"
#include "Products/Zv/Pt/PtRoster.h"
#include "Products/Zv/Pt/PtUtil.h"
#include "client/game/CharCli.h"
#include "client/game/PyCli.h"

namespace {

constexpr uint32_t kPeSelected = 0xFFFFEAB8u, kPePlain = 0xFFF0F0F0u;
constexpr uint32_t kPeSelectInvite = 4, kPeSelectSent = 5;

struct CPartyEntry {
    FrameId frame;
    uint32_t partyId;

    FrameId Child(uint32_t c) const { return FrGetChild(frame, c); }
    uint32_t Kind() const {
        return FrTestStyle(frame, PT_ROSTER_STYLE_INVITES) ? kPeSelectInvite : kPeSelectSent;
    }

    void OnCreate(FrWord w) {
        ASSERTMSG(w != 0, "PtPartyEntry: no entry id");
        partyId = static_cast<uint32_t>(*reinterpret_cast<const FrWord*>(w));
        const FrameId hl = FrCreate(frame, 0, 1, GmCtlSelectionProc, 0, u"Selection");
        FrSetZOrder(hl, -1);
        FrCreate(frame, 0x2000, 0, CtlTextProc, 0, u"NameProf");
        FrCreate(frame, 0x22000, 2, CtlTextProc, 0, u"TxtCount");
        for (const uint32_t c : {0u, 1u, 2u}) FrSetMouseFlags(Child(c), 0, ~0u);
        FrSetMouseFlags(frame, 17, 0);
        Count();
        Leader();
        PtSubscribePartyEvents(frame);
    }

    void Count() {
        const uint32_t size = PtPartyGetSize(partyId);
        const FrameId count = Child(2);
        FrShow(count, size >= 2);
        if (size >= 2)
            CtlTextSetText(count, TextEncodeFmt(1221, TEXT_PARAM_NUM1, size, TEXT_PARAM_END));
        FrSetForm(frame, size >= 2 ? u"PartyEntry" : u"PartyEntry-NoCount");
        FrInvalidateLayout(frame);
    }

    // The party's first player, named as a plain text.
    void Leader() {
        const PartyClient::Player* p = PyCliGetPlayer(partyId, 0);
        if (!p) return;
        const char16_t* name = CharCliPlayerGetNameString(p->playerId);
        CtlTextSetText(Child(0),
                       TextEncodeFmt(8, TEXT_PARAM_STR1, name ? name : u"", TEXT_PARAM_END));
    }

    void AskSelection() {
        PtSelection r{Kind(), 1, partyId};
        FrNotifyParent(frame, 7, reinterpret_cast<FrWord>(&r), 0);
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord l) {
        if (msg->msgId == 64) {
            const auto* r = reinterpret_cast<const PtSelection*>(w);
            if (!r || r->id != partyId || r->kind != Kind()) return;
            FrSendMsg(Child(1), GM_SELECTION_SET_B, r->valid, 0);
            uint32_t colour = r->valid ? kPeSelected : kPePlain;
            for (const uint32_t c : {0u, 2u})
                FrSendMsg(Child(c), CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&colour), 0);
            return;
        }
        if (PtIsPartyEvent(msg->msgId) && static_cast<uint32_t>(w) == partyId) {
            Count();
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
                if (const PartyClient::Player* p = PyCliGetPlayer(partyId, 0))
                    FrBroadcast(0x100000b1, m->dbl ? 3 : 6, p->playerId);
                AskSelection();
                return;
            }
            case FR_MSG_MOUSE_OVER:
                FrSendMsg(Child(1), GM_SELECTION_SET_A,
                          reinterpret_cast<const FrameMouseMsg*>(w)->button, 0);
                return;
            case FR_MSG_MEASURE: {
                const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
                const FrSize s = FrMeasure(Child(0), FrSize{m->maxWidth, m->maxHeight});
                m->size[0] = m->maxWidth;
                m->size[1] = s.height + 4;
                return;
            }
            case FR_MSG_LAYOUT: {
                FrSize size{};
                FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
                FrSetPosition(Child(1), FrPoint{0, 0}, size);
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

uint32_t PtPartyEntryProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CPartyEntry>::Proc(msg, w, l);
}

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
#include "Products/Zv/Pt/PtButtons.h"
#include "Products/Zv/Pt/PtRoster.h"
#include "Products/Zv/Pt/PtUtil.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliHero.h"
#include "client/game/PyCli.h"

namespace {

FrameProc& pAgentStatusProc() {
    static FrameProc proc = nullptr;
    return proc;
}

constexpr uint32_t kMouseEnabled = 17;
constexpr uint32_t kMsgAbsent = 65, kMsgPlayer = 66, kMsgSelected = 67;
constexpr float kRowHeight = 20;

uint32_t pNameLength(const char16_t* name) {
    uint32_t n = 0;
    while (n < PY_NAME_CHARS && name[n]) ++n;
    return n;
}

// The status bar: the agent status display when the program has one, else
// the member's name as text.
struct CStatusBar {
    FrameId frame;
    uint32_t agentId;

    FrameId Content() const { return FrGetChild(frame, 0); }

    void OnCreate(FrWord w) {
        agentId = w ? static_cast<uint32_t>(*reinterpret_cast<const FrWord*>(w)) : 0;
        if (const FrameProc status = pAgentStatusProc())
            FrCreate(frame, 0x300, 0, status, agentId, nullptr);
        else
            FrCreate(frame, 0x300, 0, CtlTextProc, 0, nullptr);
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord l) {
        const FrameId c = Content();
        if (!c) return;
        if (pAgentStatusProc()) {
            FrSendMsg(c, msg->msgId, w, l);
            return;
        }
        if (msg->msgId == kMsgPlayer) {
            const char16_t* name = CharCliPlayerGetNameString(static_cast<uint32_t>(w));
            CtlTextSetPlain(c, name ? name : u"");
        } else if (msg->msgId == kMsgAbsent) {
            // An absent member's name is dimmed.
            FrSetAlpha(c, w ? 1.0f : 0.5f);
        }
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_MEASURE) {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            float h = kRowHeight;
            if (const FrameId c = Content())
                h = FrMeasure(c, FrSize{m->maxWidth, m->maxHeight}).height;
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
    PtSelection self;
    uint32_t selected;

    void Begin(uint32_t kind, uint32_t id, uint32_t agentId) {
        self = PtSelection{kind, 1, id};
        FrCreate(frame, PtStatusBarStyle(frame) | 0x300, 0, PtStatusBarProc, agentId, nullptr);
        FrSetMouseFlags(frame, FrIsEnabled(frame) ? kMouseEnabled : 0, 0);
    }

    FrameId Bar() const { return FrGetChild(frame, 0); }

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
                FrSetMouseFlags(frame, on ? kMouseEnabled : 0, on ? 0 : ~0u);
                if (const FrameId bar = Bar()) FrEnable(bar, on);
                return;
            }
            case FR_MSG_MOUSE_DOWN:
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

struct CPlayerRow : CMemberRow {
    void OnCreate(FrWord w) {
        const auto* r = w ? *reinterpret_cast<const PtMemberEvent* const*>(w) : nullptr;
        ASSERTMSG(r && r->entry, "PtPlayerRow: no member record");
        const auto* p = static_cast<const PartyClient::Player*>(r->entry);
        Begin(PT_SELECT_PLAYER, p->playerId, 0);
        FrSendMsg(Bar(), kMsgPlayer, p->playerId, 0);
        if (!(p->flags & 1)) FrSendMsg(Bar(), kMsgAbsent, 0, 0);
    }
};

struct CHenchmanRow : CMemberRow {
    void OnCreate(FrWord w) {
        const auto* r = w ? *reinterpret_cast<const PtMemberEvent* const*>(w) : nullptr;
        ASSERTMSG(r && r->entry, "PtHenchmanRow: no member record");
        const auto* h = static_cast<const PartyClient::Henchman*>(r->entry);
        Begin(PT_SELECT_HENCHMAN, h->agentId, h->agentId);
        // The server's name field may be full without a terminator.
        if (!pAgentStatusProc())
            CtlTextSetPlain(FrGetChild(Bar(), 0),
                            std::u16string(h->name, pNameLength(h->name)).c_str());
    }
};

// Pet events: 0x100001a9 / 0x100001ac a pet's commander window closed /
// opened, 0x100001a2 {agent, address of a word} asks a pet's number,
// 0x100001aa the same asks whether its window is open, 0x100001ab / 0x100001a8
// open / close it.
constexpr uint32_t kPetDataChanged = 0x10000049, kPetClosed = 0x100001a9, kPetOpened = 0x100001ac,
                   kPetNumber = 0x100001a2, kPetIsOpen = 0x100001aa, kPetOpen = 0x100001ab,
                   kPetClose = 0x100001a8;

struct CTeamAgentRow : CMemberRow {
    uint32_t agentId;
    uint32_t petNumber;
    uint32_t subscribed;

    FrameId Button() const { return FrGetChild(frame, 1); }

    void OnCreate(FrWord w) {
        const auto* r = w ? *reinterpret_cast<const PtMemberEvent* const*>(w) : nullptr;
        ASSERTMSG(r && r->entry, "PtTeamAgent: no agent record");
        agentId = *static_cast<const uint32_t*>(r->entry);
        Begin(0, agentId, agentId);
        FrCreate(frame, 0x300, 1, PtAgentCommanderBtn, 0, nullptr);
        FrSubscribe(frame, kPetDataChanged);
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
        FrBroadcast(kPetIsOpen, agentId, reinterpret_cast<FrWord>(&open));
        CtlSend65W(button, open ? 1 : 0);
        if (!subscribed) {
            subscribed = 1;
            for (const uint32_t e : {kPetClosed, kPetOpened, kPetNumber}) FrSubscribe(frame, e);
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord l) {
        switch (msg->msgId) {
            case kPetDataChanged:
                Refresh();
                if (static_cast<uint32_t>(w) == agentId) FrNotifyParent(frame, 6, agentId, 0);
                return;
            case kPetClosed:
            case kPetOpened:
                if (static_cast<uint32_t>(w) == agentId)
                    CtlSend65W(Button(), msg->msgId == kPetOpened ? 1 : 0);
                return;
            case kPetNumber:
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
                    FrBroadcast(kPetOpen, agentId, 0);
                if (n->childId == 1 && n->code == CTLBTN_NOTIFY_UNCHECKED)
                    FrBroadcast(kPetClose, agentId, 0);
                return;
            }
            case FR_MSG_MEASURE: {
                CMemberRow::OnSystem(msg, w, l);
                auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
                if (FrIsVisible(Button())) m->size[1] = std::max(m->size[1], 20.0f);
                return;
            }
            case FR_MSG_LAYOUT: {
                FrSize size{};
                FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
                float x = 0;
                if (FrIsVisible(Button())) {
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

void PtSetAgentStatusProc(FrameProc proc) { pAgentStatusProc() = proc; }
FrameProc PtGetAgentStatusProc() { return pAgentStatusProc(); }

uint32_t PtPlayerRowProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CPlayerRow>::Proc(msg, w, l);
}

uint32_t PtHenchmanRowProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CHenchmanRow>::Proc(msg, w, l);
}

uint32_t PtTeamAgentProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CTeamAgentRow>::Proc(msg, w, l);
}

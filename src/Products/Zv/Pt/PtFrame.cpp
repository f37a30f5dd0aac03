/*
 * Implements the party dialog and the redirect popup. The dialog picks its content pane once, at
 * creation, from the instance type and the observer state, and later finds it by probing child
 * ids, so measuring, layout and resizing treat whichever pane is there alike. Party events and
 * size reports from the pane lead to a resize, requests from outside are passed down to the
 * formation panel, and the panel's own notifications go up to the parent. The popup redraws itself
 * from one flag of the party client each time that flag's event arrives.
 */
#include "Products/Zv/Pt/PtFrame.h"
#include "Products/Zv/Pt/ObParty.h"

#include <algorithm>
#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Random.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Pt/PtRoster.h"
#include "Products/Zv/Pt/PtUtil.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/Controls/UiCtlView.h"
#include "client/game/ConstColor.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"

namespace {

constexpr uint32_t kTextParty = 1207, kTextPartySize = 52068;
constexpr uint32_t kTextRedirectButton = 1226, kTextRedirectOffer = 1224, kTextRedirectWait = 1225;
constexpr float kMinWidth = 200, kSmallWidth = 150, kSmallHeight = 50, kRosterArea = 100;

void pFill(FrameId frame, uint32_t child) {
    FrSize size{};
    FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
    if (const FrameId c = FrGetChild(frame, child)) FrSetPosition(c, FrPoint{0, 0}, size);
}

// Answers a measure message with the child's own wish under the same maximum. The size is a
// pointer inside the message, so it can be written although the message itself is const. Without
// such a child the caller's size stays untouched.
void pMeasureAs(FrameId frame, uint32_t child, FrWord w) {
    const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
    if (const FrameId c = FrGetChild(frame, child)) {
        const FrSize s = FrMeasure(c, FrSize{m->maxWidth, m->maxHeight});
        m->size[0] = s.width;
        m->size[1] = s.height;
    }
}

// The content record lives on this function's stack, so its address is good only while FrCreate
// runs.
FrameId pNewRosterView(FrameId parent, uint32_t style, uint32_t childId, uint32_t rosterStyle) {
    CtlViewContent content{rosterStyle, PtRosterProc, 0};
    return FrCreate(parent, style, childId, UiCtlView, reinterpret_cast<FrWord>(&content), nullptr);
}

struct CPartyFrame {
    FrameId frame;
    uint32_t small;

    // Returns the first child found among ids 0 to 2, or 0. OnCreate makes at most one pane, so
    // the probing order does not matter, but callers must allow for no pane at all.
    FrameId Content() const {
        for (uint32_t id = 0; id < 3; ++id)
            if (const FrameId c = FrGetChild(frame, id)) return c;
        return 0;
    }

    void OnCreate(FrWord) {
        const uint32_t type = MsCliGetInstanceType();
        // A nonzero instance type gives 0x5b; type 0 gives 0x58 where the map shows a roster and
        // 0x40 where it does not. Only that last case counts as small.
        const uint32_t flags = type ? 0x5b : PtMapShowsRoster() ? 0x58 : 0x40;
        small = flags == 0x40;
        FrPushHandler(frame, UiCtlDlg, flags);
        // The observed team's pane comes with observer mode; until then the
        // window shows none.
        if (MsCliIsObserving() && type == 1)
            FrCreate(frame, FRAME_STYLE_FILL_PARENT | FRAME_STYLE_LAYOUT_PARENT,
                     PT_FRAME_CHILD_OBSERVE, PtObserve, 0, nullptr);
        // Observing outside type 1 creates no pane in either branch, and Content() then returns 0.
        if (!MsCliIsObserving()) {
            if (type == 1)
                pNewRosterView(frame, 0x8380, PT_FRAME_CHILD_ROSTER_VIEW, 0);
            else
                FrCreate(frame, FRAME_STYLE_FILL_PARENT | FRAME_STYLE_LAYOUT_PARENT,
                         PT_FRAME_CHILD_FORMATION, PtFormationProc, 0, nullptr);
        }
        if (type == 1 && !MsCliIsObserving()) {
            const uint32_t own = PyCliGetOwnPartyId();
            ASSERTMSG(own != 0, "PtFrame: no own party in an explorable instance");
            SetTint(MsCliTeamGetColor(own));
        }
        // Has to come after the pane is created, because the caption depends on whether the
        // formation child exists.
        UpdateCaption();
        FrSubscribe(frame, PT_EVENT_RANDOM_TINT);
        PtSubscribePartyEvents(frame);
        if (small) {
            FrSetMinSize(frame, static_cast<uint32_t>(kSmallWidth),
                         static_cast<uint32_t>(kSmallHeight));
            // The height offered is practically unlimited, so the content decides it, while the
            // width is capped: a measured 180 becomes 150, a measured 120 stays 120. The current
            // position is read back and kept.
            const FrSize s = FrMeasure(frame, FrSize{kSmallWidth, 1e6f});
            FrPoint at{};
            FrGetGeometry(frame, &at, nullptr, nullptr, nullptr);
            FrSetPosition(frame, at, FrSize{std::min(s.width, kSmallWidth), s.height});
        } else {
            Resize();
        }
    }

    // PtFrameSetTint: a team colour index (0 = none) tints the dialog frame
    // at alpha 0xBE.
    void SetTint(uint32_t index) {
        // Replaces the top byte and keeps the low 24 bits: 0xff3366cc becomes 0xbe3366cc. Index 0
        // sends a plain 0.
        uint32_t colour = index ? (ConstColorGetTeamColor(index) & 0x00ffffffu) | 0xbe000000u : 0;
        FrSendMsg(frame, UI_MSG_SET_TINT, reinterpret_cast<FrWord>(&colour), 0);
    }

    // PtFrameUpdateCaption
    void UpdateCaption() {
        // The plain title is the fallback; the one with member count and limit needs a map with a
        // roster and an existing formation panel.
        EncodedText caption = TextEncodeId(kTextParty);
        if (!MsCliIsObserving() && PtMapShowsRoster() &&
            FrGetChild(frame, PT_FRAME_CHILD_FORMATION))
            caption = TextEncodeFmt(kTextPartySize, TEXT_PARAM_NUM1, PtPartyGetSize(0),
                                    TEXT_PARAM_NUM2, PtMapGetPartyLimit(), TEXT_PARAM_END);
        FrSetCaption(frame, caption);
    }

    // PtFrameResize: the roster area may shrink to 100 units; the rest of
    // the content keeps its height.
    void Resize() {
        float h = kSmallHeight;
        if (const FrameId c = Content()) {
            const FrSize content = FrMeasure(c, FrSize{1e6f, 1e6f});
            float roster = 0;
            if (const FrameId r = PtFrameGetRoster(frame))
                roster = FrMeasure(r, FrSize{1e6f, 1e6f}).height;
            // Swaps the roster's full height for the fixed area: content of 400 with a roster of
            // 260 gives 400 - 260 + 100 = 240. Without a pane h keeps its starting value of 50.
            h = content.height - roster + kRosterArea;
        }
        // The clamp comes before the conversion to unsigned, where a negative height would wrap to
        // a huge minimum.
        FrSetMinSize(frame, static_cast<uint32_t>(kMinWidth),
                     static_cast<uint32_t>(std::lround(std::max(h, 0.0f))));
        FrPoint at{};
        FrSize size{};
        FrGetGeometry(frame, &at, &size, nullptr, nullptr);
        // With no width yet there is nothing to measure against; the minimum size set above still
        // applies.
        if (size.width == 0) return;
        const FrSize m = FrMeasure(frame, FrSize{size.width, 1e6f});
        // The width only grows, up to 200 if it was less, but the current height is not
        // considered: the result is the larger of the minimum and the measured height.
        FrSetPosition(frame, at, FrSize{std::max(m.width, kMinWidth), std::max(h, m.height)});
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord l) {
        const FrameId formation = FrGetChild(frame, PT_FRAME_CHILD_FORMATION);
        switch (msg->msgId) {
            case PT_FRAME_KIND:
                // The pane kind through the second word.
                if (l) {
                    // Preset for windows without a formation panel; the panel, if there is one,
                    // overwrites it through the same address.
                    uint32_t kind = FrGetChild(frame, PT_FRAME_CHILD_OBSERVE) ? 1 : 0;
                    if (formation)
                        FrSendMsg(formation, PT_FORMATION_KIND, reinterpret_cast<FrWord>(&kind), 0);
                    *reinterpret_cast<uint32_t*>(l) = kind;
                }
                return;
            case PT_FRAME_ENTER_MAP:
                // The message number changes on the way down, 65 here and 66 in the panel, while
                // the word is passed on as it came. Without a panel the request is dropped.
                if (formation) FrSendMsg(formation, PT_FORMATION_ENTER_MAP, w, 0);
                return;
            case PT_FRAME_START_PENDING:
                if (formation) FrSendMsg(formation, PT_FORMATION_WAITING, w, 0);
                return;
        }
        // Masking gives 0 to 7 and adding one gives 1 to 8, so the random tint never hits index 0,
        // which would remove the tint.
        if (msg->msgId == PT_EVENT_RANDOM_TINT) SetTint((RandomInt() & 7) + 1);
        if (PtIsPartyEvent(msg->msgId)) {
            // The title counts only the own party, whose events carry id 0; the size is recomputed
            // for every party event.
            if (w == 0) UpdateCaption();
            Resize();
        }
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_CLOSE_QUERY:
                // Nothing is closed here; the parent gets code 6 together with the query's own
                // word.
                FrNotifyParent(frame, 6, 0, w);
                return;
            case FR_MSG_CHILD_NOTIFY: {
                // Code 6 means different things by sender: from the formation panel it goes up as
                // code 8, from the observe pane it brings the id whose team colour becomes the
                // tint. The size codes are accepted from any child.
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                if (n->childId == PT_FRAME_CHILD_FORMATION && n->code == 6)
                    FrNotifyParent(frame, 8, n->word1, 0);
                else if (n->childId == PT_FRAME_CHILD_OBSERVE && n->code == 6)
                    SetTint(MsCliTeamGetColor(static_cast<uint32_t>(n->word1)));
                else if (n->code == 0x7fffffff || n->code == 7 || n->code == 8)
                    Resize();
                return;
            }
            case FR_MSG_MEASURE:
                if (const FrameId c = Content()) pMeasureAs(frame, FrGetChildId(c), w);
                return;
            case FR_MSG_LAYOUT:
                if (const FrameId c = Content()) pFill(frame, FrGetChildId(c));
                return;
        }
    }
};

struct CRedirect {
    FrameId frame;
    void OnCreate(FrWord) {
        FrCreate(frame, 0x88000, 0, UiCtlBtn,
                 reinterpret_cast<FrWord>(TextEncodeId(kTextRedirectButton)), u"BtnRedirect");
        FrCreate(frame, 0x9000, 1, CtlTextProc, 0, u"TxtRedirect");
        // Run once by hand, since the flag may already be set before the subscription below
        // exists.
        Update();
        FrSubscribe(frame, PY_EVENT_FLAG7);
        FrSetForm(frame, u"PtRedirect");
    }
    void Update() {
        // With the flag set the popup shows the offer and its button; otherwise it shows the
        // waiting text and hides the button. The popup itself is shown in both cases.
        const uint32_t offer = PyCliIsFlag7();
        CtlTextSetText(FrGetChild(frame, 1),
                       TextEncodeId(offer ? kTextRedirectOffer : kTextRedirectWait));
        if (const FrameId b = FrGetChild(frame, 0)) FrShow(b, offer);
        FrShow(frame, 1);
    }
    void OnClassMsg(FrameMsg* msg, FrWord, FrWord) {
        if (msg->msgId == PY_EVENT_FLAG7) Update();
    }
    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId != FR_MSG_CHILD_NOTIFY) return;
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->childId == 0 && n->code == 6) PyCliRequestRedirect();
    }
};

}  // namespace

uint32_t PtFrameProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CPartyFrame>::Proc(msg, w, l);
}
uint32_t PtRedirectProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CRedirect>::Proc(msg, w, l);
}

// Looks for the scroll view directly under the window first, then down through the formation and
// invite panels, and finally asks the view for the frame it holds. Any missing link gives 0, which
// Resize counts as a roster of height 0.
FrameId PtFrameGetRoster(FrameId partyWindow) {
    FrameId view = FrGetChild(partyWindow, PT_FRAME_CHILD_ROSTER_VIEW);
    if (!view)
        if (const FrameId f = FrGetChild(partyWindow, PT_FRAME_CHILD_FORMATION))
            if (const FrameId invite = FrGetChild(f, PT_FORMATION_CHILD_INVITE))
                view = FrGetChild(invite, PT_INVITE_CHILD_VIEW);
    return view ? CtlQuery7FFFFFFC(view) : 0;
}

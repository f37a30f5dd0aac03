// The observer's automatic camera toggles and the featured teams' rosters.
#include "Products/Zv/Pt/ObHud.h"

#include <algorithm>
#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Cam/GmCam.h"
#include "Products/Zv/Pt/PtRoster.h"
#include "Products/Zv/Ui/Controls/UiCtlHoverFade.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiHideBtn.h"
#include "client/core/PrApi.h"
#include "client/game/CharMsg.h"
#include "client/game/ChCliObserver.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"
#include "Engine/frame/FrFrame.h"

namespace {

// ---- "ObserveAuto" ----

struct ObAutoCamInst final : UiCtlInstance {
    // Sends the new state with CharMsgSendMsg38, then records it as the camera's request word and
    // as the stored preference. OnCreate checks the box only when both of those are set, so the
    // two must change together.
    static void SetAutoCamera(uint32_t on) {
        CharMsgSendMsg38(on);
        GmCamSetRequest(OB_CAMERA_AUTO, on);
        PrSetFlag(OB_PREF_AUTO_CAMERA, on);
    }
    void OnCreate(FrWord) override {
        // Child 0 is the camera box and child 1 the hide-interface control; the notify, layout and
        // measure handlers find them by these ids.
        const FrameId box =
            FrCreate(frameId, 0x2300, 0, UiCtlBtn,
                     reinterpret_cast<FrWord>(TextEncodeId(OB_TEXT_AUTO_CAMERA)), nullptr);
        if (GmCamGetRequest(OB_CAMERA_AUTO) && PrGetFlag(OB_PREF_AUTO_CAMERA)) CtlSend65W(box, 1);
        const FrameId hide =
            FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, 1, UiCtlHideUi, 0, nullptr);
        if (PrGetFlag(OB_PREF_HIDE_UI)) CtlSend65W(hide, 1);
        FrPushHandler(frameId, UiCtlFrameSkin, UI_FRAME_ALT_B);
        UiCtlHoverFadePush(frameId);
    }
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (!n || (n->code != 7 && n->code != 8)) return;
        // Code 7 means on and code 8 off. Other codes have already returned, otherwise they would
        // be taken for off and clear a preference.
        const uint32_t on = n->code == 7 ? 1 : 0;
        if (n->childId == 0) SetAutoCamera(on);
        if (n->childId == 1) PrSetFlag(OB_PREF_HIDE_UI, on);
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        FrameRect r{0, 0, m->clientWidth, m->clientHeight};
        // Each placement takes its height out of r, so child 1 lands below child 0.
        for (uint32_t c : {0u, 1u})
            MarginsPlace(FrGetChild(frameId, c),
                         MARGINS_TOP | MARGINS_FILL_WIDTH | MARGINS_CONSUME_HEIGHT, &r, nullptr);
    }
    void OnMeasure(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        float width = 0, height = 0;
        // The two controls are stacked, so the widest sets the width and the heights add up:
        // 100x20 and 140x30 ask for 140x50.
        for (uint32_t c : {0u, 1u}) {
            const FrSize s = FrMeasure(FrGetChild(frameId, c), FrSize{m->maxWidth, m->maxHeight});
            width = std::max(width, s.width);
            height += s.height;
        }
        m->size[0] = width;
        m->size[1] = height;
    }
};

// ---- "ObservedPartiesHud": the inner list of rosters ----

struct ObHudListInst final : UiCtlInstance {
    // The teams from the last accepted featured event, in event order. OnLayout may show only the
    // first few.
    Array<uint32_t> teams;
    // Set by pObHudList to 1 while the frame under the mouse counts as inside this list. Featured
    // then drops updates, so rosters do not change under the pointer.
    uint32_t hovered = 0;

    void OnCreate(FrWord) override {
        FrShow(frameId, 0);
        FrSubscribe(frameId, FR_MSG_MOUSE_OVER_CHANGED);
        FrSubscribe(frameId, CH_EVENT_OBSERVER_FEATURED);
        // Called after the subscriptions, so that a featured event it may raise finds the list
        // listening.
        ChCliObserverUpdate();
    }
    // Rebuilds the team list from a record whose word 0 is the number of agent ids and word 1 the
    // address of the ids.
    void Featured(const uintptr_t* record) {
        if (hovered || !record) return;
        const uint32_t count = static_cast<uint32_t>(record[0]);
        const auto* ids = reinterpret_cast<const uint32_t*>(record[1]);
        ASSERTMSG(count == 0 || ids != nullptr, "PtObservedPartiesHud: featured ids missing");
        // An empty record passes this test outside a match too, so it can still clear and hide the
        // list.
        if (count && MsCliGetInstanceType() != 1) {
            LogPrintfA(kLogError, "PtObservedPartiesHud: featured agents outside a match ignored");
            return;
        }
        Array<uint32_t> now;
        // Agents without a team are left out, so the result can be shorter than count: agents of
        // teams 2, 0 and 1 give {2, 1}.
        for (uint32_t i = 0; i < count; ++i)
            if (const uint32_t team = MsCliGetAgentTeam(ids[i], 0)) now.Append(team);
        FrShow(frameId, now.Count() != 0);
        if (now.Count()) {
            // The same teams in the same order need no new layout. Comparing the counts first
            // keeps std::equal from reading past the end of teams; {1, 2} against {2, 1} counts as
            // a change.
            if (now.Count() == teams.Count() && std::equal(now.begin(), now.end(), teams.begin()))
                return;
            teams.Clear();
            teams.Append(now.Data(), now.Count());
            FrInvalidateLayout(frameId);
            FrUpdateSize(frameId);
        } else {
            // With no teams the next layout hides the rosters but does not destroy them, so a team
            // featured again gets its old frame back.
            teams.Clear();
            FrInvalidateLayout(frameId);
        }
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        // Never more than teams.Count(), which keeps teams[i] in range below.
        const uint32_t n = ObHudRosterCount(teams.Count(), m->clientWidth);
        bool changed = false;
        // Every roster is hidden unless it belongs to one of the first n teams.
        Array<FrameId> shown;
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t childId = teams[i] + OB_HUD_ROSTER_BASE;
            FrameId roster = FrGetChild(frameId, childId);
            if (!roster) {
                roster = FrCreate(frameId, 0x5F00, childId, PtRosterProc, teams[i], nullptr);
                changed = true;
            }
            shown.Append(roster);
        }
        FrameId child = 0;
        FrameId all[256];
        uint32_t total = 0;
        // The children are collected first and shown or hidden afterwards, so the sibling walk is
        // over before any visibility changes.
        for (child = FrGetRelative(frameId, FR_REL_FIRST_CREATED, 0); child && total < 256;
             child = FrGetRelative(frameId, FR_REL_NEXT_CREATED, child))
            all[total++] = child;
        for (uint32_t i = 0; i < total; ++i) {
            const bool show = std::find(shown.begin(), shown.end(), all[i]) != shown.end();
            // Only a real difference calls FrShow and asks for a new size. OnMeasure counts
            // visible rosters only, so the size can depend on this.
            if ((FrIsVisible(all[i]) != 0) != show) {
                FrShow(all[i], show);
                changed = true;
            }
        }
        if (changed) FrUpdateSize(frameId);
        // Also keeps the division below from dividing by zero.
        if (n == 0) return;
        const float width = m->clientWidth / n;
        for (uint32_t i = 0; i < n; ++i) {
            const FrSize s = FrMeasure(shown[i], FrSize{width, m->clientHeight});
            // y grows upward, so this aligns the tops: a roster 150 high in a client area of 200
            // sits at y 50.
            FrSetPosition(shown[i], FrPoint{i * (width + OB_HUD_GAP), m->clientHeight - s.height},
                          FrSize{width, s.height});
        }
    }
    void OnMeasure(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        float height = 0;
        // Rosters are created in OnLayout, so a new team adds no height until a layout has run and
        // called FrUpdateSize.
        for (uint32_t team : teams)
            if (const FrameId r = FrGetChild(frameId, team + OB_HUD_ROSTER_BASE))
                if (FrIsVisible(r))
                    height =
                        std::max(height, FrMeasure(r, FrSize{m->maxWidth, m->maxHeight}).height);
        // Three teams ask for 840 units; if only 700 are offered, the width is 700.
        m->size[0] = std::min(m->maxWidth, teams.Count() * OB_HUD_ROSTER_WIDTH);
        m->size[1] = height;
    }
};

// A hover change updates the flag and still goes on to the instance procedure, while the featured
// event ends here.
uint32_t pObHudList(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_MOUSE_OVER_CHANGED && w && msg->instance && *msg->instance) {
        const auto* c = reinterpret_cast<const FrMouseOverChange*>(w);
        UiCtlInstanceGet<ObHudListInst>(msg)->hovered =
            c->now && FrIsAncestorOf(msg->frameId, c->now) ? 1 : 0;
    }
    if (msg->msgId == CH_EVENT_OBSERVER_FEATURED) {
        UiCtlInstanceGet<ObHudListInst>(msg)->Featured(reinterpret_cast<const uintptr_t*>(w));
        return 0;
    }
    return UiCtlInstanceProc<ObHudListInst>(msg, w, l);
}

// ---- The outer frame ----

struct ObHudInst final : UiCtlInstance {
    // 1 when the HUD's centre lies in the lower or left half of its parent; OnLayout then puts the
    // list against that side.
    uint32_t lower = 0, left = 0;

    void OnCreate(FrWord) override {
        FrSetMouseFlags(frameId, 0, FR_MOUSE_DEFAULT);
        FrSubscribe(frameId, PY_EVENT_FLAG8);
    }
    void OnRectChanged(FrWord w) override {
        const auto* r = reinterpret_cast<const FrameRectMsg*>(w);
        if (!r) return;
        // Compares centres: in a parent 1000 high, y 100 and height 200 give centre 200, which is
        // below 500, so lo is 1.
        const uint32_t lo = r->parentClientHeight / 2 > r->y + r->height / 2 ? 1 : 0;
        const uint32_t le = r->parentClientWidth / 2 > r->x + r->width / 2 ? 1 : 0;
        // Moving within the same quarter of the parent needs no new layout.
        if (lo == lower && le == left) return;
        lower = lo;
        left = le;
        FrInvalidateLayout(frameId);
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        const FrameId list = FrGetChild(frameId, 0);
        if (!m || !list) return;
        const FrSize s = FrMeasure(list, FrSize{m->clientWidth, 0});
        FrSetPosition(
            list,
            FrPoint{left ? 0 : m->clientWidth - s.width, lower ? 0 : m->clientHeight - s.height},
            s);
    }
};

}  // namespace

uint32_t ObHudRosterCount(uint32_t teams, float width) {
    // Rounds up: a width of 500 gives 2.27 and so 3, which means five teams show 3 rosters and two
    // teams show 2.
    const float fit = std::ceil(width / OB_HUD_ROSTER_MIN);
    // A zero, negative or NaN width becomes 0 here, because casting a negative float to unsigned
    // is undefined.
    const uint32_t most = fit > 0 ? static_cast<uint32_t>(fit) : 0;
    return std::min(teams, most);
}

// Reads the visible roster frames, not the stored team list, so it reports what the last layout
// showed, in ascending order for team ids 1 to 63.
void ObHudGetTeams(FrameId hud, Array<uint32_t>* teams) {
    teams->Clear();
    const FrameId list = FrGetChild(hud, 0);
    if (!list) return;
    for (uint32_t id = 1; id < 64; ++id)
        if (const FrameId r = FrGetChild(list, id + OB_HUD_ROSTER_BASE))
            if (FrIsVisible(r)) teams->Append(id);
}

uint32_t ObObserveAuto(FrameMsg* msg, FrWord w, FrWord l) {
    return UiCtlInstanceProc<ObAutoCamInst>(msg, w, l);
}

uint32_t PtObservedPartiesHud(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == PY_EVENT_FLAG8) {
        // The event can arrive more than once; the list is built the first time only. Until then
        // ObHudInst::OnLayout finds no child and returns.
        if (!FrGetChild(msg->frameId, 0)) {
            const FrameId list =
                FrCreate(msg->frameId, FRAME_STYLE_LAYOUT_PARENT, 0, pObHudList, 0, nullptr);
            FrPushHandler(list, UiCtlFrameSkin, 36);
        }
        return 0;
    }
    return UiCtlInstanceProc<ObHudInst>(msg, w, l);
}

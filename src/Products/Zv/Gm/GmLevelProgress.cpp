// The experience bar of the controlled character.
#include "Products/Zv/Gm/GmLevelProgress.h"

#include <map>

#include "Base/rtl/EdAssert.h"
#include "client/core/PrApi.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvSelect.h"
#include "Products/Zv/Gm/GmAgentStatus.h"
#include "Products/Zv/Gm/GmChat.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiCtlProgressTinted.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliMap.h"
#include "client/game/CharMsg.h"

namespace {

// These are counter indices: CharCliPointsGet takes them, and CHAR_EVENT_POINTS carries one in its
// first word.
constexpr uint32_t kCounterExperience = 0, kCounterNewPoints = 9;
constexpr uint32_t kBarStyle = 0x4080, kButtonStyle = 0x8120;
constexpr uint32_t kBarKind = 4;
constexpr uint32_t kCallKindSelf = 2;

// Holds 0 or 1 in each field. FR_MSG_RECT_CHANGED works them out from the bar's shape and its
// place in the parent, and pLayoutButton reads them to place the button.
struct Placement {
    uint32_t vertical = 0, upper = 0, right = 0;
};
// One entry per living bar, made in FR_MSG_CREATE and erased in FR_MSG_DESTROY. Looking up an
// unknown frame with [] would add a zeroed entry that nobody erases.
std::map<FrameId, Placement>& pPlacements() {
    static std::map<FrameId, Placement> p;
    return p;
}

// The bar's text holds only the new-points count, so a mere change of experience can skip it with
// withText false.
void pUpdateBar(FrameId f, bool withText) {
    const FrameId bar = FrGetChild(f, GM_LEVEL_CHILD_BAR);
    if (!bar) return;
    uint32_t scale = 0, value = 0;
    GmLevelProgressRange(CharCliPointsGet(kCounterExperience), &scale, &value);
    // The scale goes before the value. After a level change the other order would hand the bar a
    // new value while it still had the old level's maximum.
    FrSendMsg(bar, CTLPROGRESS_SETMAX, scale, 0);
    FrSendMsg(bar, CTLPROGRESS_SETVALUE, value, 0);
    if (withText) {
        const EncodedText text = TextEncodeFmt(GM_LEVEL_TEXT_BAR, TEXT_PARAM_NUM1,
                                               CharCliPointsGet(kCounterNewPoints), TEXT_PARAM_END);
        FrSendMsg(bar, CTLPROGRESS_SETTEXT, reinterpret_cast<FrWord>(text), 0);
    }
}

// Does nothing when the button is already in the wanted state, so callers may ask repeatedly. Only
// a new button needs a layout pass, because the bar's own place does not depend on the button.
void pShowButton(FrameId f, bool shown) {
    const FrameId button = FrGetChild(f, GM_LEVEL_CHILD_BUTTON);
    if (shown && !button) {
        FrCreate(f, kButtonStyle, GM_LEVEL_CHILD_BUTTON, UiCtlBtn,
                 reinterpret_cast<FrWord>(TextEncodeId(GM_LEVEL_TEXT_BUTTON)), nullptr);
        FrInvalidateLayout(f);
    } else if (!shown && button) {
        FrDestroy(button);
    }
}

// The flag is a character preference; the button follows it at once.
void pSetNewPoints(FrameId f, uint32_t on) {
    PrSetFlag(GM_LEVEL_PREF_NEW_POINTS, on);
    // The frame also listens to PR_EVENT_FLAG, so the same change can reach pShowButton twice; the
    // second call finds nothing to do.
    pShowButton(f, on != 0);
}

// Places the button just outside the bar's rectangle, one unit away from it, and so needs the
// placement flags to be current.
void pLayoutButton(FrameId f, float w, float h) {
    const FrameId button = FrGetChild(f, GM_LEVEL_CHILD_BUTTON);
    if (!button) return;
    const Placement& p = pPlacements()[f];
    FrSize s = FrMeasure(button, FrSize{w > 0 ? w : 1000.0f, 1000.0f});
    // A horizontal bar stretches a narrower button to its own width. A wider one keeps its size
    // and is aligned to one side: with w 40 and a button of 100 on the right half, x is -60, so it
    // reaches inwards from the right edge.
    if (!p.vertical && s.width <= w) s.width = w;
    float x = 0;
    if (p.vertical)
        x = (w - s.width) / 2.0f;
    else if (p.right)
        x = w - s.width;
    const float y = p.upper ? h + 1.0f : -1.0f - s.height;
    FrSetPosition(button, FrPoint{x, y}, s);
}

void pOnChild(FrameId f, const FrameNotify* n) {
    if (!n) return;
    if (n->childId == GM_LEVEL_CHILD_BUTTON && n->code == FR_NOTIFY_ACTIVATED) {
        // The parent hears of the click while the button still exists; clearing the flag below
        // destroys it.
        FrNotifyParent(f, 6, 0, 0);
        pSetNewPoints(f, 0);
        return;
    }
    // A press on the bar selects the controlled character, and with the report modifier held it
    // also sends a call for that character. Without a valid agent neither happens.
    if (n->childId == GM_LEVEL_CHILD_BAR && n->code == FR_NOTIFY_MOUSE_DOWN && n->word1 == 0) {
        const uint32_t agent = CharCliGetControlledAgentId();
        if (!agent || !AvIsAgentValid(agent)) return;
        AvSetSelection(agent);
        if (GmReportModifierHeld()) CharMsgSendCallTarget(kCallKindSelf, agent);
    }
}

}  // namespace

// Turns a running total into a position within the level. For a level from 1000 to 3000, a total
// of 1500 gives scale 2000 and value 500. A total equal to the level's end passes the check and
// gives a full bar.
void GmLevelProgressRange(uint32_t experience, uint32_t* scale, uint32_t* value) {
    uint32_t start = 0, end = 0;
    CharDataLevelRange(experience, &start, &end);
    ASSERTMSG(experience >= start && experience <= end,
              "GmLevelProgress: experience outside its level");
    *scale = end - start;
    *value = experience - start;
}

uint32_t GmLevelProgress(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            pPlacements()[f] = Placement{};
            FrSetMouseFlags(f, 0, ~0u);
            const FrameId bar =
                FrCreate(f, kBarStyle, GM_LEVEL_CHILD_BAR, UiCtlProgressTinted, 0, nullptr);
            FrSetMouseFlags(bar, 17, 0);
            FrSendMsg(bar, UI_TINTED_SET_KIND, kBarKind, 0);
            // The event reports changes only, so the stored flag is read once here to bring back a
            // button from an earlier session.
            if (PrGetFlag(GM_LEVEL_PREF_NEW_POINTS)) pShowButton(f, true);
            pUpdateBar(f, true);
            FrSubscribe(f, CHAR_EVENT_POINTS);
            FrSubscribe(f, CHAR_EVENT_ATTRIBUTES);
            FrSubscribe(f, PR_EVENT_FLAG);
            return 0;
        }
        case FR_MSG_DESTROY:
            pPlacements().erase(f);
            return FrDefProc(msg, w, l);
        case CHAR_EVENT_POINTS:
            if (w == kCounterExperience) {
                pUpdateBar(f, false);
            } else if (w == kCounterNewPoints) {
                // This counter is the number in the bar's text, so the text is rebuilt here,
                // unlike in the experience case above.
                pUpdateBar(f, true);
                pSetNewPoints(f, 1);
            }
            return 0;
        case CHAR_EVENT_ATTRIBUTES:
            // Only the controlled character's points decide its button.
            if (l == 0 && w == CharCliGetControlledAgentId()) pSetNewPoints(f, 0);
            return 0;
        case PR_EVENT_FLAG:
            // The preference module's words: the flag's index, then its value.
            if (uint32_t(w) == GM_LEVEL_PREF_NEW_POINTS) pShowButton(f, l != 0);
            return 0;
        case FR_MSG_CHILD_NOTIFY:
            pOnChild(f, reinterpret_cast<const FrameNotify*>(w));
            return FrDefProc(msg, w, l);
        case FR_MSG_RECT_CHANGED: {
            FrPoint pos{};
            FrSize s{}, ps{};
            FrGetGeometry(f, &pos, &s, &ps, nullptr);
            Placement now;
            // A square bar counts as horizontal. The sides come from comparing centres: in a
            // parent 1000 wide, a bar at x 600 with width 200 has its centre at 700, past 500, so
            // right is 1.
            now.vertical = s.width < s.height ? 1u : 0u;
            now.upper = pos.y + s.height / 2.0f > ps.height / 2.0f ? 1u : 0u;
            now.right = pos.x + s.width / 2.0f > ps.width / 2.0f ? 1u : 0u;
            Placement& was = pPlacements()[f];
            // Moving the bar about within the same part of the parent leaves the button's relative
            // place alone, so a layout is asked for only when a flag flips.
            if (now.vertical != was.vertical || now.upper != was.upper || now.right != was.right) {
                was = now;
                FrInvalidateLayout(f);
            }
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (!m) return 0;
            if (const FrameId bar = FrGetChild(f, GM_LEVEL_CHILD_BAR))
                FrSetPosition(bar, FrPoint{0, 0}, FrSize{m->clientWidth, m->clientHeight});
            pLayoutButton(f, m->clientWidth, m->clientHeight);
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (m && m->size) {
                // The bar takes the size the compact agent status would have within the same
                // limits, so a change to that measure resizes this bar too.
                const FrSize s = GmAgentStatusMeasure(GM_STATUS_COMPACT, m->maxWidth, m->maxHeight);
                m->size[0] = s.width;
                m->size[1] = s.height;
            }
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}

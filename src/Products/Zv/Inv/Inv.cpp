/*
 * Drives the inventory window: four fixed children stacked from the top, with the pane of the open
 * bag below them. The member open is the shared state: the bag bar, the bag keys and the class
 * messages reach Open or Toggle, which swap the pane, tell the bar, resize the window and save the
 * bag. A bag pane's child id is its bag index, so one number finds the pane and names the bag.
 * Notifications to the parent ask whether the aggregate window is open and report bags asked for
 * or opened. While an item is dragged, disabled panes can exist beside the open one.
 */
#include "Products/Zv/Inv/Inv.h"

#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Inv/InvBag.h"
#include "Products/Zv/Inv/InvBags.h"
#include "Products/Zv/Inv/InvEquip.h"
#include "Products/Zv/Gm/GmPosseRoster.h"
#include "Products/Zv/Ui/Controls/UiCtlGroup.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/TextApi.h"
#include "client/game/CharCli.h"
#include "client/core/PrApi.h"
#include "client/game/ItCli.h"

namespace {

constexpr uint32_t kNone = ITEM_BAG_NONE, kEquippableBag = 4;
constexpr uint32_t kGoldStoredDrag = 4, kGoldAnswer = 5;
constexpr uint32_t kChildStyle = 0x300, kGap = 8;
constexpr uint32_t kTextCaption = 51772, kTextInventory = 849, kTextLiteral = 8;

struct CInv {
    FrameId frame;
    // Index of the bag whose pane is shown, or kNone. Toggle compares it with the requested bag,
    // so it must keep the old value until that test is done.
    uint32_t open;

    static void ClassQuery(FrameClassInfo*) {}

    void OnCreate(FrWord) {
        open = kNone;
        FrSetMouseFlags(frame, FR_MOUSE_DROP_TARGET, 0);
        FrCreate(frame, kChildStyle, INV_CHILD_BAGS, InvBags, 0, u"Bags");
        FrCreate(frame, kChildStyle, INV_CHILD_EQUIPMENT, InvEquipment, 0, u"Equipment");
        FrCreate(frame, kChildStyle, INV_CHILD_HEADER, UiCtlGroupHeader, 0, u"Header");
        FrCreate(frame, kChildStyle, INV_CHILD_ROSTER, GmPosseRoster, 0, u"Roster");
        // The bag bar has to exist by now, because Toggle sends it the open bag.
        const uint32_t b = InvStartBag(PrGetNumber(INV_PREF_BAG), AggregateOpen());
        if (b != kNone) Open(b);
        // Stays 0 if the roster fills in no agent, and ShowAgent then falls back to the plain
        // inventory caption.
        uint32_t agent = 0;
        FrSendMsg(FrGetChild(frame, INV_CHILD_ROSTER), GM_POSSE_MSG_GET,
                  reinterpret_cast<FrWord>(&agent), 0);
        ShowAgent(agent);
        for (uint32_t a = 0; a < INV_ACTION_BAGS; ++a)
            FrBindAction(frame, INV_ACTION_FIRST_BAG + a, 4);
        FrSubscribe(frame, ITEM_EVENT_BAGS_SWAPPED);
        FrSubscribe(frame, ITEM_EVENT_BAG_REMOVED);
    }

    void ShowAgent(uint32_t agent) {
        FrSendMsg(FrGetChild(frame, INV_CHILD_EQUIPMENT), INV_EQUIP_MSG_AGENT, agent, 0);
        const char16_t* name = agent ? CharCliAgentGetName(agent) : nullptr;
        if (name && name[0]) {
            // The plain name enters as a literal text.
            const EncodedText literal =
                TextEncodeFmt(kTextLiteral, TEXT_PARAM_STR1, name, TEXT_PARAM_END);
            FrSetCaption(frame,
                         TextEncodeFmt(kTextCaption, TEXT_PARAM_TEXT1, TextEncodeId(kTextInventory),
                                       TEXT_PARAM_TEXT2, literal, TEXT_PARAM_END));
        } else
            FrSetCaption(frame, TextEncodeId(kTextInventory));
    }

    // The parent answers by writing through the pointer during the notification. With no answer
    // the flag stays 0 and the aggregate window counts as closed.
    uint32_t AggregateOpen() {
        uint32_t openFlag = 0;
        FrNotifyParent(frame, INV_NOTIFY_AGGREGATE_OPEN, reinterpret_cast<FrWord>(&openFlag), 0);
        return openFlag;
    }

    void Resize() {
        FrInvalidateLayout(frame);
        FrUpdateSize(frame);
    }

    void Open(uint32_t b) {
        if (b != open) Toggle(b);
    }

    // Destroys the current pane first, whatever was asked. Asking for the open bag, an index out
    // of range or a bag that does not exist then leaves nothing open; with bag 2 open, Toggle(2)
    // closes it and Toggle(3) replaces it. Closing does not touch the preference, so the last
    // opened bag is still remembered.
    void Toggle(uint32_t b) {
        if (open != kNone)
            if (const FrameId pane = FrGetChild(frame, open)) FrDestroy(pane);
        const FrameId bar = FrGetChild(frame, INV_CHILD_BAGS);
        if (b == open || b >= INV_BAGS_PLACES || !ItCliBagExists(b)) {
            open = kNone;
            FrSendMsg(bar, INV_BAGS_MSG_OPEN, kNone, 0);
            Resize();
            return;
        }
        open = b;
        FrSendMsg(bar, INV_BAGS_MSG_OPEN, b, 0);
        // A pane for this bag can still exist when a drag hovered away from it and only disabled
        // it. It is enabled again, since creating another would give two children the same id.
        if (const FrameId old = FrGetChild(frame, b))
            FrEnable(old, 1);
        else
            FrCreate(frame, 0x400, b, InvBag, b, nullptr);
        Resize();
        FrNotifyParent(frame, INV_NOTIFY_BAG_OPENED, b, 0);
        // Stored one higher than the index so that 0 can mean no bag; InvStartBag takes the one
        // off again.
        PrSetNumber(INV_PREF_BAG, b + 1);
    }

    void OnNotify(const FrameNotify* n) {
        if (n->childId == INV_CHILD_EQUIPMENT) {
            if (n->code == INV_EQUIP_NOTIFY_CONFIG)
                FrNotifyParent(frame, INV_NOTIFY_EQUIP_SETS, 0, 0);
            else if (n->code == INV_EQUIP_NOTIFY_PVP)
                FrNotifyParent(frame, INV_NOTIFY_PVP_ITEM, 0, 0);
            return;
        }
        if (n->childId == INV_CHILD_ROSTER) {
            if (n->code == GM_POSSE_NOTIFY_SELECTED) ShowAgent(static_cast<uint32_t>(n->word1));
            return;
        }
        if (n->childId == INV_CHILD_BAGS) {
            const uint32_t b = static_cast<uint32_t>(n->word1);
            if (n->code == INV_BAGS_NOTIFY_OPEN) {
                // Bag 4 is opened without this notification; the key path needs no such test
                // because it reaches only bags 0 to 3.
                if (b != kEquippableBag) FrNotifyParent(frame, INV_NOTIFY_BAG_ASKED, 0, 0);
                Open(b);
            } else if (n->code == INV_BAGS_NOTIFY_HOVER && b != open && ItCliBagExists(b) &&
                       !AggregateOpen()) {
                // The open pane may be the source of the drag: disabled, not destroyed.
                if (open != kNone)
                    if (const FrameId pane = FrGetChild(frame, open)) FrEnable(pane, 0);
                // Clearing open first keeps Toggle from destroying the pane that was just
                // disabled. Dragging from bag 0 over bag 2 thus leaves pane 0 disabled and pane 2
                // open.
                open = kNone;
                Resize();
                Open(b);
            }
            return;
        }
        if (n->childId < INV_BAGS_PLACES) {
            if (n->code == INV_BAG_NOTIFY_DRAG_ENDED) {
                // The drag no longer needs its source, so the panes disabled on the way are
                // removed here and only the open one survives.
                for (uint32_t c = 0; c < INV_BAGS_PLACES; ++c)
                    if (c != open)
                        if (const FrameId pane = FrGetChild(frame, c)) FrDestroy(pane);
            } else if (n->code == INV_BAG_NOTIFY_RESIZED) {
                FrUpdateSize(frame);
            }
        }
    }

    // The children from the top: roster, header, equipment pane, bag bar, open bag.
    static constexpr uint32_t kStack[4] = {INV_CHILD_ROSTER, INV_CHILD_HEADER, INV_CHILD_EQUIPMENT,
                                           INV_CHILD_BAGS};
    // Space left below each child, by the same index as kStack.
    static constexpr float kInsets[4] = {2, 0, 5, 0};

    // Places (or with `out`, only measures) the children top down.
    void Stack(float width, float height, float size[2]) {
        // Positions count upward from the bottom edge, so y starts at the full height and falls.
        // In a window 500 high a roster of 40 is placed at y 460, and its inset of 2 makes the
        // header start from 458.
        float y = height, inner = width;
        if (size) {
            // The widest child but the roster sets the width.
            inner = 0;
            for (uint32_t i = 1; i < 4; ++i)
                if (const FrameId c = FrGetChild(frame, kStack[i])) {
                    const FrSize s = FrMeasure(c, FrSize{width, height});
                    if (s.width > inner) inner = s.width;
                }
            if (inner > width) inner = width;
        }
        float used = 0;
        for (uint32_t i = 0; i < 4; ++i) {
            const FrameId c = FrGetChild(frame, kStack[i]);
            if (!c) continue;
            // The same measuring serves both passes, so the height reported by Measure is the
            // height that Layout later uses up.
            const FrSize s = FrMeasure(c, FrSize{width, height});
            y -= s.height;
            used += s.height + kInsets[i];
            // The roster keeps its own width while the header, equipment pane and bag bar are
            // stretched to the window's.
            if (!size) FrSetPosition(c, FrPoint{0, y}, FrSize{i == 0 ? s.width : width, s.height});
            y -= kInsets[i];
        }
        if (open != kNone)
            if (const FrameId pane = FrGetChild(frame, open)) {
                const FrSize s = FrMeasure(pane, FrSize{width, height});
                y -= kGap + s.height;
                used += kGap + s.height;
                if (!size) FrSetPosition(pane, FrPoint{0, y}, FrSize{s.width, s.height});
                // The bag pane is not part of kStack, so its width has to be compared separately;
                // a wide bag widens the window.
                if (size && s.width > inner) inner = s.width;
            }
        if (size) {
            size[0] = inner;
            size[1] = used;
        }
    }

    void Layout(float width, float height) { Stack(width, height, nullptr); }

    // 1000 by 1000 is only the room offered to the children; the result is what they ask for.
    void Measure(float size[2]) { Stack(1000, 1000, size); }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_CHILD_NOTIFY:
                OnNotify(reinterpret_cast<const FrameNotify*>(w));
                break;
            case FR_MSG_ACTION_DOWN: {
                const auto* a = reinterpret_cast<const FrameActionMsg*>(w);
                // The subtraction is unsigned, so an action below 178 wraps to a huge number and
                // fails the range test. Action 180 gives bag 2.
                const uint32_t n = a->action - INV_ACTION_FIRST_BAG;
                if (n < INV_ACTION_BAGS && ItCliBagExists(n)) {
                    FrNotifyParent(frame, INV_NOTIFY_BAG_ASKED, 0, 0);
                    Open(n);
                }
                break;
            }
            // Only the answer is given here. The account window starts the withdrawal itself when
            // its gold child reports a drag with a nonzero result.
            case FR_MSG_DRAG_QUERY: {
                const auto* d = reinterpret_cast<const FrameDragMsg*>(w);
                if (d->kind == kGoldStoredDrag)
                    *reinterpret_cast<uint32_t*>(d->result) = kGoldAnswer;
                break;
            }
            case FR_MSG_LAYOUT: {
                FrSize size{};
                FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
                Layout(size.width, size.height);
                break;
            }
            case FR_MSG_MEASURE:
                Measure(reinterpret_cast<const FrameMeasureMsg*>(w)->size);
                break;
            default:
                break;
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        // Only the item events carry a record in w. For the bag messages w is the plain index, so
        // r must not be read there.
        const auto* r = reinterpret_cast<const uint32_t*>(w);
        switch (msg->msgId) {
            case INV_MSG_AGGREGATE_OPENED:
                if (open != kEquippableBag) {
                    // Toggling the open bag closes it, so nothing stays open if bag 4 does not
                    // exist.
                    if (open != kNone) Toggle(open);
                    Open(kEquippableBag);
                }
                break;
            case INV_MSG_AGGREGATE_CLOSED: {
                // Passing 0 lets the preference decide instead of forcing bag 4.
                const uint32_t b = InvStartBag(PrGetNumber(INV_PREF_BAG), 0);
                if (b != kNone) Open(b);
                break;
            }
            case INV_MSG_OPEN_BAG:
                if (!AggregateOpen()) Open(static_cast<uint32_t>(w));
                break;
            case INV_MSG_TOGGLE_BAG:
                if (!AggregateOpen()) Toggle(static_cast<uint32_t>(w));
                break;
            case ITEM_EVENT_BAGS_SWAPPED:
                // Words 1 and 2 are the two bags of the swap. If either is the open one its pane
                // is closed, not reopened.
                if (r && open != kNone && (r[1] == open || r[2] == open)) Toggle(open);
                break;
            case ITEM_EVENT_BAG_REMOVED:
                if (r && open != kNone && r[1] == open) {
                    open = kNone;
                    FrSendMsg(FrGetChild(frame, INV_CHILD_BAGS), INV_BAGS_MSG_OPEN, kNone, 0);
                    Resize();
                }
                break;
            default:
                break;
        }
    }
};

}  // namespace

// A preference of 3 gives bag 2. The bag may have gone since it was saved, which Toggle checks
// before it creates a pane.
uint32_t InvStartBag(uint32_t preference, uint32_t aggregateOpen) {
    if (aggregateOpen) return kEquippableBag;
    if (preference == 0 || preference > INV_BAGS_PLACES) return kNone;
    return preference - 1;
}

uint32_t Inv(FrameMsg* msg, FrWord w, FrWord l) { return CtlInstance<CInv>::Proc(msg, w, l); }

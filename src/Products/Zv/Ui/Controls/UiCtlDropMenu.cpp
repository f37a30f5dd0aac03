/*
 * Joins a button and a list that exists only while the menu is open, and supplies a stock toggle
 * button and a stock entry. A press makes the button notify the menu, which creates or destroys
 * the list and tells its own parent that it opened. The parent answers by adding entries, so
 * adding is valid only while the list exists. A chosen entry notifies the list, whose notification
 * to the menu carries the entry's own; the menu then closes the list and reports the value kept in
 * the entry's user data. The button's user data is a flag, cleared at the next frame start, that
 * stops the closing click from opening the list again.
 */
#include "Products/Zv/Ui/Controls/UiCtlDropMenu.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Engine/frame/FrFrame.h"

namespace {

constexpr uint32_t kChildButton = 0, kChildList = 1;
// These ids repeat the values above without a clash, because each lookup names the parent: the
// first pair lives under the menu, this one under an entry.
constexpr uint32_t kChildIcon = 0, kChildText = 1;

// ---- Toggle button ----------------------------------------------------------------

class CToggleBtn final : public UiCtlInstance {
public:
    // Repaints only on a real change and never notifies the parent. The menu relies on this when
    // it switches the button off, as a code 6 from here would come back to pChildNotify.
    void SetBit(uint32_t bit, bool on) {
        const uint32_t before = state;
        state = on ? state | bit : state & ~bit;
        if (state != before) FrInvalidate(frameId);
    }

    void OnCreate(FrWord arg) override {
        if (FrTestStyle(frameId, UI_TOGGLE_STYLE_INERT)) FrSetMouseFlags(frameId, 0, ~0u);
        // arg points to a word that holds the value, not to the value's record; without it the
        // value starts at 0.
        value = arg ? static_cast<uint32_t>(*reinterpret_cast<const FrWord*>(arg)) : 0;
    }

    void OnMouseOver(FrWord w) override { SetBit(UI_TOGGLE_HIGHLIGHT, w != 0); }

    void OnMouseDown(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
        // Only button 0 counts, and a message that reports no buttons held is ignored.
        if (!m || m->button != 0 || m->buttons == 0) return;
        SetBit(UI_TOGGLE_ON, !(state & UI_TOGGLE_ON));
        // The state is already switched when the parent hears of it: 7 for on, 6 for off. The
        // parent may switch it back during the call, as pOpen does when it refuses to open.
        FrNotifyParent(frameId, (state & UI_TOGGLE_ON) ? 7 : 6, 0, 0);
    }

    void OnPaint(FrWord w) override {
        const auto* p = reinterpret_cast<const FramePaintInfo*>(w);
        const bool on = (state & UI_TOGGLE_ON) != 0;
        const bool inert = FrTestStyle(frameId, UI_TOGGLE_STYLE_INERT) != 0;
        // Paints one part if its layer is asked for. The item handle that FrPaintRect hands back
        // is not kept, so it is closed at once.
        auto part = [&](uint32_t kind, uint32_t layer, uint32_t word) {
            if (p->layerMask & (1u << layer)) {
                HFrModel item = nullptr;
                FrPaintRect(frameId, kind, word, p->clientRect, layer, &item);
                HandleCloseSafe(item);
            }
        };
        if (!inert) part(on ? UI_TOGGLE_PART_BACK_ON : UI_TOGGLE_PART_BACK_OFF, 0, 0);
        // The highlight shows only while off, and either source will do: the bit set by message or
        // the mouse being over the button.
        if (!on && ((state & UI_TOGGLE_HIGHLIGHT) || FrIsMouseOver(frameId)))
            part(UI_TOGGLE_PART_HIGHLIGHT, 2, 0);
        part(on ? UI_TOGGLE_PART_CONTENT_ON : UI_TOGGLE_PART_CONTENT_OFF, 1, value);
    }

    void OnMeasure(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        // Always square, at most 24 a side and cut to the tighter limit: an offer of 40 by 18
        // gives 18 by 18.
        float side = 24;
        if (m->maxWidth < side) side = m->maxWidth;
        if (m->maxHeight < side) side = m->maxHeight;
        m->size[0] = side;
        m->size[1] = side;
    }

    uint32_t state = 0;
    uint32_t value = 0;
};

// ---- Drop menu ------------------------------------------------------------------

FrameId pButton(FrameId menu) { return FrGetChild(menu, kChildButton); }
// The list child is the record of whether the menu is open; 0 means closed.
FrameId pList(FrameId menu) { return FrGetChild(menu, kChildList); }

// Pressing the button of an open menu can close the list first, which sets the flag and switches
// the toggle off. The press then switches it on and sends 7, and the flag found here turns that
// into a plain close.
void pOpen(FrameId menu) {
    const FrameId button = pButton(menu);
    if (FrGetUserData(button)) {
        // The list closed during this frame, by this same click: stay closed.
        FrSendMsg(button, UI_TOGGLE_SET_ON, 0, 0);
        return;
    }
    ASSERTMSG(pList(menu) == 0, "UiCtlDropMenu: a second list");
    const FrameId list = FrCreate(menu, 0x1028, kChildList, CtlFrameListProc, 0, nullptr);
    FrPushHandler(list, UiCtlTip, 0);
    const FramePlacement at{FR_ANCHOR_LEFT | FR_ANCHOR_TOP, 0, 0, 0, 0};
    FrSetPlacement(list, &at);
    // Sent last, because the parent fills the list in reply and pAddEntry needs it to exist.
    FrNotifyParent(menu, UI_DROPMENU_NOTIFY_OPENED, 0, 0);
}

void pAddEntry(FrameId menu, const UiCtlDropMenuEntryRec* e, bool disabled) {
    ASSERTMSG(e != nullptr, "UiCtlDropMenu: no entry record");
    const FrameId list = pList(menu);
    ASSERTMSG(list != 0, "UiCtlDropMenu: entry added while closed");
    const FrameProc proc = e->entry.entryProc ? e->entry.entryProc : UiCtlDropMenuEntry;
    // The entry's procedure gets the address of the embedded entry record as its create argument,
    // whether it is the stock one or the caller's own.
    const FrameId item = CtlQuery65Args4(list, 0, 0, proc, reinterpret_cast<FrWord>(&e->entry));
    if (!item) return;
    // Set after creation, so an entry's create handler can't read its value yet. pChildNotify
    // reads it when the entry is chosen.
    FrSetUserData(item, e->value);
    if (disabled) FrEnable(item, 0);
}

void pChildNotify(FrameId menu, const FrameNotify* n) {
    const FrameId button = pButton(menu);
    if (n->childId == kChildButton) {
        if (n->code == 7) pOpen(menu);
        // Destroying the list is all that is needed here; the rest of the closing work hangs on
        // its FR_NOTIFY_DESTROYED below.
        if (n->code == 6 && pList(menu)) FrDestroy(pList(menu));
        return;
    }
    if (n->childId != kChildList) return;
    if (n->code == FR_NOTIFY_DESTROYED) {
        // Runs whatever closed the list: a choice, the button or disabling the menu. The flag
        // lasts until the FR_MSG_FRAME_START case clears it and drops the subscription.
        FrSetUserData(button, 1);
        FrSubscribe(menu, FR_MSG_FRAME_START);
        FrSendMsg(button, UI_TOGGLE_SET_ON, 0, 0);
    } else if (n->code == FR_NOTIFY_ACTIVATED && n->word1) {
        // The list's notification carries the entry's own in word1, which is how the chosen entry
        // is found.
        const auto* inner = reinterpret_cast<const FrameNotify*>(n->word1);
        if (inner->code != FR_NOTIFY_ACTIVATED || !FrIsValid(inner->frame)) return;
        // The value must be read before the list is destroyed, since the entry goes with it. The
        // parent is told last and finds the menu already closed.
        const uint32_t value = FrGetUserData(inner->frame);
        FrDestroy(pList(menu));
        FrNotifyParent(menu, UI_DROPMENU_NOTIFY_CHOSEN, value, 0);
    }
}

// ---- Entry ------------------------------------------------------------------------

void pEntryState(FrameId entry) {
    const bool enabled = FrIsEnabled(entry) != 0, over = FrIsMouseOver(entry) != 0;
    const FrameId text = FrGetChild(entry, kChildText);
    if (text) {
        // Static, because the message carries the colour's address and not its value.
        static const uint32_t kDisabled = 0xFFA0A0A0u, kHover = 0xFFFFEAB8u, kNormal = 0xFFF0F0F0u;
        // Disabled wins over hover, so a disabled entry under the mouse stays grey and its icon is
        // not highlighted.
        const uint32_t* c = !enabled ? &kDisabled : over ? &kHover : &kNormal;
        FrSendMsg(text, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(c), 0);
    }
    const FrameId icon = FrGetChild(entry, kChildIcon);
    if (icon) FrSendMsg(icon, UI_TOGGLE_SET_HIGHLIGHT, enabled && over ? 1 : 0, 0);
    FrInvalidate(entry);
}

}  // namespace

uint32_t UiCtlToggleBtn(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case UI_TOGGLE_SET_HIGHLIGHT:
            UiCtlInstanceGet<CToggleBtn>(msg)->SetBit(UI_TOGGLE_HIGHLIGHT, w != 0);
            return 0;
        case UI_TOGGLE_SET_VALUE: {
            CToggleBtn* b = UiCtlInstanceGet<CToggleBtn>(msg);
            // An unchanged value costs no repaint, so it may be sent freely.
            if (b->value != static_cast<uint32_t>(w)) {
                b->value = static_cast<uint32_t>(w);
                FrInvalidate(b->frameId);
            }
            return 0;
        }
        case UI_TOGGLE_SET_ON:
            UiCtlInstanceGet<CToggleBtn>(msg)->SetBit(UI_TOGGLE_ON, w != 0);
            return 0;
    }
    return UiCtlInstanceProc<CToggleBtn>(msg, w, l);
}

uint32_t UiCtlDropMenu(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId menu = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            // w points to a word that in turn holds the address of the create record.
            const FrWord arg = w ? *reinterpret_cast<const FrWord*>(w) : 0;
            ASSERTMSG(arg != 0, "UiCtlDropMenu: no create record");
            const auto* r = reinterpret_cast<const UiCtlDropMenuCreate*>(arg);
            // The button's procedure comes from the record. To work the menu it must send 7 and 6
            // as CToggleBtn does, accept UI_TOGGLE_SET_ON, and leave its user data to the menu.
            FrCreate(menu, FRAME_STYLE_FILL_PARENT, kChildButton, r->buttonProc, r->buttonArg,
                     nullptr);
            return 0;
        }
        case FR_MSG_ENABLE_CHANGED:
            // A disabled menu can't stay open, so the list goes before the button is disabled.
            if (!w && pList(menu)) FrDestroy(pList(menu));
            if (pButton(menu)) FrEnable(pButton(menu), w ? 1 : 0);
            return 0;
        case FR_MSG_CHILD_NOTIFY:
            pChildNotify(menu, reinterpret_cast<const FrameNotify*>(w));
            return 0;
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            // The menu is as large as its button; the list takes no part in the size.
            const FrSize s = FrMeasure(pButton(menu), FrSize{m->maxWidth, m->maxHeight});
            m->size[0] = s.width;
            m->size[1] = s.height;
            return 0;
        }
        case FR_MSG_FRAME_START:
            FrSetUserData(pButton(menu), 0);
            FrUnsubscribe(menu, FR_MSG_FRAME_START);
            return 0;
        case UI_DROPMENU_ADD:
        case UI_DROPMENU_ADD_DISABLED:
            pAddEntry(menu, reinterpret_cast<const UiCtlDropMenuEntryRec*>(w),
                      msg->msgId == UI_DROPMENU_ADD_DISABLED);
            return 0;
        case UI_DROPMENU_ADD_SEPARATOR: {
            const FrameId list = pList(menu);
            ASSERTMSG(list != 0, "UiCtlDropMenu: separator added while closed");
            // w may name a separator procedure of the caller's; 0 selects the stock one.
            const FrameProc proc = w ? reinterpret_cast<FrameProc>(w) : UiCtlSeparator;
            return CtlQuery65Args4(list, 0, 1, proc, 0);
        }
        case UI_DROPMENU_GET_BUTTON:
            ASSERTMSG(l != 0, "UiCtlDropMenu: no answer address");
            *reinterpret_cast<FrameId*>(l) = pButton(menu);
            return 0;
        case UI_DROPMENU_REFILL:
            // The list frame stays and only its entries go. Repeating the opened notification lets
            // the parent's usual fill code run again; on a closed menu nothing happens.
            if (pList(menu)) {
                FrSendMsg(pList(menu), CTLFRAMELIST_CLEAR, 0, 0);
                FrNotifyParent(menu, UI_DROPMENU_NOTIFY_OPENED, 0, 0);
            }
            return 0;
        case UI_DROPMENU_SET_VALUE:
            FrSendMsg(pButton(menu), UI_TOGGLE_SET_VALUE, w, 0);
            return 0;
    }
    return 0;
}

uint32_t UiCtlDropMenuEntry(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId entry = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            const FrWord arg = w ? *reinterpret_cast<const FrWord*>(w) : 0;
            ASSERTMSG(arg != 0, "UiCtlDropMenuEntry: no create record");
            const auto* r = reinterpret_cast<const UiCtlDropMenuEntryCreate*>(arg);
            // Icon and text are both optional, so every later step looks the child up and skips it
            // when absent.
            if (r->iconProc) FrCreate(entry, 0x700, kChildIcon, r->iconProc, r->iconArg, nullptr);
            if (r->text) {
                const FrameId t = FrCreate(entry, 0x28200, kChildText, CtlTextProc, 0, nullptr);
                CtlTextSetText(t, r->text);
                FrSendMsg(t, CTLTEXT_SETSTYLE, 64, 0);
            }
            // Comes after the children are made, so that the first colour reaches the text.
            pEntryState(entry);
            return 0;
        }
        case FR_MSG_ENABLE_CHANGED:
        case FR_MSG_MOUSE_OVER:
            pEntryState(entry);
            return 0;
        case FR_MSG_GET_MARGINS:
            if (l) *reinterpret_cast<FrameRect*>(l) = FrameRect{0, 2, 0, 2};
            return 0;
        case FR_MSG_PAINT: {
            const auto* p = reinterpret_cast<const FramePaintInfo*>(w);
            if (p->layerMask & 1)
                UiArtDrawHighlight(entry, p->frameRect, 0, 0, FrIsMouseOver(entry), nullptr);
            return 0;
        }
        case FR_MSG_MOUSE_UP: {
            // A left-button release over the entry activates it (the frame
            // system reports the buttons still held after the release).
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            if (m && m->button == 0 && FrIsEnabled(entry)) FrNotifyParent(entry, 6, 0, 0);
            return 0;
        }
        case FR_MSG_LAYOUT: {
            const auto* r = reinterpret_cast<const FrameLayoutMsg*>(w);
            FrameRect rect{2, 0, r->clientWidth - 2, r->clientHeight};
            if (FrameId icon = FrGetChild(entry, kChildIcon))
                MarginsPlace(icon, 0x86, &rect, nullptr);
            // The gap of 4 is added even without an icon, where the text then starts at 2 + 4 = 6.
            rect.left += 4;
            if (FrameId text = FrGetChild(entry, kChildText))
                MarginsPlace(text, 0x60, &rect, nullptr);
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            FrameRect rect{0, 0, m->maxWidth, m->maxHeight};
            FrSize extent{0, 0};
            // The insets of 2 and 4 and the order of icon before text repeat those of
            // FR_MSG_LAYOUT. Change both together, or the measured size will no longer fit what is
            // placed.
            MarginsInsetAccumulate(4 | 8, &rect, 2, &extent);
            if (FrameId icon = FrGetChild(entry, kChildIcon))
                MarginsMeasure(icon, 0x86, &rect, &extent, nullptr);
            MarginsInsetAccumulate(4, &rect, 4, &extent);
            if (FrameId text = FrGetChild(entry, kChildText))
                MarginsMeasure(text, 0x86, &rect, &extent, nullptr);
            m->size[0] = extent.width;
            m->size[1] = extent.height;
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}

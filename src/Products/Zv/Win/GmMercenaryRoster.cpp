/*
 * Runs the window in which the player hires the current character as a mercenary or dismisses one
 * already hired. A click on a slot icon travels through the picker to CMrWindow::Select, which
 * clamps the slot, sends it to preview and picker, and sets the texts and buttons from that slot's
 * record. Hiring and dismissing go through CharCli calls, then AfterChange redraws everything. The
 * records are looked up anew each time and no class keeps a copy, so each part must be told to
 * refresh after a change. The picker needs its count before a selection or refresh can reach an
 * icon.
 */
#include "Products/Zv/Win/GmMercenaryRoster.h"

#include <cstring>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmDoll.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/Controls/UiCtlSpinner.h"
#include "Products/Zv/Ui/Controls/UiCtlView.h"
#include "Products/Zv/Ui/GmName.h"
#include "Products/Zv/Win/GmTimerBlend.h"
#include "client/game/AcctCli.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharCliHero.h"
#include "client/game/ConstChar.h"
#include "client/game/ItCli.h"
#include "client/game/ConstText.h"
#include "Engine/frame/FrFrame.h"

namespace {

constexpr uint32_t kMrTextApply = 93651, kMrTextHire = 93650, kMrTextAlreadyHired = 93733,
                   kMrTextHireOffer = 93734, kMrTextAskDismiss = 93646, kMrTextDismiss = 448,
                   kMrTextLiteral = 8;
// Indexed by the chatter number that Hire passes to CharCliMercenarySet, so the order matters and
// must not be sorted: index 10 is 93927, although 93895 follows later.
constexpr uint32_t kMrChatterTexts[CHAR_MERCENARY_CHATTERS] = {93735, 93751, 93767, 93783, 93799,
                                                               93815, 93831, 93847, 93863, 93879,
                                                               93927, 93943, 93895, 93911};
constexpr uint32_t kMrColourPlain = 0xFF100060u, kMrColourSelected = 0xFFF0D050u;
// The account features whose totals are added up in GmMercenarySlotCount.
constexpr uint32_t kMrFeatures[3] = {121, 120, 119};
// Sent by an icon to its list with the slot as first word. The picker passes the click on to the
// window under the same number, 8, written there as a literal.
constexpr uint32_t kMrIconClicked = 8;
// Sent by the picker to an icon; a nonzero first word marks it as selected and 0 unmarks it.
constexpr uint32_t kMrIconSelect = 78;
constexpr float kMrFadeStep = 1.0f / 60, kMrIconSize = 84;

// Message words are integers, so the float travels as its bit pattern: 1.0f becomes 0x3F800000. A
// plain conversion would turn a fade value such as 0.5 into 0.
FrWord pMrFloat(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// The result can be null, so callers test it before reading any word.
const uint32_t* pMrRecord(uint32_t slot) { return CharCliHeroGetData(GmMercenaryHeroId(slot)); }

// The word is more than a flag: when nonzero it is also the appearance value handed to the doll. A
// missing record counts as empty.
uint32_t pMrOccupied(uint32_t slot) {
    const uint32_t* r = pMrRecord(slot);
    return r ? r[GM_MERC_WORD_OCCUPIED] : 0;
}

// Sends the record's equipment components {item model, dye, paired word}.
void pMrSendComponents(FrameId doll, const uint32_t* r, bool defaultDye) {
    for (uint32_t i = 0; i < GM_MERC_EQUIP_WORDS; ++i) {
        const uint32_t word = r[GM_MERC_WORD_EQUIP + i];
        if ((word & 0xFFFF) == 0) continue;
        uint32_t dye = word >> 16;
        if (defaultDye && dye == 0) dye = 43;
        const uint32_t rec[3] = {word & 0xFFFF, dye, r[GM_MERC_WORD_PAIRED + i]};
        FrSendMsg(doll, GM_DOLL_COMPONENT, reinterpret_cast<FrWord>(rec), 0);
    }
}

// ---- Slot icon ------------------------------------------------------------------------------

struct CMrIcon {
    FrameId frame;
    bool selected = false;
    uint32_t slot = 0;

    FrameId Doll() const { return FrGetChild(frame, 0); }

    void OnCreate(FrWord w) {
        // The create parameter arrives by address, so the slot number is read through w.
        slot = w ? *reinterpret_cast<const uint32_t*>(w) : 0;
        const FrameId doll =
            FrCreate(frame, uint32_t{GM_DOLL_STYLE_BACKDROP} | FRAME_STYLE_FILL_PARENT, 0, GmDoll,
                     0, nullptr);
        // The doll covers the whole icon, and the click is handled by the icon frame in OnSystem,
        // so the doll's own mouse flags are cleared.
        FrSetMouseFlags(doll, 0, ~0u);
        // Needs the doll, which must exist before the backdrop message is sent to it.
        Mark(false);
    }

    void Mark(bool on) {
        selected = on;
        const uint32_t rec[2] = {on ? kMrColourSelected : kMrColourPlain, 1};
        FrSendMsg(Doll(), GM_DOLL_BACKDROP, reinterpret_cast<FrWord>(rec), 0);
        FrInvalidate(frame);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_MOUSE_DOWN) {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            // The selection does not change here. The icon is marked when the window has chosen
            // the slot and the picker sends kMrIconSelect back.
            if (m && m->button == 0) FrNotifyParent(frame, kMrIconClicked, slot, 0);
        } else if (msg->msgId == FR_MSG_MEASURE) {
            auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
            if (m && m->size) m->size[0] = m->size[1] = kMrIconSize;
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord l) {
        if (msg->msgId == kMrIconSelect) {
            Mark(w != 0);
            return;
        }
        // The doll's own messages (appearance, components, fade, focus) go on to it.
        if (msg->msgId >= GM_DOLL_FREEZE && msg->msgId <= GM_DOLL_COMPONENT)
            FrSendMsg(Doll(), msg->msgId, w, l);
    }
};

uint32_t pMrIconProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CMrIcon>::Proc(msg, w, l);
}

// The icons stand side by side from the left.
void pMrStripLayout(const Array<FrameId>* items, const FrameLayoutMsg* msg) {
    float x = 0;
    for (uint32_t i = 0; i < items->Count(); ++i) {
        const FrameId f = (*items)[i];
        if (!FrIsValid(f) || !FrIsShown(f)) continue;
        FrSetPosition(f, FrPoint{x, msg->clientHeight - kMrIconSize},
                      FrSize{kMrIconSize, kMrIconSize});
        x += kMrIconSize;
    }
}

// Must count by the same test as pMrStripLayout, or the strip would not match its contents. Three
// shown icons give 252 x 84.
void pMrStripMeasure(const Array<FrameId>* items, const FrameMeasureMsg* msg) {
    uint32_t shown = 0;
    for (uint32_t i = 0; i < items->Count(); ++i)
        if (FrIsValid((*items)[i]) && FrIsShown((*items)[i])) ++shown;
    msg->size[0] = kMrIconSize * static_cast<float>(shown);
    msg->size[1] = kMrIconSize;
}

// ---- Slot picker ----------------------------------------------------------------------------

struct CMrPicker {
    FrameId frame;
    uint32_t selected = GM_MERC_NO_SLOT;
    uint32_t count = 0;
    GmTimerBlend fade{kMrFadeStep};

    // The icons are children of the view's content list, not of this frame, so each access goes
    // through the list.
    FrameId List() const { return CtlQuery7FFFFFFC(FrGetChild(frame, 0)); }
    FrameId Icon(uint32_t slot) const { return CtlQuery69W(List(), slot); }

    void OnCreate(FrWord) {
        static const CtlViewContent kIcons{0, CtlFrameListProc, 0};
        FrCreate(frame, 0x2800, 0, UiCtlView, reinterpret_cast<FrWord>(&kIcons), u"Icons");
        // Both procedures must be set on the list, as it otherwise knows nothing of the side by
        // side arrangement.
        FrSendMsg(List(), CTLFRAMELIST_SETLAYOUTPROC, reinterpret_cast<FrWord>(pMrStripLayout), 0);
        FrSendMsg(List(), CTLFRAMELIST_SETMEASUREPROC, reinterpret_cast<FrWord>(pMrStripMeasure),
                  0);
        FrSetForm(frame, u"GmView-StylistOptions");
    }

    // An unchanged count keeps the icons and the mark. Otherwise all icons are rebuilt, and the
    // selection is reset because the icon it referred to is gone.
    void SetCount(uint32_t n) {
        if (n == count) return;
        count = n;
        selected = GM_MERC_NO_SLOT;
        FrSendMsg(List(), CTLFRAMELIST_CLEAR, 0, 0);
        // The slot serves both as the item's id, by which Icon finds it and clicks report it, and
        // as the icon's create parameter.
        for (uint32_t s = 0; s < count; ++s) CtlQuery65Args4(List(), 0x440, s, pMrIconProc, s);
    }

    // The old icon is unmarked first, so at most one carries the mark. A slot at or past the count
    // is stored but marks nothing.
    void Select(uint32_t slot) {
        if (selected != GM_MERC_NO_SLOT)
            if (const FrameId f = Icon(selected)) FrSendMsg(f, kMrIconSelect, 0, 0);
        selected = slot;
        if (const FrameId f = slot < count ? Icon(slot) : 0) FrSendMsg(f, kMrIconSelect, 1, 0);
    }

    // Loads every icon from its record at alpha 0 and then starts one shared fade, so the occupied
    // slots appear together. An empty slot gets appearance 0 and stays at alpha 0.
    void Refresh() {
        for (uint32_t s = 0; s < count && s < GM_MERC_SLOTS; ++s) {
            const FrameId icon = Icon(s);
            if (!icon) continue;
            const uint32_t occupied = pMrOccupied(s);
            FrSendMsg(icon, GM_DOLL_APPEARANCE, occupied, 0);
            if (occupied) {
                pMrSendComponents(icon, pMrRecord(s), false);
                FrSendMsg(icon, GM_DOLL_ALPHA, pMrFloat(0), 0);
                const uint32_t focus[2] = {0, 1};
                FrSendMsg(icon, GM_DOLL_FOCUS, reinterpret_cast<FrWord>(focus), 0);
            } else {
                FrSendMsg(icon, GM_DOLL_ALPHA, pMrFloat(0), 0);
            }
        }
        fade.Start(frame);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        // A negative result means the message is no tick of the fade, and handling goes on to the
        // child notices below.
        if (const float t = GmTimerBlendSeconds(msg, w); t >= 0) {
            const float value = fade.Advance(frame, t);
            // Occupancy is read again on each tick, so a slot emptied during the fade drops to
            // alpha 0 at once.
            for (uint32_t s = 0; s < count && s < GM_MERC_SLOTS; ++s)
                if (const FrameId icon = Icon(s))
                    FrSendMsg(icon, GM_DOLL_ALPHA, pMrFloat(pMrOccupied(s) ? value : 0), 0);
            return;
        }
        if (msg->msgId != FR_MSG_CHILD_NOTIFY) return;
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        // The list wraps an icon's notice in its own; word1 points to the inner one, which carries
        // the icon's code and id.
        if (n->code != CTLFRAMELIST_NOTIFY_ITEM || !n->word1) return;
        const auto* item = reinterpret_cast<const CtlFrameListItemNotify*>(n->word1);
        if (item->code != kMrIconClicked) return;
        ASSERTMSG(item->childId <= count, "GmMercenaryRoster: icon past the slot count");
        FrNotifyParent(frame, 8, item->childId, 0);
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == GM_MERC_COUNT) SetCount(static_cast<uint32_t>(w));
        if (msg->msgId == GM_MERC_SELECT) Select(static_cast<uint32_t>(w));
        if (msg->msgId == GM_MERC_REFRESH) Refresh();
    }
};

uint32_t pMrPickerProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CMrPicker>::Proc(msg, w, l);
}

// ---- Preview --------------------------------------------------------------------------------

struct CMrPreview {
    FrameId frame;
    uint32_t slot = 0;
    GmTimerBlend fade{kMrFadeStep};

    FrameId Doll() const { return FrGetChild(frame, 0); }

    void OnCreate(FrWord) {
        FrPushHandler(frame, UiCtlTip, 0);
        const FrameId doll =
            FrCreate(frame, uint32_t{GM_DOLL_STYLE_BACKDROP} | FRAME_STYLE_FILL_PARENT, 0, GmDoll,
                     0, nullptr);
        FrSetMouseFlags(frame, 0, FR_MOUSE_LEFT | FR_MOUSE_DROP_TARGET);
        const uint32_t backdrop[2] = {0xFF808080u, 0};
        FrSendMsg(doll, GM_DOLL_BACKDROP, reinterpret_cast<FrWord>(backdrop), 0);
        const uint32_t mouse[3] = {1, 1, 6};
        FrSendMsg(doll, GM_DOLL_MOUSE, reinterpret_cast<FrWord>(mouse), 0);
        const uint32_t focus[2] = {6, 1};
        FrSendMsg(doll, GM_DOLL_FOCUS, reinterpret_cast<FrWord>(focus), 0);
        // An empty slot shows what the character is wearing, so the figure is rebuilt when an item
        // is put on or taken off.
        FrSubscribe(frame, ITEM_EVENT_EQUIPPED);
        FrSubscribe(frame, ITEM_EVENT_UNEQUIPPED);
        // Draws slot 0 until the window sends its first selection.
        Refresh(true);
    }

    void Refresh(bool animate) {
        const FrameId doll = Doll();
        FrSendMsg(doll, GM_DOLL_COMPOSITE, 0, 0);
        // An out-of-range slot is treated like an empty one and shows the current character.
        const uint32_t* r = slot < GM_MERC_SLOTS ? pMrRecord(slot) : nullptr;
        if (r && r[GM_MERC_WORD_OCCUPIED]) {
            FrSendMsg(doll, GM_DOLL_APPEARANCE, r[GM_MERC_WORD_OCCUPIED], 0);
            // Item 0 goes to every doll slot first, to take off what an earlier preview of the
            // player's own equipment put there. The mercenary's components follow on the bare
            // figure.
            for (uint32_t s = 0; s < GM_DOLL_SLOTS; ++s) {
                const uint32_t rec[3] = {0, s, 0};
                FrSendMsg(doll, GM_DOLL_EQUIP, reinterpret_cast<FrWord>(rec), 0);
            }
            pMrSendComponents(doll, r, true);
        } else {
            // An empty slot shows the current character in its own equipment.
            const uint32_t agent = CharCliGetControlledAgentId();
            const CharCliComposite* c = CharCliAgentGetComposite(agent);
            // The composite's appearance is used when the agent has one, otherwise the agent's
            // plain appearance.
            FrSendMsg(doll, GM_DOLL_APPEARANCE,
                      c ? c->appearance : CharCliAgentGetAppearance(agent), 0);
            const uint32_t inventory = ItCliGetInventoryId();
            const uint32_t flags8 = CharCliGetFlags8();
            // Starts at 2, so doll slots 0 and 1 get no message here. The others are all sent,
            // with item 0 where nothing is worn or there is no inventory, so pieces from an
            // earlier figure do not stay on.
            for (uint32_t s = 2; s < GM_DOLL_SLOTS; ++s) {
                uint32_t shown = 0;
                uint32_t item = inventory ? ItCliInventoryGetEquipped(inventory, s, &shown) : 0;
                // The items in slots 7 and 8 are shown just when their bit in the flags is set,
                // 0x20 for 7 and 0x80 for 8; otherwise the slot is sent as empty.
                if ((s == 7 && !(flags8 & 0x20)) || (s == 8 && !(flags8 & 0x80))) item = 0;
                const uint32_t rec[3] = {item, s, 0};
                FrSendMsg(doll, GM_DOLL_EQUIP, reinterpret_cast<FrWord>(rec), 0);
            }
        }
        if (!animate) return;
        // Hidden before the fade starts, so the new figure does not flash at full strength before
        // the first tick.
        FrSendMsg(doll, GM_DOLL_ALPHA, pMrFloat(0), 0);
        fade.Start(frame);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (const float t = GmTimerBlendSeconds(msg, w); t >= 0)
            FrSendMsg(Doll(), GM_DOLL_ALPHA, pMrFloat(fade.Advance(frame, t)), 0);
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == GM_MERC_SELECT) {
            ASSERTMSG(w < GM_MERC_SLOTS, "GmMercenaryRoster: preview slot out of range");
            slot = static_cast<uint32_t>(w);
            // Also runs when the same slot is sent again; AfterChange uses this to redraw a slot
            // whose record has changed.
            Refresh(true);
        } else if (msg->msgId == ITEM_EVENT_EQUIPPED || msg->msgId == ITEM_EVENT_UNEQUIPPED) {
            Refresh(true);
        }
    }
};

uint32_t pMrPreviewProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CMrPreview>::Proc(msg, w, l);
}

// ---- Confirmation dialog --------------------------------------------------------------------

struct CMrConfirm {
    FrameId frame;
    std::u16string name;

    void OnCreate(FrWord w) {
        // w is the address of the create parameter, which is itself the pointer to the name. The
        // text is copied because the string belongs to a local variable of AskDismiss and ends
        // with that call.
        const auto* given = w ? *reinterpret_cast<const char16_t* const*>(w) : nullptr;
        name = given ? given : u"";
        FrSetFont(frame, 8);
        CtlTextSetText(
            FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, GM_MERC_CONFIRM_TEXT, CtlTextProc, 0,
                     nullptr),
            TextEncodeFmt(kMrTextAskDismiss, TEXT_PARAM_STR1, name.c_str(), TEXT_PARAM_END));
        const FrameId edit = FrCreate(frame, 0xB300, GM_MERC_CONFIRM_EDIT, UiCtlEdit, 0, nullptr);
        const FrameId dismiss =
            FrCreate(frame, 0x9300, GM_MERC_CONFIRM_DISMISS, UiCtlBtn,
                     reinterpret_cast<FrWord>(TextEncodeId(kMrTextDismiss)), nullptr);
        // Disabled from the start; Check enables it when the typed name matches, and disables it
        // again if the text is changed afterwards.
        FrEnable(dismiss, 0);
        FrCreate(frame, 0x8B00, GM_MERC_CONFIRM_CANCEL, UiCtlBtn,
                 reinterpret_cast<FrWord>(TextEncodeId(TEXT_CANCEL)), nullptr);
        FrSetFocus(edit);
    }

    // Dismissing takes the typed name, normalised by the player-name rules,
    // equal to the mercenary's character for character.
    void Check() {
        char16_t typed[64] = {};
        CtlEditGetText(FrGetChild(frame, GM_MERC_CONFIRM_EDIT), 64, typed);
        GmNameNormalize(typed);
        FrEnable(FrGetChild(frame, GM_MERC_CONFIRM_DISMISS),
                 !name.empty() && name == typed ? 1 : 0);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_LAYOUT) {
            Layout();
            return;
        }
        if (msg->msgId == FR_MSG_MEASURE) {
            auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
            if (m && m->size) {
                m->size[0] = 360;
                // Leaves room for Layout's rows: two lines of text, the edit box and the button
                // row (a line plus 12 each) and the gaps. A font height of 16 gives 128.
                m->size[1] = 5 * FrGetFontHeight(frame) + 48;
            }
            return;
        }
        if (msg->msgId != FR_MSG_CHILD_NOTIFY) return;
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->childId == GM_MERC_CONFIRM_EDIT && n->code == CTLEDIT_NOTIFY_CHANGED) Check();
        // Code 6 is a button's click; other notices end here.
        if (n->code != 6) return;
        // The parent runs arbitrary code during the notice and may destroy this dialog. The frame
        // id and the name are therefore held in locals, and no member is read afterwards.
        const FrameId self = frame;
        if (n->childId == GM_MERC_CONFIRM_DISMISS) {
            const std::u16string copy = name;
            FrNotifyParent(self, 6, reinterpret_cast<FrWord>(copy.c_str()), 0);
        } else if (n->childId == GM_MERC_CONFIRM_CANCEL) {
            FrNotifyParent(self, 7, 0, 0);
        } else {
            return;
        }
        // Closes the dialog after either button, unless the parent has already done so.
        if (FrIsValid(self)) FrDestroy(self);
    }

    // The question, the edit box below it and the two buttons at the bottom.
    void Layout() {
        FrSize size{};
        FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
        const float line = FrGetFontHeight(frame), gap = 8, row = line + 12;
        const float half = (size.width - 3 * gap) / 2;
        FrSetPosition(FrGetChild(frame, GM_MERC_CONFIRM_TEXT),
                      FrPoint{gap, size.height - gap - 2 * line},
                      FrSize{size.width - 2 * gap, 2 * line});
        FrSetPosition(FrGetChild(frame, GM_MERC_CONFIRM_EDIT),
                      FrPoint{gap, size.height - 2 * gap - 2 * line - row},
                      FrSize{size.width - 2 * gap, row});
        FrSetPosition(FrGetChild(frame, GM_MERC_CONFIRM_DISMISS), FrPoint{gap, gap},
                      FrSize{half, row});
        FrSetPosition(FrGetChild(frame, GM_MERC_CONFIRM_CANCEL), FrPoint{2 * gap + half, gap},
                      FrSize{half, row});
    }
};

uint32_t pMrConfirmProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CMrConfirm>::Proc(msg, w, l);
}

// ---- Window ---------------------------------------------------------------------------------

struct CMrWindow {
    FrameId frame;
    uint32_t selected = GM_MERC_NO_SLOT;
    int32_t chatter = 0;
    uint32_t count = 0;

    FrameId Child(uint32_t id) const { return FrGetChild(frame, id); }

    void OnCreate(FrWord) {
        auto button = [&](uint32_t id, uint32_t text, const char16_t* name) {
            FrCreate(frame, 0x8000, id, UiCtlBtn, reinterpret_cast<FrWord>(TextEncodeId(text)),
                     name);
        };
        // The child names do not tell the buttons' roles: Apply asks for a dismissal and Random
        // hires.
        button(GM_MERC_CHILD_APPLY, kMrTextApply, u"Apply");
        button(GM_MERC_CHILD_CANCEL, TEXT_CANCEL, u"Cancel");
        const FrameId spinner =
            FrCreate(frame, 0x2000, GM_MERC_CHILD_SPINNER, UiCtlSpinner,
                     reinterpret_cast<FrWord>(TextEncodeId(kMrTextHire)), u"SpinnerChatter");
        FrSendMsg(spinner, UI_SPINNER_MSG_SET, 0, 10);
        button(GM_MERC_CHILD_RANDOM, kMrTextHire, u"Random");
        FrCreate(frame, 0x440, GM_MERC_CHILD_PREVIEW, pMrPreviewProc, 0, u"Preview");
        FrCreate(frame, 0, GM_MERC_CHILD_INFO, CtlTextMlProc, 0, u"InfoText");
        FrCreate(frame, 0, GM_MERC_CHILD_COST, CtlTextMlProc, 0, u"CostText");
        FrCreate(frame, 0, GM_MERC_CHILD_PICKER, pMrPickerProc, 0, u"RosterPicker");
        FrSetForm(frame, u"GmView-MercenaryRoster");
        selected = GM_MERC_NO_SLOT;
        chatter = 0;
        count = GmMercenarySlotCount();
        // The picker builds its icons from the count, so this comes before Select, which marks one
        // of them, and before the refresh, which fills them.
        FrSendMsg(Child(GM_MERC_CHILD_PICKER), GM_MERC_COUNT, count, 0);
        Select(0);
        ShowChatter();
        FrSendMsg(Child(GM_MERC_CHILD_PICKER), GM_MERC_REFRESH, 0, 0);
    }

    void ShowChatter() {
        CtlTextMlSetText(Child(GM_MERC_CHILD_COST), TextEncodeId(GmMercenaryChatterText(chatter)));
    }

    void ShowChatterControls(bool on) {
        FrShow(Child(GM_MERC_CHILD_SPINNER), on);
        FrShow(Child(GM_MERC_CHILD_COST), on);
    }

    // Settles every control for one of three cases. An occupied slot shows the name and allows
    // dismissal. An empty one offers hiring with the chatter controls, unless the current
    // character is already hired in some slot; then both buttons are off.
    void Select(uint32_t slot) {
        if (count == 0) {
            // No slot is shown: nothing to hire into or dismiss.
            selected = GM_MERC_NO_SLOT;
            ShowChatterControls(false);
            FrEnable(Child(GM_MERC_CHILD_RANDOM), 0);
            FrEnable(Child(GM_MERC_CHILD_APPLY), 0);
            return;
        }
        // The bounded value is the one stored and sent on, so preview, picker and window agree on
        // the slot.
        selected = GmMercenaryBoundSlot(slot, count);
        FrSendMsg(Child(GM_MERC_CHILD_PREVIEW), GM_MERC_SELECT, selected, 0);
        FrSendMsg(Child(GM_MERC_CHILD_PICKER), GM_MERC_SELECT, selected, 0);
        const FrameId info = Child(GM_MERC_CHILD_INFO);
        const uint32_t* r = pMrRecord(selected);
        if (r && r[GM_MERC_WORD_OCCUPIED]) {
            const std::u16string name = GmMercenaryName(r);
            // The name goes in as a parameter of a text that needs encoding, since the control
            // takes encoded text and not a plain string.
            CtlTextMlSetText(
                info, TextEncodeFmt(kMrTextLiteral, TEXT_PARAM_STR1, name.c_str(), TEXT_PARAM_END));
            ShowChatterControls(false);
            FrEnable(Child(GM_MERC_CHILD_RANDOM), 0);
            FrEnable(Child(GM_MERC_CHILD_APPLY), 1);
            return;
        }
        const bool hired = CurrentIsHired();
        CtlTextMlSetText(info, TextEncodeId(hired ? kMrTextAlreadyHired : kMrTextHireOffer));
        ShowChatterControls(!hired);
        FrEnable(Child(GM_MERC_CHILD_RANDOM), hired ? 0 : 1);
        FrEnable(Child(GM_MERC_CHILD_APPLY), 0);
    }

    // Whether a counted slot already holds the current character.
    bool CurrentIsHired() const {
        const char16_t* own = CharCliPlayerGetNameString(CharCliGetControlledPlayerId());
        if (!own || !*own) return false;
        for (uint32_t s = 0; s < count; ++s) {
            const uint32_t* r = pMrRecord(s);
            if (r && r[GM_MERC_WORD_OCCUPIED] && GmMercenaryName(r) == own) return true;
        }
        return false;
    }

    // Selected is below count here, so Select keeps the same slot. Its texts and buttons are
    // worked out again from the record, because the slot may have turned from empty to occupied or
    // back.
    void AfterChange() {
        FrSendMsg(Child(GM_MERC_CHILD_PREVIEW), GM_MERC_SELECT, selected, 0);
        FrSendMsg(Child(GM_MERC_CHILD_PICKER), GM_MERC_REFRESH, 0, 0);
        Select(selected);
    }

    void Hire() {
        ASSERTMSG(chatter >= 0, "GmMercenaryRoster: no chatter");
        if (selected == GM_MERC_NO_SLOT) return;
        CharCliMercenarySet(GmMercenaryHeroId(selected), static_cast<uint32_t>(chatter));
        AfterChange();
    }

    void Dismiss() {
        if (selected == GM_MERC_NO_SLOT) return;
        CharCliMercenaryClear(GmMercenaryHeroId(selected));
        AfterChange();
    }

    void AskDismiss() {
        // An existing dialog child blocks a second one, so repeated clicks cannot stack
        // confirmations.
        if (selected == GM_MERC_NO_SLOT || Child(GM_MERC_CHILD_CONFIRM)) return;
        // The string must live until FrCreate returns; the dialog takes its copy during creation.
        const std::u16string name = GmMercenaryName(pMrRecord(selected));
        const char16_t* p = name.c_str();
        const FrameId d =
            FrCreate(frame, FRAME_STYLE_MODAL | FRAME_STYLE_TOPLEVEL, GM_MERC_CHILD_CONFIRM,
                     pMrConfirmProc, reinterpret_cast<FrWord>(p), nullptr);
        FrPushHandler(d, UiCtlDlg, 0);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId != FR_MSG_CHILD_NOTIFY) return;
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        switch (n->childId) {
            case GM_MERC_CHILD_APPLY:
                if (n->code == 6) AskDismiss();
                break;
            case GM_MERC_CHILD_CANCEL:
                // Nothing of this object is touched after the call, since destroying the frame may
                // end the object too.
                if (n->code == 6) FrDestroy(frame);
                break;
            case GM_MERC_CHILD_RANDOM:
                if (n->code == 6) Hire();
                break;
            case GM_MERC_CHILD_SPINNER:
                if (n->code == UI_SPINNER_NOTIFY_UP || n->code == UI_SPINNER_NOTIFY_DOWN) {
                    chatter =
                        GmMercenaryStepChatter(chatter, n->code == UI_SPINNER_NOTIFY_UP ? 1 : -1);
                    ShowChatter();
                }
                break;
            case GM_MERC_CHILD_PICKER:
                if (n->code == 8) Select(static_cast<uint32_t>(n->word1));
                break;
            case GM_MERC_CHILD_CONFIRM:
                // The dialog's cancel notice, 7, needs no handling because the dialog closes
                // itself. The name sent along is not used; Dismiss acts on the selected slot.
                if (n->code == 6) Dismiss();
                break;
        }
    }
};

}  // namespace

uint32_t GmMercenaryHeroId(uint32_t slot) { return ConstMercenaryHeroId(slot); }

// Adds the totals of all three features and caps the sum at GM_MERC_SLOTS, the limit that the
// preview asserts for its slot.
uint32_t GmMercenarySlotCount() {
    uint32_t total = 0;
    for (const uint32_t f : kMrFeatures) total += AcctCliGetFeatureTotal(f);
    return total < GM_MERC_SLOTS ? total : GM_MERC_SLOTS;
}

// With a count of 4, slot 2 stays 2, slot 4 wraps to 0 and slot 7 becomes 3. For a count of 0 the
// result 0 names no shown slot, so Select handles that case before calling.
uint32_t GmMercenaryBoundSlot(uint32_t slot, uint32_t count) {
    if (count == 0) return 0;
    if (slot == count) return 0;
    // A slot past the shown ones selects the last shown slot.
    return slot > count ? count - 1 : slot;
}

// Wraps at both ends: one step down from 0 gives the last chatter, one step up from the last gives
// 0. A larger step also lands on an end and is not carried over.
int32_t GmMercenaryStepChatter(int32_t chatter, int32_t step) {
    const int32_t next = chatter + step;
    if (next < 0) return static_cast<int32_t>(CHAR_MERCENARY_CHATTERS) - 1;
    if (next >= static_cast<int32_t>(CHAR_MERCENARY_CHATTERS)) return 0;
    return next;
}

// The number must come from GmMercenaryStepChatter or be the initial 0, which keeps it inside the
// table.
uint32_t GmMercenaryChatterText(int32_t chatter) {
    ASSERTMSG(chatter >= 0 && chatter < static_cast<int32_t>(CHAR_MERCENARY_CHATTERS),
              "GmMercenaryRoster: chatter out of range");
    return kMrChatterTexts[chatter];
}

// The name is packed two characters to a word, low half first: 0x00620061 holds "a" and then "b".
// It ends at the first zero or after GM_MERC_NAME_CHARS characters, so a full-length name needs no
// terminator. A null record gives an empty string, which AskDismiss relies on.
std::u16string GmMercenaryName(const uint32_t* record) {
    std::u16string name;
    if (!record) return name;
    for (uint32_t i = 0; i < GM_MERC_NAME_CHARS; ++i) {
        const uint32_t word = record[GM_MERC_WORD_NAME + i / 2];
        const char16_t c = static_cast<char16_t>(i % 2 ? word >> 16 : word & 0xFFFF);
        if (c == 0) break;
        name.push_back(c);
    }
    return name;
}

uint32_t GmMercenaryRoster(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CMrWindow>::Proc(msg, w, l);
}

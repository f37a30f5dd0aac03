// The vendor panes' list entry.
#include "Products/Zv/Vn/VnItem.h"

#include "Base/rtl/EdAssert.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmCtlItemImage.h"
#include "Products/Zv/Gm/GmCtlSelection.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiIcon.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"
#include "Products/Zv/Gm/GmTipItem.h"

namespace {

// Draws one item of a vendor list as a plain row or as a larger detail entry, keeping just the
// item id and the displayed quantity. Messages change those two values, and Refresh then rebuilds
// the icon flags and the name from the item client. Two item events lead to the same redraw when
// they name the held item. Mouse presses go to the parent as notifications; the highlight for a
// selection comes back as a message.
constexpr uint32_t kStyleChild = 768, kNotEquipped = 9, kTextNoDesc = 1;
constexpr uint32_t kFlagsQuantity = 79, kFlagsPlain = 77, kDetailFont = 7;

}  // namespace

// The flags add up: an equipped item of flag 4 gives 66, the same item with word 17 set gives 194,
// and an idle one with word 17 set gives 130. An id of 0, an unknown item or one without flag 4
// stays at 2.
uint32_t VnItemIconState(uint32_t itemId) {
    uint32_t state = 2;
    if (!itemId || !ItCliItemExists(itemId) || !ItCliItemHasFlag4(itemId)) return state;
    if (ItCliItemGetEquipSlot(itemId) != kNotEquipped || ItCliItemIsInUse(itemId)) state = 66;
    if (ItCliItemGetWord17(itemId)) state += 128;
    return state;
}

bool CVnItem::Detail() const { return FrTestStyle(frameId, VN_ITEM_STYLE_DETAIL) != 0; }

const char16_t* CVnItem::Form() const { return Detail() ? u"VnItem-Detail" : u"VnItem"; }

void CVnItem::OnCreate(FrWord arg) {
    FrSubscribe(frameId, UI_ICON_EVENT_ITEM_CHANGED);
    FrSubscribe(frameId, ITEM_EVENT_ITEM_CHANGED);
    const GmItemImageCreate image{2, 0, 0, 0};
    FrCreate(frameId, kStyleChild, VN_ITEM_CHILD_IMAGE, GmCtlItemImageProc,
             reinterpret_cast<FrWord>(&image), u"ImgItem");
    const FrameId name =
        FrCreate(frameId, kStyleChild, VN_ITEM_CHILD_NAME, CtlTextMlProc, 0, u"TxtName");
    // The name gives up the mouse so that it does not cover the entry, which handles presses and
    // hovering itself.
    CtlClearMouse(&name);
    FrSendMsg(name, CTLTEXTML_SETRUNFLAGS, 16, 0);
    const FrameId selection = FrCreate(frameId, kStyleChild, VN_ITEM_CHILD_SELECTION,
                                       GmCtlSelectionProc, 0, u"Selection");
    FrSetZOrder(selection, -1);
    if (Detail()) {
        FrSetFont(name, kDetailFont);
        static const CtlViewContent kDesc{0x10000, CtlTextMlProc, 0};
        const FrameId desc = FrCreate(frameId, 0x8000, VN_ITEM_CHILD_DESC, CtlViewProc,
                                      reinterpret_cast<FrWord>(&kDesc), u"TxtDesc");
        FrPushHandler(desc, UiCtlViewSkin, 0);
    }
    // Derived entries add their children here, ahead of the form and of the first item, because
    // setting the item calls the virtual Refresh, which may already write to them.
    CreateChildren();
    if (FrTestStyle(frameId, VN_ITEM_STYLE_FORM)) FrSetForm(frameId, Form());
    // The create argument points to a pointer to the item id, hence the two steps. Without an
    // argument, or with id 0, the entry starts empty and waits for VN_ITEM_SET_ITEM.
    const auto* id = arg ? *reinterpret_cast<const uint32_t* const*>(arg) : nullptr;
    if (id && *id) Message(VN_ITEM_SET_ITEM, reinterpret_cast<FrWord>(id), nullptr);
}

void CVnItem::RefreshIcon() {
    FrSendMsg(FrGetChild(frameId, VN_ITEM_CHILD_IMAGE), GM_ITEM_IMAGE_SET_FLAGS,
              VnItemIconState(itemId), 0);
}

// Runs after each change of item or quantity. The base ignores the argument and redraws
// everything; derived entries can use it to tell a new item from a changed one.
void CVnItem::Refresh(bool) {
    RefreshIcon();
    // A quantity of 0 selects the plain flags, and GetTextFlags may still change either set before
    // the name is built.
    uint32_t flags = quantity ? kFlagsQuantity : kFlagsPlain;
    GetTextFlags(&flags);
    const FrameId name = FrGetChild(frameId, VN_ITEM_CHILD_NAME);
    // The name of an unknown or forgotten item is empty.
    const ConstEncodedText text =
        itemId && ItCliItemExists(itemId) ? ItCliItemGetName(itemId, flags, quantity) : nullptr;
    CtlTextMlSetText(name, text ? text : TextEncodeId(100267));
    // The item client keeps no descriptions: the detail shows text 1 ("none").
    if (const FrameId desc = FrGetChild(frameId, VN_ITEM_CHILD_DESC))
        CtlTextMlSetText(CtlQuery7FFFFFFC(desc), TextEncodeId(kTextNoDesc));
}

void CVnItem::SetTip() {
    const uint32_t record[2] = {itemId, 255};
    FrSetTip(frameId, 0, GmTipItem, record, sizeof record);
}

void CVnItem::OnMouseDown(FrWord w) {
    const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
    if (!m || m->button != 0 || !m->over) return;
    // A double click sends its own code in place of the press, so a parent that needs both must
    // handle both. The item id is 0 for an empty entry.
    FrNotifyParent(frameId, m->dbl ? VN_ITEM_NOTIFY_DOUBLE : VN_ITEM_NOTIFY_PRESS, itemId, 0);
}

void CVnItem::OnMouseOver(FrWord w) {
    if (Detail()) return;
    const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
    // Hovering drives state A of the highlight and selection drives state B, so leaving a selected
    // row does not clear its selection.
    FrSendMsg(FrGetChild(frameId, VN_ITEM_CHILD_SELECTION), GM_SELECTION_SET_A,
              m && m->over ? 1 : 0, 0);
}

void CVnItem::OnRectChanged(FrWord) {
    FrSize size{};
    FrGetGeometry(frameId, nullptr, &size, nullptr, nullptr);
    // The tip placement follows the half of the screen that holds the entry's centre. On a screen
    // 1920 wide, a centre at 1000 takes 3 and 12, while one at exactly 960 still counts as left
    // and takes 5 and 10.
    const FrPoint centre = FrMapPoint(frameId, FrPoint{size.width / 2, size.height / 2}, 0);
    const bool right = centre.x > FrRectGetScreen().width / 2;
    FrSetTipPlacement(frameId, right ? 3 : 5, right ? 12 : 10, FrPoint{0, 0});
}

void CVnItem::OnMeasure(FrWord w) {
    auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
    if (!m || !m->size || FrTestStyle(frameId, VN_ITEM_STYLE_FORM)) return;
    m->size[0] = m->maxWidth;
    m->size[1] = VN_ITEM_ROW_HEIGHT;
}

void CVnItem::OnLayout(FrWord w) {
    const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
    if (!m || FrTestStyle(frameId, VN_ITEM_STYLE_FORM)) return;
    const float h = m->clientHeight, wd = m->clientWidth;
    FrSetPosition(FrGetChild(frameId, VN_ITEM_CHILD_SELECTION), FrPoint{0, 0}, FrSize{wd, h});
    FrSetPosition(FrGetChild(frameId, VN_ITEM_CHILD_IMAGE), FrPoint{0, 0}, FrSize{h, h});
    // A row of 300 by 40 puts the icon in the first 40, the name in the next 130 and the extras
    // from 170 with the last 130. A row narrower than its height leaves 0 for both, never a
    // negative width.
    const float rest = wd - h > 0 ? wd - h : 0;
    FrSetPosition(FrGetChild(frameId, VN_ITEM_CHILD_NAME), FrPoint{h, 0}, FrSize{rest / 2, h});
    if (const FrameId desc = FrGetChild(frameId, VN_ITEM_CHILD_DESC))
        FrShow(desc, 0);  // a description needs the detail's form
    LayoutExtras(h + rest / 2, rest / 2, h);
}

// Returning false hands the message on to UiCtlInstanceProc; returning true ends it, with *result
// as the frame's answer.
bool CVnItem::Message(uint32_t msgId, FrWord w, uint32_t* result) {
    if (result) *result = 0;
    switch (msgId) {
        case VN_ITEM_UNSELECT:
        case VN_ITEM_SELECT:
            FrSendMsg(FrGetChild(frameId, VN_ITEM_CHILD_SELECTION), GM_SELECTION_SET_B,
                      msgId == VN_ITEM_SELECT ? 1 : 0, 0);
            return true;
        case VN_ITEM_FORGET:
            // With the id at 0, both item events below are ignored until another item is set.
            itemId = 0;
            return true;
        case VN_ITEM_GET_ITEM:
        case VN_ITEM_GET_ITEM_B:
            ASSERTMSG(w, "VnItem: no place for the item id");
            *reinterpret_cast<uint32_t*>(w) = itemId;
            return true;
        case VN_ITEM_SET_ITEM: {
            ASSERTMSG(w, "VnItem: no item id");
            // The id is stored before SetTip and Refresh because both read it. The quantity is
            // kept, so a reused entry shows the old one until VN_ITEM_SET_QUANTITY arrives.
            itemId = *reinterpret_cast<const uint32_t*>(w);
            const GmItemImageItem image{0, itemId, 0};
            FrSendMsg(FrGetChild(frameId, VN_ITEM_CHILD_IMAGE), GM_ITEM_IMAGE_SET_ITEM,
                      reinterpret_cast<FrWord>(&image), 0);
            if (!Detail()) SetTip();
            Refresh(true);
            return true;
        }
        case VN_ITEM_SET_QUANTITY:
            if (quantity != static_cast<uint32_t>(w)) {
                quantity = static_cast<uint32_t>(w);
                Refresh(false);
            }
            return true;
        case ITEM_EVENT_ITEM_CHANGED: {
            // Word 1 is a pointer to the id here, but the id itself in the icon event below.
            const auto* id = reinterpret_cast<const uint32_t*>(w);
            if (id && itemId && *id == itemId) Refresh(false);
            return true;
        }
        case UI_ICON_EVENT_ITEM_CHANGED:
            if (itemId && static_cast<uint32_t>(w) == itemId) RefreshIcon();
            return true;
        default:
            return false;
    }
}

uint32_t VnItem(FrameMsg* msg, FrWord w, FrWord l) { return VnItemProc<CVnItem>(msg, w, l); }

/*
 * Shows and changes what one agent wears, with nine equipment slots, a doll and four drop menus
 * for how equipment is displayed. CInvEquipment::Show picks the agent and its inventory, and
 * Refresh reads each slot from the item data; a drop is broadcast as a request, and the slots
 * follow when equip events arrive. CInvVisibility turns a menu option into two bits of the
 * character's flags8 and back through kVisKinds, and sets the menu's value again when
 * INV_EVENT_FLAGS8 arrives. InvVisibilityEntry draws the menu's button and entries from shared
 * images, held between its class start and class stop.
 */
#include "Products/Zv/Inv/InvEquip.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmGold.h"
#include "Products/Zv/Gm/GmItemHelpers.h"
#include "Products/Zv/Gm/GmDoll.h"
#include "Products/Zv/Inv/InvSlot.h"
#include "Products/Zv/Inv/TemplatesStorageMenu.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlDropMenu.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiTip.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliMap.h"
#include "client/game/GuCli.h"
#include "client/game/ItCli.h"
#include "client/game/MsCli.h"

namespace {

// ---- Visibility toggle ----------------------------------------------------------------------

struct VisRow {
    uint32_t option, bits;
};
struct VisKind {
    uint32_t mask;
    VisRow rows[4];
    uint32_t title;
};
// Each kind owns two neighbouring bits of flags8, and its four rows cover all four values of them,
// so InvVisibilityOption finds a row for any flags. The order of the rows is also the order in
// which Fill adds the menu entries.
constexpr VisKind kVisKinds[INV_VIS_KINDS] = {
    {0x03, {{0, 0x03}, {2, 0x01}, {5, 0x02}, {6, 0x00}}, 810},
    {0x0c, {{0, 0x0c}, {2, 0x04}, {4, 0x08}, {3, 0x00}}, 811},
    {0x30, {{1, 0x30}, {2, 0x10}, {4, 0x20}, {3, 0x00}}, 89052},
    {0xc0, {{1, 0xc0}, {2, 0x40}, {4, 0x80}, {3, 0x00}}, 89053},
};
// This table and the next are indexed by option, so an option used in kVisKinds has to stay below
// 7; Tip and Fill do not check it.
constexpr uint32_t kOptionTexts[7] = {812, 89054, 813, 816, 814, 815, 817};
constexpr uint32_t kOptionGroups[7] = {0, 0, 1, 3, 2, 2, 3};
constexpr uint32_t kVisMenuStyle = 640;

// The entry's icons, its button back and its highlight, in that order.
enum : size_t { kVisIcons, kVisButton, kVisHighlight };
constexpr UiArtListFile kVisFiles[3] = {{17, 7, 18, {24, 24}, {128, 64}, 157730, 8},
                                        {17, 7, 18, {24, 24}, {64, 32}, 157732, 2},
                                        {21, 14, 0x100000, {32, 32}, {32, 32}, 152636, 1}};
UiArtListSet<3>& pVisImages() {
    static UiArtListSet<3> images;
    return images;
}

// Picks list and cell by the part being painted: the back uses cell 1 when on and 0 when off, and
// the content takes its cell from the option in p->word. Other parts and a missing list draw
// nothing.
void pVisPaint(FrameId frame, const FramePaintRectMsg* p) {
    const UiArtListSet<3>& im = pVisImages();
    HFrameImageList list = nullptr;
    uint32_t cell = 0;
    switch (p->partCode) {
        case UI_TOGGLE_PART_BACK_ON:
        case UI_TOGGLE_PART_BACK_OFF:
            list = im[kVisButton];
            cell = p->partCode == UI_TOGGLE_PART_BACK_ON ? 1 : 0;
            break;
        case UI_TOGGLE_PART_HIGHLIGHT:
            list = im[kVisHighlight];
            break;
        case UI_TOGGLE_PART_CONTENT_ON:
        case UI_TOGGLE_PART_CONTENT_OFF:
            list = im[kVisIcons];
            cell = InvVisibilityIconCell(p->word, p->partCode);
            break;
        default:
            return;
    }
    if (list) FrContentAddImage(frame, p->rect, list, cell, p->layer, p->outItem);
}

struct CInvVisibility {
    FrameId frame;
    uint32_t kind = 0;

    FrameId Menu() const { return FrGetChild(frame, 0); }

    void OnCreate(FrWord w) {
        kind = w ? static_cast<uint32_t>(*reinterpret_cast<const FrWord*>(w)) : 0;
        ASSERTMSG(kind < INV_VIS_KINDS, "InvVisibilityStatus: kind out of range");
        // Falls back to kind 0 where the assertion does not stop the program, because kind indexes
        // kVisKinds unchecked from here on.
        if (kind >= INV_VIS_KINDS) kind = 0;
        const UiCtlDropMenuCreate rec{InvVisibilityEntry, Current()};
        FrCreate(frame, kVisMenuStyle, 0, UiCtlDropMenu, reinterpret_cast<FrWord>(&rec), nullptr);
        FrSendMsg(Menu(), UI_DROPMENU_SET_VALUE, Current(), 0);
        FrSubscribe(frame, INV_EVENT_FLAGS8);
        Tip();
    }

    uint32_t Current() const { return InvVisibilityOption(kind, CharCliGetFlags8()); }

    // Sets the tip on the menu's button, not on this frame, with the current option's text put
    // into the kind's title. The text is fixed once encoded, so this must run again whenever the
    // option changes.
    void Tip() {
        FrameId button = 0;
        FrSendMsg(Menu(), UI_DROPMENU_GET_BUTTON, 0, reinterpret_cast<FrWord>(&button));
        if (!button) return;
        const EncodedText text =
            TextEncodeFmt(kVisKinds[kind].title, TEXT_PARAM_TEXT1,
                          TextEncodeId(kOptionTexts[Current()]), TEXT_PARAM_END);
        // The size is in bytes and includes the terminating zero: 10 code units give 22.
        FrSetTip(button, 0, UiTipText, text, (StrLenW(text) + 1) * sizeof(char16_t));
    }

    void Fill() {
        for (const VisRow& r : kVisKinds[kind].rows) {
            const UiCtlDropMenuEntryRec e{
                r.option,
                {nullptr, InvVisibilityEntry, r.option, TextEncodeId(kOptionTexts[r.option])}};
            FrSendMsg(Menu(), UI_DROPMENU_ADD, reinterpret_cast<FrWord>(&e), 0);
        }
    }

    void Apply(uint32_t option) {
        if (option == Current()) return;
        // 0 is a valid result, as for option 3 of kind 1, so failure is marked by 0xFFFFFFFF,
        // which no masked row can give.
        const uint32_t bits = InvVisibilityBits(kind, option);
        if (bits == 0xFFFFFFFF) {
            LogPrintfA(kLogError, "InvVisibilityStatus: option %u is not one of kind %u", option,
                       kind);
            return;
        }
        // The toggle follows the server's answer (event 0x1000006b), not the request.
        CharCliSetFlags8Masked(bits, kVisKinds[kind].mask);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (n->code == UI_DROPMENU_NOTIFY_OPENED) Fill();
            if (n->code == UI_DROPMENU_NOTIFY_CHOSEN) Apply(static_cast<uint32_t>(n->word1));
        } else if (msg->msgId == FR_MSG_MEASURE) {
            auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
            const FrSize s = FrMeasure(Menu(), FrSize{m->maxWidth, m->maxHeight});
            m->size[0] = s.width;
            m->size[1] = s.height;
        } else if (msg->msgId == FR_MSG_LAYOUT) {
            FrSize size{};
            FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
            FrSetPosition(Menu(), FrPoint{0, 0}, size);
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId != INV_EVENT_FLAGS8) return;
        const auto* r = reinterpret_cast<const uint32_t*>(w);
        // r[0] is tested as the mask of the bits concerned, and r[1] is read as the new flags.
        // With r[0] = 0x04 only kind 1, whose mask is 0x0c, goes on.
        if (!r || !(r[0] & kVisKinds[kind].mask)) return;
        FrSendMsg(Menu(), UI_DROPMENU_SET_VALUE, InvVisibilityOption(kind, r[1]), 0);
        // Tip reads the flags through CharCliGetFlags8 and not from r[1], so it relies on them
        // being updated before the event is sent.
        Tip();
    }
};

// ---- Equipment pane -------------------------------------------------------------------------

constexpr const char16_t* kSlotNames[INV_EQUIP_SLOTS] = {
    u"PrimaryHand", u"SecondaryHand", u"ChestArmor", u"LegArmor", u"Helm",
    u"Boots",       u"Gloves",        u"Costume1",   u"Costume2"};
constexpr uint32_t kPictures[INV_EQUIP_SLOTS] = {6, 7, 1, 3, 0, 5, 2, 14, 9};
constexpr const char16_t* kVisNames[INV_VIS_KINDS] = {u"VisCape", u"VisHelm", u"VisCostume1",
                                                      u"VisCostume2"};
constexpr uint32_t kPictureItem = 16, kPictureCapeOn = 18, kPictureCapeOff = 17;
constexpr uint32_t kTextConfig = 1160, kTextPvp = 50515, kTextCapeOn = 804, kTextCapeOff = 805,
                   kTextSaveLoad = 54245;
constexpr uint32_t kBackgroundOwn = 134757, kBackgroundOther = 229440;
constexpr uint32_t kGuildStatusCape = 20;
// Child ids that Show enables only for the controlled agent. They are plain numbers and have to
// follow a change to the INV_EQUIP_CHILD values.
constexpr uint32_t kOwnOnly[] = {1, 10, 11, 13, 15, 17, 18, 19, 20};

struct CInvEquipment {
    FrameId frame;
    uint32_t agent = 0, inventory = 0;
    // What Refresh last sent to each slot. RefreshItem searches it for a changed item, and a drop
    // of the item already worn is recognised by it.
    uint32_t equipped[INV_EQUIP_SLOTS] = {};

    FrameId Slot(uint32_t s) const {
        const FrameId f = FrGetChild(frame, INV_EQUIP_CHILD_FIRST_SLOT + s);
        ASSERTMSG(f != 0, "InvEquipment: an equip slot without its child");
        return f;
    }

    // Builds the children only: agent is still 0, and the equip slots have pictures but no items
    // until INV_EQUIP_MSG_AGENT arrives.
    void OnCreate(FrWord) {
        FrSetMouseFlags(frame, 0, 0xFFFFFFFF);
        for (uint32_t e : std::initializer_list<uint32_t>{
                 uint32_t(INV_EVENT_QUERY_AGENT), GU_EVENT_JOINED, GU_EVENT_LEFT, GU_EVENT_STATUS,
                 uint32_t(ITEM_EVENT_EQUIPPED), uint32_t(ITEM_EVENT_UNEQUIPPED),
                 uint32_t(ITEM_EVENT_ITEM_CHANGED)})
            FrSubscribe(frame, e);
        const FrameId config =
            FrCreate(frame, 0x8000, INV_EQUIP_CHILD_CONFIG, UiCtlBtn, 0, u"ConfigEquipSets");
        CtlBtnSetText(config, TextEncodeId(kTextConfig));
        FrSetZOrder(config, 4);
        const FrameId doll = FrCreate(frame, GM_AGENT_DOLL_STYLE_BACKDROP, INV_EQUIP_CHILD_DOLL,
                                      GmAgentDoll, 0, u"Doll");
        FrSetZOrder(doll, 1);
        for (uint32_t s = 0; s < INV_EQUIP_SLOTS; ++s) {
            const FrameId slot =
                FrCreate(frame, 0, INV_EQUIP_CHILD_FIRST_SLOT + s, InvSlot, 0, kSlotNames[s]);
            FrSetZOrder(slot, 2);
            // One bit per slot: slot 4 gets 0x10. InvEquipSlotFlags builds the same bit for the
            // hero lock.
            FrSendMsg(slot, INV_SLOT_SET_CLASS_MASK, 1u << s, 0);
            FrSendMsg(slot, INV_SLOT_SET_PICTURE, kPictures[s], 0);
        }
        const FrameId gold = FrCreate(frame, 0x2400, INV_EQUIP_CHILD_GOLD, GmGold, 0, u"Gold");
        FrPushHandler(gold, UiCtlBorder, 0);
        FrSetZOrder(gold, 5);
        // This child is created only under these conditions, so the loop in Show tests each frame
        // before enabling it.
        if (CharCliPlayerFlag11() && MsCliGetInstanceType() == 0) {
            const FrameId pvp =
                FrCreate(frame, 0x8000, INV_EQUIP_CHILD_PVP, UiCtlBtn, 0, u"PvpItem");
            CtlBtnSetText(pvp, TextEncodeId(kTextPvp));
            FrSetZOrder(pvp, 3);
        }
        const FrameId cape = FrCreate(frame, 0, INV_EQUIP_CHILD_CAPE, InvSlot, 0, u"Cape");
        FrSetZOrder(cape, 2);
        // The equipment templates' storage menu.
        const FrameId saveLoad =
            FrCreate(frame, CharCliPlayerFlag11() ? 0 : 1, INV_EQUIP_CHILD_SAVE_LOAD,
                     TemplatesStorageMenu, 0, u"SaveLoad");
        FrSendMsg(saveLoad, TEMPLATES_MENU_SET_KIND, 1, 0);
        const EncodedText saveLoadTip = TextEncodeId(kTextSaveLoad);
        FrSetTip(saveLoad, 0, UiTipText, saveLoadTip,
                 (StrLenW(saveLoadTip) + 1) * sizeof(char16_t));
        FrSetTipPlacement(saveLoad, 10, 5, FrPoint{0, 0});
        FrSetZOrder(saveLoad, 3);
        for (uint32_t k = 0; k < INV_VIS_KINDS; ++k) {
            const FrameId v = FrCreate(frame, 0, INV_EQUIP_CHILD_FIRST_VIS + k, InvVisibilityStatus,
                                       k, kVisNames[k]);
            FrSetZOrder(v, 3);
        }
        FrSetForm(frame, u"Inventory-Equipment");
        Cape();
    }

    // Applies the guild status to the cape slot's picture and tip and to the first toggle, which
    // is kind 0. A status of 20 or more turns them on, 19 turns them off.
    void Cape() {
        const uint32_t on = GuCliGetGuildStatus(0) >= kGuildStatusCape;
        if (const FrameId vis = FrGetChild(frame, INV_EQUIP_CHILD_FIRST_VIS)) FrEnable(vis, on);
        const FrameId cape = FrGetChild(frame, INV_EQUIP_CHILD_CAPE);
        if (!cape) return;
        FrSendMsg(cape, INV_SLOT_SET_PICTURE, on ? kPictureCapeOn : kPictureCapeOff, 0);
        const EncodedText text = TextEncodeId(on ? kTextCapeOn : kTextCapeOff);
        FrSetTip(cape, 0, UiTipText, text, (StrLenW(text) + 1) * sizeof(char16_t));
        FrSetTipPlacement(cape, 10, 5, FrPoint{0, 0});
    }

    // Reads slot s afresh from the inventory and hands item, flags and picture to its slot frame.
    // Without an inventory the item is 0 and shown stays 1, so the slot is cleared and not dimmed.
    void Refresh(uint32_t s) {
        ASSERTMSG(s < INV_EQUIP_SLOTS, "InvEquipment: equip slot out of range");
        if (s >= INV_EQUIP_SLOTS) return;
        uint32_t shown = 1;
        const uint32_t item = inventory ? ItCliInventoryGetEquipped(inventory, s, &shown) : 0;
        equipped[s] = item;
        const FrameId slot = Slot(s);
        FrSendMsg(slot, INV_SLOT_SET_ITEM, item, 0);
        FrSendMsg(slot, INV_SLOT_SET_FLAGS, InvEquipSlotFlags(s, item, shown, agent), 0);
        FrSendMsg(slot, INV_SLOT_SET_PICTURE, item ? kPictureItem : kPictures[s], 0);
    }

    // Switches the pane to agent a; 0 clears it. agent and inventory have to be set first, because
    // Refresh reads both and the background in Paint depends on agent. The same agent again
    // returns at once, so this cannot be used to force a refresh.
    void Show(uint32_t a) {
        if (a == agent) return;
        agent = a;
        inventory = a ? GmItemOwnerOfAgent(a) : 0;
        const uint32_t own = a && a == CharCliGetControlledAgentId();
        for (uint32_t c : kOwnOnly)
            if (const FrameId f = FrGetChild(frame, c)) FrEnable(f, own);
        // Comes after the loop, because the cape toggle depends on the guild status as well, and
        // the loop may have enabled it regardless.
        if (own) Cape();
        FrInvalidate(frame);
        for (uint32_t s = 0; s < INV_EQUIP_SLOTS; ++s) Refresh(s);
        FrSendMsg(FrGetChild(frame, INV_EQUIP_CHILD_DOLL), GM_AGENT_DOLL_SHOW, a, 0);
        if (const FrameId saveLoad = FrGetChild(frame, INV_EQUIP_CHILD_SAVE_LOAD))
            FrSendMsg(saveLoad, TEMPLATES_MENU_SET_AGENT, a, 0);
    }

    // Refreshes each slot that shows the item and also the given slot, so an item that moves
    // updates both its old place and its new one. Item 0 matches nothing by item, and
    // INV_EQUIP_SLOTS passed as slot names none, which leaves only the search by item.
    void RefreshItem(uint32_t item, uint32_t slot) {
        for (uint32_t s = 0; s < INV_EQUIP_SLOTS; ++s)
            if ((item && equipped[s] == item) || s == slot) Refresh(s);
    }

    void Paint(const FramePaintInfo* info) {
        if (!(info->layerMask & 1u)) return;
        char16_t name[16];
        FileMakeName(
            agent && agent == CharCliGetControlledAgentId() ? kBackgroundOwn : kBackgroundOther,
            name);
        const uint32_t size[2] = {256, 256};
        const float rect[4] = {0, 0, info->width, info->height};
        const uint32_t origin[2] = {0, 0}, texels[2] = {256, 256};
        FrContentAddTexture(frame, rect, name, size, origin, texels, UI_SKIN_BLEND_DEFAULT, 0, 0,
                            nullptr);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_PAINT) {
            Paint(reinterpret_cast<const FramePaintInfo*>(w));
            return;
        }
        if (msg->msgId != FR_MSG_CHILD_NOTIFY) return;
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->childId == INV_EQUIP_CHILD_CONFIG && n->code == 6)
            FrNotifyParent(frame, INV_EQUIP_NOTIFY_CONFIG, 0, 0);
        else if (n->childId == INV_EQUIP_CHILD_PVP && n->code == 6)
            FrNotifyParent(frame, INV_EQUIP_NOTIFY_PVP, 0, 0);
        else if (n->childId >= INV_EQUIP_CHILD_FIRST_SLOT &&
                 n->childId < INV_EQUIP_CHILD_FIRST_SLOT + INV_EQUIP_SLOTS &&
                 n->code == INV_SLOT_NOTIFY_EQUIP_DROP) {
            const uint32_t item = static_cast<uint32_t>(n->word1);
            // A drop of the item already in the slot is ignored, as is any drop while no agent is
            // shown. The request names item and agent but not the slot.
            if (agent && item != equipped[n->childId - INV_EQUIP_CHILD_FIRST_SLOT]) {
                const uint32_t rec[2] = {item, agent};
                FrBroadcast(GM_EVENT_EQUIP_REQUEST, reinterpret_cast<FrWord>(rec), 0);
            }
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord l) {
        const auto* r = reinterpret_cast<const uint32_t*>(w);
        switch (msg->msgId) {
            case INV_EQUIP_MSG_AGENT:
                Show(static_cast<uint32_t>(w));
                break;
            case INV_EVENT_QUERY_AGENT:
                ASSERTMSG(l != 0, "InvEquipment: the agent query without an answer word");
                if (l) *reinterpret_cast<uint32_t*>(l) = agent;
                break;
            case GU_EVENT_JOINED:
            case GU_EVENT_LEFT:
                Cape();
                break;
            case GU_EVENT_STATUS:
                if (r && r[0] == GuCliGetOwnGuildId()) Cape();
                break;
            case ITEM_EVENT_EQUIPPED:
            case ITEM_EVENT_UNEQUIPPED:
                // Events for other inventories are passed over; r[1] is the item and r[2] the
                // equip slot.
                if (r && inventory && r[0] == inventory) RefreshItem(r[1], r[2]);
                break;
            case ITEM_EVENT_ITEM_CHANGED:
                if (r) RefreshItem(r[0], INV_EQUIP_SLOTS);
                break;
            default:
                break;
        }
    }
};

}  // namespace

uint32_t InvEquipPicture(uint32_t slot) { return slot < INV_EQUIP_SLOTS ? kPictures[slot] : 0; }

// Combines three independent conditions. An item that is not shown is dimmed, while an empty slot
// never is; slots 0 and 1 also get 0x80; and a slot that is locked for heroes gets INV_SLOT_LOCKED
// when the agent is found among them. Slot 1 with a hidden item and heroAgent 0 gives
// INV_SLOT_DIMMED | 0x80.
uint32_t InvEquipSlotFlags(uint32_t slot, uint32_t item, uint32_t shown, uint32_t heroAgent) {
    uint32_t f = item && !shown ? uint32_t(INV_SLOT_DIMMED) : 0u;
    if (slot <= 1) f |= 0x80;
    if (GmItemSlotLockedForHero(1u << slot) && heroAgent && CharCliHeroFindByAgent(heroAgent))
        f |= INV_SLOT_LOCKED;
    return f;
}

uint32_t InvVisibilityMask(uint32_t kind) {
    return kind < INV_VIS_KINDS ? kVisKinds[kind].mask : 0;
}

// Compares only the kind's two bits: flags8 = 0x36 leaves 0x02 for kind 0 and so option 5, and
// 0x04 for kind 1 and so option 2.
uint32_t InvVisibilityOption(uint32_t kind, uint32_t flags8) {
    ASSERTMSG(kind < INV_VIS_KINDS, "InvVisibilityStatus: kind out of range");
    const VisKind& k = kVisKinds[kind < INV_VIS_KINDS ? kind : 0];
    for (const VisRow& r : k.rows)
        if ((r.bits & k.mask) == (flags8 & k.mask)) return r.option;
    return k.rows[0].option;
}

// The way back from InvVisibilityOption. The result covers only the kind's own bits and has to be
// applied together with its mask: option 2 of kind 3 gives 0x40 under mask 0xc0.
uint32_t InvVisibilityBits(uint32_t kind, uint32_t option) {
    if (kind >= INV_VIS_KINDS) return 0xFFFFFFFF;
    for (const VisRow& r : kVisKinds[kind].rows)
        if (r.option == option) return r.bits & kVisKinds[kind].mask;
    return 0xFFFFFFFF;
}

// Each group has two neighbouring cells, off then on: option 4 is in group 2 and gives 4 or 5. An
// option of 7 or more falls back to group 0.
uint32_t InvVisibilityIconCell(uint32_t option, uint32_t part) {
    const uint32_t group = option < 7 ? kOptionGroups[option] : 0;
    return 2 * group + (part == UI_TOGGLE_PART_CONTENT_ON ? 1 : 0);
}

uint32_t InvVisibilityStatus(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CInvVisibility>::Proc(msg, w, l);
}

// Inherits from the toggle button and replaces its painting and its size, 24 x 24.
// FR_MSG_PAINT_RECT returns 1 even for parts that pVisPaint leaves undrawn.
uint32_t InvVisibilityEntry(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            UiCtlToggleBtnInherit(reinterpret_cast<FrameClassInfo*>(w));
            return 0;
        case FR_MSG_CLASS_START:
            pVisImages().Take(kVisFiles);
            return 0;
        case FR_MSG_CLASS_STOP:
            pVisImages().Release();
            return 0;
        case FR_MSG_PAINT_RECT:
            pVisPaint(msg->frameId, reinterpret_cast<const FramePaintRectMsg*>(w));
            return 1;
        case FR_MSG_MEASURE: {
            auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
            m->size[0] = 24;
            m->size[1] = 24;
            return 0;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

uint32_t InvEquipment(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CInvEquipment>::Proc(msg, w, l);
}

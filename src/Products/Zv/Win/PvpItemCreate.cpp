// The PvP item creation window and its equipment pages.
#include "Products/Zv/Win/PvpItemCreate.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlMsgDlg.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmCtlColorPick.h"
#include "Products/Zv/Gm/GmItemHelpers.h"
#include "Products/Zv/Gm/GmPosseRoster.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Win/PvpItemList.h"
#include "client/game/AcctCli.h"
#include "client/game/CharCli.h"
#include "client/game/ConstMission.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"
#include "client/game/ConstText.h"

namespace {

constexpr uint32_t kPvpFlagNoConfirm = 0x10000000, kPvpFlagPvp = 0x10;
constexpr uint32_t kPvpTextCreate = 50505, kPvpTextEquip = 50504, kPvpTextHint = 70165;
constexpr uint32_t kPvpTextHeading = 50506, kPvpTextConfirm = 55532, kPvpTextRefuse = 70164;
// Entry i goes to the list made for kPvpUpgradeChildren[i], so the two arrays have to keep the
// same order.
constexpr uint32_t kPvpListMasks[3] = {0x10000, 0x100000, 0x4000000};
constexpr uint32_t kPvpUpgradeChildren[3] = {PVP_PAGE_CHILD_UPGRADE1, PVP_PAGE_CHILD_UPGRADE2,
                                             PVP_PAGE_CHILD_UPGRADE3};

// Passed by address from the tab loop in CPvpItemCreate::OnCreate and gone after that iteration,
// so the page copies both fields.
struct PvpPageArg {
    uint32_t agent, page;
};

// Agent 0 and a profession outside the range both become PVP_PROFESSION_ANY, so callers have one
// value to test for an unknown profession.
uint32_t pPvpProfession(uint32_t agent) {
    const uint32_t p = agent ? CharCliAgentGetPrimaryProfession(agent) : PVP_PROFESSION_ANY;
    return p < PVP_PROFESSION_ANY ? p : PVP_PROFESSION_ANY;
}

// One equipment page: a base item list whose choice decides what the three upgrade lists offer,
// and a colour picker. The selections live in the child controls and are read back by message when
// the window asks for a record.
class CPvpItemPage final : public UiCtlInstance {
public:
    uint32_t agent = 0, page = 0;
    uint32_t baseType = PVP_TYPE_ANY;

    FrameId Child(uint32_t id) const { return FrGetChild(frameId, id); }

    // arg is the address of the creation parameter, which is itself a pointer, hence the double
    // indirection. The children have to exist before SetAgent at the end, because it sends them
    // their contexts and reads the base selection.
    void OnCreate(FrWord arg) override {
        const auto* a = *reinterpret_cast<const PvpPageArg* const*>(arg);
        if (a) {
            agent = a->agent;
            page = a->page;
        }
        FrCreate(frameId, FRAME_STYLE_RELAYOUT_PARENT, PVP_PAGE_CHILD_HEADING, CtlTextProc,
                 reinterpret_cast<FrWord>(TextEncodeId(kPvpTextHeading)), nullptr);
        const PvpItemListCreate base{agent, 0xFFFFFFFF, 0};
        FrCreate(frameId, 0, PVP_PAGE_CHILD_BASE, PvpItemList, reinterpret_cast<FrWord>(&base),
                 nullptr);
        for (uint32_t i = 0; i < 3; ++i) {
            const PvpItemListCreate up{agent, kPvpListMasks[i], 1};
            FrCreate(frameId, 0, kPvpUpgradeChildren[i], PvpItemList, reinterpret_cast<FrWord>(&up),
                     nullptr);
        }
        const GmColorPickCreate c{PVP_DYE_COLOURS, 1, 0, 8, 1, 0};
        FrCreate(frameId, 0, PVP_PAGE_CHILD_COLOR, GmCtlColorPickProc, reinterpret_cast<FrWord>(&c),
                 nullptr);
        SetAgent(agent);
    }

    // v is preset, so a list that gives no answer reads as no selection. That is distinct from 0,
    // the entry "none".
    uint32_t Selected(uint32_t child) const {
        uint32_t v = PVP_NO_SELECTION;
        FrSendMsg(Child(child), PVP_LIST_GET_SELECTED, reinterpret_cast<FrWord>(&v), 0);
        return v;
    }

    PvpItemContext Context(uint32_t type) const {
        return PvpItemContext{agent, page, type, pPvpProfession(agent), ItemNameTypeGetClass(type)};
    }

    // Switches the page to an agent: the picker first, then the base list's context, then the
    // upgrade lists. BaseChosen comes last because it needs the selection the base list has after
    // its context was set.
    void SetAgent(uint32_t a) {
        agent = a;
        const uint32_t prof = pPvpProfession(agent);
        // With an unknown profession the picker keeps its present visibility. Otherwise pages 0 to
        // 2 show it for any agent and higher pages for the controlled agent, except that page 3
        // hides it for professions 6 and 9.
        if (prof != PVP_PROFESSION_ANY) {
            const bool controlled = agent == CharCliGetControlledAgentId();
            const bool shown =
                (controlled || page <= 2) && !(page == 3 && (prof == 6 || prof == 9));
            FrShow(Child(PVP_PAGE_CHILD_COLOR), shown ? 1 : 0);
        }
        const uint32_t slot = PvpItemPageEquipSlot(page);
        // The base list's context carries the page's slot as equipClass, in place of the class
        // that Context derives from the type.
        PvpItemContext base = Context(PvpItemDefaultType(slot));
        base.equipClass = slot;
        FrSendMsg(Child(PVP_PAGE_CHILD_BASE), PVP_LIST_SET_CONTEXT, reinterpret_cast<FrWord>(&base),
                  0);
        BaseChosen(Selected(PVP_PAGE_CHILD_BASE));
    }

    // Index 0, no selection and an index past the table give no row, and the page's default type
    // stands in. The upgrade lists then get that type's context and a selection reset to 0, so a
    // caller that restores upgrades has to select them afterwards.
    void BaseChosen(uint32_t index) {
        const ConstPvpItemRow* row = index != PVP_NO_SELECTION && index && index < PVP_ITEMS
                                         ? ConstItemPvpGetItem(index)
                                         : nullptr;
        baseType = row ? row->words[2] : PvpItemDefaultType(PvpItemPageEquipSlot(page));
        const PvpItemContext ctx = Context(baseType);
        for (uint32_t child : kPvpUpgradeChildren) {
            const FrameId list = Child(child);
            FrSendMsg(list, PVP_LIST_SET_CONTEXT, reinterpret_cast<FrWord>(&ctx), 0);
            FrSendMsg(list, PVP_LIST_SELECT, 0, 0);
            // Preset to 0, so a list that doesn't answer is hidden. Hiding also matters to Record,
            // which skips the selection of a hidden list.
            uint32_t has = 0;
            FrSendMsg(list, PVP_LIST_HAS_ENTRIES, reinterpret_cast<FrWord>(&has), 0);
            // A list whose only entry is "none" has nothing to offer.
            FrShow(list, has && Selected(child) != 0 ? 1 : 0);
        }
    }

    // Preselects from the owner's PvP equipment record.
    void Preselect() {
        // The first equipment entry with this page's slot and a type the page accepts wins; the
        // slot alone isn't enough. Without an owner or an equipment record the selections stay as
        // they are.
        uint32_t record[PVP_EQUIP_RECORD_WORDS] = {};
        const uint32_t owner = agent ? GmItemOwnerOfAgent(agent) : 0;
        if (!owner || !ItCliGetPvpEquipment(owner, record)) return;
        PvpEquipEntry entries[PVP_EQUIP_ENTRIES_MAX];
        const uint32_t n = PvpItemEquipEntries(record, entries);
        const uint32_t slot = PvpItemPageEquipSlot(page);
        uint32_t item = 0;
        for (uint32_t i = 0; i < n; ++i) {
            const PvpEquipEntry& e = entries[i];
            if (e.slot != slot || !e.item || e.item >= PVP_ITEMS) continue;
            if (!PvpItemPageAcceptsType(page, ConstItemPvpGetItem(e.item)->words[2])) continue;
            item = e.item;
            FrSendMsg(Child(PVP_PAGE_CHILD_BASE), PVP_LIST_SELECT, item, 0);
            // This resets the upgrade lists, so it has to come before the upgrades are selected.
            // The other way round they would be lost.
            BaseChosen(item);
            // Upgrade u goes to list u, and the limit of 3 keeps the index inside
            // kPvpUpgradeChildren whatever the entry's count.
            for (uint32_t u = 0; u < e.upgradeCount && u < 3; ++u)
                FrSendMsg(Child(kPvpUpgradeChildren[u]), PVP_LIST_SELECT, e.upgrades[u], 0);
            return;
        }
        FrSendMsg(Child(PVP_PAGE_CHILD_BASE), PVP_LIST_SELECT, 0, 0);
    }

    // Builds the record from the visible controls. A hidden upgrade list or picker adds nothing,
    // even if it still holds a selection from an earlier base item.
    void Record(PvpCreateRecord* out) const {
        *out = PvpCreateRecord{};
        const uint32_t base = Selected(PVP_PAGE_CHILD_BASE);
        out->item = base == PVP_NO_SELECTION ? 0 : base;
        for (uint32_t i = 0; i < 3; ++i) {
            const FrameId list = Child(kPvpUpgradeChildren[i]);
            const uint32_t u = Selected(kPvpUpgradeChildren[i]);
            if (!(FrGetState(list) & FRAME_STATE_HIDDEN) && u != PVP_NO_SELECTION)
                out->upgrades[i] = u;
        }
        const FrameId picker = Child(PVP_PAGE_CHILD_COLOR);
        if (!(FrGetState(picker) & FRAME_STATE_HIDDEN)) {
            uint32_t index = GM_COLOR_PICK_NONE;
            FrSendMsg(picker, GM_COLOR_PICK_GET, reinterpret_cast<FrWord>(&index), 0);
            // The index is checked before it is used on the colour table; without a usable one the
            // dye keeps its default.
            if (index < 8) out->dye = PVP_DYE_COLOURS[index];
        }
    }

    // Turns the children's notices into two codes for the parent: 6 for a chosen colour, 7 for a
    // changed selection. On a base choice the upgrade lists are updated first, so the record the
    // window reads in answer to 7 already fits the new item.
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->childId == PVP_PAGE_CHILD_COLOR && n->code == GM_COLOR_PICK_NOTIFY_CHOSEN) {
            FrNotifyParent(frameId, 6, n->word1, 0);
        } else if (n->code == PVP_LIST_NOTIFY_SELECTED) {
            if (n->childId == PVP_PAGE_CHILD_BASE) BaseChosen(static_cast<uint32_t>(n->word1));
            FrNotifyParent(frameId, 7, 0, 0);
        }
    }

    // Heading, base list and the upgrades side by side; the colours below.
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        const float width = m->clientWidth, height = m->clientHeight;
        // y runs upwards from the bottom edge. In a 400 by 340 area with a heading of 20, h is 320
        // - 40 = 280. The base list takes the left 200, and the upgrade lists, each about 93 high,
        // start at about 227, 133 and 40, so the first is on top.
        const float head = FrMeasure(Child(PVP_PAGE_CHILD_HEADING), FrSize{width, 0}).height;
        const float colours = 40;
        FrSetPosition(Child(PVP_PAGE_CHILD_HEADING), FrPoint{0, height - head},
                      FrSize{width, head});
        FrSetPosition(Child(PVP_PAGE_CHILD_COLOR), FrPoint{0, 0}, FrSize{width, colours});
        const float top = height - head, bottom = colours, h = top > bottom ? top - bottom : 0;
        FrSetPosition(Child(PVP_PAGE_CHILD_BASE), FrPoint{0, bottom}, FrSize{width / 2, h});
        for (uint32_t i = 0; i < 3; ++i)
            FrSetPosition(Child(kPvpUpgradeChildren[i]),
                          FrPoint{width / 2, bottom + h * (2 - i) / 3}, FrSize{width / 2, h / 3});
    }
};

// The window around the pages: a roster, the tabs, a create button, and an equip toggle that
// trades places with a hint. It waits for two things that can arrive in either order, the
// account's unlocks and the owner's PvP equipment, and Ready tests for both.
class CPvpItemCreate final : public UiCtlInstance {
public:
    bool started = false, unlocksLoaded = false;
    uint32_t agent = 0;

    FrameId Child(uint32_t id) const { return FrGetChild(frameId, id); }
    FrameId Pages() const { return Child(PVP_CREATE_CHILD_PAGES); }
    uint32_t Current() const { return CtlQuery67(Pages()); }
    FrameId Page(uint32_t i) const { return CtlQuery68W(Pages(), i); }
    uint32_t Owner() const { return agent ? GmItemOwnerOfAgent(agent) : 0; }

    void OnCreate(FrWord) override {
        // Without this flag the window stays empty and subscribes to nothing. Update and OnLayout
        // cope with that by testing for a child first.
        if (!CharCliPlayerFlag11()) return;
        const FrameId roster = FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, PVP_CREATE_CHILD_ROSTER,
                                        GmPosseRoster, 0, nullptr);
        FrSendMsg(roster, GM_POSSE_MSG_GET, reinterpret_cast<FrWord>(&agent), 0);
        // agent is still 0 if the roster gave no answer, and the controlled agent is used instead.
        if (!agent) agent = CharCliGetControlledAgentId();
        if (Owner()) ItCliRequestPvpEquipment(Owner());
        const FrameId pages = FrCreate(frameId, FRAME_STYLE_RELAYOUT_PARENT, PVP_CREATE_CHILD_PAGES,
                                       UiCtlPageSkin, 0, nullptr);
        for (uint32_t i = 0; i < PVP_PAGES; ++i) {
            // The tab id and the page number are the same i, which lets Page(i) and Current() work
            // with page numbers elsewhere.
            const PvpPageArg a{agent, i};
            CtlQuery64Args5(pages, TextEncodeId(PvpItemPageTabText(i)), 0, i, PvpItemPage,
                            reinterpret_cast<FrWord>(&a));
        }
        const FrameId create =
            FrCreate(frameId, 0x8100, PVP_CREATE_CHILD_CREATE, UiCtlBtn, 0, nullptr);
        CtlBtnSetText(create, TextEncodeId(kPvpTextCreate));
        FrEnable(create, 0);
        const FrameId equip =
            FrCreate(frameId, 0x2100, PVP_CREATE_CHILD_EQUIP, UiCtlBtn, 0, nullptr);
        CtlBtnSetText(equip, TextEncodeId(kPvpTextEquip));
        CtlSend65W(equip, 1);
        const FrameId hint =
            FrCreate(frameId, FRAME_STYLE_RELAYOUT_PARENT, PVP_CREATE_CHILD_HINT, CtlTextProc,
                     reinterpret_cast<FrWord>(TextEncodeId(kPvpTextHint)), nullptr);
        FrShow(hint, 0);
        FrSubscribe(frameId, ACCT_EVENT_UNLOCKS_LOADED);
        FrSubscribe(frameId, ITEM_EVENT_RECORD_READY);
        // With the unlocks already loaded there is no event to wait for, so its handler is run
        // directly. It has to follow the creation of the pages, since it may preselect in them.
        if (AcctCliUnlocksLoaded()) UnlocksLoaded();
        StartTab();
        Update();
    }

    // The tab whose types include the item in slot 0 (else slot 1), else page 3.
    void StartTab() {
        // 3 is both the fallback and the mark for "not found", as the search covers pages 0 to 2.
        // If slot 0 holds an item whose type page 1 accepts, tab becomes 1 and slot 1 isn't looked
        // at. An empty slot or an item without data is passed over.
        const uint32_t owner = Owner();
        uint32_t tab = 3;
        for (uint32_t slot : {0u, 1u}) {
            const uint32_t item = owner ? ItCliInventoryGetEquipped(owner, slot, nullptr) : 0;
            const ItCliItemData* d = item ? ItCliItemGetData(item) : nullptr;
            if (!d) continue;
            for (uint32_t p = 0; p < 3; ++p)
                if (PvpItemPageAcceptsType(p, d->type)) {
                    tab = p;
                    slot = 2;
                    break;
                }
            if (tab != 3) break;
        }
        CtlSend71W(Pages(), tab);
    }

    bool Ready() const { return unlocksLoaded && Owner() && ItCliHasPvpEquipment(Owner()); }

    void Preselect() {
        for (uint32_t i = 0; i < PVP_PAGES; ++i) FrSendMsg(Page(i), PVP_PAGE_PRESELECT, 0, 0);
    }

    // Preselects at once if the equipment has arrived. If not, the ITEM_EVENT_RECORD_READY handler
    // does it later, as unlocksLoaded is set by then.
    void UnlocksLoaded() {
        unlocksLoaded = started = true;
        if (Owner() && ItCliHasPvpEquipment(Owner())) Preselect();
        Update();
    }

    // Asks the current tab alone. With no page to answer, r stays at its defaults.
    PvpCreateRecord Record() const {
        PvpCreateRecord r{};
        FrSendMsg(Page(Current()), PVP_PAGE_GET_RECORD, reinterpret_cast<FrWord>(&r), 0);
        return r;
    }

    // The choice is offered for the controlled agent with a base item selected. When it isn't
    // offered, PvpItemCreateDecide takes the path that fills the page's slot.
    bool ToggleShown() const {
        return agent == CharCliGetControlledAgentId() && Record().item != 0;
    }

    void Update() {
        // Notices from the pages control end here too, and that control is made before the
        // buttons, so a call during OnCreate may find no button yet.
        if (!Child(PVP_CREATE_CHILD_CREATE)) return;
        FrEnable(Child(PVP_CREATE_CHILD_CREATE), Ready() ? 1 : 0);
        const bool shown = ToggleShown();
        // The toggle and the hint share one rectangle, so one is shown exactly when the other is
        // hidden.
        FrShow(Child(PVP_CREATE_CHILD_EQUIP), shown ? 1 : 0);
        FrEnable(Child(PVP_CREATE_CHILD_EQUIP), agent == CharCliGetControlledAgentId() ? 1 : 0);
        FrShow(Child(PVP_CREATE_CHILD_HINT), shown ? 0 : 1);
    }

    // Called with false by the button and with true after the dialog. The second call reads the
    // record and the equipped item afresh, so it acts on the state at the time of the answer.
    void Create(bool confirmed) {
        if (!Ready()) return;
        const PvpCreateRecord r = Record();
        const uint32_t slot = PvpItemPageEquipSlot(Current());
        const uint32_t item = Owner() ? ItCliInventoryGetEquipped(Owner(), slot, nullptr) : 0;
        // An item whose data isn't available counts as an empty slot in the decision.
        const ItCliItemData* d = item ? ItCliItemGetData(item) : nullptr;
        PvpCreateRequest req{};
        const PvpCreateStep step =
            PvpItemCreateDecide(&r, ToggleShown(), CtlQuery66(Child(PVP_CREATE_CHILD_EQUIP)) != 0,
                                slot, d != nullptr, d ? d->flags : 0, confirmed, &req);
        if (step == PvpCreateStep::Confirm) {
            Dialog(PVP_CREATE_CHILD_CONFIRM, 0x95030, kPvpTextConfirm, kPvpTextCreate, TEXT_NO);
            return;
        }
        if (step == PvpCreateStep::Refuse) {
            Dialog(PVP_CREATE_CHILD_INFO, 0xA2030, kPvpTextRefuse, TEXT_OK, 0);
            return;
        }
        // A successful call disables the button, so a second click can't repeat the request
        // straight away. The next Update enables it again if Ready holds.
        if (ItCliPvpItemCreate(Owner(), r.item, req.upgradeCount, req.upgrades, r.dye, req.slot,
                               req.finalWord))
            FrEnable(Child(PVP_CREATE_CHILD_CREATE), 0);
    }

    void Dialog(uint32_t child, uint32_t style, uint32_t text, uint32_t accept, uint32_t cancel) {
        // An open dialog with the same id is replaced, so repeated clicks don't stack them.
        if (const FrameId old = Child(child)) FrDestroy(old);
        const FrameId d = FrCreate(frameId, style, child, UiCtlMsgDlgSkin,
                                   reinterpret_cast<FrWord>(TextEncodeId(text)), nullptr);
        FrPushHandler(d, UiCtlDlg, 0);
        FrSendMsg(d, DLGMSG_SETBUTTON6, reinterpret_cast<FrWord>(TextEncodeId(accept)), 0);
        // A cancel text of 0 leaves the second button unset, as for the refusal dialog.
        if (cancel)
            FrSendMsg(d, DLGMSG_SETBUTTON4, reinterpret_cast<FrWord>(TextEncodeId(cancel)), 0);
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        switch (n->childId) {
            case PVP_CREATE_CHILD_ROSTER:
                if (n->code != GM_POSSE_NOTIFY_SELECTED) return;
                // The pages are switched to the new agent before StartTab and Update, because both
                // the current tab and the record that Update reads depend on it.
                agent = static_cast<uint32_t>(n->word1);
                if (Owner()) ItCliRequestPvpEquipment(Owner());
                for (uint32_t i = 0; i < PVP_PAGES; ++i)
                    FrSendMsg(Page(i), PVP_PAGE_SET_AGENT, agent, 0);
                StartTab();
                Update();
                return;
            case PVP_CREATE_CHILD_CREATE:
                if (n->code == 6) Create(false);
                return;
            case PVP_CREATE_CHILD_CONFIRM:
                if (n->code == DLGMSG_NOTIFY_BTN6) {
                    FrDestroy(Child(PVP_CREATE_CHILD_CONFIRM));
                    Create(true);
                }
                return;
            case PVP_CREATE_CHILD_PAGES:
                if (n->code == CTLPAGE_NOTIFY_PAGE) {
                    const auto* p = reinterpret_cast<const CtlPageNotify*>(n->word1);
                    // Code 6 comes from CPvpItemPage::OnChildNotify. The page that sent it already
                    // has the colour and is left out.
                    if (p && p->code == 6)  // a colour chosen: every page takes it
                        for (uint32_t i = 0; i < PVP_PAGES; ++i)
                            if (i != p->pageId) FrSendMsg(Page(i), PVP_PAGE_SET_COLOR, p->word1, 0);
                }
                // Runs for each notice from the pages control, since a new tab or selection can
                // change whether an item is chosen.
                Update();
                return;
            default:
                return;
        }
    }

    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m || !Pages()) return;
        // With a height of 400 the bar covers 0 to 30, the pages 30 to 350 and the roster 350 to
        // 400. With a width of 300 the create button starts at 180 and the toggle ends at 176, a
        // gap of 4.
        const float width = m->clientWidth, height = m->clientHeight, bar = 30, roster = 50;
        FrSetPosition(Child(PVP_CREATE_CHILD_ROSTER), FrPoint{0, height - roster},
                      FrSize{width, roster});
        FrSetPosition(Pages(), FrPoint{0, bar},
                      FrSize{width, height > roster + bar ? height - roster - bar : 0});
        FrSetPosition(Child(PVP_CREATE_CHILD_CREATE), FrPoint{width - 120, 0}, FrSize{120, bar});
        FrSetPosition(Child(PVP_CREATE_CHILD_EQUIP), FrPoint{0, 0}, FrSize{width - 124, bar});
        FrSetPosition(Child(PVP_CREATE_CHILD_HINT), FrPoint{0, 0}, FrSize{width - 124, bar});
    }
};

}  // namespace

// Decides from its arguments alone, without touching the window. out is reset first, and its
// upgrades are filled in just before Send is returned, so after Confirm or Refuse they are still
// empty.
PvpCreateStep PvpItemCreateDecide(const PvpCreateRecord* record, bool toggleShown,
                                  bool toggleChecked, uint32_t pageSlot, bool equipped,
                                  uint32_t equippedFlags, bool confirmed, PvpCreateRequest* out) {
    *out = PvpCreateRequest{};
    // The toggle is offered and off: no slot is named, and since nothing equipped is affected,
    // neither dialog can come up.
    if (toggleShown && !toggleChecked) {
        out->slot = PVP_SLOT_NONE;
        out->finalWord = 255;
    } else {
        out->slot = pageSlot;
        out->finalWord = 0;
        // For an occupied slot the flags decide. Flags of 0 give Confirm, 0x10000010 with a chosen
        // item gives Refuse, and 0x10000000 gives Send. After a confirmation neither test is made.
        if (!confirmed && equipped) {
            if (!(equippedFlags & kPvpFlagNoConfirm)) return PvpCreateStep::Confirm;
            if ((equippedFlags & kPvpFlagPvp) && record->item) return PvpCreateStep::Refuse;
        }
    }
    // Zeros are dropped and the rest move up in order: upgrades 0, 7, 9 become 7, 9 with a count
    // of 2.
    for (uint32_t u : record->upgrades)
        if (u) out->upgrades[out->upgradeCount++] = u;
    return PvpCreateStep::Send;
}

// Handles the window's messages to a page once its instance exists. Before that, and for other
// messages, UiCtlInstanceProc takes over.
uint32_t PvpItemPage(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->instance && *msg->instance) {
        auto* self = UiCtlInstanceGet<CPvpItemPage>(msg);
        switch (msg->msgId) {
            case PVP_PAGE_PRESELECT:
                self->Preselect();
                return 0;
            case PVP_PAGE_GET_RECORD:
                if (w) self->Record(reinterpret_cast<PvpCreateRecord*>(w));
                return 0;
            case PVP_PAGE_SET_AGENT:
                self->SetAgent(static_cast<uint32_t>(w));
                return 0;
            case PVP_PAGE_SET_COLOR: {
                const GmColorPickColours c{PVP_DYE_COLOURS, static_cast<uint32_t>(w)};
                FrSendMsg(self->Child(PVP_PAGE_CHILD_COLOR), GM_COLOR_PICK_RETINT,
                          reinterpret_cast<FrWord>(&c), 0);
                return 0;
            }
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CPvpItemPage>(msg, w, l);
}

uint32_t PvpItemCreate(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->instance && *msg->instance) {
        auto* self = UiCtlInstanceGet<CPvpItemCreate>(msg);
        switch (msg->msgId) {
            case ACCT_EVENT_UNLOCKS_LOADED:
                self->UnlocksLoaded();
                return 0;
            case ITEM_EVENT_RECORD_READY:
                // A record that comes before the unlocks is left alone here; UnlocksLoaded finds
                // it through ItCliHasPvpEquipment.
                if (self->unlocksLoaded) {
                    self->Preselect();
                    self->Update();
                }
                return 0;
            case PVP_CREATE_GET_PAGE:
                // A window without pages also answers 0, the same as for page 0.
                return self->Pages() ? self->Current() : 0;
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CPvpItemCreate>(msg, w, l);
}

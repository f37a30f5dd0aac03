// The crafter pane, its entries and their formula displays.
#include "Products/Zv/Vn/VnCraft.h"

#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmGold.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiError.h"
#include "Products/Zv/Ui/UiTip.h"
#include "Products/Zv/Vn/VnBuy.h"
#include "Products/Zv/Vn/VnElementCache.h"
#include "Products/Zv/Vn/VnFrame.h"
#include "Products/Zv/Vn/VnItem.h"
#include "Products/Zv/Vn/VnPane.h"
#include "Products/Zv/Vn/VnQuantity.h"
#include "client/game/ChCliApi.h"
#include "client/game/CharCli.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"

namespace {

// Draws a crafter's goods with their costs and sends the craft request for the chosen one. The
// pane lists one entry per good and keeps one more entry as the detail, which alone has a quantity
// field. Entries work out cost and maximum from the formula, the player's gold and points, and
// material totals in a shared cache that the pane creates first and drops at its end. Item events
// update that cache, and the pane then tells the entries which material moved. The detail reports
// whether its good can be made, which enables the craft button. Pressing that button collects
// stack ids and starts a transaction, and further presses do nothing while the pane is waiting.
constexpr uint32_t kCrTextHelp = 975, kCrTextGold = 1043, kCrTextCraft = 972;
constexpr uint32_t kCrTextExit = 967, kCrTextTooMany = 976, kCrTextNumber = 4;
constexpr uint32_t kCrSound = 144760, kCrClicked = 6, kCrFlagOne = 0x2;
constexpr uint32_t kCrCapStack = 250, kCrCapPiece = 10;
constexpr uint32_t kCrColourEnough = 0xFFFFEAB8, kCrColourShort = 0xFFFC423B;
constexpr uint32_t kCrColourWhite = 0xFFFFFFFF, kCrColourRed = 0xFFFF0000;
constexpr uint32_t kCrCells = 4, kCrAnyMaterial = 41;
constexpr uint32_t kCrTextLine = 2506, kCrTextEnough = 973, kCrTextShort = 974;
constexpr uint32_t kCrTextNoName = 3, kCrTextPoints = 69952, kCrTipStyle = 1024;
constexpr float kCrGoldWidth = 80, kCrCellWidth = 36, kCrDetailHeight = 155;
constexpr float kCrRowHeight = 40, kCrIconSize = 16;
constexpr uint32_t kCrIconFile = 143027, kCrIconFirst = 20;  // icon children 20 to 23

// The material icons of the entry class: 41 cells of 16 by 16 on a 128 by
// 128 texture; without the file the cells show their counts only.
UiArtListSet<1>& pCrIconSet() {
    // A function-local static is built on first use, so the set does not depend on the order in
    // which globals are constructed.
    static UiArtListSet<1> set;
    return set;
}
HFrameImageList pCrIcons() { return pCrIconSet()[0]; }

void pCrIconsStart() {
    pCrIconSet().Take({{19, 1, 0, {16, 16}, {128, 128}, kCrIconFile, VN_MATERIALS}},
                      "VnCraftItem: material icons loaded twice");
    // A missing list is not fatal: CreateChildren tests pCrIcons() and makes no icon children, and
    // layout and costs skip an icon that does not exist.
    if (!pCrIcons())
        LogPrintfA(kLogError, "VnCraftItem: material icons (file %u) missing, drawn without them",
                   kCrIconFile);
}

void pCrIconsStop() { pCrIconSet().Release(); }

// A formula of an item the crafter offers; null (logged) without one.
const ConstFormulaRow* pCrFormula(uint32_t item) {
    // Item 0 or an unknown item answers null without a log line, because an empty detail entry
    // asks this as a matter of course. Only an existing item whose index is out of range is
    // logged.
    if (!item || !ItCliItemExists(item)) return nullptr;
    const uint32_t index = ItCliItemGetConstIndex(item);
    if (index >= CONST_FORMULA_COUNT) {
        LogPrintfA(kLogError, "VnCraft: item %u has no formula", item);
        return nullptr;
    }
    return ConstItemGetFormula(index);
}

void pCrTotals(uint32_t totals[VN_MATERIALS]) {
    // Without a cache every total is 0, so an entry shows its materials as short instead of
    // reading a cache that is not there.
    for (uint32_t m = 0; m < VN_MATERIALS; ++m)
        totals[m] = VnElementCacheExists() ? VnElementCacheTotal(m) : 0;
}

void pCrSetCount(FrameId text, uint32_t count, uint32_t colour) {
    CtlTextSetText(text, TextEncodeFmt(kCrTextNumber, TEXT_PARAM_NUM1, count, TEXT_PARAM_END));
    // The colour goes by the address of a parameter, so the pointer is valid only until this
    // function returns.
    FrSendMsg(text, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&colour), 0);
}

// The tip of a cost: "<needed> <what>", with the shortfall when short.
void pCrSetTip(FrameId frame, uint32_t needed, uint32_t carried, EncodedText what) {
    const EncodedText line =
        TextEncodeFmt(kCrTextLine, TEXT_PARAM_NUM1, needed, TEXT_PARAM_TEXT1, what, TEXT_PARAM_END);
    // The comparison also guards the unsigned subtraction. With 10 needed and 4 carried the tip
    // names a shortfall of 6; with 4 needed and 10 carried the subtraction is never reached.
    const EncodedText tip =
        needed > carried ? TextEncodeFmt(kCrTextShort, TEXT_PARAM_TEXT1, line, TEXT_PARAM_NUM1,
                                         needed - carried, TEXT_PARAM_END)
                         : TextEncodeFmt(kCrTextEnough, TEXT_PARAM_TEXT1, line, TEXT_PARAM_END);
    // FrSetTip takes a size in bytes, so the units are counted up to the terminator, which is then
    // included: a tip of 5 units is passed as 12 bytes. A null tip leaves the frame's tip as it
    // was.
    uint32_t n = 0;
    while (tip && tip[n]) ++n;
    if (tip) FrSetTip(frame, kCrTipStyle, UiTipText, tip, (n + 1) * sizeof(char16_t));
}

// A crafter's good: gold, formula cells and skill points for the chosen quantity.
class CVnCraftItem final : public CVnItem {
public:
    // Holds 1 while at least one piece can be made, otherwise 0. Update compares against it so
    // that the icon and the parent are not bothered when nothing changed.
    uint32_t craftable = 0;
    // The answer of the last Update, kept so that VN_CRAFT_ITEM_GET_MAXIMUM need not work it out
    // again.
    uint32_t maximum = 0;

    // Makes the children without values; Costs fills and shows them later. Both subscriptions
    // arrive in Message.
    void CreateChildren() override {
        FrSubscribe(frameId, ITEM_EVENT_GOLD_CARRIED);
        FrSubscribe(frameId, CHAR_EVENT_POINTS);
        FrCreate(frameId, 0x8300, VN_CRAFT_ITEM_GOLD, GmGold, 0, u"Gold");
        // The formula: one count cell per material row, right-aligned.
        for (uint32_t i = 0; i < kCrCells; ++i) {
            FrCreate(frameId, 0x8300, VN_CRAFT_ITEM_CELL_FIRST + i, CtlTextProc, 0, nullptr);
            if (pCrIcons()) {
                const CtlImageListRef ref{pCrIcons(), 0};
                // Icons start hidden, since a cell is matched to a material only once Costs has a
                // formula.
                FrShow(FrCreate(frameId, 0, kCrIconFirst + i, CtlImageListProc,
                                reinterpret_cast<FrWord>(&ref), nullptr),
                       0);
            }
        }
        FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, VN_CRAFT_ITEM_POINTS, CtlTextProc, 0,
                 u"SkillPoint");
        // Only the detail entry gets a quantity field. Elsewhere its child lookup gives null,
        // which the other methods test before they use it.
        if (Detail())
            FrCreate(frameId, FRAME_STYLE_HIDDEN | FRAME_STYLE_LAYOUT_PARENT,
                     VN_CRAFT_ITEM_QUANTITY, VnQuantity, 0, u"QuantityEdit");
    }

    // Places the extras from the right edge inwards, with "right" as the edge still free. Hidden
    // points and cells take no room, so visibility must be settled before layout. For x 0, width
    // 400, points and one material with an icon: points start at 364, the count at 328, the icon
    // at 312, gold at 232 and the quantity field at 184.
    void LayoutExtras(float x, float width, float height) override {
        float right = x + width;
        const FrameId points = FrGetChild(frameId, VN_CRAFT_ITEM_POINTS);
        if (FrIsVisible(points)) {
            FrSetPosition(points, FrPoint{right - kCrCellWidth, 0}, FrSize{kCrCellWidth, height});
            right -= kCrCellWidth;
        }
        // Counts down because space is handed out from the right: the first material row then ends
        // up leftmost. The test before the decrement keeps the unsigned index from wrapping below
        // 0.
        for (uint32_t i = kCrCells; i-- > 0;) {
            const FrameId cell = FrGetChild(frameId, VN_CRAFT_ITEM_CELL_FIRST + i);
            if (!FrIsVisible(cell)) continue;
            FrSetPosition(cell, FrPoint{right - kCrCellWidth, 0}, FrSize{kCrCellWidth, height});
            right -= kCrCellWidth;
            if (const FrameId icon = FrGetChild(frameId, kCrIconFirst + i)) {
                FrSetPosition(icon, FrPoint{right - kCrIconSize, (height - kCrIconSize) / 2},
                              FrSize{kCrIconSize, kCrIconSize});
                right -= kCrIconSize;
            }
        }
        FrSetPosition(FrGetChild(frameId, VN_CRAFT_ITEM_GOLD), FrPoint{right - kCrGoldWidth, 0},
                      FrSize{kCrGoldWidth, std::min(height, 14.0f)});
        right -= kCrGoldWidth;
        // The field is held at x at the least, so in a narrow entry it overlaps the gold instead
        // of leaving the entry on the left.
        if (const FrameId q = FrGetChild(frameId, VN_CRAFT_ITEM_QUANTITY))
            FrSetPosition(q, FrPoint{std::max(x, right - 48), 0}, FrSize{48, height});
    }

    void OnMeasure(FrWord w) override {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        // The size is written through a pointer in the message, so both levels are checked before
        // use.
        if (!m || !m->size) return;
        m->size[0] = m->maxWidth;
        m->size[1] = Detail() ? kCrDetailHeight : kCrRowHeight;
    }

    // List entries price a single piece. The detail asks its quantity field, and a 0 from there
    // counts as 1, so costs are never shown for nothing.
    uint32_t Chosen() const {
        if (!Detail()) return 1;
        uint32_t value = 1;
        if (const FrameId q = FrGetChild(frameId, VN_CRAFT_ITEM_QUANTITY))
            FrSendMsg(q, VN_QUANTITY_GET, reinterpret_cast<FrWord>(&value), 0);
        return value ? value : 1;
    }

    void Refresh(bool changed) override {
        CVnItem::Refresh(changed);
        Update(changed);
    }

    // Recomputes the maximum, then the quantity field, then the costs. Costs reads the field
    // through Chosen, so it must come after the new limit and any reset to 1. Pass true when the
    // item itself is new; false keeps the quantity the player has entered.
    void Update(bool changed) {
        const ConstFormulaRow* f = pCrFormula(itemId);
        const uint32_t units = itemId ? ItCliItemGetCraftUnits(itemId) : 0;
        uint32_t totals[VN_MATERIALS];
        pCrTotals(totals);
        const uint32_t flags =
            itemId && ItCliItemExists(itemId) ? ItCliItemGetData(itemId)->flags : 0;
        maximum = f ? VnCraftMaximum(*f, units, flags, ItCliGetGoldCharacter(),
                                     CharCliPointsGet(VN_CRAFT_POINTS_COUNTER), totals)
                    : 0;
        if (const FrameId q = FrGetChild(frameId, VN_CRAFT_ITEM_QUANTITY)) {
            // The limit stays at 1 or more even when nothing can be made. That case is told
            // through craftable, and the field is hidden because there is nothing to choose.
            FrSendMsg(q, VN_QUANTITY_SET_MAX, std::max(maximum, 1u), 0);
            if (changed) FrSendMsg(q, VN_QUANTITY_SET, 1, 0);
            FrShow(q, maximum > 1 ? 1 : 0);
        }
        Costs(f, units, totals);
        const uint32_t now = maximum ? 1 : 0;
        // A new item passes even when the value is the same, because its icon has not been drawn
        // yet and the pane must set the craft button for it.
        if (now != craftable || changed) {
            craftable = now;
            RefreshIcon();
            if (Detail()) FrNotifyParent(frameId, VN_CRAFT_NOTIFY_CRAFTABLE, craftable, 0);
        }
    }

    // Fills the gold, points and material cells for the chosen quantity; a null formula hides them
    // all.
    void Costs(const ConstFormulaRow* f, uint32_t units, const uint32_t* totals) {
        const uint64_t q = Chosen();
        // The quantity is 64 bits wide so that the products do not wrap. Gold of 3000000000 for 2
        // pieces gives 6000000000, which is shown as 4294967295 after the clamp below.
        const uint64_t gold = f ? f->gold * q : 0, points = f ? f->skillPoints * q : 0;
        const FrameId g = FrGetChild(frameId, VN_CRAFT_ITEM_GOLD);
        FrSendMsg(g, GM_GOLD_MSG_SET, static_cast<FrWord>(std::min<uint64_t>(gold, 0xFFFFFFFF)), 0);
        FrShow(g, f ? 1 : 0);
        const FrameId p = FrGetChild(frameId, VN_CRAFT_ITEM_POINTS);
        const uint32_t carried = CharCliPointsGet(VN_CRAFT_POINTS_COUNTER);
        const uint32_t cost = static_cast<uint32_t>(std::min<uint64_t>(points, 0xFFFFFFFF));
        pCrSetCount(p, cost, cost <= carried ? kCrColourWhite : kCrColourRed);
        pCrSetTip(p, cost, carried, TextEncodeId(kCrTextPoints));
        FrShow(p, cost ? 1 : 0);
        // Bounds the display to the four cells. VnCraftMaximum and VnCraftChooseStacks go through
        // materialCount rows instead.
        const uint32_t rows = f ? std::min(f->materialCount, kCrCells) : 0;
        for (uint32_t i = 0; i < kCrCells; ++i) {
            const FrameId cell = FrGetChild(frameId, VN_CRAFT_ITEM_CELL_FIRST + i);
            const bool shown = i < rows && f->materials;
            FrShow(cell, shown ? 1 : 0);
            const FrameId icon = FrGetChild(frameId, kCrIconFirst + i);
            // The icon's cell is not always the material's number, see VnCraftIconCell. A material
            // outside the table keeps its count but hides its icon.
            const uint32_t iconCell = shown ? VnCraftIconCell(f->materials[i].material) : 0;
            if (icon) {
                FrShow(icon, shown && iconCell < VN_MATERIALS ? 1 : 0);
                if (shown && iconCell < VN_MATERIALS)
                    FrSendMsg(icon, CTLIMGLIST_SETINDEX, iconCell, 0);
            }
            if (!shown) continue;
            const ConstFormulaMaterial& row = f->materials[i];
            const uint32_t needed = VnCraftNeeded(row, units, static_cast<uint32_t>(q));
            // The range check comes before the array access; an unknown material counts as none
            // carried.
            const uint32_t have = row.material < VN_MATERIALS ? totals[row.material] : 0;
            pCrSetCount(cell, needed, needed <= have ? kCrColourEnough : kCrColourShort);
            const ConstEncodedText name = ItCliMaterialGetName(row.material);
            pCrSetTip(cell, needed, have, name ? name : TextEncodeId(kCrTextNoName));
        }
    }

    // Lets an entry ignore changes to materials its formula does not use, so one item event does
    // not recompute the whole list. The value kCrAnyMaterial matches every entry, even one without
    // a formula.
    bool UsesMaterial(uint32_t material) const {
        if (material == kCrAnyMaterial) return true;
        const ConstFormulaRow* f = pCrFormula(itemId);
        for (uint32_t i = 0; f && f->materials && i < f->materialCount; ++i)
            if (f->materials[i].material == material) return true;
        return false;
    }

    // Answers true for messages dealt with here; others go on to the base class.
    bool Message(uint32_t msgId, FrWord w, uint32_t* result) override {
        switch (msgId) {
            case VN_CRAFT_ITEM_GET_QUANTITY:
                ASSERTMSG(itemId && w, "VnCraftItem: a quantity without an item");
                if (w) *reinterpret_cast<uint32_t*>(w) = Chosen();
                if (result) *result = Chosen();
                return true;
            case VN_CRAFT_ITEM_GET_MAXIMUM:
                if (result) *result = maximum;
                return true;
            case VN_CRAFT_ITEM_MATERIAL_CHANGED:
                // False keeps the player's quantity; true would set it back to 1 whenever a stack
                // moved.
                if (itemId && UsesMaterial(static_cast<uint32_t>(w))) Update(false);
                return true;
            case ITEM_EVENT_GOLD_CARRIED:
                if (Detail() && itemId) Update(false);
                return true;
            case CHAR_EVENT_POINTS: {
                const auto* r = reinterpret_cast<const uint32_t*>(w);
                // The event's first word tells which counter changed, and changes of other
                // counters are ignored.
                if (itemId && r && r[0] == VN_CRAFT_POINTS_COUNTER) Update(false);
                return true;
            }
            default:
                return CVnItem::Message(msgId, w, result);
        }
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->childId == VN_CRAFT_ITEM_QUANTITY && n->code == VN_QUANTITY_NOTIFY_CHANGED) {
            uint32_t totals[VN_MATERIALS];
            pCrTotals(totals);
            // Only the costs depend on the chosen quantity. The maximum does not, so a full Update
            // is not needed, and the field's limit is not set again from within its own
            // notification.
            Costs(pCrFormula(itemId), itemId ? ItCliItemGetCraftUnits(itemId) : 0, totals);
        }
    }
};

class CVnCraft final : public UiCtlInstance {
public:
    // True from a sent request on. Craft refuses to send another while it is set, and VnPaneAnswer
    // gets its address when the vendor's answer arrives.
    bool waiting = false;

    FrameId Child(uint32_t id) const { return FrGetChild(frameId, id); }
    // The child is a view around the list. Entries belong to the inner frame that this query
    // answers, so they must be created, looked up and walked there.
    FrameId List() const { return CtlQuery7FFFFFFC(Child(VN_CRAFT_LIST)); }

    // Expects arg to point to a record pointer. words[0] holds the number of goods and words[1]
    // the address of their item ids.
    void OnCreate(FrWord arg) override {
        const auto* record = arg ? *reinterpret_cast<const VnOpenRecord* const*>(arg) : nullptr;
        ASSERTMSG(record && record->kind == VN_KIND_CRAFT, "VnCraft: not a crafter");
        // Comes before any entry is made, as entries take their material totals from this cache.
        if (!VnElementCacheCreate())
            LogPrintfA(kLogError, "VnCraft: the material cache of another crafter stays");
        FrCreate(frameId, 0x10000, VN_CRAFT_TXT_HELP, CtlTextProc,
                 reinterpret_cast<FrWord>(TextEncodeId(kCrTextHelp)), u"TxtHelp");
        FrCreate(frameId, 0x3000, VN_CRAFT_GOLD_INV, GmGold, 0, u"GoldInv");
        const FrameId label =
            FrCreate(frameId, 0x4000, VN_CRAFT_TXT_GOLD, CtlTextProc,
                     reinterpret_cast<FrWord>(TextEncodeId(kCrTextGold)), u"TxtGold");
        FrSendMsg(label, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&kCrColourEnough), 0);
        // Static because the view gets its address, which therefore stays valid after OnCreate
        // returns.
        static const CtlViewContent kCrRows{0x6000, CtlFrameListSelectProc, 0};
        const FrameId view = FrCreate(frameId, 0x8000, VN_CRAFT_LIST, UiCtlViewSkin,
                                      reinterpret_cast<FrWord>(&kCrRows), u"ListItems");
        FrPushHandler(view, UiCtlFrameSkin, 0);
        const FrameId detail = FrCreate(frameId, 0x401, VN_CRAFT_DETAIL, VnCraftItem, 0, u"Detail");
        // The detail stays hidden and the craft button disabled until a list entry is selected.
        FrShow(detail, 0);
        CtlBtnSetText(FrCreate(frameId, 0x8002, VN_CRAFT_BTN_CRAFT, UiCtlBtn, 0, u"BtnCraft"),
                      TextEncodeId(kCrTextCraft));
        FrEnable(Child(VN_CRAFT_BTN_CRAFT), 0);
        CtlBtnSetText(FrCreate(frameId, 0x8000, VN_CRAFT_BTN_EXIT, UiCtlBtn, 0, u"BtnExit"),
                      TextEncodeId(kCrTextExit));
        uint32_t count = static_cast<uint32_t>(record->words[0]);
        const auto* goods = reinterpret_cast<const uint32_t*>(record->words[1]);
        if (count > CH_VENDOR_LIST_MAX) {
            LogPrintfA(kLogError, "VnCraft: %u goods cut to %u", count, CH_VENDOR_LIST_MAX);
            count = CH_VENDOR_LIST_MAX;
        }
        for (uint32_t i = 0; i < count && goods; ++i) {
            const uint32_t id = goods[i];
            // The item id doubles as the entry's child id, so a repeated good would give two
            // children with one id. It is skipped, as is a good without a formula.
            if (!pCrFormula(id) || FrGetChild(List(), id)) {
                LogPrintfA(kLogError, "VnCraft: good %u unknown, without formula or repeated", id);
                continue;
            }
            // The good is still listed, but VnCraftMaximum answers 0 for it.
            if (!ItCliItemGetCraftUnits(id))
                LogPrintfA(kLogError, "VnCraft: good %u has 0 craft units and cannot be made", id);
            CtlQuery65Args4(List(), 0, id, VnCraftItem, reinterpret_cast<FrWord>(&id));
        }
        FrSetForm(frameId, u"VnCraft");
        for (uint32_t e : {uint32_t(CH_EVENT_VENDOR_FAILED), uint32_t(CH_EVENT_VENDOR_DONE),
                           uint32_t(ITEM_EVENT_ITEM_PLACED), uint32_t(ITEM_EVENT_ITEM_LEFT),
                           uint32_t(ITEM_EVENT_ITEM_CHANGED)})
            FrSubscribe(frameId, e);
    }

    void OnDestroy() override { VnElementCacheDestroy(); }

    uint32_t DetailItem() const {
        uint32_t item = 0;
        FrSendMsg(Child(VN_CRAFT_DETAIL), VN_ITEM_GET_ITEM, reinterpret_cast<FrWord>(&item), 0);
        return item;
    }

    // Passes the material to the detail and to each list entry, and each decides through
    // UsesMaterial whether to recompute.
    void MaterialChanged(uint32_t item) {
        const uint32_t material = ItCliItemGetMaterial(item);
        FrSendMsg(Child(VN_CRAFT_DETAIL), VN_CRAFT_ITEM_MATERIAL_CHANGED, material, 0);
        const FrameId list = List();
        for (FrameId e = FrGetRelative(list, FR_REL_FIRST_CREATED, 0); e;
             e = FrGetRelative(list, FR_REL_NEXT_CREATED, e))
            FrSendMsg(e, VN_CRAFT_ITEM_MATERIAL_CHANGED, material, 0);
    }

    // Item events: {inventory, item, bag, slot}; the changed event {item}.
    void Event(uint32_t msgId, const uint32_t* r) {
        if (!r || !VnElementCacheExists()) return;
        bool changed = false;
        uint32_t item = r[0];
        if (msgId == ITEM_EVENT_ITEM_CHANGED) {
            changed = VnElementCacheUpdate(item);
        } else {
            // Placed and left events count only for the player's own inventory and for bag numbers
            // 0 to 4. The changed event has no inventory field, so it takes the branch above.
            if (!ItCliHasInventory() || r[0] != ItCliGetInventoryId() || r[2] > 4) return;
            item = r[1];
            changed = msgId == ITEM_EVENT_ITEM_PLACED ? VnElementCacheAdd(item)
                                                      : VnElementCacheRemove(item);
        }
        // Entries are told after the cache has been updated, because they read the new totals at
        // once. The item must still exist, as its material is read from it.
        if (changed && ItCliItemExists(item)) MaterialChanged(item);
    }

    // Sends the request for the detail's item. It stops quietly without a formula or while an
    // earlier request waits, and with a message box when the request would not fit.
    void Craft() {
        const uint32_t item = DetailItem();
        ASSERTMSG(item, "VnCraft: nothing to craft");
        const ConstFormulaRow* f = pCrFormula(item);
        if (!f || waiting) return;
        uint32_t q = 1;
        FrSendMsg(Child(VN_CRAFT_DETAIL), VN_CRAFT_ITEM_GET_QUANTITY, reinterpret_cast<FrWord>(&q),
                  0);
        // The transaction takes 32-bit gold, so the product is formed in 64 bits and a larger sum
        // is refused below instead of being cut.
        const uint64_t gold = uint64_t(f->gold) * q;
        uint32_t ids[VN_CRAFT_STACKS_MAX] = {}, count = 0;
        if (gold > 0xFFFFFFFFu ||
            !VnCraftChooseStacks(*f, ItCliItemGetCraftUnits(item), q, ids, &count)) {
            // The old box is destroyed first because the new one uses the same child id.
            if (const FrameId old = Child(VN_CRAFT_MSG_BOX)) FrDestroy(old);
            UiErrorMsgBoxCreate(frameId, VN_CRAFT_MSG_BOX, TextEncodeId(kCrTextTooMany), 0, 0);
            return;
        }
        // Item and quantity are passed as arrays of one element, hence the count of 1 and the
        // addresses.
        VnGetTransactProc()(VN_KIND_CRAFT, static_cast<uint32_t>(gold), count, ids, nullptr, 0, 1,
                            &item, &q);
        waiting = true;
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        switch (n->childId) {
            case VN_CRAFT_BTN_EXIT:
                if (n->code == kCrClicked) FrNotifyParent(frameId, VN_NOTIFY_CLOSE, 0, 0);
                return;
            case VN_CRAFT_BTN_CRAFT:
                if (n->code == kCrClicked) Craft();
                return;
            case VN_CRAFT_DETAIL:
                // The button follows the detail's report, so the pane does no cost checks of its
                // own.
                if (n->code == VN_CRAFT_NOTIFY_CRAFTABLE)
                    FrEnable(Child(VN_CRAFT_BTN_CRAFT), n->word1 ? 1 : 0);
                return;
            case VN_CRAFT_LIST:
                if (n->code == CTLFRAMELIST_NOTIFY_SELECTED) {
                    // The selection carries the entry's id, which OnCreate made equal to the item
                    // id. The detail gets its item before it is shown.
                    const uint32_t item = static_cast<uint32_t>(n->word1);
                    FrSendMsg(Child(VN_CRAFT_DETAIL), VN_ITEM_SET_ITEM,
                              reinterpret_cast<FrWord>(&item), 0);
                    FrShow(Child(VN_CRAFT_DETAIL), 1);
                } else if (n->code == CTLFRAMELIST_NOTIFY_DESELECTED) {
                    FrSendMsg(Child(VN_CRAFT_DETAIL), VN_ITEM_FORGET, 0, 0);
                    FrShow(Child(VN_CRAFT_DETAIL), 0);
                    // Disabled here as well, so the button cannot stay usable with no good
                    // selected.
                    FrEnable(Child(VN_CRAFT_BTN_CRAFT), 0);
                } else if (n->code == CTLFRAMELIST_NOTIFY_ITEM && n->word1) {
                    const auto* e = reinterpret_cast<const CtlFrameListItemNotify*>(n->word1);
                    // A double click goes through the craft button instead of calling Craft
                    // directly.
                    if (e->code == VN_ITEM_NOTIFY_DOUBLE) CtlSend64(Child(VN_CRAFT_BTN_CRAFT));
                }
                return;
            default:
                return;
        }
    }
};

}  // namespace

// Multiplies in 64 bits and stops at the largest 32-bit value, so a huge need reads as
// unaffordable instead of wrapping to a small one. A quantity of 10 with 5 units and 3 pieces
// needs 150.
uint32_t VnCraftNeeded(const ConstFormulaMaterial& row, uint32_t units, uint32_t q) {
    const uint64_t n = uint64_t(row.quantity) * units * q;
    return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(n);
}

// Takes the tightest of the gold, points and material limits. With 1000 gold at 100 each, no
// points cost, and 250 carried of a material needing 20 times 5 units, gold allows 10 pieces and
// the material 2, so m is 2.
uint32_t VnCraftMaximum(const ConstFormulaRow& formula, uint32_t units, uint32_t dataFlags,
                        uint32_t gold, uint32_t points, const uint32_t* totals) {
    if (!units) return 0;  // logged where the good is listed
    // A formula without a gold cost starts at the largest value, so the other limits or the final
    // cap decide.
    uint32_t m = formula.gold ? gold / formula.gold : 0xFFFFFFFFu;
    if (formula.skillPoints) m = std::min(m, points / formula.skillPoints);
    for (uint32_t i = 0; formula.materials && i < formula.materialCount; ++i) {
        const ConstFormulaMaterial& row = formula.materials[i];
        const uint64_t per = uint64_t(row.quantity) * units;
        // Also keeps the division below from dividing by 0.
        if (!per) continue;  // needs none of it
        // An unknown material, or no totals at all, counts as none carried and brings the limit to
        // 0.
        const uint32_t have = row.material < VN_MATERIALS && totals ? totals[row.material] : 0;
        m = std::min<uint64_t>(m, have / per);
    }
    if (dataFlags & kCrFlagOne) return 1;
    // Caps the answer at 250 for stackable items and 10 for others, however much the player
    // carries.
    return std::min(m, (dataFlags & ITEM_DATA_FLAG_STACKABLE) ? kCrCapStack : kCrCapPiece);
}

// Gathers the ids of stacks that cover each material row. Ids name whole stacks without amounts,
// so the last may hold more than is needed: for 300, stacks of 250 and 100 are both listed. False
// means the array is full and another stack was wanted; ids and count then hold a partial choice
// that must not be sent.
bool VnCraftChooseStacks(const ConstFormulaRow& formula, uint32_t units, uint32_t q,
                         uint32_t ids[VN_CRAFT_STACKS_MAX], uint32_t* count) {
    *count = 0;
    for (uint32_t i = 0; formula.materials && i < formula.materialCount; ++i) {
        const ConstFormulaMaterial& row = formula.materials[i];
        const uint32_t needed = VnCraftNeeded(row, units, q);
        if (row.material >= VN_MATERIALS || !VnElementCacheExists()) continue;
        uint64_t sum = 0;
        // The cursor starts anew for each row, while *count runs on across rows, so the limit
        // applies to the whole request.
        uint32_t cursor = 0;
        while (sum < needed) {
            const uint32_t id = VnElementCacheNext(row.material, &cursor);
            if (!id) break;
            if (*count == VN_CRAFT_STACKS_MAX) return false;
            ids[(*count)++] = id;
            sum += ItCliItemGetQuantity(id);
        }
    }
    return true;
}

// Materials 38 and 40 trade places in the texture; the others use their own number. A material
// outside the table answers VN_MATERIALS, which Costs takes to mean no icon.
uint32_t VnCraftIconCell(uint32_t material) {
    if (material == 38) return 40;
    if (material == 40) return 38;
    return material < VN_MATERIALS ? material : VN_MATERIALS;
}

// Ties the icon list to the life of the frame class: loaded before the class start is handled and
// released only after the class stop has been. The result is held in a local so that the release
// can come last.
uint32_t VnCraftItem(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CLASS_START) pCrIconsStart();
    if (msg->msgId == FR_MSG_CLASS_STOP) {
        const uint32_t result = VnItemProc<CVnCraftItem>(msg, w, l);
        pCrIconsStop();
        return result;
    }
    return VnItemProc<CVnCraftItem>(msg, w, l);
}

uint32_t VnCraft(FrameMsg* msg, FrWord w, FrWord l) {
    // Messages can come when there is no instance; those go straight to UiCtlInstanceProc.
    if (msg->instance && *msg->instance) {
        auto* self = UiCtlInstanceGet<CVnCraft>(msg);
        switch (msg->msgId) {
            case VN_CRAFT_IS_WAITING:
                return self->waiting ? 1 : 0;
            case ITEM_EVENT_ITEM_PLACED:
            case ITEM_EVENT_ITEM_LEFT:
            case ITEM_EVENT_ITEM_CHANGED:
                self->Event(msg->msgId, reinterpret_cast<const uint32_t*>(w));
                return 0;
            case CH_EVENT_VENDOR_FAILED:
            case CH_EVENT_VENDOR_DONE:
                // Both vendor outcomes go through the same call, which receives the message id to
                // tell them apart.
                VnPaneAnswer(msg->frameId, msg->msgId, reinterpret_cast<const uintptr_t*>(w),
                             VN_KIND_CRAFT, &self->waiting, VN_CRAFT_MSG_BOX, kCrSound);
                return 0;
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CVnCraft>(msg, w, l);
}

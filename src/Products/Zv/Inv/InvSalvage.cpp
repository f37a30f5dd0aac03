// The salvage and upgrade windows.
#include "Products/Zv/Inv/InvSalvage.h"

#include <cmath>

#include "Base/rtl/File.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlMsgDlg.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmCtlItemImage.h"
#include "Products/Zv/Gm/GmTipItem.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "client/game/CharCli.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"
#include "client/game/ItemText.h"
#include "Products/Zv/Gm/GmView.h"
#include "client/game/ConstText.h"
#include "Engine/frame/FrFrame.h"

namespace {

constexpr uint32_t kTextSalvage = 38526;
constexpr uint32_t kTextTitleStack = 50580, kTextTitleComponent = 38527, kTextTitlePlain = 51162;
constexpr uint32_t kTextChance = 38528, kTextMaterials = 52136, kTextNoItem = 44176;
constexpr uint32_t kTextConfirmMaterials = 44177, kTextUpgradeTitle = 52391;
constexpr uint32_t kTextUpgrade = 39909;
// kNoOption lies past the three component indexes 0 to 2 and marks that nothing is chosen. The two
// title ids are the ones InvSalvageProgress adds up.
constexpr uint32_t kTitleA = 45, kTitleB = 46, kNoOption = 4;

// The id given here is how the layout, measure and Choose code find the text again through
// FrGetChild.
FrameId pText(FrameId parent, uint32_t id, uint32_t style) {
    const FrameId t = FrCreate(parent, style, id, CtlTextMlProc, 0, nullptr);
    FrSetMouseFlags(t, 0, 0xFFFFFFFFu);
    return t;
}

FrameId pButton(FrameId parent, uint32_t style, uint32_t id, uint32_t text) {
    const FrameId b = FrCreate(parent, style, id, UiCtlBtn, 0, nullptr);
    CtlBtnSetText(b, TextEncodeId(text));
    return b;
}

// Item 0 or an item that no longer exists yields text 1, so the title formats still have something
// to insert.
EncodedText pName(uint32_t item, uint32_t flags) {
    return item && ItCliItemExists(item) ? ItCliItemGetName(item, flags, 0) : TextEncodeId(1);
}

// Places children one under the other from the top of r, each over its full
// width; returns what is left of r.
FrameRect pStack(FrameId frame, const uint32_t* ids, uint32_t count, FrameRect r, float gap) {
    // Height is r.top - r.bottom, so y grows upward and stacking lowers r.top. A missing or hidden
    // child takes neither space nor gap. With 100 high, a child of 30 and a gap of 8, r.top goes
    // from 100 to 70 to 62; with only 5 left the gap shrinks to 5, so the rectangle cannot turn
    // inside out.
    for (uint32_t i = 0; i < count; ++i) {
        const FrameId c = FrGetChild(frame, ids[i]);
        if (!c || !FrIsVisible(c)) continue;
        MarginsPlace(c, MARGINS_CONSUME_HEIGHT | MARGINS_TOP | MARGINS_FILL_WIDTH, &r, nullptr);
        MarginsInset(MARGINS_TOP, &r, std::fmin(gap, r.top - r.bottom));
    }
    return r;
}

// Stacks over a whole client area and drops the remainder, for windows with nothing to place
// beside the stack.
void pStack(FrameId frame, const uint32_t* ids, uint32_t count, float w, float h, float gap) {
    pStack(frame, ids, count, FrameRect{0, 0, w, h}, gap);
}

// Counterpart of pStack and to be kept in step with it: the same children are skipped, and a gap
// follows each child, the last included. Children 30 and 20 high with a gap of 8 give 30 + 8 + 20
// + 8 = 66; the width is that of the widest child. Callers check m and m->size beforehand.
void pStackMeasure(FrameId frame, const uint32_t* ids, uint32_t count, FrameMeasureMsg* m,
                   float gap) {
    float w = 0, h = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const FrameId c = FrGetChild(frame, ids[i]);
        if (!c || !FrIsVisible(c)) continue;
        const FrSize s = FrMeasure(c, FrSize{m->maxWidth, m->maxHeight});
        w = std::fmax(w, s.width);
        h += s.height + gap;
    }
    m->size[0] = w;
    m->size[1] = h;
}

// ---- Option entry ----------------------------------------------------------------------------

// The option sheet (cells of 64 x 64), shared by the live option entries.
constexpr UiArtListFile kOptionSheetFiles[1] = {
    {17, 7, 18, {64, 64}, {256, 256}, INV_SALVAGE_OPTION_SHEET_FILE, 11}};
// One set serves all entries; every entry takes it in OnCreate and releases it in OnDestroy, so
// the two calls must stay paired.
UiArtListSet<1>& pOptionSheet() {
    static UiArtListSet<1> sheet;
    return sheet;
}

// The salvage sheet (cells of 64 x 64), shared by the live salvage windows.
constexpr UiArtListFile kSalvageSheetFiles[1] = {
    {17, 7, 0, {64, 64}, {256, 64}, INV_SALVAGE_SHEET_FILE, 3}};
UiArtListSet<1>& pSalvageSheet() {
    static UiArtListSet<1> sheet;
    return sheet;
}

// One clickable choice in the salvage list: child 0 is the picture, child 2 the name and child 1
// the description, which exists just for an item that is not stackable. A click travels from here
// as notification 7 to pOptionList, and from there as INV_SALVAGE_MSG_CHOOSE to the salvage
// window.
class CInvSalvageOption final : public UiCtlInstance {
public:
    void OnCreate(FrWord arg) override {
        // The argument points at the word given to FrCreate, and that word is the item id itself;
        // a null argument or a zero id makes this the entry for the crafting materials.
        item = arg ? uint32_t(*reinterpret_cast<const FrWord*>(arg)) : 0;
        pOptionSheet().Take(kOptionSheetFiles);
        if (item) {
            const GmItemImageCreate c{0, 0, item, GM_ITEM_SOURCE_ITEM};
            FrCreate(frameId, 0, 0, GmCtlItemImageProc, reinterpret_cast<FrWord>(&c), nullptr);
        } else {
            // Without an item: the option sheet's picture of the crafting materials.
            const FrameId image = FrCreate(frameId, 0, 0, CtlImgProc, 0, nullptr);
            // Without a loaded sheet the image child stays in place but gets no picture, so the
            // layout does not change.
            if (HFrameImageList list = pOptionSheet()[0]) {
                float uvSize[2], uvOrigin[2];
                const float size[2] = {64, 64};
                HFrMaterial m =
                    FrImageListGetImage(list, INV_SALVAGE_OPTION_CELL, uvSize, uvOrigin);
                CtlImgSetImage(image, m, size, uvSize, uvOrigin);
                HandleCloseSafe(m);
            }
        }
        // A stackable item stands for the crafting materials. It keeps its own picture, but gets
        // the same general text as an entry without an item, with no description and no tip.
        const bool materialsItem = item && ItCliItemExists(item) &&
                                   (ItCliItemGetData(item)->flags & ITEM_DATA_FLAG_STACKABLE);
        const FrameId name = pText(frameId, 2, 0);
        FrSetFont(name, 7);
        if (item && !materialsItem) {
            ConstEncodedText n = nullptr, d = nullptr;
            ItCliItemGetNameAndDescription(item, 1, 0, &n, &d);
            CtlTextMlSetText(name, n ? n : TextEncodeId(kTextNoItem));
            // The description child is created even when there is no text for it, so the layout
            // and measure code, which test for the child and not for its text, still count it.
            const FrameId desc = pText(frameId, 1, 0);
            if (d) CtlTextMlSetText(desc, d);
            const GmTipItemRecord r{item, GM_TIP_ITEM_FLAGS_ALL};
            FrSetTip(frameId, 0, GmTipItem, &r, sizeof r);
            FrSetTipPlacement(frameId, FR_TIP_RIGHT | FR_TIP_TOP, FR_TIP_BOTTOM | FR_TIP_LEFT,
                              {0, 0});
        } else {
            CtlTextMlSetText(name, TextEncodeId(kTextNoItem));
        }
    }
    void OnDestroy() override { pOptionSheet().Release(); }
    // The child id doubles as the option number: 0 to 2 for a component, INV_SALVAGE_MATERIALS for
    // the materials. It arrives in pOptionList as word1.
    void OnMouseDown(FrWord) override { FrNotifyParent(frameId, 7, FrGetChildId(frameId), 0); }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m || m->clientWidth <= 0 || m->clientHeight <= 0) return;
        const float f = FrGetFontHeight(frameId) / 2;
        FrameRect r{0, 0, m->clientWidth, m->clientHeight};
        MarginsInset(MARGINS_TOP, &r, std::fmin(f, r.top - r.bottom));
        MarginsConstraint image{MARGINS_FIXED_WIDTH | MARGINS_FIXED_HEIGHT, 39, 48, 0, 0, 0, 0};
        // Placing the picture consumes its width from r, so it has to come first; the name and
        // description then share the column to its right. The insets are clamped to the space
        // left.
        MarginsPlace(FrGetChild(frameId, 0), MARGINS_CONSUME_WIDTH | MARGINS_TOP | MARGINS_LEFT, &r,
                     &image);
        MarginsInset(MARGINS_LEFT, &r, std::fmin(f, r.right - r.left));
        const uint32_t flags = MARGINS_CONSUME_HEIGHT | MARGINS_TOP | MARGINS_LEFT;
        MarginsPlace(FrGetChild(frameId, 2), flags, &r, nullptr);
        if (const FrameId d = FrGetChild(frameId, 1)) {
            MarginsInset(MARGINS_TOP, &r, std::fmin(f, r.top - r.bottom));
            MarginsPlace(d, flags, &r, nullptr);
        }
    }
    void OnMeasure(FrWord w) override {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        const float f = FrGetFontHeight(frameId) / 2;
        const FrSize name = FrMeasure(FrGetChild(frameId, 2), {m->maxWidth, m->maxHeight});
        FrSize desc{0, 0};
        if (const FrameId d = FrGetChild(frameId, 1))
            desc = FrMeasure(d, {m->maxWidth, m->maxHeight});
        m->size[0] = 39 + f + std::fmax(name.width, desc.width);
        // The taller of the text column and the picture decides. With f = 8, a name of 16 and a
        // description of 40 give 16 + 40 + 24 = 80 against 48 + 16 = 64, so 80; the name alone
        // gives 40, so the picture's 64 wins.
        m->size[1] = std::fmax(name.height + desc.height + 3 * f, 48 + 2 * f);
    }
    uint32_t item = 0;
};

// The row of options.
uint32_t pOptionList(FrameMsg* msg, FrWord w, FrWord l) {
    // Order from top to bottom, components before materials. The list need not know which entries
    // were created, since pStack and pStackMeasure skip ids without a child.
    static const uint32_t kIds[] = {0, 1, 2, INV_SALVAGE_MATERIALS};
    switch (msg->msgId) {
        case FR_MSG_LAYOUT:
            if (const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w))
                pStack(msg->frameId, kIds, 4, m->clientWidth, m->clientHeight, 0);
            return 0;
        case FR_MSG_MEASURE:
            if (auto* m = reinterpret_cast<FrameMeasureMsg*>(w); m && m->size)
                pStackMeasure(msg->frameId, kIds, 4, m, 0);
            return 0;
        case FR_MSG_CHILD_NOTIFY:
            // The list keeps no choice of its own; it passes the option number up, and the salvage
            // window decides whether to accept it.
            if (const auto* n = reinterpret_cast<const FrameNotify*>(w); n && n->code == 7)
                FrSendMsg(FrGetParent(msg->frameId), INV_SALVAGE_MSG_CHOOSE, n->word1, 0);
            return 0;
        default:
            return FrDefProc(msg, w, l);
    }
}

// ---- Salvage window --------------------------------------------------------------------------

class CInvSalvage final : public UiCtlInstance {
public:
    void OnCreate(FrWord arg) override {
        // Two steps of indirection: arg points at the creation word, and that word is the address
        // of the parameter record. The record is copied into rec, so later messages do not depend
        // on the caller's copy.
        const auto* p =
            arg ? reinterpret_cast<const InvSalvageParam*>(*reinterpret_cast<const FrWord*>(arg))
                : nullptr;
        if (!p) return;
        rec = *p;
        // Settled once, at creation. Salvage and OnDestroy rely on this value even if the quantity
        // changes while the window is open.
        stack = ItCliItemExists(rec.target) && ItCliItemGetQuantity(rec.target) > 1;
        // The fallback 9 lies outside the range 2 to 8 tested below, so a target that does not
        // exist is not taken for an equipped item.
        const uint32_t slot = ItCliItemExists(rec.target) ? ItCliItemGetEquipSlot(rec.target) : 9;
        const bool othersEquipped =
            slot >= 2 && slot <= 8 && ItCliItemGetOwner(rec.target) != ItCliGetInventoryId();
        // For an item in slots 2 to 8 that belongs to another inventory the chance text is left
        // out. Choose and the layout code therefore have to cope with the child being absent.
        if (!othersEquipped) pText(frameId, INV_SALVAGE_CHANCE, 0x300);
        pButton(frameId, 0x8000, INV_SALVAGE_CANCEL, TEXT_CANCEL);
        pButton(frameId, 0x8300, INV_SALVAGE_OK, kTextSalvage);
        pText(frameId, INV_SALVAGE_TITLE, 0x300);
        // The materials picture, shown while the crafting materials are chosen.
        pSalvageSheet().Take(kSalvageSheetFiles);
        const FrameId picture = FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, INV_SALVAGE_PICTURE,
                                         CtlImgProc, 0, nullptr);
        if (HFrameImageList sheet = pSalvageSheet()[0]) {
            float uvSize[2], uvOrigin[2];
            const float size[2] = {32, 32};
            HFrMaterial m = FrImageListGetImage(sheet, 0, uvSize, uvOrigin);
            CtlImgSetImage(picture, m, size, uvSize, uvOrigin);
            HandleCloseSafe(m);
        }
        const FrameId list = FrCreate(frameId, 0x6300, INV_SALVAGE_LIST, pOptionList, 0, nullptr);
        uint32_t first = kNoOption;
        // The component index becomes the entry's child id, so gaps are kept: with components {0,
        // 512, 0} there is one entry, its id is 1, and first becomes 1.
        for (uint32_t i = 0; i < 3; ++i) {
            if (!rec.components[i]) continue;
            FrCreate(list, 0, i, InvSalvageOption, rec.components[i], nullptr);
            if (first == kNoOption) first = i;
        }
        hasComponent = first != kNoOption;
        if (MaterialsOffered()) {
            // A stackable target is handed to the entry so that its own picture appears; otherwise
            // 0 selects the general materials picture.
            const bool targetShown =
                ItCliItemExists(rec.target) &&
                (ItCliItemGetData(rec.target)->flags & ITEM_DATA_FLAG_STACKABLE);
            FrCreate(list, 0, INV_SALVAGE_MATERIALS, InvSalvageOption, targetShown ? rec.target : 0,
                     nullptr);
        }
        // A stack takes precedence: its title is used even when a component can be salvaged as
        // well.
        const uint32_t titleText = stack          ? kTextTitleStack
                                   : hasComponent ? kTextTitleComponent
                                                  : kTextTitlePlain;
        CtlTextMlSetText(
            FrGetChild(frameId, INV_SALVAGE_TITLE),
            TextEncodeFmt(titleText, TEXT_PARAM_TEXT1, pName(rec.titleItem, 255), TEXT_PARAM_END));
        // Needed for pSalvageProc to hear that the kit has left and to close the window.
        FrSubscribe(frameId, ITEM_EVENT_ITEM_LEFT);
        // Comes last because Choose shows or hides the picture and writes the chance text, both
        // created above. The first component is preselected, and without one the materials are.
        Choose(hasComponent ? first : INV_SALVAGE_MATERIALS);
    }
    // Judged by the title item, not the target: it must exist, carry neither of the two excluding
    // flags and have a const index. A kit with the INV_SALVAGE_KIT_NO_MATERIALS modifier also
    // rules the materials out, while a kit that does not exist does not.
    bool MaterialsOffered() const {
        if (!ItCliItemExists(rec.titleItem)) return false;
        const uint32_t flags = ItCliItemGetData(rec.titleItem)->flags;
        if (flags & (ITEM_DATA_FLAG_NO_MATERIALS_A | ITEM_DATA_FLAG_NO_MATERIALS_B)) return false;
        if (ItCliItemGetConstIndex(rec.titleItem) == ITEM_CONST_NONE) return false;
        return !(ItCliItemExists(rec.kit) &&
                 ItCliItemGetModifierValue(rec.kit) == INV_SALVAGE_KIT_NO_MATERIALS);
    }
    uint32_t KitModifier() const {
        return ItCliItemExists(rec.kit) ? ItCliItemGetModifierValue(rec.kit) : 0;
    }
    // Accepts a choice from the list or from OnCreate. An empty component slot or a number past
    // INV_SALVAGE_MATERIALS is ignored, and the earlier choice stays.
    void Choose(uint32_t option) {
        if (option < 3 && !rec.components[option]) return;
        if (option > INV_SALVAGE_MATERIALS) return;
        chosen = option;
        FrShow(FrGetChild(frameId, INV_SALVAGE_PICTURE), option == INV_SALVAGE_MATERIALS);
        const FrameId chance = FrGetChild(frameId, INV_SALVAGE_CHANCE);
        if (chance) {
            if (option < 3) {
                // Worked out anew at each choice, so the text follows the title progress and kit
                // as they are at that moment.
                const int32_t p = InvSalvageChance(InvSalvageProgress(), KitModifier());
                CtlTextMlSetText(
                    chance, TextEncodeFmt(kTextChance, TEXT_PARAM_NUM1, uint32_t(p),
                                          TEXT_PARAM_TEXT1, pName(rec.target, 1), TEXT_PARAM_END));
            } else {
                CtlTextMlSetText(chance, TextEncodeId(kTextMaterials));
            }
        }
        // Showing or hiding the picture moves the chance text and the buttons sideways, and the
        // new text may differ in height, so the window has to be laid out again.
        FrInvalidateLayout(frameId);
    }
    void Cancel() {
        // Set before the window goes, so that a close query arriving afterwards does not send
        // message 126 a second time.
        cancelled = true;
        ItCliSendMsg126();
        FrDestroy(frameId);
    }
    // Three ways out: a component is sent by its index and the window closes; materials chosen
    // while a component could be had ask for confirmation first; materials with no component on
    // offer are sent at once with message 128.
    void Salvage() {
        if (chosen == kNoOption) return;
        // Disabled from here on so that the button cannot start a second salvage. Answering No to
        // the confirmation is what enables the window again.
        FrEnable(frameId, 0);
        if (chosen < 3) {
            ItCliSalvageChoose(chosen);
            FrDestroy(frameId);
            return;
        }
        if (hasComponent) {
            const FrameId d =
                FrCreate(frameId, 0x95030, INV_SALVAGE_CONFIRM, DlgMsgProc, 0, nullptr);
            FrPushHandler(d, UiCtlDlg, 0);
            FrSendMsg(d, DLGMSG_SETTEXT,
                      reinterpret_cast<FrWord>(TextEncodeId(kTextConfirmMaterials)), 0);
            FrSendMsg(d, DLGMSG_SETBUTTON6, reinterpret_cast<FrWord>(TextEncodeId(TEXT_YES)), 0);
            FrSendMsg(d, DLGMSG_SETBUTTON4, reinterpret_cast<FrWord>(TextEncodeId(TEXT_NO)), 0);
            return;
        }
        ItCliSendMsg128();
        // A stack stays, disabled, until its kit is used up.
        if (!stack) FrDestroy(frameId);
    }
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (!n) return;
        if (n->childId == INV_SALVAGE_CANCEL && n->code == FR_NOTIFY_ACTIVATED) Cancel();
        if (n->childId == INV_SALVAGE_OK && n->code == FR_NOTIFY_ACTIVATED) Salvage();
        if (n->childId == INV_SALVAGE_CONFIRM) {
            if (n->code == DLGMSG_NOTIFY_BTN6) {
                // Yes sends the same message as the direct path in Salvage, but closes the window
                // for a stack too.
                ItCliSendMsg128();
                FrDestroy(frameId);
            } else if (n->code == DLGMSG_NOTIFY_BTN4) {
                FrEnable(frameId, 1);
            }
        }
    }
    // Closing the window in any other way cancels the salvage.
    void OnCloseQuery(FrWord) override {
        if (!cancelled) ItCliSendMsg126();
        cancelled = true;
    }
    void OnDestroy() override {
        pSalvageSheet().Release();
        // For a single item a pair of zeros is broadcast as the window goes; for a stack nothing
        // is sent, so listeners keep the last pair they were given.
        if (!stack) {
            const uint32_t none[2] = {0, 0};
            FrBroadcast(GM_EVENT_ITEM_PAIR, reinterpret_cast<FrWord>(none), 0);
        }
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m || m->clientWidth <= 0 || m->clientHeight <= 0) return;
        const float f = FrGetFontHeight(frameId) / 2;
        static const uint32_t kTop[] = {INV_SALVAGE_TITLE, INV_SALVAGE_LIST};
        // The title and list take the full width at the top; r is what remains below them for the
        // picture and the rest.
        FrameRect r = pStack(frameId, kTop, 2, FrameRect{0, 0, m->clientWidth, m->clientHeight}, f);
        // The materials picture stands left of the chance text.
        if (const FrameId p = FrGetChild(frameId, INV_SALVAGE_PICTURE); p && FrIsVisible(p)) {
            MarginsInset(MARGINS_LEFT, &r, std::fmin(f, r.right - r.left));
            MarginsConstraint size{MARGINS_FIXED_WIDTH | MARGINS_FIXED_HEIGHT, 32, 32, 0, 0, 0, 0};
            // Consuming width narrows r for everything placed after it, the buttons included. With
            // f = 8 and a client width of 300, the rest starts at 8 + 32 + 8 = 48 and is 252 wide;
            // with the picture hidden it keeps all 300.
            MarginsPlace(p, MARGINS_CONSUME_WIDTH | MARGINS_TOP | MARGINS_LEFT, &r, &size);
            MarginsInset(MARGINS_LEFT, &r, std::fmin(f, r.right - r.left));
        }
        static const uint32_t kRest[] = {INV_SALVAGE_CHANCE, INV_SALVAGE_CANCEL, INV_SALVAGE_OK};
        pStack(frameId, kRest, 3, r, f);
    }
    void OnMeasure(FrWord w) override {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        static const uint32_t kOrder[] = {INV_SALVAGE_TITLE, INV_SALVAGE_LIST, INV_SALVAGE_CHANCE,
                                          INV_SALVAGE_CANCEL, INV_SALVAGE_OK};
        pStackMeasure(frameId, kOrder, 5, m, FrGetFontHeight(frameId) / 2);
    }
    InvSalvageParam rec{};
    bool stack = false, hasComponent = false, cancelled = false;
    // Stays at kNoOption until OnCreate makes the first choice; Salvage does nothing while it has
    // this value.
    uint32_t chosen = kNoOption;
};

uint32_t pSalvageProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == INV_SALVAGE_MSG_CHOOSE || msg->msgId == ITEM_EVENT_ITEM_LEFT) {
        // Both messages need the window object, which may not exist yet or any more, so the
        // instance is tested before it is used.
        auto* s = msg->instance && *msg->instance ? UiCtlInstanceGet<CInvSalvage>(msg) : nullptr;
        if (!s) return 0;
        if (msg->msgId == INV_SALVAGE_MSG_CHOOSE) {
            // Any other item leaving is ignored: the second word of the event is compared with the
            // kit's id.
            s->Choose(uint32_t(w));
        } else if (const auto* r = reinterpret_cast<const uint32_t*>(w); r && r[1] == s->rec.kit) {
            // The kit is used up or gone: the salvage is over.
            FrDestroy(msg->frameId);
        }
        return 0;
    }
    return UiCtlInstanceProc<CInvSalvage>(msg, w, l);
}

// ---- Upgrade window --------------------------------------------------------------------------

class CInvUpgrade final : public UiCtlInstance {
public:
    // Builds the question from a copied record, reached through the same two steps of indirection
    // as in the salvage window. A null record leaves the window without children.
    void OnCreate(FrWord arg) override {
        const auto* p =
            arg ? reinterpret_cast<const InvUpgradeParam*>(*reinterpret_cast<const FrWord*>(arg))
                : nullptr;
        if (!p) return;
        rec = *p;
        CtlTextMlSetText(pText(frameId, INV_UPGRADE_TITLE, 0x300),
                         TextEncodeFmt(kTextUpgradeTitle, TEXT_PARAM_TEXT1, pName(rec.named, 1),
                                       TEXT_PARAM_TEXT2, pName(rec.item, 65), TEXT_PARAM_END));
        const GmItemImageCreate c{0, 0, rec.component, GM_ITEM_SOURCE_ITEM};
        FrCreate(frameId, 0, INV_UPGRADE_IMAGE, GmCtlItemImageProc, reinterpret_cast<FrWord>(&c),
                 nullptr);
        const FrameId name = pText(frameId, INV_UPGRADE_NAME, 0);
        FrSetFont(name, 7);
        CtlTextMlSetText(name, pName(rec.component, 65));
        const EncodedText d = ItCliItemExists(rec.component)
                                  ? ItCliItemGetDescription(rec.component, 69, 0)
                                  : nullptr;
        // Text 1 stands in when the component is gone or has no description, so the child always
        // receives a text.
        CtlTextMlSetText(pText(frameId, INV_UPGRADE_DESCRIPTION, 0), d ? d : TextEncodeId(1));
        pButton(frameId, 0x8300, INV_UPGRADE_DECLINE, TEXT_CANCEL);
        pButton(frameId, 0x8300, INV_UPGRADE_ACCEPT, kTextUpgrade);
    }
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (!n || n->code != FR_NOTIFY_ACTIVATED) return;
        // Declining sends nothing here; it closes the window, and OnCloseQuery sends the refusal,
        // so the button and any other way of closing share one path.
        if (n->childId == INV_UPGRADE_DECLINE) FrClose(frameId);
        if (n->childId == INV_UPGRADE_ACCEPT) {
            // Set before the window is destroyed, so that a close query cannot follow the
            // acceptance, message 136, with the refusal, message 135.
            answered = true;
            ItCliSendMsg136();
            FrDestroy(frameId);
        }
    }
    void OnCloseQuery(FrWord) override {
        // At most one answer goes out per window: a repeated query, or one after acceptance, ends
        // here.
        if (answered) return;
        answered = true;
        ItCliSendMsg135();
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m || m->clientWidth <= 0 || m->clientHeight <= 0) return;
        // Must list the same children as OnMeasure, or the measured height no longer fits the
        // stack.
        static const uint32_t kOrder[] = {INV_UPGRADE_TITLE,   INV_UPGRADE_IMAGE,
                                          INV_UPGRADE_NAME,    INV_UPGRADE_DESCRIPTION,
                                          INV_UPGRADE_DECLINE, INV_UPGRADE_ACCEPT};
        pStack(frameId, kOrder, 6, m->clientWidth, m->clientHeight, FrGetFontHeight(frameId) / 2);
    }
    void OnMeasure(FrWord w) override {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        static const uint32_t kOrder[] = {INV_UPGRADE_TITLE,   INV_UPGRADE_IMAGE,
                                          INV_UPGRADE_NAME,    INV_UPGRADE_DESCRIPTION,
                                          INV_UPGRADE_DECLINE, INV_UPGRADE_ACCEPT};
        pStackMeasure(frameId, kOrder, 6, m, FrGetFontHeight(frameId) / 2);
    }
    InvUpgradeParam rec{};
    bool answered = false;
};

}  // namespace

// The result is a whole percentage that starts at 50 and falls by 3 for each point of progress: 0
// gives 50, 5 gives 35, 10 gives 20. A kit with the no-materials modifier gives 0 whatever the
// progress.
int32_t InvSalvageChance(uint32_t progress, uint32_t kitModifier) {
    if (kitModifier == INV_SALVAGE_KIT_NO_MATERIALS) return 0;
    // The float 0.03 widened to double is slightly below 0.03, so the product falls just short and
    // the result lies a hair above the whole percent. At progress 5 it is about 35.0000003, which
    // truncation brings to 35.
    const double c = double(0.03f);
    return int32_t(std::trunc((0.5 - c * double(progress)) * 100.0));
}

// Adds the progress values of both titles; a title that is not known, or has no record or
// progress, counts as 0. Values of 3 and 2 give 5, which InvSalvageChance turns into 35.
uint32_t InvSalvageProgress() {
    uint32_t sum = 0;
    for (uint32_t t : {kTitleA, kTitleB}) {
        if (!CharCliTitleIsKnown(t)) continue;
        const uint32_t* title = CharCliGetTitle(t);
        if (!title) continue;
        // The third word of the title record is the key under which its progress is looked up.
        if (const CharCliTitleProgress* p = CharCliGetTitleProgress(title[2])) sum += p->value;
    }
    return sum;
}

uint32_t InvSalvage(FrameMsg* msg, FrWord w, FrWord l) { return pSalvageProc(msg, w, l); }
uint32_t InvSalvageOption(FrameMsg* msg, FrWord w, FrWord l) {
    return UiCtlInstanceProc<CInvSalvageOption>(msg, w, l);
}
uint32_t InvUpgrade(FrameMsg* msg, FrWord w, FrWord l) {
    return UiCtlInstanceProc<CInvUpgrade>(msg, w, l);
}

// The hero unlocking pane, its hero list, entries and detail panel.
#include "Products/Zv/Vn/VnUnlockHero.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmCtlSelection.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiCtlScrollView.h"
#include "Products/Zv/Ui/UiError.h"
#include "Products/Zv/Vn/VnFrame.h"
#include "Products/Zv/Vn/VnRules.h"
#include "client/game/ChCliApi.h"
#include "client/game/CharCli.h"
#include "client/game/ConstChar.h"

namespace {

constexpr uint32_t kUhTextHelp = 54517, kUhTextBalance = 1070, kUhTextUnlock = 35046;
constexpr uint32_t kUhTextExit = 967, kUhTextName = 56262, kUhTextNumber = 4;
constexpr uint32_t kUhTextUnlocked = 1076, kUhTextOwned = 54559, kUhTextPrice = 54516;
// Code 6 is what the list sends up for a double click and also what the pane tests for on its two
// buttons, so childId has to be compared along with the code. kUhFlagUnlocked is a mask, not a bit
// number.
constexpr uint32_t kUhClicked = 6, kUhSelected = 7, kUhFlagUnlocked = 2;
constexpr uint32_t kUhColourGold = 0xFFFFEAB8, kUhColourLight = 0xFFF0F0F0;
constexpr uint32_t kUhColourShort = 0xFFFC423B, kUhColourGrey = 0xFFA0A0A0;
constexpr float kUhLine = 18.0f, kUhButtonWidth = 100.0f, kUhDetailMax = 150.0f;

// Record words the pane reads and the constant row's words.
constexpr uint32_t kUhId = 0, kUhProfession = 3, kUhCpsCount = 5, kUhCpsAddress = 6, kUhFlags = 8;
constexpr uint32_t kUhRowPrice = 1, kUhRowName = 3, kUhRowDesc = 5;

// The six words an entry keeps of its hero.
struct UhHero {
    // Message 66 copies this struct out of an entry whole, so a hero's data can be handed to the
    // detail panel without a pointer into the entry.
    uint32_t id, profession;
    uintptr_t composite;
    uint32_t compositeCount, price, flags;
};
// Five 32-bit words and one address make 24 bytes where pointers have four bytes. With wider
// pointers the first operand is true and the size is not checked.
static_assert(sizeof(void*) != 4 || sizeof(UhHero) == 6 * sizeof(uint32_t),
              "six words in the 32-bit builds");

// The message carries the address of the by-value parameter, so the colour has to be read before
// FrSendMsg returns.
void pUhColour(FrameId text, uint32_t colour) {
    FrSendMsg(text, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&colour), 0);
}

EncodedText pUhName(uint32_t hero) { return TextEncodeId(ConstHeroGet(hero)[kUhRowName]); }

uint32_t pUhBalance() { return CharCliPointsGet(VN_HERO_POINTS); }

// The huge height leaves only the width as a limit, so the result is the size the frame wants when
// it may be as tall as it likes.
FrSize pUhMeasure(FrameId f, float width) { return FrMeasure(f, FrSize{width, 100000.0f}); }

// One hero of the list: name and price or "unlocked".
class CVnUnlockHeroEntry final : public UiCtlInstance {
public:
    // The entry's own copy, filled in OnCreate, so later messages do not go back to the record.
    UhHero hero{};
    bool selected = false;

    // The argument is the address of a pointer to the record, hence the double indirection; a zero
    // argument ends in the assert. The id indexes the constant table, which is why the pane passes
    // records through VnUnlockHeroValid before adding them.
    void OnCreate(FrWord arg) override {
        const auto* record = arg ? *reinterpret_cast<const uint32_t* const*>(arg) : nullptr;
        ASSERTMSG(record, "VnUnlockHeroEntry: no hero record");
        hero.id = record[kUhId];
        hero.profession = record[kUhProfession];
        hero.compositeCount = record[kUhCpsCount];
        hero.composite = record[kUhCpsAddress];
        // The price comes from the constant table, not from the record, so the entry and the
        // pane's Price() agree.
        hero.price = ConstHeroGet(hero.id)[kUhRowPrice];
        const FrameId name = FrCreate(frameId, 0x8300, VN_HERO_ENTRY_NAME, CtlTextProc, 0, nullptr);
        FrSendMsg(name, CTLTEXT_SETSTYLE, 64, 0);
        CtlTextSetText(
            name, TextEncodeFmt(kUhTextName, TEXT_PARAM_TEXT1, pUhName(hero.id), TEXT_PARAM_END));
        pUhColour(name, kUhColourLight);
        const FrameId price =
            FrCreate(frameId, 0x20300, VN_HERO_ENTRY_PRICE, CtlTextProc, 0, nullptr);
        FrSendMsg(price, CTLTEXT_SETSTYLE, 64, 0);
        const FrameId sel =
            FrCreate(frameId, 0, VN_HERO_ENTRY_SELECTION, GmCtlSelectionProc, 0, nullptr);
        // The selection frame covers the whole entry in OnLayout and so overlaps both texts; its z
        // order is set apart from theirs.
        FrSetZOrder(sel, -1);
        // This has to follow the creation of the price text, which MarkUnlocked looks up by its
        // child id. The record's other flag bits are not kept: hero.flags starts at zero and gains
        // just the unlocked bit.
        if (record[kUhFlags] & kUhFlagUnlocked)
            MarkUnlocked();
        else
            CtlTextSetText(
                price, TextEncodeFmt(kUhTextNumber, TEXT_PARAM_NUM1, hero.price, TEXT_PARAM_END));
        ColourPrice();
        // A changed balance can turn a price from too high to affordable or back, so the entry
        // recolours itself on this event.
        FrSubscribe(frameId, CHAR_EVENT_POINTS);
    }

    // Used both for a hero that arrives unlocked and, through message 67, for one unlocked while
    // the pane is open. Running it twice gives the same result.
    void MarkUnlocked() {
        hero.flags |= kUhFlagUnlocked;
        CtlTextSetText(FrGetChild(frameId, VN_HERO_ENTRY_PRICE), TextEncodeId(kUhTextUnlocked));
        ColourPrice();
    }

    // Unlocked is tested first, so an owned hero stays grey whatever the balance. A balance equal
    // to the price is enough: at a price of 500, 499 points give the short colour and 500 the
    // light one.
    void ColourPrice() {
        const uint32_t c = (hero.flags & kUhFlagUnlocked) ? kUhColourGrey
                           : pUhBalance() < hero.price    ? kUhColourShort
                                                          : kUhColourLight;
        pUhColour(FrGetChild(frameId, VN_HERO_ENTRY_PRICE), c);
    }

    // Selection uses GM_SELECTION_SET_B and the mouse uses GM_SELECTION_SET_A, so moving the mouse
    // off a selected entry does not clear its selected state.
    void Select(bool on) {
        selected = on;
        FrSendMsg(FrGetChild(frameId, VN_HERO_ENTRY_SELECTION), GM_SELECTION_SET_B, on ? 1 : 0, 0);
        pUhColour(FrGetChild(frameId, VN_HERO_ENTRY_NAME), on ? kUhColourGold : kUhColourLight);
    }

    void OnMouseDown(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
        if (!m || m->button != 0 || !m->over) return;
        // A double click goes up as 8, which CVnUnlockHeroList looks for inside
        // CTLFRAMELIST_NOTIFY_ITEM and turns into kUhClicked; a single press goes up as 7.
        FrNotifyParent(frameId, m->dbl ? 8 : 7, hero.id, 0);
    }

    void OnMouseOver(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
        FrSendMsg(FrGetChild(frameId, VN_HERO_ENTRY_SELECTION), GM_SELECTION_SET_A,
                  m && m->over ? 1 : 0, 0);
    }

    // The price is placed first at its measured size and the name gets what is left. In an entry
    // of 200 by 42 with a price of 40 by 18, the insets give 4 to 196 across and 3 to 39 down; the
    // price lands at x 156, y 12, and the name gets 148 by 36 at (4, 3).
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        float top = 1, bottom = m->clientHeight - 1, left = 0, right = m->clientWidth;
        FrSetPosition(FrGetChild(frameId, VN_HERO_ENTRY_SELECTION), FrPoint{0, 0},
                      FrSize{m->clientWidth, m->clientHeight});
        top += 2;
        bottom -= 2;
        left += 4;
        right -= 4;
        const FrameId price = FrGetChild(frameId, VN_HERO_ENTRY_PRICE);
        const FrSize ps = pUhMeasure(price, right - left);
        FrSetPosition(price, FrPoint{right - ps.width, (top + bottom - ps.height) / 2}, ps);
        right -= ps.width + 4;
        // A price wider than the entry would leave a negative width, so both sizes stop at zero.
        FrSetPosition(FrGetChild(frameId, VN_HERO_ENTRY_NAME), FrPoint{left, top},
                      FrSize{right > left ? right - left : 0, bottom > top ? bottom - top : 0});
    }

    void OnMeasure(FrWord w) override {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        m->size[0] = m->maxWidth;
        // Two lines of 18 plus the insets of 3 above and below that OnLayout takes off, 42 in all.
        m->size[1] = 2 * kUhLine + 6;
    }
};

// Messages are handled here only once the instance exists; those before that, and the ones not
// listed, go on to UiCtlInstanceProc.
uint32_t pUhEntryProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->instance && *msg->instance) {
        auto* self = UiCtlInstanceGet<CVnUnlockHeroEntry>(msg);
        switch (msg->msgId) {
            case CTLFRAMELIST_ITEM_UNSELECTED:
            case CTLFRAMELIST_ITEM_SELECTED:
                self->Select(msg->msgId == CTLFRAMELIST_ITEM_SELECTED);
                return 0;
            case 66:
                // For message 66, w is the address of a UhHero owned by the sender, which is
                // overwritten whole.
                ASSERTMSG(w, "VnUnlockHeroEntry: no place for the hero");
                *reinterpret_cast<UhHero*>(w) = self->hero;
                return 0;
            case 67:
                self->MarkUnlocked();
                return 0;
            case CHAR_EVENT_POINTS:
                // The event's w names the kind of points that changed; other kinds do not affect a
                // hero's price.
                if (w == VN_HERO_POINTS) self->ColourPrice();
                return 0;
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CVnUnlockHeroEntry>(msg, w, l);
}

// The selected hero's name, profession and description.
class CVnUnlockHeroDetail final : public UiCtlInstance {
public:
    // Children 1, 2 and 3 are the name, the profession and the scroll view. Hide, Show and
    // OnLayout address them by these numbers, so a new child needs those loops changed too. The
    // description text sits one level deeper, as the scroll view's content.
    void OnCreate(FrWord) override {
        FrCreate(frameId, 0x9100, 1, UiCtlTextHeading, 0, nullptr);
        FrSetFont(FrCreate(frameId, 0x9100, 2, CtlTextProc, 0, nullptr), 7);
        const FrameId view = FrCreate(frameId, 0x8000, 3, UiCtlScrollView, 0, nullptr);
        FrCreate(view, 0, UI_SCROLLVIEW_CONTENT, CtlTextProc, 0, nullptr);
        Hide();
    }
    // Only the three children are hidden, not the panel. The panel's own visibility belongs to the
    // list's OnLayout, so clearing a selection and running out of room do not disturb each other.
    void Hide() {
        for (uint32_t c = 1; c <= 3; ++c) FrShow(FrGetChild(frameId, c), 0);
    }
    // h.id must be a valid row of the constant table; unlike the profession it is not checked
    // here. The texts are set before the children are shown.
    void Show(const UhHero& h) {
        const uint32_t* row = ConstHeroGet(h.id);
        CtlTextSetText(FrGetChild(frameId, 1), TextEncodeId(row[kUhRowName]));
        // The profession comes from the server: one outside the table shows no name.
        if (h.profession < CONST_PROFESSIONS) {
            CtlTextSetText(FrGetChild(frameId, 2),
                           TextEncodeId(ConstCharGetProfessionName(h.profession)));
        } else {
            LogPrintfA(kLogError, "VnUnlockHero: hero %u of profession %u", h.id, h.profession);
            CtlTextSetText(FrGetChild(frameId, 2), TextEncodeId(100267));
        }
        CtlTextSetText(FrGetChild(FrGetChild(frameId, 3), UI_SCROLLVIEW_CONTENT),
                       TextEncodeId(row[kUhRowDesc]));
        for (uint32_t c = 1; c <= 3; ++c) FrShow(FrGetChild(frameId, c), 1);
    }
    // Name and profession are stacked at their measured heights, and the scroll view takes the
    // rest below a gap of one line. With heights of 20 and 18 in a panel 150 tall, the view starts
    // at 56 and is 94 tall.
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        float top = 0;
        for (uint32_t c = 1; c <= 2; ++c) {
            const FrameId t = FrGetChild(frameId, c);
            const FrSize s = pUhMeasure(t, m->clientWidth);
            FrSetPosition(t, FrPoint{0, top}, FrSize{m->clientWidth, s.height});
            top += s.height;
        }
        top += kUhLine;
        FrSetPosition(FrGetChild(frameId, 3), FrPoint{0, top},
                      FrSize{m->clientWidth, m->clientHeight > top ? m->clientHeight - top : 0});
    }
    // The panel asks for 150 at most and for less when less is offered. The list's OnLayout
    // compares this answer with half of its own height.
    void OnMeasure(FrWord w) override {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        m->size[0] = m->maxWidth;
        m->size[1] = m->maxHeight < kUhDetailMax ? m->maxHeight : kUhDetailMax;
    }
};

// The hero list: the entries over the detail panel of the selected one.
class CVnUnlockHeroList final : public UiCtlInstance {
public:
    // The entries are children of the frame the view returns here, not of the view itself, so
    // lookups by hero id and selection messages must go to this one.
    FrameId List() const { return CtlQuery7FFFFFFC(FrGetChild(frameId, VN_HERO_LIST_VIEW)); }
    FrameId Detail() const { return FrGetChild(frameId, VN_HERO_LIST_DETAIL); }

    void OnCreate(FrWord) override {
        FrCreate(frameId, FRAME_STYLE_RELAYOUT_PARENT, VN_HERO_LIST_DETAIL, VnUnlockHeroDetail, 0,
                 nullptr);
        // Static, because its address is handed to the view and has to stay valid after OnCreate
        // returns.
        static const CtlViewContent kUhRows{0x6000, CtlFrameListSelectProc, 0};
        const FrameId view = FrCreate(frameId, 0x8100, VN_HERO_LIST_VIEW, UiCtlViewSkin,
                                      reinterpret_cast<FrWord>(&kUhRows), nullptr);
        FrPushHandler(view, UiCtlFrameSkin, 0);
    }

    // An entry's child id is its hero id, as set by VN_HERO_LIST_ADD, so no separate map is
    // needed. Asking for a hero that was not added trips the assert.
    FrameId Entry(uint32_t hero) const {
        const FrameId e = FrGetChild(List(), hero);
        ASSERTMSG(e, "VnUnlockHeroList: a hero without an entry");
        return e;
    }

    // Zero stands for no selection. The parent is told first, then the hero is copied from its
    // entry with message 66 and passed to the detail with 65, or the detail is emptied with 64.
    // The local h lives only for this call, so the detail must not keep its address.
    void Selected(uint32_t hero) {
        FrNotifyParent(frameId, kUhSelected, hero, 0);
        if (hero) {
            UhHero h{};
            FrSendMsg(Entry(hero), 66, reinterpret_cast<FrWord>(&h), 0);
            FrSendMsg(Detail(), 65, reinterpret_cast<FrWord>(&h), 0);
        } else {
            FrSendMsg(Detail(), 64, 0, 0);
        }
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->childId != VN_HERO_LIST_VIEW) return;
        if (n->code == CTLFRAMELIST_NOTIFY_SELECTED)
            Selected(static_cast<uint32_t>(n->word1));
        else if (n->code == CTLFRAMELIST_NOTIFY_DESELECTED)
            Selected(0);
        else if (n->code == CTLFRAMELIST_NOTIFY_ITEM && n->word1 &&
                 reinterpret_cast<const CtlFrameListItemNotify*>(n->word1)->code == 8)
            FrNotifyParent(frameId, kUhClicked, 0, 0);
    }

    // The detail takes its measured height at the bottom while that is at most
    // half of the list; otherwise it is hidden and the entries take it all.
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        const FrameId detail = Detail();
        // In a list 300 tall a detail of 150 is exactly half and is shown; at 299 the half is
        // 149.5, so it is hidden and the entries get the full height.
        const float h = FrMeasure(detail, FrSize{m->clientWidth, m->clientHeight}).height;
        float rest = m->clientHeight;
        if (h <= m->clientHeight / 2) {
            FrShow(detail, 1);
            FrSetPosition(detail, FrPoint{0, m->clientHeight - h}, FrSize{m->clientWidth, h});
            rest -= h;
        } else {
            FrShow(detail, 0);
        }
        FrSetPosition(FrGetChild(frameId, VN_HERO_LIST_VIEW), FrPoint{0, 0},
                      FrSize{m->clientWidth, rest});
    }
};

// Ties the offer together: the vendor event fills the list, the list reports the selection back,
// and the unlock button sends an answer whose result arrives as a later event. selectedHero,
// busyHero and unlocked hold the state, and Update() derives the price text and the button from
// them and the balance, so it must run after each change to any of these.
class CVnUnlockHero final : public UiCtlInstance {
public:
    // The hero whose unlock was sent and not yet answered, zero when there is none. Unlock sets
    // it; Done and Failed clear it.
    uint32_t busyHero = 0;
    uint32_t selectedHero = 0;
    uint64_t unlocked = 0;  // bit per hero id (the table has 38)

    FrameId Child(uint32_t id) const { return FrGetChild(frameId, id); }
    // The bound is tested before the shift, as shifting a 64-bit value by 64 or more is undefined.
    // Ids outside the table count as not unlocked.
    bool IsUnlocked(uint32_t hero) const { return hero < CONST_HEROES && (unlocked >> hero) & 1u; }

    void OnCreate(FrWord arg) override {
        const auto* record = arg ? *reinterpret_cast<const VnOpenRecord* const*>(arg) : nullptr;
        ASSERTMSG(record && record->kind == VN_KIND_UNLOCK_HERO, "VnUnlockHero: not a hero offer");
        FrCreate(frameId, FRAME_STYLE_RELAYOUT_PARENT, VN_HERO_TXT_HELP, CtlTextMlProc, 0, nullptr);
        CtlTextMlSetText(Child(VN_HERO_TXT_HELP), TextEncodeId(kUhTextHelp));
        pUhColour(FrCreate(frameId, FRAME_STYLE_RELAYOUT_PARENT, VN_HERO_TXT_BALANCE, CtlTextProc,
                           0, nullptr),
                  kUhColourGold);
        FrSetZOrder(FrCreate(frameId, FRAME_STYLE_RELAYOUT_PARENT, VN_HERO_TXT_PRICE, CtlTextProc,
                             0, nullptr),
                    1);
        FrCreate(frameId, 0, VN_HERO_LIST, VnUnlockHeroList, 0, nullptr);
        CtlBtnSetText(FrCreate(frameId, 0x8100, VN_HERO_BTN_UNLOCK, UiCtlBtn, 0, nullptr),
                      TextEncodeId(kUhTextUnlock));
        CtlBtnSetText(FrCreate(frameId, 0x8100, VN_HERO_BTN_EXIT, UiCtlBtn, 0, nullptr),
                      TextEncodeId(kUhTextExit));
        // Both calls look up children by id, so they come after all of them are created. With no
        // hero selected yet, Update hides the price and disables the button.
        ShowBalance();
        Update();
        for (uint32_t e : {uint32_t(CHAR_EVENT_POINTS), uint32_t(CH_EVENT_VENDOR_FAILED),
                           uint32_t(CH_EVENT_VENDOR_HEROES), uint32_t(CH_EVENT_VENDOR_DONE)})
            FrSubscribe(frameId, e);
    }

    void ShowBalance() {
        CtlTextSetText(Child(VN_HERO_TXT_BALANCE), TextEncodeFmt(kUhTextBalance, TEXT_PARAM_NUM1,
                                                                 pUhBalance(), TEXT_PARAM_END));
    }

    uint32_t Price(uint32_t hero) const { return ConstHeroGet(hero)[kUhRowPrice]; }

    // Shows one of three states: no hero, an owned hero by name, or a price coloured by whether
    // the balance covers it.
    void Update() {
        const FrameId text = Child(VN_HERO_TXT_PRICE);
        const uint32_t h = selectedHero;
        FrShow(text, h ? 1 : 0);
        if (h && IsUnlocked(h)) {
            CtlTextSetText(
                text, TextEncodeFmt(kUhTextOwned, TEXT_PARAM_TEXT1, pUhName(h), TEXT_PARAM_END));
            pUhColour(text, kUhColourGrey);
        } else if (h) {
            CtlTextSetText(text,
                           TextEncodeFmt(kUhTextPrice, TEXT_PARAM_NUM1, Price(h), TEXT_PARAM_END));
            pUhColour(text, pUhBalance() < Price(h) ? kUhColourShort : kUhColourLight);
        }
        // The test for h comes first so that no price is looked up without a selection. At a price
        // of 100 the button works from a balance of 100, but not while a request is pending or
        // once the hero is unlocked.
        FrEnable(Child(VN_HERO_BTN_UNLOCK),
                 h && !busyHero && !IsUnlocked(h) && pUhBalance() >= Price(h) ? 1 : 0);
    }

    // The server's heroes; a record naming no hero of the table is logged and skipped.
    void Heroes(uint32_t count, const uint32_t* records) {
        // The count comes from the event, so it is capped before it drives the loop over the
        // records.
        if (count > CH_VENDOR_HEROES_MAX) {
            LogPrintfA(kLogError, "VnUnlockHero: %u heroes cut to %u", count, CH_VENDOR_HEROES_MAX);
            count = CH_VENDOR_HEROES_MAX;
        }
        const FrameId list = Child(VN_HERO_LIST);
        const FrameId rows = CtlQuery7FFFFFFC(FrGetChild(list, VN_HERO_LIST_VIEW));
        // A null record pointer with a nonzero count ends the loop before anything is read.
        for (uint32_t i = 0; i < count && records; ++i) {
            const uint32_t* r = records + i * CH_VENDOR_HERO_WORDS;
            // This check keeps the id within the constant table that the new entry will index, and
            // within the range of the shift below.
            if (!VnUnlockHeroValid(r)) {
                LogPrintfA(kLogError, "VnUnlockHero: hero %u skipped", r[kUhId]);
                continue;
            }
            // Entries stay between events, so this also catches a hero sent again by a later one.
            // The first record wins, and the repeat's flags are not looked at.
            if (FrGetChild(rows, r[kUhId])) {
                LogPrintfA(kLogError, "VnUnlockHero: hero %u listed twice", r[kUhId]);
                continue;
            }
            // Hero 5 sets bit 5, 0x20. The 64-bit one matters: a plain int could not be shifted to
            // ids of 32 and above.
            if (r[kUhFlags] & kUhFlagUnlocked) unlocked |= uint64_t{1} << r[kUhId];
            FrSendMsg(list, VN_HERO_LIST_ADD, reinterpret_cast<FrWord>(r), 0);
        }
        Update();
    }

    void Unlock() {
        ASSERTMSG(!busyHero && selectedHero, "VnUnlockHero: an unlock while busy or unselected");
        // Set before the answer is sent, because Done and Failed drop any reply that finds it
        // zero. The Update that follows disables the button until then.
        busyHero = selectedHero;
        // The hero id shares the word with VN_HERO_ANSWER, so the id must fit in bits that
        // constant leaves clear.
        CharCliDialogSendAnswer(VN_HERO_ANSWER | busyHero);
        Update();
    }

    // The reply passes no hero here, so the remembered busyHero says which one was unlocked;
    // without a pending request it is ignored. busyHero is cleared only after the bit and the list
    // entry are set from it. The balance is not touched, as it is refreshed by CHAR_EVENT_POINTS.
    void Done() {
        if (!busyHero) return;
        unlocked |= uint64_t{1} << busyHero;
        FrSendMsg(Child(VN_HERO_LIST), VN_HERO_LIST_UNLOCKED, busyHero, 0);
        busyHero = 0;
        Update();
    }

    // The selection is kept, so after clearing busyHero the button can be used again for the same
    // hero if the balance still covers it.
    void Failed(uint32_t code) {
        if (!busyHero) return;
        busyHero = 0;
        Update();
        // The message box has a fixed child id, so one left from an earlier failure is removed
        // before the next is created.
        if (const FrameId old = Child(VN_HERO_MSG_BOX)) FrDestroy(old);
        UiErrorMsgBoxCreate(frameId, VN_HERO_MSG_BOX,
                            TextEncodeId(VnItemResultText(VN_KIND_UNLOCK_HERO, code)), 0, 0);
    }

    // Zero, or a hero without an entry, clears the selection. selectedHero is not written here; it
    // follows when the list reports back through OnChildNotify.
    void Select(uint32_t hero) {
        const FrameId rows = CtlQuery7FFFFFFC(FrGetChild(Child(VN_HERO_LIST), VN_HERO_LIST_VIEW));
        if (hero && FrGetChild(rows, hero))
            FrSendMsg(rows, CTLFRAMELIST_SELECT, hero, 0);
        else
            FrSendMsg(rows, CTLFRAMELIST_CLEARSELECTION, 0, 0);
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->childId == VN_HERO_LIST && n->code == kUhClicked) {
            // A double click is passed to the button instead of calling Unlock, so both ways meet
            // in the button's own notification. Unlock asserts when busy or unselected, the states
            // in which Update disables that button.
            CtlSend64(Child(VN_HERO_BTN_UNLOCK));
        } else if (n->childId == VN_HERO_LIST && n->code == kUhSelected) {
            selectedHero = static_cast<uint32_t>(n->word1);
            Update();
        } else if (n->childId == VN_HERO_BTN_UNLOCK && n->code == kUhClicked) {
            Unlock();
        } else if (n->childId == VN_HERO_BTN_EXIT && n->code == kUhClicked) {
            FrNotifyParent(frameId, VN_NOTIFY_CLOSE, 0, 0);
        }
    }

    // Help and balance are stacked from the top, the buttons and the price from the bottom, and
    // the list gets the space between.
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        const float width = m->clientWidth;
        float top = 0, bottom = m->clientHeight;
        const FrameId help = Child(VN_HERO_TXT_HELP);
        const float hh = pUhMeasure(help, width).height;
        FrSetPosition(help, FrPoint{0, top}, FrSize{width, hh});
        top += hh + kUhLine;
        const FrameId balance = Child(VN_HERO_TXT_BALANCE);
        const FrSize bs = pUhMeasure(balance, width);
        FrSetPosition(balance, FrPoint{width - bs.width, top}, bs);
        top += bs.height + kUhLine;
        float right = width, buttons = 0;
        // Buttons are placed from the right edge leftwards, so Exit ends up rightmost. At a width
        // of 400, an Exit measured at 80 is widened to 100 and placed at 300, and an Unlock of 120
        // goes to 180.
        for (uint32_t c : {VN_HERO_BTN_EXIT, VN_HERO_BTN_UNLOCK}) {
            const FrameId b = Child(c);
            FrSize s = pUhMeasure(b, width);
            if (s.width < kUhButtonWidth) s.width = kUhButtonWidth;
            FrSetPosition(b, FrPoint{right - s.width, bottom - s.height}, s);
            right -= s.width;
            if (s.height > buttons) buttons = s.height;
        }
        bottom -= buttons + kUhLine / 2;
        const FrameId price = Child(VN_HERO_TXT_PRICE);
        const FrSize ps = pUhMeasure(price, width);
        FrSetPosition(price, FrPoint{width - ps.width, bottom - ps.height}, ps);
        // The price's measured height is taken off even when Update has hidden the text.
        bottom -= ps.height + kUhLine;
        FrSetPosition(Child(VN_HERO_LIST), FrPoint{0, top},
                      FrSize{width, bottom > top ? bottom - top : 0});
    }
};

}  // namespace

// Everything that indexes the constant table or shifts by a hero id relies on this bound. A null
// record is refused as well.
bool VnUnlockHeroValid(const uint32_t* record) { return record && record[kUhId] < CONST_HEROES; }

uint32_t VnUnlockHeroEntry(FrameMsg* msg, FrWord w, FrWord l) { return pUhEntryProc(msg, w, l); }

// Message 64 empties the panel and 65 shows the UhHero that w points to. A 65 with zero in w is
// consumed and leaves the panel as it was.
uint32_t VnUnlockHeroDetail(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->instance && *msg->instance && (msg->msgId == 64 || msg->msgId == 65)) {
        auto* self = UiCtlInstanceGet<CVnUnlockHeroDetail>(msg);
        if (msg->msgId == 64)
            self->Hide();
        else if (w)
            self->Show(*reinterpret_cast<const UhHero*>(w));
        return 0;
    }
    return UiCtlInstanceProc<CVnUnlockHeroDetail>(msg, w, l);
}

uint32_t VnUnlockHeroList(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->instance && *msg->instance) {
        auto* self = UiCtlInstanceGet<CVnUnlockHeroList>(msg);
        switch (msg->msgId) {
            case VN_HERO_LIST_ADD: {
                const auto* r = reinterpret_cast<const uint32_t*>(w);
                // Passing the hero id as the child id is what lets Entry() and the pane's
                // duplicate check find the row. &r, in effect, is what the entry's OnCreate
                // expects: it reads the record through a pointer.
                CtlQuery65Args4(self->List(), 0, r[kUhId], VnUnlockHeroEntry,
                                reinterpret_cast<FrWord>(r));
                return 0;
            }
            case VN_HERO_LIST_GET:
                // The l word is the caller's address for the copy and goes straight to the entry,
                // which asserts that it is not zero.
                FrSendMsg(self->Entry(static_cast<uint32_t>(w)), 66, l, 0);
                return 0;
            case VN_HERO_LIST_UNLOCKED:
                FrSendMsg(self->Entry(static_cast<uint32_t>(w)), 67, 0, 0);
                return 0;
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CVnUnlockHeroList>(msg, w, l);
}

uint32_t VnUnlockHero(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->instance && *msg->instance) {
        auto* self = UiCtlInstanceGet<CVnUnlockHero>(msg);
        // Only the vendor events carry an address in w. For the select, unlocked and points
        // messages it is a plain number, so r must not be read in those cases.
        const auto* r = reinterpret_cast<const uintptr_t*>(w);
        switch (msg->msgId) {
            case VN_HERO_SELECT:
                self->Select(static_cast<uint32_t>(w));
                return 0;
            case VN_HERO_GET_BUSY:
                return self->busyHero;
            case VN_HERO_IS_UNLOCKED:
                return self->IsUnlocked(static_cast<uint32_t>(w)) ? 1 : 0;
            case CHAR_EVENT_POINTS:
                if (w == VN_HERO_POINTS) {
                    self->ShowBalance();
                    self->Update();
                }
                return 0;
            case CH_EVENT_VENDOR_HEROES:
                if (r)
                    self->Heroes(static_cast<uint32_t>(r[1]),
                                 reinterpret_cast<const uint32_t*>(r[2]));
                return 0;
            case CH_EVENT_VENDOR_DONE:
                // Vendor results are told apart by the kind in word 0, so a result of another kind
                // does not end a pending unlock.
                if (r && r[0] == VN_KIND_UNLOCK_HERO) self->Done();
                return 0;
            case CH_EVENT_VENDOR_FAILED:
                if (r && r[0] == VN_KIND_UNLOCK_HERO) self->Failed(static_cast<uint32_t>(r[1]));
                return 0;
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CVnUnlockHero>(msg, w, l);
}

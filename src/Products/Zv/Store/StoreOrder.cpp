// The checkout page, its payment and billing forms, the price summary box and
// the order confirmation page.
#include "Products/Zv/Store/StoreOrder.h"
#include "Products/Zv/Store/StoreHooks.h"

#include <cstring>
#include <ctime>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Store/Store.h"
#include "Products/Zv/Store/StoreCart.h"
#include "Products/Zv/Store/StoreCtl.h"
#include "Products/Zv/Ui/Controls/UiCtlGroup.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/GmName.h"
#include "Products/Zv/Ui/UiError.h"
#include "client/game/ConstText.h"
#include "client/net/GcAccount.h"
#include "client/net/GcApi.h"
#include "Engine/frame/FrFrame.h"

// Runs the store's order pages as frame controls, each a UiCtlInstance class driven by a message
// procedure near the end, which takes its own messages and passes the rest to the instance. The
// checkout page asks for a quote by timer, gets the answer as a platform event and hands its words
// to the price summary and the payment form. Forms report whether they are complete upward with
// notification 6, and the checkout page gathers these reports into readiness bits. To send an
// order or account, pages write their fields into a caller's record, and the matching Send
// function passes it on and wipes it.
static_assert(sizeof(GcCheckoutRecord) == sizeof(StoreQuoteAnswer), "quote answer layout");

namespace {

constexpr uint32_t kDefaultRetries = 60;
constexpr float kInactivity = 600.0f;
// Stands in a payment method's data word when there is no data for it. TakeMethods compares
// against it to choose between the plain entry and the one that shows extra data.
constexpr uint32_t kNoData = 0xFFFFFFFFu;
// Both timers belong to the checkout page. The ids must differ, because Refresh and Idle each kill
// and restart their own timer without disturbing the other.
constexpr uint32_t kTimerQuote = 0, kTimerIdle = 1;

uint32_t g_retryLimit = kDefaultRetries;

// The hook, when installed, replaces the clock entirely. Otherwise tm_year counts from 1900, so
// 120 becomes 2020, and a failed localtime gives 2000 so that the year lists can still be built.
uint32_t pYear() {
    if (const auto year = StoreGetHooks().payYear) return year();
    const std::time_t now = std::time(nullptr);
    const std::tm* t = std::localtime(&now);
    return t ? uint32_t(t->tm_year + 1900) : 2000;
}

// The cart is found by broadcasting the address of a local pointer, which whoever owns the cart
// fills in. If nobody answers the pointer stays null, so every caller tests it first.
StoreCart* pCart() {
    StoreCart* cart = nullptr;
    FrBroadcast(StoreEvtGetCart, 0, reinterpret_cast<FrWord>(&cart));
    return cart;
}

// The answer carries amounts as the raw bits of a float inside integer words. Copying the bits
// keeps the value: the word 0x3F800000 gives 1.0, where a numeric conversion would give
// 1065353216.
float pAmount(const uint32_t* words, uint32_t i) {
    float f;
    __builtin_memcpy(&f, &words[i], sizeof(f));
    return f;
}

// A constant table's text, or its id's text where the table's text service
// is not installed.
EncodedText pOr(EncodedText text, uint32_t id) { return text ? text : TextEncodeId(id); }
// The fallback ids run in month order from 1606, so month 1 uses 1606 and month 12 uses 1617.
// Months here count from 1, unlike the indexes that pSelection returns.
EncodedText pMonthName(uint32_t month) {
    return pOr(ConstTimeGetMonthName(month, 0), 1606 + month - 1);
}

// ---- Field helpers ------------------------------------------------------------------

FrameId pLabelledEdit(FrameId parent, uint32_t id, uint32_t style, uint32_t maximum,
                      uint32_t label) {
    const UiCtlLabelledEditCreate create = {style, TextEncodeId(label)};
    const FrameId f = FrCreate(parent, FRAME_STYLE_LAYOUT_PARENT, id, UiCtlLabelledEdit,
                               reinterpret_cast<FrWord>(&create), nullptr);
    // The edit proper is child 0 of the labelled control, so the filter is pushed there and not on
    // the outer frame.
    FrPushHandler(FrGetChild(f, 0), CStoreEditFilter, 0);
    // The limit is passed with one more for the terminator: a maximum of 19 characters is sent as
    // 20.
    CtlSend68W(f, maximum + 1);
    return f;
}

// Reads a field into out (capacity chars, terminated).
void pRead(FrameId parent, uint32_t id, char16_t* out, uint32_t chars) {
    // The buffer is emptied first, so a field that does not exist reads as an empty string.
    // Because the last character is also forced to zero, chars must be at least 1.
    out[0] = 0;
    if (const FrameId f = FrGetChild(parent, id)) CtlEditGetText(f, chars, out);
    out[chars - 1] = 0;
}

// Counts at most 79 characters, which covers the fields it is asked about. The copy is wiped
// before returning because card numbers, security codes and passwords pass through this buffer
// each time a form is checked.
uint32_t pLength(FrameId parent, uint32_t id) {
    char16_t text[80];
    pRead(parent, id, text, 80);
    const uint32_t n = StrLenW(text);
    GcWipe(text, sizeof(text));
    return n;
}

// Overwrites what the edit holds before emptying it, so that the edit's own
// buffer keeps no copy of a card number or code.
void pWipeField(FrameId parent, uint32_t id) {
    const FrameId f = FrGetChild(parent, id);
    if (!f) return;
    const uint32_t n = pLength(parent, id);
    char16_t filler[80];
    // The filler is exactly as long as the present text, followed by zeros: a field holding 4
    // characters is overwritten with "0000" before it is emptied.
    for (uint32_t i = 0; i < 79; ++i) filler[i] = i < n ? u'0' : 0;
    filler[79] = 0;
    CtlEditSetText(f, filler);
    CtlEditSetText(f, u"");
}

FrameId pLabel(FrameId parent, uint32_t id, uint32_t style, uint32_t text) {
    const FrameId f = FrCreate(parent, style | 0x300, id, CtlTextProc, 0, nullptr);
    CtlTextSetText(f, TextEncodeId(text));
    return f;
}

// A drop list whose open list is at most 160 units high (the height is an
// f32 in the message's word).
FrameId pDropList(FrameId parent, uint32_t id, uint32_t style) {
    const FrameId f = FrCreate(parent, style, id, UiCtlDropListSkin, 0, nullptr);
    const float height = 160.0f;
    uint32_t bits = 0;
    std::memcpy(&bits, &height, sizeof bits);
    CtlSend74Args1(f, bits);
    return f;
}

// Gives the zero-based index of the chosen item, or ~0u when the list does not exist. Callers that
// add 1 to get a month rely on ~0u wrapping round to 0.
uint32_t pSelection(FrameId parent, uint32_t id) {
    const FrameId f = FrGetChild(parent, id);
    return f ? CtlQuery70P(f) : ~0u;
}

// Gives the value stored with the chosen item and not its index, so it holds whatever order the
// list is sorted in. A missing list, no selection or an index past the item count all yield the
// caller's none.
uint32_t pSelectedValue(FrameId parent, uint32_t id, uint32_t none) {
    const FrameId f = FrGetChild(parent, id);
    const uint32_t s = f ? CtlQuery70P(f) : ~0u;
    return s == ~0u || s >= CtlQuery68P(f) ? none : CtlQuery72Args(f, s);
}

void pShow(FrameId parent, uint32_t id, bool show) {
    if (const FrameId f = FrGetChild(parent, id)) FrShow(f, show ? 1 : 0);
}

bool pShown(FrameId parent, uint32_t id) {
    const FrameId f = FrGetChild(parent, id);
    return f && FrIsShown(f);
}

// The height of 10000 stands for unlimited room, so the child reports the height it wants at the
// given width.
float pHeight(FrameId f, float width) { return FrMeasure(f, FrSize{width, 10000}).height; }

// Stacks the shown children of ids from the top of a column {x, width}.
struct Column {
    // The y axis grows upward and positions name the lower left corner. top is therefore the upper
    // edge of the next row, starts at the client height and falls with each row.
    FrameId parent;
    float x, width, top, gap;
    bool place;  // false: only measures
    // The width is shared equally between the shown children of the row, so hiding one widens the
    // others: with 300 units and three ids of which one is hidden, the other two get 150 each. A
    // row with no shown child returns early and uses neither height nor gap.
    void Row(std::initializer_list<uint32_t> ids) {
        float h = 0;
        uint32_t count = 0;
        for (uint32_t id : ids)
            if (pShown(parent, id)) ++count;
        if (!count) return;
        const float w = width / float(count);
        float left = x;
        for (uint32_t id : ids) {
            if (!pShown(parent, id)) continue;
            const FrameId f = FrGetChild(parent, id);
            const float fh = pHeight(f, w);
            h = fh > h ? fh : h;
            // Children are aligned at their upper edges, each with its own height. The tallest one
            // decides how far the next row moves down.
            if (place) FrSetPosition(f, FrPoint{left, top - fh}, FrSize{w, fh});
            left += w;
        }
        // The gap is added after the last row as well. When measuring from top 0, rows of 20 and
        // 30 with a gap of 6 leave top at -62, and the negated value is the height needed.
        top -= h + gap;
    }
};

// ---- Price summary box --------------------------------------------------------------

// Amount child, label child, answer word and whether the row hides at 0,
// from the top row (5) down to row 1.
struct SummaryRow {
    uint32_t amount, label, word, optional;
};
// The first two numbers are child ids and the third is an index into the answer's words. Amount
// children are 0 to 4 and their labels 5 to 9, so each label id is the amount id plus 5; OnCreate
// builds them by that rule.
constexpr SummaryRow kSummaryRows[5] = {
    {2, 7, 4, 0}, {1, 6, 5, 1}, {0, 5, 6, 1}, {3, 8, 7, 1}, {4, 9, 8, 0}};
// Indexed by amount child, not by row position: entry 0 is the text of label 5, which belongs to
// amount 0.
constexpr uint32_t kSummaryText[5] = {34893, 34885, 34880, 34883, 34881};

// Shows the five amounts of a quote or of a finished order. It keeps no copy of the figures: Fill
// passes them straight to the price children, and layout and measuring ask those children for
// their size.
class CStorePriceSummaryObj final : public UiCtlInstance {
public:
    void OnCreate(FrWord) override {
        for (uint32_t i = 0; i < 5; ++i)
            FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, i, CStorePriceText, 0, nullptr);
        for (uint32_t i = 0; i < 5; ++i) pLabel(frameId, 5 + i, 0, kSummaryText[i]);
    }

    // Expects an answer laid out like a quote, with the currency in word 2 and float amounts in
    // words 4 to 8. The words are read only during the call.
    void Fill(const uint32_t* words) {
        // The currency is used as an index into the price record below, so a value out of range
        // falls back to 0 before it is used.
        const uint32_t currency = words[2] < STORE_CURRENCIES ? words[2] : 0;
        for (const SummaryRow& row : kSummaryRows) {
            float amount = pAmount(words, row.word);
            // Rows marked optional appear only for an amount above zero. With word 5 at 0, for
            // instance, amount 1 and label 6 are both hidden, while the rows for words 4 and 8
            // stay even at zero.
            const bool show = !row.optional || amount > 0;
            if (!show) amount = 0;
            StorePriceRecord r{{0, 0, 0, 0}, currency, 0};
            r.amount[currency] = amount;
            FrSendMsg(FrGetChild(frameId, row.amount), STORE_PRICE_MSG_SET,
                      reinterpret_cast<FrWord>(&r), 0);
            if (row.optional) {
                pShow(frameId, row.amount, show);
                pShow(frameId, row.label, show);
            }
        }
        FrInvalidateLayout(frameId);
    }

    // Finds the widest of the five amounts, so that OnLayout can give them one common column and
    // their left edges line up.
    float Column(float width) const {
        float c = 0;
        for (uint32_t i = 0; i < 5; ++i) {
            const float w = FrMeasure(FrGetChild(frameId, i), FrSize{width, 10000}).width;
            c = w > c ? w : c;
        }
        return c;
    }

    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        const float half = FrGetFontHeight(frameId) / 2;
        const float column = Column(m->clientWidth);
        // The label gets what the amount column and a gap of half a line leave over. With a client
        // width of 200, a column of 60 and a half line of 8, the label is 132 wide and the amount
        // starts at 140 and is 60 wide.
        const float labelWidth = m->clientWidth - column - half;
        float top = m->clientHeight;
        for (const SummaryRow& row : kSummaryRows) {
            const FrameId label = FrGetChild(frameId, row.label);
            const FrameId amount = FrGetChild(frameId, row.amount);
            const float lh = pHeight(label, labelWidth);
            const float aw = m->clientWidth - labelWidth - half;
            const float ah = pHeight(amount, aw);
            FrSetPosition(label, FrPoint{0, top - lh}, FrSize{labelWidth, lh});
            FrSetPosition(amount, FrPoint{labelWidth + half, top - ah}, FrSize{aw, ah});
            // The taller of label and amount sets the row's height. The loop makes no test for
            // hidden rows, unlike Column::Row.
            top -= (lh > ah ? lh : ah) + half;
        }
    }

    void OnMeasure(FrWord w) override {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        if (!m) return;
        const float half = FrGetFontHeight(frameId) / 2;
        // The height starts with one half line and adds another after each row, while the width
        // leaves three half lines beyond the widest label and amount pair.
        float width = 0, height = half;
        for (const SummaryRow& row : kSummaryRows) {
            const FrSize big{m->maxWidth, 10000};
            const FrSize l = FrMeasure(FrGetChild(frameId, row.label), big);
            const FrSize a = FrMeasure(FrGetChild(frameId, row.amount), big);
            width = l.width + a.width > width ? l.width + a.width : width;
            height += (l.height > a.height ? l.height : a.height) + half;
        }
        m->size[0] = width + 3 * half;
        m->size[1] = height;
    }
};

// ---- Payment form -------------------------------------------------------------------

struct PayField {
    uint32_t id, style, maximum, label;
};
constexpr PayField kPayFields[7] = {
    {STORE_PAY_HOLDER, 0x8000, 64, 34879},
    {STORE_PAY_NUMBER, 0x200000, 19, 34882},
    // The security code is masked as it is typed.
    {STORE_PAY_SECURITY, 0x200000 | CTLEDIT_STYLE_PASSWORD, 4, 34884},
    {STORE_PAY_BANK1, 0, 64, 43664},
    {STORE_PAY_BANK2, 0, 64, 43663},
    {STORE_PAY_BANK3, 0x200000, 8, 43662},
    {STORE_PAY_ISSUE, 0x200000, 32, 43665},
};

struct PayMethod {
    uint32_t type, data;
};

// Collects the card or bank details for the method chosen from the quote's list. The chosen slot
// decides through its type which fields are shown, which are required and which go into the order,
// so ShowGroups, IsComplete and Write have to agree about each type.
class CStorePaymentFormObj final : public UiCtlInstance {
public:
    PayMethod methods[STORE_PAY_METHODS] = {};
    // An index into methods, not a position in the drop list; ~0u means that nothing is chosen
    // yet, and Type then gives 0.
    uint32_t selected = ~0u;  // the applied slot
    uint32_t complete = ~0u;  // the last value reported

    void OnCreate(FrWord) override {
        const FrameId list = pDropList(frameId, STORE_PAY_METHOD_LIST, 1794);
        // The method list stays disabled until TakeMethods has filled it from a quote.
        FrEnable(list, 0);
        const uint32_t year = pYear();
        const FrameId em = pDropList(frameId, STORE_PAY_EXPIRY_MONTH, 1792);
        const FrameId ey = pDropList(frameId, STORE_PAY_EXPIRY_YEAR, 1792);
        for (uint32_t m = 1; m <= 12; ++m) CtlDropListAddItem(em, pMonthName(m), m);
        // Offers the current year and the twenty after it, 21 entries: 2020 to 2040 when pYear
        // gives 2020.
        for (uint32_t y = year; y <= year + 20; ++y) AddYear(ey, y);
        for (const PayField& f : kPayFields)
            pLabelledEdit(frameId, f.id, f.style, f.maximum, f.label);
        FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, STORE_PAY_LOGOS, CtlImgProc, 0, nullptr);
        FrShow(FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, STORE_PAY_TYPE8_IMAGE, CtlImgProc, 0,
                        nullptr),
               0);
        const FrameId sm = pDropList(frameId, STORE_PAY_START_MONTH, 1793);
        const FrameId sy = pDropList(frameId, STORE_PAY_START_YEAR, 1793);
        for (uint32_t m = 1; m <= 12; ++m) CtlDropListAddItem(sm, pMonthName(m), m);
        // Start dates lie in the past, so this list ends at the current year where the expiry list
        // begins.
        for (uint32_t y = 2000; y <= year; ++y) AddYear(sy, y);
        FrCreate(frameId, 8961, STORE_PAY_NO_START, UiCtlBtn,
                 reinterpret_cast<FrWord>(TextEncodeId(44249)), nullptr);
        const FrameId title = pLabel(frameId, STORE_PAY_TITLE, 0, 40462);
        FrSetFont(title, 7);
        pLabel(frameId, STORE_PAY_EXPIRY_LABEL, 0x2000, 34886);
        pLabel(frameId, STORE_PAY_NOTE, 0, 1);
        pLabel(frameId, STORE_PAY_START_LABEL, 0x2000, 43666);
        Reset();
    }

    // The year is shown as text but also stored as the item's value, which pSelectedValue returns
    // later. Six characters are enough for four digits and the terminator.
    static void AddYear(FrameId list, uint32_t year) {
        char16_t text[6];
        StrPrintfW(text, 6, u"%d", int(year));
        CtlDropListAddItem(list, TextEncodeFmt(8, TEXT_PARAM_STR1, text, TEXT_PARAM_END), year);
    }

    // The sensitive fields are overwritten before the frame goes away, while the edits still
    // exist.
    void OnDestroy() override {
        for (uint32_t id : {STORE_PAY_NUMBER, STORE_PAY_SECURITY, STORE_PAY_BANK1, STORE_PAY_BANK2,
                            STORE_PAY_BANK3, STORE_PAY_ISSUE})
            pWipeField(frameId, id);
    }

    uint32_t Type() const { return selected < STORE_PAY_METHODS ? methods[selected].type : 0; }

    // Returns the form to the state before a quote. The list must be emptied here, because
    // TakeMethods ignores a quote while the list still has items. The checkout page sends this
    // after a successful purchase and when the idle timer runs out.
    void Reset() {
        const FrameId list = FrGetChild(frameId, STORE_PAY_METHOD_LIST);
        FrSendMsg(list, CTLDROPLIST_CLEAR, 0, 0);
        FrEnable(list, 0);
        for (PayMethod& m : methods) m = {0, 0};
        selected = ~0u;
        for (uint32_t id : {STORE_PAY_NUMBER, STORE_PAY_SECURITY, STORE_PAY_BANK3, STORE_PAY_BANK2,
                            STORE_PAY_BANK1, STORE_PAY_ISSUE})
            pWipeField(frameId, id);
        for (uint32_t id : {STORE_PAY_EXPIRY_MONTH, STORE_PAY_EXPIRY_YEAR, STORE_PAY_START_MONTH,
                            STORE_PAY_START_YEAR})
            CtlSend75W(FrGetChild(frameId, id), 0);
        // With no method chosen, the form shows the fields of type 1. Check then runs with
        // selected at ~0u and so reports the form as incomplete.
        ShowGroups(1);
        Check();
    }

    // Shows the fields of a payment type.
    void ShowGroups(uint32_t type) {
        // Type 13 needs no typed details and shows only the note. Type 12 replaces the expiry date
        // with the three bank fields but keeps the holder, number and code. Types 8 and 9 add the
        // issue number and the start date, and type 8 alone adds the tick box and the image.
        const bool none = type == 13;
        const bool card = !none;
        const bool bank = type == 12;
        const bool expiry = !none && type != 12;
        const bool start = type == 8 || type == 9;
        for (uint32_t id : {STORE_PAY_HOLDER, STORE_PAY_NUMBER, STORE_PAY_SECURITY})
            pShow(frameId, id, card);
        for (uint32_t id : {STORE_PAY_BANK1, STORE_PAY_BANK2, STORE_PAY_BANK3})
            pShow(frameId, id, bank);
        for (uint32_t id : {STORE_PAY_EXPIRY_MONTH, STORE_PAY_EXPIRY_YEAR, STORE_PAY_EXPIRY_LABEL})
            pShow(frameId, id, expiry);
        for (uint32_t id :
             {STORE_PAY_ISSUE, STORE_PAY_START_LABEL, STORE_PAY_START_MONTH, STORE_PAY_START_YEAR})
            pShow(frameId, id, start);
        pShow(frameId, STORE_PAY_NO_START, type == 8);
        pShow(frameId, STORE_PAY_TYPE8_IMAGE, type == 8);
        pShow(frameId, STORE_PAY_NOTE, none);
    }

    void TakeMethods(const uint32_t* words) {
        const FrameId list = FrGetChild(frameId, STORE_PAY_METHOD_LIST);
        // A new quote arrives whenever the cart changes, so a list that already has items is left
        // alone. Otherwise the customer's choice and the fields shown for it would change while
        // they type.
        if (CtlQuery68P(list)) return;
        FrSendMsg(list, CTLDROPLIST_CLEAR, 0, 0);
        // The types start at word 10 and the data at word 26, both indexed by slot. A count at or
        // above the limit is treated as no methods at all, which keeps the writes inside methods.
        const uint32_t count = words[9] < STORE_PAY_METHODS ? words[9] : 0;
        uint32_t apply = ~0u;
        for (uint32_t i = 0; i < count; ++i) {
            methods[i] = {words[10 + i], words[26 + i]};
            const uint32_t type = methods[i].type;
            // Type 3 is never offered; types outside 1-13 name no method.
            if (type == 0 || type == 3 || type > 13) continue;
            // The item's value is its slot, so that a skipped method moves no other.
            if (methods[i].data == kNoData) {
                CtlDropListAddItem(list, TextEncodeId(34853 + type), i);
            } else {
                CtlDropListAddItem(list,
                                   TextEncodeFmt(34866, TEXT_PARAM_TEXT1,
                                                 TextEncodeId(34853 + type), TEXT_PARAM_END),
                                   i);
                // If several methods carry data, the last one wins and is chosen for the customer
                // below.
                apply = i;
            }
        }
        if (apply != ~0u) {
            // The slot has to be searched for by item value, because skipped methods make list
            // positions and slots differ: if slot 0 is skipped, slot 1 sits at position 0.
            for (uint32_t k = 0; k < CtlQuery68P(list); ++k)
                if (CtlQuery72Args(list, k) == apply) CtlSend75W(list, k);
            Apply(apply);
        } else if (CtlQuery68P(list)) {
            // Item 0 is chosen as it stands; its fields are the ones shown.
            CtlSend75W(list, 0);
            selected = CtlQuery72Args(list, 0);
        }
        // The list is enabled even when no method could be added; selected then stays at ~0u and
        // the form incomplete.
        FrEnable(list, 1);
        Check();
    }

    // Makes a slot the chosen method: it shows the fields for the slot's type, fills the note or
    // moves the focus, then reports completeness and asks for a new layout, since rows may have
    // appeared or gone.
    void Apply(uint32_t slot) {
        ASSERTMSG(slot < STORE_PAY_METHODS, "StoreCheckout: payment method out of range");
        selected = slot;
        const uint32_t type = methods[slot].type;
        ShowGroups(type);
        if (type == 13) {
            char16_t number[12];
            StrPrintfW(number, 12, u"%d", int(methods[slot].data));
            CtlTextSetText(FrGetChild(frameId, STORE_PAY_NOTE),
                           TextEncodeFmt(36099, TEXT_PARAM_STR1, number, TEXT_PARAM_END));
        } else {
            // The keyboard focus goes to the inner edit, child 0 of the labelled control, so the
            // customer can type the number at once.
            FrSetFocus(FrGetChild(FrGetChild(frameId, STORE_PAY_NUMBER), 0));
        }
        Check();
        FrInvalidateLayout(frameId);
    }

    bool Ticked() const { return CtlQuery66(FrGetChild(frameId, STORE_PAY_NO_START)) != 0; }

    // Tests what the chosen type needs and stops at the first gap. Text fields are tested for
    // length only; the form does not check the card number itself.
    uint32_t IsComplete() const {
        if (selected >= STORE_PAY_METHODS) return 0;
        const uint32_t type = Type();
        if (type == 13) return 1;
        if (!pLength(frameId, STORE_PAY_HOLDER) || !pLength(frameId, STORE_PAY_NUMBER)) return 0;
        // Types 4 and 5 need 4 characters here and the others 3, so "123" is enough for type 1 but
        // not for type 4.
        if (pLength(frameId, STORE_PAY_SECURITY) < StorePaySecurityMinimum(type)) return 0;
        if (type == 12)
            for (uint32_t id : {STORE_PAY_BANK1, STORE_PAY_BANK2, STORE_PAY_BANK3})
                if (!pLength(frameId, id)) return 0;
        if ((type == 8 || type == 9) && !Ticked()) {
            // The start must lie strictly before the expiry. In the same year the months are
            // compared as list indexes, which works because both lists are filled from month 1 to
            // 12: start index 4 with expiry index 4 is refused, 3 with 4 passes.
            const uint32_t sy = pSelectedValue(frameId, STORE_PAY_START_YEAR, 0);
            const uint32_t ey = pSelectedValue(frameId, STORE_PAY_EXPIRY_YEAR, 0);
            const uint32_t sm = pSelection(frameId, STORE_PAY_START_MONTH);
            const uint32_t endMonth = pSelection(frameId, STORE_PAY_EXPIRY_MONTH);
            if (sy > ey) return 0;
            if (sy == ey && sm >= endMonth) return 0;
        }
        return 1;
    }

    // Reports every time, even when the value has not changed. The checkout page counts each
    // report as activity and restarts its idle timer, so reporting changes only would let the page
    // time out while someone types.
    void Check() {
        complete = IsComplete();
        FrNotifyParent(frameId, 6, complete, 0);
    }

    // Copies the form into the caller's record and changes nothing in the form. Only the groups
    // that the type uses are written; other parts of the record keep what the caller put there.
    void Write(StorePurchaseRecord* r) const {
        // Without a chosen method (no quote yet) the order carries type 0.
        const uint32_t type = Type();
        r->payType = type;
        pRead(frameId, STORE_PAY_NUMBER, r->cardNumber, 64);
        pRead(frameId, STORE_PAY_SECURITY, r->securityCode, 6);
        pRead(frameId, STORE_PAY_HOLDER, r->holder, 64);
        if (type != 12) {
            // The list index counts from 0, so index 2 with year 2027 is written as "03/2027".
            // With no month chosen, ~0u + 1 wraps to 0 and the text starts with "00".
            const uint32_t month = pSelection(frameId, STORE_PAY_EXPIRY_MONTH) + 1;
            char16_t year[5];
            StrPrintfW(year, 5, u"%d", int(pSelectedValue(frameId, STORE_PAY_EXPIRY_YEAR, 0)));
            StrPrintfW(r->expiry, 64, u"%02d/%s", int(month), year);
        }
        if (type == 8 || type == 9) {
            char16_t issue[32];
            pRead(frameId, STORE_PAY_ISSUE, issue, 32);
            uint32_t n = 0;
            // Reads the leading digits only: "12a" gives 12, and an empty field or one that starts
            // with another character gives 0.
            for (const char16_t* c = issue; *c >= u'0' && *c <= u'9'; ++c) n = n * 10 + (*c - u'0');
            GcWipe(issue, sizeof(issue));
            r->issueNumber = n;
            if (type == 8 && Ticked()) {
                r->startMonth = 0;
                r->startYear = 0;
            } else {
                r->startMonth = pSelection(frameId, STORE_PAY_START_MONTH) + 1;
                // Only the last two digits of the year are sent, so 2015 becomes 15. The month is
                // the list index plus 1.
                r->startYear = pSelectedValue(frameId, STORE_PAY_START_YEAR, 0) % 100;
            }
        }
        if (type == 12) {
            pRead(frameId, STORE_PAY_BANK1, r->bank1, 64);
            pRead(frameId, STORE_PAY_BANK2, r->bank2, 64);
            pRead(frameId, STORE_PAY_BANK3, r->bank3, 10);
        }
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        // This test depends on the edit fields having the lowest child ids, with STORE_PAY_ISSUE
        // the last of them. A new control with a lower id would be treated as an edit, and its own
        // branch below would not be reached for code 6.
        if (n->childId <= STORE_PAY_ISSUE && n->code == 6) {
            Check();
        } else if (n->childId == STORE_PAY_NO_START && (n->code == 7 || n->code == 8)) {
            // Code 7 comes when the box is ticked and code 8 when it is cleared, so the start date
            // lists are enabled only while the box is clear.
            for (uint32_t id : {STORE_PAY_START_MONTH, STORE_PAY_START_YEAR})
                FrEnable(FrGetChild(frameId, id), n->code == 8 ? 1 : 0);
            Check();
        } else if (n->childId == STORE_PAY_METHOD_LIST && n->code == 6) {
            const FrameId list = FrGetChild(frameId, STORE_PAY_METHOD_LIST);
            // word1 is the position in the list. Apply needs the slot, which is the value stored
            // with that item.
            const uint32_t index = uint32_t(n->word1);
            ASSERTMSG(index < STORE_PAY_METHODS, "StoreCheckout: payment method out of range");
            Apply(CtlQuery72Args(list, index));
        } else if ((n->childId == STORE_PAY_EXPIRY_MONTH || n->childId == STORE_PAY_EXPIRY_YEAR ||
                    n->childId == STORE_PAY_START_MONTH || n->childId == STORE_PAY_START_YEAR) &&
                   n->code == 6) {
            Check();
        }
    }

    // The rows from the top; hidden rows take no room.
    void Rows(Column* c) const {
        c->Row({STORE_PAY_TITLE});
        c->Row({STORE_PAY_NOTE});
        c->Row({STORE_PAY_HOLDER});
        c->Row({STORE_PAY_METHOD_LIST, STORE_PAY_TYPE8_IMAGE});
        c->Row({STORE_PAY_NUMBER});
        c->Row({STORE_PAY_SECURITY, STORE_PAY_LOGOS});
        c->Row({STORE_PAY_EXPIRY_LABEL, STORE_PAY_EXPIRY_MONTH, STORE_PAY_EXPIRY_YEAR});
        c->Row({STORE_PAY_BANK1});
        c->Row({STORE_PAY_BANK3});
        c->Row({STORE_PAY_BANK2});
        c->Row({STORE_PAY_START_LABEL, STORE_PAY_START_MONTH, STORE_PAY_START_YEAR,
                STORE_PAY_NO_START});
        c->Row({STORE_PAY_ISSUE});
    }

    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        Column c{frameId, 0, m->clientWidth, m->clientHeight, FrGetFontHeight(frameId) / 2, true};
        Rows(&c);
    }

    void OnMeasure(FrWord w) override {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        if (!m) return;
        // The same Rows call is used with placing switched off and top at 0, so measuring and
        // layout cannot drift apart. The height is then minus the final top.
        Column c{frameId, 0, m->maxWidth, 0, FrGetFontHeight(frameId) / 2, false};
        Rows(&c);
        m->size[0] = m->maxWidth;
        m->size[1] = -c.top;
    }
};

// ---- Billing address form -----------------------------------------------------------

constexpr uint32_t kCodeNone = uint32_t(u'_') | uint32_t(u'_') << 8;
constexpr uint32_t kCodeUs = uint32_t(u'U') | uint32_t(u'S') << 8;
constexpr uint32_t kCodeOther = uint32_t(u'O') | uint32_t(u't') << 8;

// Undoes the packing of StoreCountryCode: the low byte is the first letter and the next byte the
// second, so 0x5355 becomes "US".
void pCodeText(uint32_t code, char16_t out[3]) {
    out[0] = char16_t(code & 0xFF);
    out[1] = char16_t((code >> 8) & 0xFF);
    out[2] = 0;
}

// shown is 0 for fields that start hidden and appear only when the chosen country or state calls
// for typed text.
struct BillField {
    uint32_t id, style, maximum, label, shown;
};
constexpr BillField kBillFields[6] = {
    {STORE_BILL_STREET1, 0x8000, 32, 34872, 1},      {STORE_BILL_STREET2, 0x8000, 32, 1, 1},
    {STORE_BILL_CITY, 0x8000, 28, 36095, 1},         {STORE_BILL_STATE_TEXT, 0x8000, 28, 40399, 0},
    {STORE_BILL_COUNTRY_TEXT, 0x8000, 28, 40399, 0}, {STORE_BILL_POSTAL, 0, 12, 34887, 1},
};

// Collects the billing address. The chosen country and state are kept as packed codes in two
// members; Visibility derives the shown fields from them, and IsComplete and Write then look at
// which fields are shown.
class CStoreBillingFormObj final : public UiCtlInstance {
public:
    uint32_t country = 0;  // the chosen country's code, 0 none yet
    uint32_t state = 0;    // the chosen state's code, 0 none yet

    void OnCreate(FrWord) override {
        for (const BillField& f : kBillFields) {
            const FrameId e = pLabelledEdit(frameId, f.id, f.style, f.maximum, f.label);
            if (!f.shown) FrShow(e, 0);
        }
        FrSetFont(pLabel(frameId, STORE_BILL_TITLE, 0, 40461), 7);
        pLabel(frameId, STORE_BILL_COUNTRY_LABEL, 0x2000, 36097);
        FrShow(pLabel(frameId, STORE_BILL_STATE_LABEL, 0x2000, 36096), 0);
        const FrameId countries = pDropList(frameId, STORE_BILL_COUNTRY_LIST, 1792);
        const FrameId states = pDropList(frameId, STORE_BILL_STATE_LIST, 1793);
        FrShow(states, 0);
        // The lists sort themselves with this comparison as items are added, so an item's position
        // is not its index in the constant tables. Choices are therefore looked up by code.
        CtlSend76W(countries, StoreCountryCompare);
        CtlSend76W(states, StoreCountryCompare);
        // The placeholder has the code "__", which the comparison sorts before every other entry,
        // so position 0 selected below is this one. IsComplete refuses that code.
        CtlDropListAddItem(countries, TextEncodeId(79), kCodeNone);
        FillCountries();
        CtlSend75W(countries, 0);
        FillStates();
        CtlSend75W(states, 1);
        // Country and state names depend on the language, so a change of locale has to rebuild
        // both lists.
        FrSubscribe(frameId, FR_MSG_LOCALE_CHANGED);
    }

    FrameId Child(uint32_t id) const { return FrGetChild(frameId, id); }

    // Stores the packed two-letter code as each item's value; the name is only for display and
    // sorting.
    void FillCountries() {
        const FrameId list = Child(STORE_BILL_COUNTRY_LIST);
        for (uint32_t i = 0; i < CONST_COUNTRY_COUNT; ++i)
            CtlDropListAddItem(list, pOr(ConstCountryGetName(i), ConstCountryGetNameTextId(i)),
                               StoreCountryCode(ConstCountryGetCode(i)));
    }
    void FillStates() {
        const FrameId list = Child(STORE_BILL_STATE_LIST);
        for (uint32_t i = 0; i < CONST_US_STATE_COUNT; ++i)
            CtlDropListAddItem(list, pOr(ConstUsStateGetName(i), CONST_US_STATE_TEXT_FIRST + i),
                               StoreCountryCode(ConstUsStateGetCode(i)));
    }
    // Finds an entry again by code after a list was rebuilt, since its position may have moved. A
    // code that is not in the list selects position 1. The account holder page uses this function
    // too.
    static void SelectCode(FrameId list, uint32_t code) {
        for (uint32_t k = 0; k < CtlQuery68P(list); ++k)
            if (CtlQuery72Args(list, k) == code) {
                CtlSend75W(list, k);
                return;
            }
        CtlSend75W(list, 1);
    }

    // The typed country appears for the code "Ot", the state list only for "US", and the typed
    // state only when "US" is combined with the state "Ot". A new layout follows because hidden
    // rows give up their room.
    void Visibility() {
        pShow(frameId, STORE_BILL_COUNTRY_TEXT, country == kCodeOther);
        pShow(frameId, STORE_BILL_STATE_LABEL, country == kCodeUs);
        pShow(frameId, STORE_BILL_STATE_LIST, country == kCodeUs);
        pShow(frameId, STORE_BILL_STATE_TEXT, country == kCodeUs && state == kCodeOther);
        FrInvalidateLayout(frameId);
    }

    // The typed state and country are required only while their fields are shown, so Visibility
    // has to run before this after a change of country or state. Without a typed country, a real
    // choice from the list is needed. The second street line may stay empty.
    uint32_t IsComplete() const {
        if (!pLength(frameId, STORE_BILL_STREET1) || !pLength(frameId, STORE_BILL_CITY)) return 0;
        if (pShown(frameId, STORE_BILL_STATE_TEXT) && !pLength(frameId, STORE_BILL_STATE_TEXT))
            return 0;
        if (pShown(frameId, STORE_BILL_COUNTRY_TEXT)) {
            if (!pLength(frameId, STORE_BILL_COUNTRY_TEXT)) return 0;
        } else if (!country || country == kCodeNone) {
            return 0;
        }
        return pLength(frameId, STORE_BILL_POSTAL) ? 1 : 0;
    }
    void Check() { FrNotifyParent(frameId, 6, IsComplete(), 0); }

    // Both street lines go into the record's one street string, and fields that are hidden are
    // written as empty strings so that no leftover text is sent.
    void Write(StorePurchaseRecord* r) const {
        pRead(frameId, STORE_BILL_STREET1, r->street, 64);
        char16_t second[64];
        pRead(frameId, STORE_BILL_STREET2, second, 64);
        if (second[0]) {
            uint32_t n = StrLenW(r->street);
            // The lines are joined with a line feed, so "12 Main" and "Flat 3" become one string
            // with character 10 between them. Copying stops at 63 characters to leave room for the
            // terminator.
            if (n < 63) r->street[n++] = 10;
            for (const char16_t* c = second; *c && n < 63; ++c) r->street[n++] = *c;
            r->street[n] = 0;
        }
        pRead(frameId, STORE_BILL_CITY, r->city, 28);
        pCodeText(pSelectedValue(frameId, STORE_BILL_COUNTRY_LIST, kCodeNone), r->countryCode);
        if (pShown(frameId, STORE_BILL_COUNTRY_TEXT))
            pRead(frameId, STORE_BILL_COUNTRY_TEXT, r->countryText, 28);
        else
            r->countryText[0] = 0;
        // Outside the United States the state code is "Ot", whatever the hidden state list still
        // has selected.
        pCodeText(country == kCodeUs ? pSelectedValue(frameId, STORE_BILL_STATE_LIST, kCodeOther)
                                     : kCodeOther,
                  r->stateCode);
        if (pShown(frameId, STORE_BILL_STATE_TEXT))
            pRead(frameId, STORE_BILL_STATE_TEXT, r->stateText, 28);
        else
            r->stateText[0] = 0;
        pRead(frameId, STORE_BILL_POSTAL, r->postalCode, 12);
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->code != 6) return;
        // The edit fields must keep ids up to STORE_BILL_POSTAL and the lists ids above it;
        // otherwise a change in a list would end here and never update country or state.
        if (n->childId <= STORE_BILL_POSTAL) {
            Check();
        } else if (n->childId == STORE_BILL_COUNTRY_LIST) {
            // The member is updated first, then the fields are shown or hidden, then completeness
            // is tested. In another order Check would judge the fields that belonged to the
            // previous choice.
            country = pSelectedValue(frameId, STORE_BILL_COUNTRY_LIST, kCodeNone);
            Visibility();
            Check();
        } else if (n->childId == STORE_BILL_STATE_LIST) {
            state = pSelectedValue(frameId, STORE_BILL_STATE_LIST, kCodeOther);
            Visibility();
            Check();
        }
    }

    void OnEnableChanged(FrWord w) override {
        // When the form is enabled, the shown fields are set again from the stored country and
        // state.
        if (w) Visibility();
    }

    void OnLocaleChanged(FrWord) override {
        const FrameId countries = Child(STORE_BILL_COUNTRY_LIST);
        if (country) {
            FrSendMsg(countries, CTLDROPLIST_CLEAR, 0, 0);
            FillCountries();
            // The names may sort differently in the new language, so the old choice is restored by
            // its code and not by its position.
            SelectCode(countries, country);
        } else {
            CtlSend75W(countries, 1);
        }
        const FrameId states = Child(STORE_BILL_STATE_LIST);
        if (!state) {
            CtlSend75W(states, 1);
        } else {
            FrSendMsg(states, CTLDROPLIST_CLEAR, 0, 0);
            FillStates();
            SelectCode(states, state);
        }
        FrInvalidateLayout(frameId);
    }

    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        Column c{frameId, 0, m->clientWidth, m->clientHeight, FrGetFontHeight(frameId) / 2, true};
        c.Row({STORE_BILL_TITLE});
        c.Row({STORE_BILL_STREET1});
        c.Row({STORE_BILL_STREET2});
        c.Row({STORE_BILL_COUNTRY_LABEL, STORE_BILL_COUNTRY_LIST});
        c.Row({STORE_BILL_COUNTRY_TEXT});
        c.Row({STORE_BILL_STATE_LABEL, STORE_BILL_STATE_LIST});
        c.Row({STORE_BILL_STATE_TEXT});
        c.Row({STORE_BILL_CITY});
        c.Row({STORE_BILL_POSTAL});
    }

    void OnMeasure(FrWord w) override {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        if (!m) return;
        const float half = FrGetFontHeight(frameId) / 2;
        // The typed state and country fields and the state list are added whether or not they are
        // shown, so the sum is taken over the same children for every country.
        float h = 0;
        for (uint32_t id : {STORE_BILL_TITLE, STORE_BILL_STREET1, STORE_BILL_STREET2,
                            STORE_BILL_CITY, STORE_BILL_STATE_TEXT, STORE_BILL_COUNTRY_TEXT,
                            STORE_BILL_POSTAL, STORE_BILL_COUNTRY_LIST, STORE_BILL_STATE_LIST})
            h += pHeight(Child(id), m->maxWidth) + half;
        m->size[0] = m->maxWidth;
        m->size[1] = h;
    }
};

// ---- Checkout page ------------------------------------------------------------------

class CStoreCheckoutObj final : public UiCtlInstance {
public:
    // Bit 1 is set while the billing form is complete, 2 while the payment form is complete, 4
    // once a quote has succeeded for the present cart, and 8 while no cart line has quantity zero.
    // The order is ready at 15.
    uint32_t readyBits = 0;
    uint32_t retries = 0;  // "not ready yet" answers in a row

    FrameId Child(uint32_t id) const { return FrGetChild(frameId, id); }

    void OnCreate(FrWord) override {
        FrPushHandler(FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, STORE_CHECKOUT_CHILD_PAYMENT,
                               CStorePaymentForm, 0, nullptr),
                      StoreFrameDecorate, 0);
        FrCreate(frameId, 1792, STORE_CHECKOUT_CHILD_CART, CStoreCartList, 0, nullptr);
        FrPushHandler(FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, STORE_CHECKOUT_CHILD_SUMMARY,
                               CStorePriceSummary, 0, nullptr),
                      StoreFrameDecorate, 0);
        FrPushHandler(FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, STORE_CHECKOUT_CHILD_BILLING,
                               CStoreBillingForm, 0, nullptr),
                      StoreFrameDecorate, 0);
        pLabel(frameId, STORE_CHECKOUT_CHILD_NOTE, 768, 37711);
        FrSubscribe(frameId, FR_MSG_PLATFORM_EVENT);
        FrSubscribe(frameId, StoreEvtPurchaseDone);
        // Asks for the first quote through the timer with no delay, after the children that will
        // show its result exist.
        Refresh(0.0f);
    }

    // Notifies the parent on any change of the bits, with 1 only when all four are set. Going from
    // 7 to 15 sends 1, and going from 3 to 7 sends 0 again.
    void SetBit(uint32_t bit, uint32_t value) {
        const uint32_t before = readyBits;
        readyBits = value ? readyBits | bit : readyBits & ~bit;
        if (readyBits != before) FrNotifyParent(frameId, 6, readyBits == 15 ? 1 : 0, 0);
    }

    // Bit 4 is cleared at once, so that no order can be ready on an outdated price while the new
    // quote is pending. Restarting the timer merges several quick requests into one.
    void Refresh(float delay) {
        SetBit(4, 0);
        FrKillTimer(frameId, kTimerQuote);
        FrSetTimer(frameId, kTimerQuote, delay);
    }

    // Puts off the idle timeout. It is called for each report from the two forms and when an order
    // is filled in, so the timeout starts with the first of these.
    void Idle() {
        FrKillTimer(frameId, kTimerIdle);
        FrSetTimer(frameId, kTimerIdle, kInactivity);
    }

    // Turns the cart into a request for a quote. The answer does not come back from this call; it
    // arrives later in OnPlatformEvent.
    void Quote() {
        const StoreCart* cart = pCart();
        uint32_t codes[STORE_ORDER_ITEMS], quantities[STORE_ORDER_ITEMS], count = 0;
        bool zero = false;
        if (cart)
            for (const StoreCartLine& line : cart->lines) {
                // Lines with quantity zero are left out of the request, but they clear bit 8. The
                // rest is still priced while the page waits for the line to be filled in or
                // removed.
                if (line.quantity == 0) {
                    zero = true;
                    continue;
                }
                // The arrays hold STORE_ORDER_ITEMS entries, and lines beyond that are not sent.
                // Fill stops at the same limit.
                if (count == STORE_ORDER_ITEMS) break;
                codes[count] = StoreItemCode(StoreRowId(line.product));
                quantities[count++] = line.quantity;
            }
        SetBit(8, zero ? 0 : 1);
        if (count) {
            (StoreGetHooks().quote ? StoreGetHooks().quote : GcStoreQuote)(count, codes,
                                                                           quantities);
            return;
        }
        // With nothing to price, no request is made. A zeroed answer that carries only the cart's
        // currency clears the amounts, and bit 4 is not set on this path.
        StoreQuoteAnswer empty{};
        empty.words[2] = cart && cart->currency < STORE_CURRENCIES ? cart->currency : 0;
        FrSendMsg(Child(STORE_CHECKOUT_CHILD_SUMMARY), STORE_SUMMARY_MSG_FILL,
                  reinterpret_cast<FrWord>(empty.words), 0);
    }

    // An earlier error dialog is destroyed first, since the new one uses the same child id.
    void QuoteFailed(const uint32_t* record) {
        if (const FrameId old = Child(STORE_CHECKOUT_CHILD_QUOTE_ERROR)) FrDestroy(old);
        UiErrorDialogCreate(frameId, STORE_CHECKOUT_CHILD_QUOTE_ERROR, GC_EVENT_STORE_CHECKOUT,
                            record);
    }

    void OnQuote(const StoreQuoteAnswer* a) {
        const uint32_t* words = a->words;
        if (!StoreQuoteIsValid(a)) {
            // Beyond the record's limits: a failed quote, never applied.
            LogPrintfA(kLogError, "Store: quote of currency %u with %u methods refused", words[2],
                       words[9]);
            // Every outcome except another wait sets the count back to 0, so the next quote starts
            // with its full number of attempts.
            retries = 0;
            const uint32_t failed[1] = {GC_CATALOG_OVERFLOW};
            QuoteFailed(failed);
            return;
        }
        if (words[0] == 0) {
            retries = 0;
            // Word 0 at zero means success. The summary and the payment form get the same words,
            // and each reads the parts it needs.
            SetBit(4, 1);
            FrSendMsg(Child(STORE_CHECKOUT_CHILD_SUMMARY), STORE_SUMMARY_MSG_FILL,
                      reinterpret_cast<FrWord>(words), 0);
            FrSendMsg(Child(STORE_CHECKOUT_CHILD_PAYMENT), STORE_PAY_MSG_METHODS,
                      reinterpret_cast<FrWord>(words), 0);
        } else if (words[0] == STORE_QUOTE_NOT_READY && retries < g_retryLimit) {
            // Waits and asks again. With the default limit of 60, the first 60 answers of this
            // kind in a row each start a new request after a delay of 1.0f; the next one is shown
            // as a failure.
            ++retries;
            Refresh(1.0f);
        } else {
            retries = 0;
            QuoteFailed(words);
        }
    }

    // Gathers the order into the caller's record: the items come straight from the cart, and each
    // form adds its part when it gets its write message. A null record is ignored.
    void Fill(StorePurchaseRecord* r) {
        if (!r) return;
        const StoreCart* cart = pCart();
        uint32_t n = 0;
        if (cart)
            for (const StoreCartLine& line : cart->lines) {
                if (n == STORE_ORDER_ITEMS) break;
                r->itemCodes[n] = StoreItemCode(StoreRowId(line.product));
                r->quantities[n++] = line.quantity;
            }
        r->itemCount = n;
        FrSendMsg(Child(STORE_CHECKOUT_CHILD_PAYMENT), STORE_PAY_MSG_WRITE, 0,
                  reinterpret_cast<FrWord>(r));
        FrSendMsg(Child(STORE_CHECKOUT_CHILD_BILLING), STORE_BILL_MSG_WRITE, 0,
                  reinterpret_cast<FrWord>(r));
        // The cart is locked while the purchase is under way, so it cannot change after the record
        // was filled. PurchaseDone unlocks it again, whether or not the purchase succeeded.
        FrEnable(Child(STORE_CHECKOUT_CHILD_CART), 0);
        Idle();
    }

    // After a failure only the cart is unlocked, and the forms keep their contents for another
    // attempt. After a success the payment form is emptied and bits 2 and 8 are cleared, so the
    // page cannot be ready again until payment is entered anew and another quote has run.
    void PurchaseDone(uint32_t success) {
        FrEnable(Child(STORE_CHECKOUT_CHILD_CART), 1);
        if (!success) return;
        FrSendMsg(Child(STORE_CHECKOUT_CHILD_PAYMENT), STORE_PAY_MSG_RESET, 0, 0);
        SetBit(2, 0);
        SetBit(8, 0);
    }

    void OnPlatformEvent(FrWord w) override {
        const auto* m = reinterpret_cast<const FrPlatformEventMsg*>(w);
        // The subscription delivers platform events of other kinds as well, so the event id in
        // word 0 is tested first.
        if (!m || m->words[0] != GC_EVENT_STORE_CHECKOUT) return;
        // Word 2 is the size of the answer in bytes. It is compared with the full record before
        // any word is read, because OnQuote and the forms index into it without checking its
        // length again.
        if (m->words[2] < sizeof(StoreQuoteAnswer) || !m->rest) {
            LogPrintfA(kLogError, "Store: quote answer of %u bytes ignored", m->words[2]);
            return;
        }
        OnQuote(static_cast<const StoreQuoteAnswer*>(m->rest));
    }

    // Code 6 from a form carries its completeness in word1, and any such report also counts as
    // activity. Code 7 from the error dialog asks for the quote again directly.
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        switch (n->childId) {
            case STORE_CHECKOUT_CHILD_PAYMENT:
                if (n->code == 6) {
                    SetBit(2, uint32_t(n->word1));
                    Idle();
                }
                break;
            case STORE_CHECKOUT_CHILD_BILLING:
                if (n->code == 6) {
                    SetBit(1, uint32_t(n->word1));
                    Idle();
                }
                break;
            case STORE_CHECKOUT_CHILD_QUOTE_ERROR:
                if (n->code == 7) Quote();
                break;
        }
    }

    void OnTimer(FrWord w) override {
        const auto* t = reinterpret_cast<const FrTimerMsg*>(w);
        if (!t) return;
        if (t->timerId == kTimerQuote) Quote();
        if (t->timerId == kTimerIdle) {
            // The card fields are emptied before the root takes over.
            FrSendMsg(Child(STORE_CHECKOUT_CHILD_PAYMENT), STORE_PAY_MSG_RESET, 0, 0);
            // Notification 7 tells the parent that the page has timed out; ordinary changes of
            // readiness use 6.
            FrNotifyParent(frameId, 7, 0, 0);
        }
    }

    // The y axis grows upward, so the two forms are placed along the lower edge, the note above
    // them, and the cart and summary in the room that is left on top.
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        const float line = FrGetFontHeight(frameId);
        const float column = (m->clientWidth - line) / 2;
        const FrameId pay = Child(STORE_CHECKOUT_CHILD_PAYMENT);
        const FrameId bill = Child(STORE_CHECKOUT_CHILD_BILLING);
        const float hp = pHeight(pay, column), hb = pHeight(bill, column);
        // Both forms get the height of the taller one, so that their frames match and the note
        // above can start at one common edge.
        const float forms = hp > hb ? hp : hb;
        FrSetPosition(pay, FrPoint{0, 0}, FrSize{column, forms});
        FrSetPosition(bill, FrPoint{m->clientWidth - column, 0}, FrSize{column, forms});
        float bottom = forms + line;
        const FrameId note = Child(STORE_CHECKOUT_CHILD_NOTE);
        const float hn = pHeight(note, m->clientWidth);
        FrSetPosition(note, FrPoint{0, bottom}, FrSize{m->clientWidth, hn});
        bottom += hn + line;
        const FrameId summary = Child(STORE_CHECKOUT_CHILD_SUMMARY);
        const FrSize s = FrMeasure(summary, FrSize{column, m->clientHeight - bottom});
        FrSetPosition(summary, FrPoint{m->clientWidth - s.width, bottom}, s);
        // In a low window the forms and the note can use up the height. The cart then gets height
        // 0 and not a negative one.
        const float rest = m->clientHeight - bottom;
        FrSetPosition(Child(STORE_CHECKOUT_CHILD_CART), FrPoint{0, bottom},
                      FrSize{m->clientWidth - s.width - line, rest > 0 ? rest : 0});
    }
};

// ---- Order confirmation page --------------------------------------------------------

class CStoreConfirmObj final : public UiCtlInstance {
public:
    FrameId Child(uint32_t id) const { return FrGetChild(frameId, id); }

    void OnCreate(FrWord) override {
        FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, STORE_CONFIRM_MESSAGE, CtlTextProc, 0,
                 nullptr);
        FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, STORE_CONFIRM_SUMMARY, CStorePriceSummary, 0,
                 nullptr);
        FrCreate(frameId, 0x8300, STORE_CONFIRM_BTN_SHOP, UiCtlBtn,
                 reinterpret_cast<FrWord>(TextEncodeId(38394)), nullptr);
        FrCreate(frameId, 0x8300, STORE_CONFIRM_BTN_DONE, UiCtlBtn,
                 reinterpret_cast<FrWord>(TextEncodeId(38393)), nullptr);
    }

    // Word 3 goes into the message as a decimal number, and the rest is passed to the summary. The
    // answer must therefore use the same positions as a quote for the currency and the amounts. A
    // null answer leaves the page as it is.
    void Answer(const uint32_t* words) {
        if (!words) return;
        char16_t number[20];
        StrPrintfW(number, 20, u"%d", int(words[3]));
        CtlTextSetText(Child(STORE_CONFIRM_MESSAGE),
                       TextEncodeFmt(34894, TEXT_PARAM_STR1, number, TEXT_PARAM_END));
        FrSendMsg(Child(STORE_CONFIRM_SUMMARY), STORE_SUMMARY_MSG_FILL,
                  reinterpret_cast<FrWord>(words), 0);
        FrInvalidateLayout(frameId);
    }

    // The second button sends 6 and the shop button sends 7, each after the click sound.
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->code != 6) return;
        if (n->childId == STORE_CONFIRM_BTN_DONE) {
            StorePlayClick();
            FrNotifyParent(frameId, 6, 0, 0);
        } else if (n->childId == STORE_CONFIRM_BTN_SHOP) {
            StorePlayClick();
            FrNotifyParent(frameId, 7, 0, 0);
        }
    }

    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        const float line = FrGetFontHeight(frameId), half = line / 2;
        float top = m->clientHeight - half;
        const FrameId text = Child(STORE_CONFIRM_MESSAGE);
        const FrSize t = FrMeasure(text, FrSize{m->clientWidth - line, m->clientHeight});
        FrSetPosition(text, FrPoint{(m->clientWidth - t.width) / 2, top - t.height}, t);
        top -= t.height + 2 * line;
        const FrameId summary = Child(STORE_CONFIRM_SUMMARY);
        const FrSize s = FrMeasure(summary, FrSize{m->clientWidth, m->clientHeight});
        FrSetPosition(summary, FrPoint{(m->clientWidth - s.width) / 2, top - s.height}, s);
        top -= s.height + line;
        const float centre = m->clientWidth / 2;
        const FrameId shop = Child(STORE_CONFIRM_BTN_SHOP), done = Child(STORE_CONFIRM_BTN_DONE);
        const FrSize a = FrMeasure(shop, FrSize{centre, m->clientHeight});
        const FrSize b = FrMeasure(done, FrSize{centre, m->clientHeight});
        // The buttons stand on either side of the centre, each half a line away from it: with a
        // centre of 300 and a half line of 8, one ends at 292 and the other starts at 308.
        FrSetPosition(shop, FrPoint{centre - half - a.width, top - a.height}, a);
        FrSetPosition(done, FrPoint{centre + half, top - b.height}, b);
    }
};

// ---- Account link page --------------------------------------------------------------

class CStoreLinkAccountObj final : public UiCtlInstance {
public:
    FrameId Child(uint32_t id) const { return FrGetChild(frameId, id); }

    void OnCreate(FrWord) override {
        const FrameId panel = FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, STORE_LINK_PANEL,
                                       UiCtlFrameSkin, 0, nullptr);
        FrSetMouseFlags(panel, 0, ~0u);
        pLabel(frameId, STORE_LINK_TEXT, 768, 34850);
        FrCreate(frameId, 0x10300, STORE_LINK_SIGN_IN, UiCtlBtn,
                 reinterpret_cast<FrWord>(TextEncodeId(34852)), nullptr);
        FrCreate(frameId, 0x10300, STORE_LINK_CREATE, UiCtlBtn,
                 reinterpret_cast<FrWord>(TextEncodeId(34851)), nullptr);
        // The server takes at most 35 and 15 characters.
        for (const PayField& f : {PayField{STORE_LINK_LOGIN, 0, 35, 34877},
                                  PayField{STORE_LINK_PASSWORD, CTLEDIT_STYLE_PASSWORD, 15, 172}}) {
            const UiCtlLabelledEditCreate create = {f.style, TextEncodeId(f.label)};
            const FrameId e =
                FrCreate(frameId, FRAME_STYLE_DISABLED | FRAME_STYLE_LAYOUT_PARENT, f.id,
                         UiCtlLabelledEdit, reinterpret_cast<FrWord>(&create), nullptr);
            FrPushHandler(FrGetChild(e, 0), CStoreEditFilter, 0);
            CtlSend68W(e, f.maximum + 1);
            // The fields start disabled, and the grey is the same one that Fields uses when it
            // turns them off.
            LabelColour(e, 0xFFA0A0A0u);
        }
        FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, STORE_LINK_PICTURE, CtlImgProc, 0, nullptr);
        FrSubscribe(frameId, StoreEvtLinkShown);
    }

    void OnDestroy() override { pWipeField(frameId, STORE_LINK_PASSWORD); }

    // Message 77 takes the address of the colour, not the colour itself, so it points at this
    // function's own parameter.
    static void LabelColour(FrameId field, uint32_t colour) {
        FrSendMsg(field, 77, reinterpret_cast<FrWord>(&colour), 0);
    }
    bool Checked(uint32_t id) const { return CtlQuery66(Child(id)) != 0; }
    // Only says that both fields hold something; neither the name nor the password is tested
    // further here.
    uint32_t Filled() const {
        return pLength(frameId, STORE_LINK_LOGIN) && pLength(frameId, STORE_LINK_PASSWORD) ? 1 : 0;
    }

    void Fields(bool on) {
        for (uint32_t id : {STORE_LINK_LOGIN, STORE_LINK_PASSWORD}) {
            FrEnable(Child(id), on ? 1 : 0);
            LabelColour(Child(id), on ? 0xFFF0F0F0u : 0xFFA0A0A0u);
        }
    }
    // notify is true when the customer picked the option, and then the parent is told and the
    // focus moves to the login field. When the page is merely shown again, it is false and only
    // the fields and their state are refreshed.
    void SignIn(bool notify) {
        if (notify) {
            FrNotifyParent(frameId, 7, 1, 0);
            FrSetFocus(FrGetChild(Child(STORE_LINK_LOGIN), 0));
        }
        Fields(true);
        FrNotifyParent(frameId, 6, Filled(), 0);
    }
    // Disables the fields and takes the keyboard focus away, so that typing cannot go on in a
    // field that is now turned off. What was typed stays there.
    void CreateNew(bool notify) {
        if (notify) FrNotifyParent(frameId, 7, 0, 0);
        Fields(false);
        FrSetFocus(0);
    }
    // Runs when the page is shown and brings the fields back in line with the button that is
    // ticked. If neither is ticked, nothing changes.
    void Reapply() {
        if (Checked(STORE_LINK_CREATE))
            CreateNew(false);
        else if (Checked(STORE_LINK_SIGN_IN))
            SignIn(false);
    }

    // The sizes are the limits of the two fields plus a terminator: 35 and 15 characters in
    // buffers of 36 and 16.
    void Read(StoreLinkRecord* r) const {
        pRead(frameId, STORE_LINK_LOGIN, r->login, 36);
        pRead(frameId, STORE_LINK_PASSWORD, r->password, 16);
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->childId == STORE_LINK_SIGN_IN && n->code == 7) SignIn(true);
        if (n->childId == STORE_LINK_CREATE && n->code == 7) CreateNew(true);
        if ((n->childId == STORE_LINK_LOGIN || n->childId == STORE_LINK_PASSWORD) && n->code == 6)
            FrNotifyParent(frameId, 6, Filled(), 0);
    }

    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        const float half = FrGetFontHeight(frameId) / 2;
        float top = m->clientHeight;
        const FrameId picture = Child(STORE_LINK_PICTURE);
        FrSetPosition(picture, FrPoint{(m->clientWidth - 256) / 2, top - 128}, FrSize{256, 128});
        top -= 128 + half;
        const FrameId text = Child(STORE_LINK_TEXT);
        const float th = pHeight(text, m->clientWidth);
        FrSetPosition(text, FrPoint{0, top - th}, FrSize{m->clientWidth, th});
        top -= th + half;
        FrSetPosition(Child(STORE_LINK_PANEL), FrPoint{0, 0},
                      FrSize{m->clientWidth, top > 0 ? top : 0});
        float label = 0;
        for (uint32_t id : {STORE_LINK_LOGIN, STORE_LINK_PASSWORD}) {
            float size[2] = {};
            UiCtlLabelledEditGetLabelSize(Child(id), size);
            label = size[0] > label ? size[0] : label;
        }
        // Both fields get one width, based on the wider label, so that they line up when centred.
        // A widest label of 70 and a half line of 8 give 198.
        const float fieldWidth = label + half + 120;
        top -= half;
        for (uint32_t id :
             {STORE_LINK_SIGN_IN, STORE_LINK_CREATE, STORE_LINK_LOGIN, STORE_LINK_PASSWORD}) {
            const FrameId f = Child(id);
            const bool field = id == STORE_LINK_LOGIN || id == STORE_LINK_PASSWORD;
            const FrSize s = FrMeasure(f, FrSize{field ? fieldWidth : m->clientWidth, 10000});
            // Buttons keep the width they measure, while the two fields take the common width.
            const float width = field ? fieldWidth : s.width;
            FrSetPosition(f, FrPoint{(m->clientWidth - width) / 2, top - s.height},
                          FrSize{width, s.height});
            top -= s.height + half;
        }
    }
};

// ---- Field status mark --------------------------------------------------------------

constexpr uint32_t kFileMarks = 157942;

// A status icon with a text beside it, which a page uses to show whether one group of its fields
// is still missing. It starts as missing until the page reports otherwise.
class CStoreFieldMarkObj final : public UiCtlInstance {
public:
    uint32_t missing = 1;

    void OnCreate(FrWord arg) override {
        // The argument is the address of the creation word, not the word itself, so it has to be
        // read through the pointer. Without an argument, text 1 is used.
        const uint32_t text = arg ? uint32_t(*reinterpret_cast<const FrWord*>(arg)) : 1;
        pLabel(frameId, 1, 0, text);
    }
    void Set(uint32_t m) {
        missing = m ? 1 : 0;
        FrInvalidate(frameId);
    }
    float Side() const { return FrGetFontHeight(frameId); }

    // Cell 3 of the 2 by 2 sheet when missing, else cell 1.
    void OnPaint(FrWord w) override {
        if (!(StorePaintLayers(w) & 1)) return;
        const float side = Side();
        FrSize size{};
        FrGetGeometry(frameId, nullptr, &size, nullptr, nullptr);
        // Centres the icon vertically in the frame; its side is one line of text.
        const float bottom = (size.height - side) / 2;
        const float rect[4] = {0, bottom, side, bottom + side};
        char16_t name[4] = {};
        FileMakeName(kFileMarks, name);
        // Cells count along the rows of a 64 by 64 sheet with 32 texels each. Cell 3 starts at
        // (32, 32) and cell 1 at (32, 0).
        const uint32_t cell = missing ? 3 : 1;
        const uint32_t tex[2] = {64, 64}, origin[2] = {32 * (cell % 2), 32 * (cell / 2)},
                       texels[2] = {32, 32};
        FrContentAddTexture(frameId, rect, name, tex, origin, texels, 7, 18, 0, nullptr);
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        // The text begins one and a half icon sides from the left, which leaves half a side
        // between them. OnMeasure adds the same amount.
        const float x = Side() * 1.5f;
        FrSetPosition(FrGetChild(frameId, 1), FrPoint{x, 0},
                      FrSize{m->clientWidth > x ? m->clientWidth - x : 0, m->clientHeight});
    }
    void OnMeasure(FrWord w) override {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        if (!m) return;
        const FrSize t = FrMeasure(FrGetChild(frameId, 1), FrSize{0, 0});
        m->size[0] = Side() * 1.5f + t.width;
        m->size[1] = t.height > Side() ? t.height : Side();
    }
};

// ---- Account creation: login page ---------------------------------------------------

bool pAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

struct AccountField {
    uint32_t id, style, maximum, label;
};
constexpr AccountField kLoginFields[5] = {
    {STORE_LOGIN_NAME, 0x200800, 12, 34877},           {STORE_LOGIN_PASSWORD, 0x500000, 13, 34878},
    {STORE_LOGIN_PASSWORD_AGAIN, 0x500000, 13, 36098}, {STORE_LOGIN_QUESTION, 0x8000, 256, 34869},
    {STORE_LOGIN_ANSWER, 0x8000, 32, 34870},
};

// Reports a page's validity bits to its marks (first, count) and the root.
void pReport(FrameId page, uint32_t bits, uint32_t firstMark, uint32_t marks, uint32_t complete) {
    // Bit i belongs to mark firstMark + i, so a page's bits and marks must keep the same order.
    // With bits at 5 and complete at 7, marks 0 and 2 show as filled, mark 1 as missing, and the
    // parent gets 0.
    for (uint32_t i = 0; i < marks; ++i)
        if (const FrameId m = FrGetChild(page, firstMark + i))
            FrSendMsg(m, STORE_MARK_MSG_MISSING, (bits >> i) & 1 ? 0 : 1, 0);
    FrNotifyParent(page, 6, bits == complete ? 1 : 0, 0);
}

// The page for the login name, password and security question. Each group has one bit in
// validBits: 1 for the name, 2 for the two passwords, 4 for the question and answer. A change in a
// field tests only its own group again.
class CStoreCreateLoginObj final : public UiCtlInstance {
public:
    uint32_t validBits = 0;

    FrameId Child(uint32_t id) const { return FrGetChild(frameId, id); }

    void OnCreate(FrWord) override {
        pLabel(frameId, 7, 0x2000, 40396);
        pLabel(frameId, 8, 0, 34873);
        pLabel(frameId, 9, 0, 40395);
        pLabel(frameId, 10, 0, 40394);
        for (const AccountField& f : kLoginFields)
            pLabelledEdit(frameId, f.id, f.style, f.maximum, f.label);
        FrCreate(frameId, 8960, STORE_LOGIN_OPTION, UiCtlBtn,
                 reinterpret_cast<FrWord>(TextEncodeId(40397)), nullptr);
        const uint32_t marks[3] = {36300, 36301, 36302};
        for (uint32_t i = 0; i < 3; ++i)
            FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, STORE_LOGIN_MARK_NAME + i, CStoreFieldMark,
                     marks[i], nullptr);
        const FrameId panel = FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, STORE_LOGIN_PANEL,
                                       UiCtlFrameSkin, 0, nullptr);
        FrSetMouseFlags(panel, 0, ~0u);
        FrSetZOrder(panel, 0);
        // The tests read the edits, so they run once these exist. Report then sets the marks from
        // the result.
        for (uint32_t bit : {1u, 2u, 4u}) Check(bit);
        Report();
    }

    void OnDestroy() override {
        for (uint32_t id : {STORE_LOGIN_PASSWORD, STORE_LOGIN_PASSWORD_AGAIN, STORE_LOGIN_ANSWER})
            pWipeField(frameId, id);
    }

    // Reads the fields of one group, tests them and sets or clears that group's bit without
    // touching the others. It does not inform anyone; that is left to Report.
    void Check(uint32_t bit) {
        uint32_t ok = 0;
        if (bit == 1) {
            char16_t name[64];
            pRead(frameId, STORE_LOGIN_NAME, name, 64);
            ok = StoreLoginNameIsValid(name);
        } else if (bit == 2) {
            char16_t a[16], b[16];
            pRead(frameId, STORE_LOGIN_PASSWORD, a, 16);
            pRead(frameId, STORE_LOGIN_PASSWORD_AGAIN, b, 16);
            ok = StorePasswordIsValid(a, b);
            // Both copies are wiped as soon as they have been compared, since this runs on each
            // change to a password field.
            GcWipe(a, sizeof(a));
            GcWipe(b, sizeof(b));
        } else {
            char16_t q[257], a[33];
            pRead(frameId, STORE_LOGIN_QUESTION, q, 257);
            pRead(frameId, STORE_LOGIN_ANSWER, a, 33);
            ok = StoreQuestionIsValid(q, a);
            GcWipe(a, sizeof(a));
        }
        validBits = ok ? validBits | bit : validBits & ~bit;
    }

    void Report() {
        // A disabled page neither updates its marks nor tells the parent about its state.
        if (FrIsEnabled(frameId)) pReport(frameId, validBits, STORE_LOGIN_MARK_NAME, 3, 7);
    }

    // Copies the fields as they stand, without testing them. The record holds the password
    // afterwards and is wiped by StoreAccountSend.
    void Write(StoreAccountRecord* r) const {
        pRead(frameId, STORE_LOGIN_NAME, r->login, 36);
        pRead(frameId, STORE_LOGIN_PASSWORD, r->password, 16);
        pRead(frameId, STORE_LOGIN_QUESTION, r->question, 256);
        pRead(frameId, STORE_LOGIN_ANSWER, r->answer, 32);
        r->loginOption = CtlQuery66(Child(STORE_LOGIN_OPTION)) ? 1 : 0;
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->code != 6) return;
        switch (n->childId) {
            case STORE_LOGIN_NAME:
                Check(1);
                break;
            case STORE_LOGIN_PASSWORD:
            case STORE_LOGIN_PASSWORD_AGAIN:
                Check(2);
                break;
            case STORE_LOGIN_QUESTION:
            case STORE_LOGIN_ANSWER:
                Check(4);
                break;
            default:
                return;
        }
        Report();
    }

    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        const float half = FrGetFontHeight(frameId) / 2;
        Column c{frameId, 0, m->clientWidth, m->clientHeight, half, true};
        c.Row({7});
        c.Row({8});
        const float fieldsTop = c.top;
        c.Row({STORE_LOGIN_NAME});
        c.Row({STORE_LOGIN_PASSWORD});
        c.Row({STORE_LOGIN_PASSWORD_AGAIN});
        c.Row({9});
        c.Row({STORE_LOGIN_QUESTION});
        c.Row({STORE_LOGIN_ANSWER});
        c.Row({STORE_LOGIN_OPTION});
        // The panel is placed once the rows are known: it spans from just below the second label
        // to below the option button and so lies behind the fields.
        FrSetPosition(Child(STORE_LOGIN_PANEL), FrPoint{0, c.top},
                      FrSize{m->clientWidth, fieldsTop - c.top});
        c.Row({10});
        for (uint32_t id :
             {STORE_LOGIN_MARK_NAME, STORE_LOGIN_MARK_PASSWORD, STORE_LOGIN_MARK_QUESTION})
            c.Row({id});
    }
};

// ---- Account creation: account holder page ------------------------------------------

struct HolderField {
    // Bit 0 of frameStyle marks a field that starts hidden, while style belongs to the edit
    // itself.
    uint32_t id, frameStyle, style, maximum, label;
};
constexpr HolderField kHolderFields[9] = {
    {STORE_HOLDER_FIRST_NAME, 0, 0x8000, 28, 34867}, {STORE_HOLDER_LAST_NAME, 0, 0x8000, 28, 34868},
    {STORE_HOLDER_STREET1, 0, 0x8000, 32, 34872},    {STORE_HOLDER_STREET2, 0, 0x8000, 32, 1},
    {STORE_HOLDER_CITY, 0, 0x8000, 28, 36095},       {STORE_HOLDER_POSTAL, 0, 0, 12, 34887},
    {STORE_HOLDER_STATE_TEXT, 1, 0x8000, 32, 40399}, {STORE_HOLDER_PHONE, 0, 0, 18, 34874},
    {STORE_HOLDER_EMAIL, 0, 0, 50, 34876},
};

// Fills year, month and day, with month and day counting from 1. The hook replaces the clock when
// installed, and a failed localtime gives the first day of 2000.
void pToday(uint32_t date[3]) {
    if (const auto today = StoreGetHooks().accountDate) return today(date);
    const std::time_t now = std::time(nullptr);
    const std::tm* t = std::localtime(&now);
    date[0] = t ? uint32_t(t->tm_year + 1900) : 2000;
    date[1] = t ? uint32_t(t->tm_mon + 1) : 1;
    date[2] = t ? uint32_t(t->tm_mday) : 1;
}

// The page for the account holder's details. validBits uses 1 for the names, 2 for the birth date,
// 4 for the address, 8 for the phone number and 16 for the mail address, in the order of the five
// marks, and the page is complete at 31.
class CStoreCreateAccountObj final : public UiCtlInstance {
public:
    uint32_t country = 0;  // the chosen country's code, 0 none yet
    uint32_t state = 0;    // the chosen state's code, 0 none yet
    uint32_t validBits = 0;
    // Kept so that BirthDate and Write use the range with which the list was built. The list
    // begins at 1900, so an index is valid up to lastYear - 1900.
    uint32_t lastYear = 0;  // the year list's last year

    FrameId Child(uint32_t id) const { return FrGetChild(frameId, id); }

    void OnCreate(FrWord) override {
        pLabel(frameId, 17, 0x2000, 36097);
        pLabel(frameId, 18, 0x2000, 34871);
        pLabel(frameId, 19, 0, 40398);
        pLabel(frameId, 20, 0, 34873);
        pLabel(frameId, 21, 0x2000, 34875);
        FrShow(pLabel(frameId, STORE_HOLDER_STATE_LABEL, 0x2001, 36096), 0);
        for (const HolderField& f : kHolderFields) {
            const FrameId e = pLabelledEdit(frameId, f.id, f.style, f.maximum, f.label);
            if (f.frameStyle & 1) FrShow(e, 0);
        }
        FrCreate(frameId, 0x10300, STORE_HOLDER_YES, UiCtlBtn,
                 reinterpret_cast<FrWord>(TextEncodeId(420)), nullptr);
        FrCreate(frameId, 0x10300, STORE_HOLDER_NO, UiCtlBtn,
                 reinterpret_cast<FrWord>(TextEncodeId(421)), nullptr);
        const uint32_t marks[5] = {41043, 44248, 41046, 41045, 41044};
        for (uint32_t i = 0; i < 5; ++i)
            FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, STORE_HOLDER_MARK_FIRST + i,
                     CStoreFieldMark, marks[i], nullptr);
        const FrameId countries = pDropList(frameId, STORE_HOLDER_COUNTRY_LIST, 1792);
        CtlSend76W(countries, StoreCountryCompare);
        CtlDropListAddItem(countries, TextEncodeId(79), kCodeNone);
        FillCountries();
        CtlSend75W(countries, 0);
        const FrameId states = pDropList(frameId, STORE_HOLDER_STATE_LIST, 1793);
        CtlSend76W(states, StoreCountryCompare);
        FillStates();
        CtlSend75W(states, 1);
        FrShow(states, 0);
        const FrameId month = pDropList(frameId, STORE_HOLDER_MONTH, 1792);
        for (uint32_t m = 1; m <= 12; ++m) CtlDropListAddItem(month, pMonthName(m), m);
        const FrameId day = pDropList(frameId, STORE_HOLDER_DAY, 1792);
        for (uint32_t d = 1; d <= 31; ++d)
            CtlDropListAddItem(day, TextEncodeFmt(4, TEXT_PARAM_NUM1, d, TEXT_PARAM_END), d);
        const FrameId year = pDropList(frameId, STORE_HOLDER_YEAR, 1792);
        uint32_t today[3];
        pToday(today);
        // Only years that can give an age of 13 are offered: with 2020 as the current year the
        // list ends at 2007. The guard keeps the subtraction from going below the list's first
        // year.
        lastYear = today[0] >= 1913 ? today[0] - 13 : 1900;
        for (uint32_t y = 1900; y <= lastYear; ++y) {
            char16_t text[6];
            StrPrintfW(text, 6, u"%d", int(y));
            CtlDropListAddItem(year, TextEncodeFmt(8, TEXT_PARAM_STR1, text, TEXT_PARAM_END), y);
        }
        const FrameId panel = FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, STORE_HOLDER_PANEL,
                                       UiCtlFrameSkin, 0, nullptr);
        FrSetMouseFlags(panel, 0, ~0u);
        FrSetZOrder(panel, 0);
        FrSubscribe(frameId, FR_MSG_LOCALE_CHANGED);
        // The birth date test uses lastYear and the lists, so these first tests have to follow the
        // creation of the controls.
        for (uint32_t bit : {1u, 2u, 4u, 8u, 16u}) Check(bit);
        Report();
    }

    void FillCountries() {
        const FrameId list = Child(STORE_HOLDER_COUNTRY_LIST);
        for (uint32_t i = 0; i < CONST_COUNTRY_COUNT; ++i)
            CtlDropListAddItem(list, pOr(ConstCountryGetName(i), ConstCountryGetNameTextId(i)),
                               StoreCountryCode(ConstCountryGetCode(i)));
    }
    void FillStates() {
        const FrameId list = Child(STORE_HOLDER_STATE_LIST);
        for (uint32_t i = 0; i < CONST_US_STATE_COUNT; ++i)
            CtlDropListAddItem(list, pOr(ConstUsStateGetName(i), CONST_US_STATE_TEXT_FIRST + i),
                               StoreCountryCode(ConstUsStateGetCode(i)));
    }

    // The state list and its label are for the United States only, and the typed state only for
    // the state "Ot". This page has no field for a typed country.
    void Visibility() {
        const bool us = country == kCodeUs;
        pShow(frameId, STORE_HOLDER_STATE_LIST, us);
        pShow(frameId, STORE_HOLDER_STATE_LABEL, us);
        pShow(frameId, STORE_HOLDER_STATE_TEXT, us && state == kCodeOther);
        FrInvalidateLayout(frameId);
    }

    // Gives 1 only for a real date at which the holder is at least 13 years old today. Today is
    // read again on each call and not kept from the time the page was built.
    uint32_t BirthDate() const {
        const uint32_t m = pSelection(frameId, STORE_HOLDER_MONTH),
                       d = pSelection(frameId, STORE_HOLDER_DAY),
                       y = pSelection(frameId, STORE_HOLDER_YEAR);
        // These limits also catch a list without a selection, whose index is ~0u.
        if (m >= 12 || d >= 31 || y > lastYear - 1900) return 0;
        uint32_t today[3];
        pToday(today);
        // The list positions are turned into calendar values: year index 100 is 2000, month index
        // 0 is 1 and day index 0 is 1.
        return StoreBirthDateIsComplete(1900 + y, m + 1, d + 1, today[0], today[1], today[2]);
    }

    void Check(uint32_t bit) {
        uint32_t ok = 0;
        switch (bit) {
            case 1:
                ok = pLength(frameId, STORE_HOLDER_FIRST_NAME) &&
                     pLength(frameId, STORE_HOLDER_LAST_NAME);
                break;
            case 2:
                ok = BirthDate();
                break;
            case 4:
                // The street, city and postal code must hold text and a country must be chosen; a
                // typed state is needed only while its field is shown. The second street line is
                // optional.
                ok = pLength(frameId, STORE_HOLDER_STREET1) &&
                     pLength(frameId, STORE_HOLDER_CITY) && pLength(frameId, STORE_HOLDER_POSTAL) &&
                     (!pShown(frameId, STORE_HOLDER_STATE_TEXT) ||
                      pLength(frameId, STORE_HOLDER_STATE_TEXT)) &&
                     country && country != kCodeNone;
                break;
            case 8: {
                char16_t phone[20];
                pRead(frameId, STORE_HOLDER_PHONE, phone, 20);
                // The text is written back only if characters were removed. Should that cause
                // another change notification, the second pass finds nothing to remove and stops
                // there.
                if (StorePhoneClean(phone)) CtlEditSetText(Child(STORE_HOLDER_PHONE), phone);
                ok = StorePhoneDigitCount(phone) >= 9;
                break;
            }
            case 16: {
                char16_t mail[64], out[64];
                pRead(frameId, STORE_HOLDER_EMAIL, mail, 64);
                // GmNameCheckEmail gives 0 for an address it accepts. The empty string is ruled
                // out beforehand.
                ok = mail[0] && GmNameCheckEmail(out, mail, 64, 0) == 0;
                break;
            }
        }
        validBits = ok ? validBits | bit : validBits & ~bit;
    }

    void Report() { pReport(frameId, validBits, STORE_HOLDER_MARK_FIRST, 5, 31); }

    void Write(StoreAccountRecord* r) const {
        const uint32_t m = pSelection(frameId, STORE_HOLDER_MONTH),
                       d = pSelection(frameId, STORE_HOLDER_DAY),
                       y = pSelection(frameId, STORE_HOLDER_YEAR);
        // A part of the date without a selection is written as 0, which is never a valid month or
        // day.
        r->birthYear = y <= lastYear - 1900 ? 1900 + y : 0;
        r->birthMonth = m < 12 ? m + 1 : 0;
        r->birthDay = d < 31 ? d + 1 : 0;
        r->option = CtlQuery66(Child(STORE_HOLDER_YES)) ? 1 : 0;
        pRead(frameId, STORE_HOLDER_FIRST_NAME, r->firstName, 28);
        pRead(frameId, STORE_HOLDER_LAST_NAME, r->lastName, 28);
        pRead(frameId, STORE_HOLDER_STREET1, r->street1, 32);
        pRead(frameId, STORE_HOLDER_STREET2, r->street2, 32);
        pRead(frameId, STORE_HOLDER_CITY, r->city, 28);
        char16_t code[3];
        pCodeText(country == kCodeUs ? pSelectedValue(frameId, STORE_HOLDER_STATE_LIST, kCodeOther)
                                     : kCodeOther,
                  code);
        // The record's field is larger than the code, but only the two letters and the terminator
        // are put there.
        StrCopyW(r->stateCode, code, 32);
        if (pShown(frameId, STORE_HOLDER_STATE_TEXT))
            pRead(frameId, STORE_HOLDER_STATE_TEXT, r->stateText, 32);
        else
            r->stateText[0] = 0;
        pCodeText(pSelectedValue(frameId, STORE_HOLDER_COUNTRY_LIST, kCodeNone), code);
        StrCopyW(r->countryCode, code, 28);
        // This page offers no typed country, so the string is always sent empty.
        r->countryText[0] = 0;
        pRead(frameId, STORE_HOLDER_POSTAL, r->postalCode, 12);
        pRead(frameId, STORE_HOLDER_PHONE, r->phone, 20);
        pRead(frameId, STORE_HOLDER_EMAIL, r->email, 64);
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->code != 6) return;
        switch (n->childId) {
            case STORE_HOLDER_COUNTRY_LIST:
                country = pSelectedValue(frameId, STORE_HOLDER_COUNTRY_LIST, kCodeNone);
                // The typed state field has to be shown or hidden before the address is tested,
                // because the test asks whether that field is shown.
                Visibility();
                Check(4);
                break;
            case STORE_HOLDER_STATE_LIST:
                state = pSelectedValue(frameId, STORE_HOLDER_STATE_LIST, kCodeOther);
                Visibility();
                Check(4);
                break;
            case STORE_HOLDER_MONTH:
            case STORE_HOLDER_DAY:
            case STORE_HOLDER_YEAR:
                Check(2);
                break;
            case STORE_HOLDER_FIRST_NAME:
            case STORE_HOLDER_LAST_NAME:
                Check(1);
                break;
            case STORE_HOLDER_STREET1:
            case STORE_HOLDER_STREET2:
            case STORE_HOLDER_CITY:
            case STORE_HOLDER_POSTAL:
            case STORE_HOLDER_STATE_TEXT:
                Check(4);
                break;
            case STORE_HOLDER_PHONE:
                Check(8);
                break;
            case STORE_HOLDER_EMAIL:
                Check(16);
                break;
            default:
                return;
        }
        Report();
    }

    void OnEnableChanged(FrWord w) override {
        if (w) Visibility();
    }

    void OnLocaleChanged(FrWord) override {
        const FrameId countries = Child(STORE_HOLDER_COUNTRY_LIST);
        FrSendMsg(countries, CTLDROPLIST_CLEAR, 0, 0);
        // Clearing the list also removes the placeholder, so it is added again with the countries.
        // SelectCode can then find it when no country has been chosen.
        CtlDropListAddItem(countries, TextEncodeId(79), kCodeNone);
        FillCountries();
        CStoreBillingFormObj::SelectCode(countries, country ? country : kCodeNone);
        const FrameId states = Child(STORE_HOLDER_STATE_LIST);
        FrSendMsg(states, CTLDROPLIST_CLEAR, 0, 0);
        FillStates();
        if (state)
            CStoreBillingFormObj::SelectCode(states, state);
        else
            CtlSend75W(states, 1);
        FrInvalidateLayout(frameId);
    }

    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        const float half = FrGetFontHeight(frameId) / 2;
        Column c{frameId, 0, m->clientWidth, m->clientHeight, half, true};
        const float top = c.top;
        c.Row({20});
        c.Row({STORE_HOLDER_FIRST_NAME});
        c.Row({STORE_HOLDER_LAST_NAME});
        c.Row({19});
        c.Row({18, STORE_HOLDER_MONTH, STORE_HOLDER_DAY, STORE_HOLDER_YEAR});
        c.Row({21, STORE_HOLDER_YES, STORE_HOLDER_NO});
        c.Row({STORE_HOLDER_STREET1});
        c.Row({STORE_HOLDER_STREET2});
        c.Row({STORE_HOLDER_CITY});
        c.Row({17, STORE_HOLDER_COUNTRY_LIST});
        c.Row({STORE_HOLDER_STATE_LABEL, STORE_HOLDER_STATE_LIST});
        c.Row({STORE_HOLDER_POSTAL, STORE_HOLDER_STATE_TEXT});
        c.Row({STORE_HOLDER_PHONE, STORE_HOLDER_EMAIL});
        FrSetPosition(Child(STORE_HOLDER_PANEL), FrPoint{0, c.top},
                      FrSize{m->clientWidth, top - c.top});
        // The marks fill two columns: numbers 0 and 3, then 1 and 4, then 2 alone, which takes the
        // full width.
        c.Row({STORE_HOLDER_MARK_FIRST, STORE_HOLDER_MARK_FIRST + 3});
        c.Row({STORE_HOLDER_MARK_FIRST + 1, STORE_HOLDER_MARK_FIRST + 4});
        c.Row({STORE_HOLDER_MARK_FIRST + 2});
    }
};

template <class T>
uint32_t pInstance(FrameMsg* msg, FrWord w, FrWord l) {
    return UiCtlInstanceProc<T>(msg, w, l);
}

// Gives the page's object, or null while the frame has no instance. Procedures use it for their
// own messages, which can come before the object exists or after it is gone.
template <class T>
T* pObj(FrameMsg* msg) {
    return msg->instance && *msg->instance ? UiCtlInstanceGet<T>(msg) : nullptr;
}

}  // namespace

// Checks the two words that are later used as an index or a count. Both limits are exclusive, so a
// method count equal to STORE_PAY_METHODS is refused.
uint32_t StoreQuoteIsValid(const StoreQuoteAnswer* a) {
    return a->words[2] < STORE_CURRENCIES && a->words[9] < STORE_PAY_METHODS ? 1 : 0;
}

// Lays the record out as the arrays that send expects; the order of words and strings is part of
// that contract and must not change. The pointers lead into the record, which is wiped right after
// the call, so send has to use or copy the data before it returns.
void StorePurchaseSend(StorePurchaseRecord* r, StorePurchaseProc send) {
    // Limits the count to the size of the record's item arrays, so that send is not told to read
    // past them.
    const uint32_t count = r->itemCount <= STORE_ORDER_ITEMS ? r->itemCount : STORE_ORDER_ITEMS;
    const uint32_t words[5] = {0, r->payType, r->issueNumber, r->startMonth, r->startYear};
    const char16_t* const strings[14] = {
        r->holder,     r->street,     r->city,   r->stateCode,   r->countryCode,
        r->cardNumber, r->postalCode, r->expiry, r->stateText,   r->countryText,
        r->bank1,      r->bank2,      r->bank3,  r->securityCode};
    send(count, r->itemCodes, r->quantities, words, strings);
    GcWipe(r, sizeof(*r));
}

// A limit of 0 restores the default; it does not switch the retries off.
void StoreCheckoutSetQuoteRetryLimit(uint32_t limit) {
    g_retryLimit = limit ? limit : kDefaultRetries;
}
uint32_t StoreCheckoutGetQuoteRetryLimit() { return g_retryLimit; }

uint32_t StorePaySecurityMinimum(uint32_t type) { return type == 4 || type == 5 ? 4 : 3; }

// Packs two letters with the first in the low byte: "US" is 0x55 and 0x53 and gives 0x5355. Null
// or an empty string gives 0, which the forms use for "none chosen". With a single letter the high
// byte is the terminator, 0.
uint32_t StoreCountryCode(const char* code) {
    if (!code || !code[0]) return 0;
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8;
}

// Tells a drop list whether A belongs after B: 1 if so, otherwise 0. The codes listed here come
// first in this order, and everything else follows by name without regard to case.
uint32_t StoreCountryCompare(const char16_t* textA, uint32_t codeA, const char16_t* textB,
                             uint32_t codeB) {
    static const char* const kFirst[8] = {"__", "CA", "FR", "DE", "IT", "ES", "GB", "US"};
    for (const char* first : kFirst) {
        const uint32_t code = StoreCountryCode(first);
        const bool a = codeA == code, b = codeB == code;
        // Two entries with the same listed code are equal in rank, so their names decide.
        if (a && b) break;
        // The first listed code that matches either side settles it. For "FR" against "DE" the
        // loop reaches "FR" first, so the result is 0 when A is "FR" and 1 when B is.
        if (a) return 0;
        if (b) return 1;
    }
    return StrCmpIW(textA ? textA : u"", textB ? textB : u"") > 0 ? 1 : 0;
}

uint32_t CStorePriceSummary(FrameMsg* msg, FrWord w, FrWord l) {
    // The fill message is answered here even if there is no object yet; it then has no effect and
    // is not passed on.
    if (msg->msgId == STORE_SUMMARY_MSG_FILL) {
        if (auto* o = pObj<CStorePriceSummaryObj>(msg); o && w)
            o->Fill(reinterpret_cast<const uint32_t*>(w));
        return 0;
    }
    return pInstance<CStorePriceSummaryObj>(msg, w, l);
}

uint32_t CStorePaymentForm(FrameMsg* msg, FrWord w, FrWord l) {
    // Without an object, these messages take the normal path below like any other. Write takes its
    // record in l, while the quote's words come in w.
    if (auto* o = pObj<CStorePaymentFormObj>(msg)) switch (msg->msgId) {
            case STORE_PAY_MSG_RESET:
                o->Reset();
                return 0;
            case STORE_PAY_MSG_WRITE:
                if (l) o->Write(reinterpret_cast<StorePurchaseRecord*>(l));
                return 0;
            case STORE_PAY_MSG_METHODS:
                if (w) o->TakeMethods(reinterpret_cast<const uint32_t*>(w));
                return 0;
        }
    return pInstance<CStorePaymentFormObj>(msg, w, l);
}

uint32_t CStoreBillingForm(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == STORE_BILL_MSG_WRITE) {
        if (auto* o = pObj<CStoreBillingFormObj>(msg); o && l)
            o->Write(reinterpret_cast<StorePurchaseRecord*>(l));
        return 0;
    }
    return pInstance<CStoreBillingFormObj>(msg, w, l);
}

uint32_t CStoreCheckout(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CLASS_QUERY) {
        // Enabling or disabling the page does the same to its children.
        *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlDefProc;
        return 0;
    }
    if (auto* o = pObj<CStoreCheckoutObj>(msg)) switch (msg->msgId) {
            case STORE_CHECKOUT_MSG_FILL:
                o->Fill(reinterpret_cast<StorePurchaseRecord*>(l));
                return 0;
            case STORE_CHECKOUT_MSG_REFRESH:
                o->Refresh(1.0f);
                return 0;
            case StoreEvtPurchaseDone:
                o->PurchaseDone(uint32_t(w));
                return 0;
            // Message 66 returns the raw bits, which lets StoreCheckoutGetReadyBits see what is
            // still missing and not just whether the page is ready.
            case 66:
                return o->readyBits;
        }
    return pInstance<CStoreCheckoutObj>(msg, w, l);
}

uint32_t StoreCheckoutGetReadyBits(FrameId page) {
    // Message numbers such as 66 mean different things to different controls; tick buttons use it
    // for their state. The handler is therefore checked before the message is sent, and any other
    // frame gives 0.
    if (!FrIsValid(page) || !FrHasHandler(page, CStoreCheckout)) return 0;
    return FrSendMsg(page, 66, 0, 0);
}

uint32_t CStoreConfirm(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == STORE_CONFIRM_MSG_ANSWER) {
        if (auto* o = pObj<CStoreConfirmObj>(msg)) o->Answer(reinterpret_cast<const uint32_t*>(w));
        return 0;
    }
    return pInstance<CStoreConfirmObj>(msg, w, l);
}

uint32_t CStoreLinkAccount(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CLASS_QUERY) {
        *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlDefProc;
        return 0;
    }
    if (auto* o = pObj<CStoreLinkAccountObj>(msg)) switch (msg->msgId) {
            // Empties only the password; the login name stays in its field.
            case STORE_LINK_MSG_CLEAR:
                pWipeField(msg->frameId, STORE_LINK_PASSWORD);
                return 0;
            case STORE_LINK_MSG_READ:
                if (l) o->Read(reinterpret_cast<StoreLinkRecord*>(l));
                return 0;
            case StoreEvtLinkShown:
                o->Reapply();
                return 0;
        }
    return pInstance<CStoreLinkAccountObj>(msg, w, l);
}

// The last characters are set to zero first, so that both strings end inside their fields whatever
// the record held. The record is wiped once send returns, so send must not keep the pointers.
void StoreLinkSend(StoreLinkRecord* r, void (*send)(const char16_t*, const char16_t*)) {
    r->login[35] = 0;
    r->password[15] = 0;
    send(r->login, r->password);
    GcWipe(r, sizeof(*r));
}

// ---- Account creation ---------------------------------------------------------------

void StoreAccountSend(StoreAccountRecord* r, StoreCreateAccountProc send) {
    // The order of these five words and of the strings below is fixed by what send expects. The
    // pointers lead into the record and are valid only until it is wiped.
    const uint32_t words[5] = {r->birthYear, r->birthMonth, r->birthDay, r->option, r->loginOption};
    // Every string ends inside its field, whatever a page wrote.
    r->login[35] = r->password[15] = r->question[255] = r->answer[31] = 0;
    r->firstName[27] = r->lastName[27] = r->street1[31] = r->street2[31] = r->city[27] = 0;
    r->stateCode[2] = r->stateText[31] = r->countryCode[2] = r->countryText[27] = 0;
    r->postalCode[11] = r->phone[19] = r->email[63] = 0;
    const char16_t* const strings[16] = {
        r->login,       r->password,   r->question, r->answer,    r->firstName, r->lastName,
        r->street1,     r->street2,    r->city,     r->stateCode, r->stateText, r->countryCode,
        r->countryText, r->postalCode, r->phone,    r->email};
    send(words, strings);
    GcWipe(r, sizeof(*r));
}

// Needs at least 5 characters, the first of them an ASCII letter: "user7" passes, "usr7" is too
// short and "7user" starts with a digit. The other characters are not tested here.
uint32_t StoreLoginNameIsValid(const char16_t* name) {
    return name && StrLenW(name) >= 5 && pAsciiLetter(name[0]) ? 1 : 0;
}

// Needs two equal entries of at least 8 characters that start with a letter and contain at least
// one character that is not a letter. "abcdefg1" passes; "abcdefgh" has only letters and
// "1abcdefg" starts with a digit.
uint32_t StorePasswordIsValid(const char16_t* password, const char16_t* again) {
    if (!password || !again) return 0;
    // The confirmation must match exactly: a password differing in case is another password.
    for (uint32_t i = 0; i < 16; ++i) {
        if (password[i] != again[i]) return 0;
        // Ends the comparison at the common terminator, so characters left behind it in the
        // buffers do not count.
        if (!password[i]) break;
    }
    const uint32_t n = StrLenW(password);
    if (n < 8 || !pAsciiLetter(password[0])) return 0;
    for (uint32_t i = 1; i < n && i < 16; ++i)
        if (!pAsciiLetter(password[i])) return 1;
    return 0;
}

// Three characters are enough for the question and one for the answer; null counts as not filled
// in.
uint32_t StoreQuestionIsValid(const char16_t* question, const char16_t* answer) {
    return question && answer && StrLenW(question) >= 3 && StrLenW(answer) >= 1 ? 1 : 0;
}

// Gives 1 when the date exists and the person is at least 13 on the given day. Dates are compared
// by their parts, so no conversion to a count of days is needed.
uint32_t StoreBirthDateIsComplete(uint32_t year, uint32_t month, uint32_t day, uint32_t todayYear,
                                  uint32_t todayMonth, uint32_t todayDay) {
    // February is listed with 29 days, and the leap year test below then refuses the 29th in other
    // years: 2000 has one because it divides by 400, while 1900 has none.
    static const uint8_t kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return 0;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && day == 29 && !leap) return 0;
    if (year > todayYear) return 0;
    // The difference of the years is the age only if this year's birthday has passed; otherwise it
    // is one too high. The limits below are therefore 13 or 14.
    const uint32_t years = todayYear - year;
    if (month < todayMonth) return years >= 13 ? 1 : 0;
    if (month > todayMonth) return years >= 14 ? 1 : 0;
    // In the birth month the day decides. With 15 as today's day and a difference of 13 years,
    // someone born on the 15th passes, and someone born on the 16th would need a difference of 14.
    return years >= (day > todayDay ? 14u : 13u) ? 1 : 0;
}

// Removes in place what does not belong in a phone number and returns 1 if anything was removed.
// Digits and the characters in kKept stay: "12a-34" becomes "12-34". out never runs ahead of i, so
// no character is overwritten before it has been read.
uint32_t StorePhoneClean(char16_t* text) {
    static const char16_t kKept[] = u" ()+-/X\\x";
    uint32_t out = 0, removed = 0;
    for (uint32_t i = 0; text[i]; ++i) {
        const char16_t c = text[i];
        bool keep = c >= u'0' && c <= u'9';
        for (const char16_t* k = kKept; *k && !keep; ++k) keep = c == *k;
        if (keep)
            text[out++] = c;
        else
            removed = 1;
    }
    text[out] = 0;
    return removed;
}

// Counts digits only, so separators do not help to reach a required length: "12-34" counts 4. Null
// gives 0.
uint32_t StorePhoneDigitCount(const char16_t* text) {
    uint32_t n = 0;
    for (; text && *text; ++text) n += *text >= u'0' && *text <= u'9' ? 1 : 0;
    return n;
}

uint32_t CStoreFieldMark(FrameMsg* msg, FrWord w, FrWord l) {
    if (auto* o = pObj<CStoreFieldMarkObj>(msg)) switch (msg->msgId) {
            case STORE_MARK_MSG_MISSING:
                o->Set(uint32_t(w));
                return 0;
            // Message 65 returns the current state for StoreFieldMarkIsMissing.
            case 65:
                return o->missing;
        }
    return pInstance<CStoreFieldMarkObj>(msg, w, l);
}

uint32_t StoreFieldMarkIsMissing(FrameId mark) {
    // A frame that is not a mark gives 0, the same answer as a mark whose fields are filled in.
    if (!FrIsValid(mark) || !FrHasHandler(mark, CStoreFieldMark)) return 0;
    return FrSendMsg(mark, 65, 0, 0);
}

uint32_t CStoreCreateLogin(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CLASS_QUERY) {
        *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlDefProc;
        return 0;
    }
    // The write message is answered here in every case and has no effect without an object or a
    // record.
    if (msg->msgId == STORE_ACCOUNT_MSG_WRITE) {
        if (auto* o = pObj<CStoreCreateLoginObj>(msg); o && l)
            o->Write(reinterpret_cast<StoreAccountRecord*>(l));
        return 0;
    }
    return pInstance<CStoreCreateLoginObj>(msg, w, l);
}

uint32_t CStoreCreateAccount(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CLASS_QUERY) {
        *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlDefProc;
        return 0;
    }
    if (auto* o = pObj<CStoreCreateAccountObj>(msg)) switch (msg->msgId) {
            case STORE_ACCOUNT_MSG_WRITE:
                if (l) o->Write(reinterpret_cast<StoreAccountRecord*>(l));
                return 0;
            // On this page message 65 returns the validity bits, while a field mark answers the
            // same number with its missing state.
            case 65:
                return o->validBits;
        }
    return pInstance<CStoreCreateAccountObj>(msg, w, l);
}

uint32_t StoreCreateAccountGetBits(FrameId page) {
    // The handler test keeps message 65 from reaching a frame that would read it differently; such
    // a frame gives 0, as does a page with no valid group.
    if (!FrIsValid(page) || !FrHasHandler(page, CStoreCreateAccount)) return 0;
    return FrSendMsg(page, 65, 0, 0);
}

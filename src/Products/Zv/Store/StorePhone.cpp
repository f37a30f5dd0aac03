// The pay-by-phone page, its method buttons, entry panels and help box, and
// the provider's page addresses.
#include "Products/Zv/Store/StorePhone.h"

#include <cstring>

#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Store/Store.h"
#include "Products/Zv/Store/StoreCart.h"
#include "Products/Zv/Store/StoreCtl.h"
#include "Products/Zv/Store/StorePages.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiStart.h"
#include "client/game/ConstMission.h"
#include "client/net/GcAccount.h"
#include "client/net/GcApi.h"
#include "Engine/frame/FrFrame.h"

namespace {

// Runs a pay-by-phone page as a chain of frames. A pressed method button notifies the page, which
// queries that method and disables itself behind a wait box. The answer returns as a platform
// event, is checked and decoded, and goes to the entry panel of the chosen method. The panel later
// hands the typed code up to the page, which sends the purchase request. The page and its panels
// ask for the cart by broadcast when they need it, while the request functions and the provider
// host are file-wide settings. Springs stepped on each update move the buttons and panels.
constexpr uint32_t kMethodNone = 2;
// Item codes lie below this value. The page falls back to it when no cart answers and sends no
// purchase for a code of 78 or more.
constexpr uint32_t kCodeNone = 78;
constexpr float kFade = 0.25f;
// Buffers that read the typed code have one element more for the terminator, so 18 characters need
// 19 elements.
constexpr uint32_t kCodeChars = 18;

const StorePhoneRequests kDefaultPhoneRequests = {GcStorePhoneQuery, GcStorePhonePurchase};
// Queries and purchases go through these pointers at the moment of the call, so a change made by
// StorePhoneSetRequests also reaches a page that is already open.
StorePhoneRequests g_phone = kDefaultPhoneRequests;
// Holds at most 127 characters and the terminator. While it is empty StorePhoneLinkAddress returns
// 0, so the panel links open nothing.
char16_t g_host[128] = {};

// Provider page ids by row and product index; 0 = none.
constexpr uint32_t kLinkIds[3][8] = {
    {922, 921, 0, 0, 0, 0, 0, 0},
    {912, 911, 2102, 2122, 2124, 2126, 2128, 2130},
    {942, 941, 2105, 2123, 2125, 2127, 2129, 2131},
};
// Indexed by the table number, so the order has to stay that of STORE_PHONE_TERMS,
// STORE_PHONE_PRIVACY and STORE_PHONE_SUPPORT.
const char16_t* const kLinkPaths[3] = {u"terms.aspx", u"privacy.aspx", u"support.aspx"};

// The broadcast carries the address of the local pointer, and whoever owns the cart writes through
// it before FrBroadcast returns. The result stays null when nobody answers, which is why the
// callers test it.
StoreCart* pPhoneCart() {
    StoreCart* cart = nullptr;
    FrBroadcast(StoreEvtGetCart, 0, reinterpret_cast<FrWord>(&cart));
    return cart;
}

// Copies a field of chars characters, terminated inside it.
void pField(char16_t* out, const uint8_t* bytes, uint32_t chars) {
    // The terminator replaces the last character even when the field is full, so a 4-character
    // field yields at most 3 characters. chars must be at least 1, because chars - 1 is used as an
    // index.
    std::memcpy(out, bytes, chars * sizeof(char16_t));
    out[chars - 1] = 0;
}

// A text id of 0 creates an empty control, which is how the texts that get their content later are
// made. The frame is returned so that the caller can set its font or text.
FrameId pText(FrameId parent, uint32_t id, uint32_t style, uint32_t text) {
    const FrameId f = FrCreate(parent, style | 0x300, id, CtlTextProc, 0, nullptr);
    if (text) CtlTextSetText(f, TextEncodeId(text));
    return f;
}

// A text that raises code 7 when pressed with the left button.
uint32_t pLink(FrameMsg* msg, FrWord w, FrWord l) {
    // Naming CtlTextProc as the base makes a link an ordinary text control with one message
    // changed. The encoded string given at creation is handled by that base through FrDefProc.
    if (msg->msgId == FR_MSG_CLASS_QUERY) {
        *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlTextProc;
        return 0;
    }
    // The first word behind w is the button, 0 for the left one. A left press ends here; other
    // buttons and a null w go on to the text control.
    if (msg->msgId == FR_MSG_MOUSE_DOWN && w && *reinterpret_cast<const uint32_t*>(w) == 0) {
        FrNotifyParent(msg->frameId, 7, 0, 0);
        return 0;
    }
    return FrDefProc(msg, w, l);
}

// ---- Help box -----------------------------------------------------------------------

class CStorePhoneHelpObj final : public UiCtlInstance {
public:
    // Child ids carry the layout: images are 0 to 5 and their captions 7 to 12, so caption 7 + i
    // belongs to image i. Caption 7 is the one that includes the details text, with an empty
    // string standing in when no argument came. Child 14 is the closing button.
    void OnCreate(FrWord arg) override {
        const char16_t* details =
            arg ? reinterpret_cast<const char16_t*>(*reinterpret_cast<const FrWord*>(arg))
                : nullptr;
        for (uint32_t i = 0; i < 6; ++i)
            FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, i, CtlImgProc, 0, nullptr);
        const FrameId first = pText(frameId, 7, 0, 0);
        CtlTextSetText(
            first, TextEncodeFmt(63377, TEXT_PARAM_STR1, details ? details : u"", TEXT_PARAM_END));
        const uint32_t texts[5] = {63426, 63427, 63433, 63434, 63435};
        for (uint32_t i = 0; i < 5; ++i) pText(frameId, 8 + i, 0, texts[i]);
        FrCreate(frameId, 0x9B00, 14, UiCtlBtn, reinterpret_cast<FrWord>(TextEncodeId(40)),
                 nullptr);
    }
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->childId != 14 || n->code != 6) return;
        StorePlayClick();
        // The fade removes the box when it ends, and from then on the panel's help link can create
        // a new one.
        FrFadeAlpha(frameId, FR_FADE_DESTROY, 1.0f, 0.0f, kFade);
    }
    // Y grows upwards, so the rows are stacked down from the client height. Three columns of 150
    // units are centred: with a client width of 650 they start at 100, 250 and 400.
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        const float half = FrGetFontHeight(frameId) / 2;
        float top = m->clientHeight;
        for (uint32_t row = 0; row < 2; ++row) {
            // Tracks the lowest caption bottom of the row, since captions wrap to different
            // heights. With top 400, half 10 and captions 50 and 90 high, the bottoms are 280 and
            // 240, so the next row starts at 230.
            float low = top;
            for (uint32_t col = 0; col < 3; ++col) {
                const uint32_t i = row * 3 + col;
                const float x = (m->clientWidth - 450) / 2 + 150 * float(col);
                FrSetPosition(FrGetChild(frameId, i), FrPoint{x + 33, top - 60}, FrSize{83, 60});
                const FrameId t = FrGetChild(frameId, 7 + i);
                const FrSize s = FrMeasure(t, FrSize{150, 10000});
                FrSetPosition(t, FrPoint{x, top - 60 - half - s.height}, FrSize{150, s.height});
                const float bottom = top - 60 - half - s.height;
                low = bottom < low ? bottom : low;
            }
            top = low - half;
        }
        const FrameId ok = FrGetChild(frameId, 14);
        const FrSize s = FrMeasure(ok, FrSize{m->clientWidth, 10000});
        FrSetPosition(ok, FrPoint{(m->clientWidth - s.width) / 2, half}, s);
    }
};

// ---- Method button ------------------------------------------------------------------

class CStorePhoneMethodObj final : public UiCtlInstance {
public:
    uint32_t method = 0;

    void OnCreate(FrWord arg) override {
        // arg points at the creation parameter. A nonzero parameter counts as method 1, which
        // keeps the value within 0 and 1.
        method = arg && *reinterpret_cast<const FrWord*>(arg) ? 1 : 0;
        FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, 0, CtlImgProc, 0, nullptr);
        pText(frameId, 1, 0, method ? 71950 : 71949);
        FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, 2, CStorePriceText, 0, nullptr);
        FrPushHandler(frameId, StoreFrameDecorate, 0);
        FrPushHandler(frameId, StoreHoverFrame, 0);
    }
    void OnMouseDown(FrWord w) override {
        // The whole tree is tested because the page disables its own frame while a query is
        // running, not the single buttons. A press in that time must not start another query.
        if (!w || *reinterpret_cast<const uint32_t*>(w) != 0 || !FrIsEnabledInTree(frameId)) return;
        // The page picks the method from the child id of this notification, so the buttons have to
        // be created with ids equal to their method numbers.
        FrNotifyParent(frameId, 7, method, 0);
        StorePlayClick();
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        float top = m->clientHeight;
        FrSetPosition(FrGetChild(frameId, 0), FrPoint{(m->clientWidth - 128) / 2, top - 128},
                      FrSize{128, 128});
        top -= 128;
        for (uint32_t id : {1u, 2u}) {
            const FrameId f = FrGetChild(frameId, id);
            const FrSize s = FrMeasure(f, FrSize{m->clientWidth, 10000});
            FrSetPosition(f, FrPoint{0, top - s.height}, FrSize{m->clientWidth, s.height});
            top -= s.height;
        }
    }
    // The page does not measure the buttons: its OnUpdate sets the same 200 by 128 plus three
    // lines, and ResetPositions uses that height too. A change here has to be made in those places
    // as well.
    void OnMeasure(FrWord w) override {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        if (!m) return;
        m->size[0] = 200;
        m->size[1] = 128 + 3 * FrGetFontHeight(frameId);
    }
};

// ---- Entry panel --------------------------------------------------------------------

class CStorePhoneEntryObj final : public UiCtlInstance {
public:
    uint32_t method = 0;
    // Starts at 0 and changes only when an answer names a recognised country, so an answer with -1
    // keeps the panel's earlier value. Value 1 switches the links to row 2 of the provider table.
    int32_t country = 0;
    // A member and not a local, because the help box receives a pointer to it when it is opened
    // later. It is sized for the longer of the two details fields, 20 characters.
    char16_t details[20] = {};

    FrameId Child(uint32_t id) const { return FrGetChild(frameId, id); }

    void OnCreate(FrWord arg) override {
        method = arg && *reinterpret_cast<const FrWord*>(arg) ? 1 : 0;
        const FrameId submit = FrCreate(frameId, 0x8300, STORE_PHONE_ENTRY_SUBMIT, UiCtlBtn,
                                        reinterpret_cast<FrWord>(TextEncodeId(31)), nullptr);
        // Submitting stays disabled until the code field reports a change and SubmitState finds
        // text in it.
        FrEnable(submit, 0);
        const FrameId edit =
            FrCreate(frameId, 0x200300, STORE_PHONE_ENTRY_CODE, UiCtlEdit, 0, nullptr);
        FrPushHandler(edit, CStoreEditFilter, 0);
        FrSetFont(FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, STORE_PHONE_ENTRY_PRICE,
                           CStorePriceText, 0, nullptr),
                  7);
        FrSetFont(pText(frameId, STORE_PHONE_ENTRY_NAME, 0, 0), 7);
        FrSetFont(pText(frameId, STORE_PHONE_ENTRY_DETAILS, 0, 0), 7);
        FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, STORE_PHONE_ENTRY_HELP, pLink,
                 reinterpret_cast<FrWord>(TextEncodeId(63256)), nullptr);
        pText(frameId, 11, 0, 78153);
        pText(frameId, 12, 0, 63046);
        const uint32_t links[3][2] = {{STORE_PHONE_ENTRY_PRIVACY, 63437},
                                      {STORE_PHONE_ENTRY_SUPPORT, 68152},
                                      {STORE_PHONE_ENTRY_TERMS, 63436}};
        for (const auto& link : links)
            FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, link[0], pLink,
                     reinterpret_cast<FrWord>(TextEncodeId(link[1])), nullptr);
        for (uint32_t id = 1; id <= 5; ++id)
            FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, id, CtlImgProc, 0, nullptr);
        FrPushHandler(frameId, StoreFrameDecorate, 0);
        // The end of a purchase arrives as this event, and CStorePhoneEntry answers it with Reset.
        // That makes the field that Submit disabled usable again.
        FrSubscribe(frameId, StoreEvtPurchaseDone);
    }

    // Replaces the typed code with 19 zeros, one more than the longest code, before emptying the
    // field. The edit control may already be gone at this point, hence the test.
    void OnDestroy() override {
        const FrameId edit = Child(STORE_PHONE_ENTRY_CODE);
        char16_t filler[kCodeChars + 2];
        for (uint32_t i = 0; i <= kCodeChars; ++i) filler[i] = u'0';
        filler[kCodeChars + 1] = 0;
        if (edit) {
            CtlEditSetText(edit, filler);
            CtlEditSetText(edit, u"");
        }
    }

    // Reads the code into a stack copy just to count it and wipes the copy before returning, so
    // that the text does not stay behind on the stack.
    uint32_t CodeLength() const {
        char16_t text[kCodeChars + 1];
        text[0] = 0;
        CtlEditGetText(Child(STORE_PHONE_ENTRY_CODE), kCodeChars + 1, text);
        text[kCodeChars] = 0;
        const uint32_t n = StrLenW(text);
        GcWipe(text, sizeof(text));
        return n;
    }
    // One character is enough to enable submitting; the length is not checked further here.
    void SubmitState() { FrEnable(Child(STORE_PHONE_ENTRY_SUBMIT), CodeLength() ? 1 : 0); }

    // Used both before new details are shown and after a purchase. The field is enabled and
    // emptied first, so SubmitState finds length 0 and leaves the button disabled.
    void Reset() {
        FrEnable(Child(STORE_PHONE_ENTRY_SUBMIT), 0);
        FrEnable(Child(STORE_PHONE_ENTRY_CODE), 1);
        CtlEditSetText(Child(STORE_PHONE_ENTRY_CODE), u"");
        SubmitState();
    }

    // Each method reads its own field of the answer: method 0 takes details0 with 16 characters,
    // method 1 takes details1 with 20. The help link is shown for method 0 alone, and image 4 just
    // for method 0 with country 0. The layout is invalidated because hidden children take up no
    // room.
    void Details(const StorePhoneDetails* d) {
        if (d->country >= 0) country = d->country;
        if (method == 0) {
            StrCopyW(details, d->details0, 16);
            CtlTextSetText(Child(STORE_PHONE_ENTRY_DETAILS),
                           TextEncodeFmt(63045, TEXT_PARAM_STR1, details, TEXT_PARAM_END));
            FrShow(Child(STORE_PHONE_ENTRY_HELP), 1);
            FrShow(Child(4), country == 0 ? 1 : 0);
        } else {
            StrCopyW(details, d->details1, 20);
            CtlTextSetText(Child(STORE_PHONE_ENTRY_DETAILS),
                           TextEncodeFmt(77599, TEXT_PARAM_STR1, details, TEXT_PARAM_END));
            FrShow(Child(STORE_PHONE_ENTRY_HELP), 0);
            FrShow(Child(4), 0);
        }
        FrInvalidateLayout(frameId);
    }

    void Price(const StorePriceRecord* r) {
        FrSendMsg(Child(STORE_PHONE_ENTRY_PRICE), STORE_PRICE_MSG_SET, reinterpret_cast<FrWord>(r),
                  0);
        // The record holds amounts but no product, so the name comes from the cart's current phone
        // product. Without a cart or a valid product the earlier name stays.
        const StoreCart* cart = pPhoneCart();
        const uint32_t product = cart ? StoreCartGetPhoneProduct(cart) : STORE_PRODUCT_NONE;
        const ConstStoreRow* row =
            product < STORE_PRODUCT_NONE ? ConstStoreGetRow(product) : nullptr;
        if (row) CtlTextSetText(Child(STORE_PHONE_ENTRY_NAME), TextEncodeId(StoreRowName(row)));
    }

    // Locks the button and the field before notifying, so one press cannot be followed by a second
    // submission. Reset unlocks the field when StoreEvtPurchaseDone arrives.
    void Submit() {
        FrBroadcast(StoreEvtBusy, 0, 0);
        FrEnable(Child(STORE_PHONE_ENTRY_SUBMIT), 0);
        FrEnable(Child(STORE_PHONE_ENTRY_CODE), 0);
        char16_t code[kCodeChars + 1];
        code[0] = 0;
        CtlEditGetText(Child(STORE_PHONE_ENTRY_CODE), kCodeChars + 1, code);
        code[kCodeChars] = 0;
        // The code is passed as a pointer into this stack frame and wiped right afterwards. The
        // page and the purchase function must therefore finish with it or copy it before the
        // notification returns.
        FrNotifyParent(frameId, 6, reinterpret_cast<FrWord>(code), 0);
        GcWipe(code, sizeof(code));
    }

    void OpenLink(uint32_t table) {
        StorePlayClick();
        const StoreCart* cart = pPhoneCart();
        // A missing cart is turned into STORE_PRODUCT_NONE and a product without a column gives
        // -1. Testing index first matters, because the cast to unsigned would make -1 a huge
        // column number.
        const int32_t index =
            StorePhoneProductIndex(cart ? StoreCartGetPhoneProduct(cart) : STORE_PRODUCT_NONE);
        char16_t url[256];
        if (index < 0 || !StorePhoneLinkAddress(table, StorePhoneLinkRow(country, method),
                                                uint32_t(index), url, 256)) {
            LogPrintfA(kLogDebug, "Store: the phone provider's page %u has no address", table);
            return;
        }
        UiUrlOpenW(url);
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        switch (n->childId) {
            case STORE_PHONE_ENTRY_CODE:
                if (n->code == 6) SubmitState();
                break;
            case STORE_PHONE_ENTRY_SUBMIT:
                if (n->code == 6) Submit();
                break;
            case STORE_PHONE_ENTRY_HELP:
                if (n->code != 7) break;
                // A second press while the box exists creates no other one, though the click is
                // still played.
                if (!Child(STORE_PHONE_ENTRY_HELP_BOX)) {
                    const FrameId box = FrCreate(frameId, FRAME_STYLE_MODAL | FRAME_STYLE_TOPLEVEL,
                                                 STORE_PHONE_ENTRY_HELP_BOX, CStorePhoneHelp,
                                                 reinterpret_cast<FrWord>(details), nullptr);
                    FrPushHandler(box, UiCtlDlg, 0);
                    FrFadeAlpha(box, 0, 0.0f, 1.0f, kFade);
                }
                StorePlayClick();
                break;
            case STORE_PHONE_ENTRY_PRIVACY:
                if (n->code == 7) OpenLink(STORE_PHONE_PRIVACY);
                break;
            case STORE_PHONE_ENTRY_SUPPORT:
                if (n->code == 7) OpenLink(STORE_PHONE_SUPPORT);
                break;
            case STORE_PHONE_ENTRY_TERMS:
                if (n->code == 7) OpenLink(STORE_PHONE_TERMS);
                break;
        }
    }

    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        const float half = FrGetFontHeight(frameId) / 2;
        float top = m->clientHeight - half;
        for (uint32_t id :
             {uint32_t(STORE_PHONE_ENTRY_NAME), uint32_t(STORE_PHONE_ENTRY_PRICE),
              uint32_t(STORE_PHONE_ENTRY_DETAILS), uint32_t(STORE_PHONE_ENTRY_HELP), 11u,
              uint32_t(STORE_PHONE_ENTRY_CODE), 12u, uint32_t(STORE_PHONE_ENTRY_SUBMIT)}) {
            const FrameId f = Child(id);
            // Skipping hidden children keeps the column closed up: for method 1 the help link
            // leaves no gap between the details and text 11.
            if (!FrIsShown(f)) continue;
            const FrSize s = FrMeasure(f, FrSize{m->clientWidth - 2 * half, 10000});
            // The other children are stretched to the full width so that their text can wrap,
            // while the submit button keeps its measured width.
            const float width =
                id == STORE_PHONE_ENTRY_SUBMIT ? s.width : m->clientWidth - 2 * half;
            FrSetPosition(f, FrPoint{half, top - s.height}, FrSize{width, s.height});
            top -= s.height + half;
        }
        // The three links share one line at the bottom, placed left to right, each starting a full
        // line height after the end of the one before.
        float x = half;
        for (uint32_t id :
             {STORE_PHONE_ENTRY_TERMS, STORE_PHONE_ENTRY_PRIVACY, STORE_PHONE_ENTRY_SUPPORT}) {
            const FrameId f = Child(id);
            const FrSize s = FrMeasure(f, FrSize{m->clientWidth, 10000});
            FrSetPosition(f, FrPoint{x, half}, s);
            x += s.width + 2 * half;
        }
    }
    void OnMeasure(FrWord w) override {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        if (!m) return;
        m->size[0] = 575;
        m->size[1] = 406;
    }
};

// ---- Page ---------------------------------------------------------------------------

class CStorePhonePageObj final : public UiCtlInstance {
public:
    // Indexed by child id 0 to 3, buttons first and then panels, with x at [0] and y at [1].
    StoreSpring springs[4][2] = {};
    uint32_t code = kCodeNone;
    uint32_t method = kMethodNone;

    FrameId Child(uint32_t id) const { return FrGetChild(frameId, id); }

    void OnCreate(FrWord) override {
        for (uint32_t m = 0; m < 2; ++m) {
            FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, STORE_PHONE_METHOD0 + m, CStorePhoneMethod,
                     m, nullptr);
            FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, STORE_PHONE_PANEL0 + m, CStorePhoneEntry,
                     m, nullptr);
        }
        for (auto& pair : springs)
            for (StoreSpring& s : pair) s = {0.25f, 0, 0, 0};
        for (uint32_t m : {uint32_t(FR_MSG_UPDATE), uint32_t(FR_MSG_PLATFORM_EVENT),
                           uint32_t(StoreEvtPhoneProduct)})
            FrSubscribe(frameId, m);
        const StoreCart* cart = pPhoneCart();
        code = cart ? StoreCartGetPhoneCode(cart) : kCodeNone;
        SetUp(cart ? StoreCartGetPhoneProduct(cart) : STORE_PRODUCT_NONE);
    }

    FrSize Size() const {
        FrSize size{};
        FrGetGeometry(frameId, nullptr, &size, nullptr, nullptr);
        return size;
    }
    // Sets where a child should go. With jump the current value is moved too, so the child is
    // there at once; without it OnUpdate lets the child glide from where it is.
    void Place(uint32_t child, float x, float y, bool jump) {
        for (uint32_t k = 0; k < 2; ++k) {
            springs[child][k].target = k ? y : x;
            if (jump) springs[child][k].value = springs[child][k].target;
        }
    }
    // Method buttons above the page, panels below it.
    void ResetPositions() {
        // Jumps to the start positions and then sets new targets for the buttons, which makes them
        // slide in. At width 900 the buttons stand at x 197 and 494, so their 200-wide frames are
        // centred on about one and two thirds of the page. Panels wait at y -406, exactly their
        // own height below the bottom edge.
        const FrSize s = Size();
        Place(STORE_PHONE_METHOD0, 0.33f * s.width - 100, -100, true);
        Place(STORE_PHONE_METHOD1, 0.66f * s.width - 100, -100, true);
        for (uint32_t p : {STORE_PHONE_PANEL0, STORE_PHONE_PANEL1})
            Place(p, (s.width - 575) / 2, -406, true);
        const float y = s.height - 128 - 3 * FrGetFontHeight(frameId);
        Place(STORE_PHONE_METHOD0, 0.33f * s.width - 100, y, false);
        Place(STORE_PHONE_METHOD1, 0.66f * s.width - 100, y, false);
    }

    void SetUp(uint32_t product) {
        const StoreCart* cart = pPhoneCart();
        const uint32_t offered =
            cart && product < STORE_PRODUCT_NONE ? StoreProductHasPhonePrice(cart, product) : 0;
        // Forgetting the method first lets the player choose the same one again for a new product,
        // since Choose ignores a method that is already set.
        method = kMethodNone;
        ResetPositions();
        if (!offered) Choose(1);
        for (uint32_t m = 0; m < 2; ++m) FrEnable(Child(STORE_PHONE_METHOD0 + m), offered);
        code = cart ? StoreCartGetPhoneCode(cart) : kCodeNone;
        if (!cart || product >= STORE_PRODUCT_NONE) return;
        for (uint32_t m = 0; m < 2; ++m) {
            // The record is built on the stack and sent to the button and the panel of the same
            // method, so both show the same price. A regular price of 0 is passed along with the
            // four amounts.
            StorePriceRecord r{};
            const float* prices =
                StorePriceGet(m ? STORE_PRICE_PHONE2 : STORE_PRICE_PHONE1, product);
            for (uint32_t c = 0; c < 4; ++c) r.amount[c] = prices[c];
            r.currency = cart->currency;
            r.regular = 0;
            FrSendMsg(Child(STORE_PHONE_METHOD0 + m), STORE_PHONE_METHOD_MSG_PRICE,
                      reinterpret_cast<FrWord>(&r), 0);
            FrSendMsg(Child(STORE_PHONE_PANEL0 + m), STORE_PHONE_ENTRY_MSG_PRICE,
                      reinterpret_cast<FrWord>(&r), 0);
        }
    }

    void Choose(uint32_t m) {
        // Pressing the method that is already chosen sends no second query.
        if (m == method) return;
        method = m;
        if (m == kMethodNone) {
            ResetPositions();
            return;
        }
        // The flag is the reverse of the method number: method 0 sends 1 and method 1 sends 0. The
        // purchase request uses the same mapping.
        g_phone.query(code, m == 0 ? 1 : 0);
        // The page stays disabled until OnDetails runs, which enables it for failed answers as
        // well.
        FrEnable(frameId, 0);
        // An older wait box is destroyed first so that two frames do not share the same child id.
        if (const FrameId old = Child(STORE_PHONE_WAIT)) FrDestroy(old);
        const FrameId box = FrCreate(frameId, FRAME_STYLE_MODAL | FRAME_STYLE_TOPLEVEL,
                                     STORE_PHONE_WAIT, CtlTextProc, 0, nullptr);
        FrPushHandler(box, UiCtlDlg, 0);
        CtlTextSetText(box, TextEncodeId(41250));
    }

    // The page is enabled and the wait box removed before the answer is examined, so an error
    // cannot leave the page locked. A refused answer goes to the parent as a pointer to its
    // status, which is valid during that call.
    void OnDetails(const void* answer, uint32_t size) {
        FrEnable(frameId, 1);
        if (const FrameId wait = Child(STORE_PHONE_WAIT)) FrDestroy(wait);
        StorePhoneDetails d{};
        if (!StorePhoneReadDetails(answer, size, &d)) {
            FrNotifyParent(frameId, 6, reinterpret_cast<FrWord>(&d.status), 0);
            return;
        }
        // SetUp may have cleared the method while the query was running. Such a late answer has no
        // panel to go to.
        if (method > 1) return;
        const FrSize s = Size();
        // Child ids are 2 and 3 for the panels: method 0 gives shown 2 and other 3, method 1 gives
        // shown 3 and other 2.
        const uint32_t shown = STORE_PHONE_PANEL0 + method, other = STORE_PHONE_PANEL1 - method;
        // Both buttons leave sideways at their present height. At x -250 a 200-wide button is
        // fully past the left edge, and the other one stops 50 units beyond the right edge.
        Place(STORE_PHONE_METHOD0, -250, springs[0][1].target, false);
        Place(STORE_PHONE_METHOD1, s.width + 50, springs[1][1].target, false);
        Place(other, (s.width - 575) / 2, -406, false);
        Place(shown, (s.width - 575) / 2, (s.height - 406) / 2, false);
        FrShow(Child(shown), 1);
        // Reset comes before the details so that the panel does not show a code typed for an
        // earlier query.
        FrSendMsg(Child(shown), STORE_PHONE_ENTRY_MSG_RESET, 0, 0);
        FrSendMsg(Child(shown), STORE_PHONE_ENTRY_MSG_DETAILS, reinterpret_cast<FrWord>(&d), 0);
    }

    void OnPlatformEvent(FrWord w) override {
        const auto* m = reinterpret_cast<const FrPlatformEventMsg*>(w);
        // The first word is the event, the third the size of the record that follows in rest. That
        // size is passed on so that StorePhoneReadDetails can check it before reading.
        if (m && m->words[0] == GC_EVENT_PHONE_CONFIRM) OnDetails(m->rest, m->words[2]);
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        // Child ids 0 and 1 are the buttons, 2 and 3 the panels, and the wait box with id 4 falls
        // through both branches. A button's code 6 is a question: the answer, 1 for the chosen
        // method, is written through word2.
        if (n->childId <= STORE_PHONE_METHOD1) {
            if (n->code == 7) Choose(n->childId);
            if (n->code == 6 && n->word2)
                *reinterpret_cast<uint32_t*>(n->word2) = n->childId == method ? 1 : 0;
        } else if (n->childId <= STORE_PHONE_PANEL1 && n->code == 6 && n->word1) {
            // Only a real item code is sent.
            if (code >= kCodeNone) {
                LogPrintfA(kLogError, "Store: no phone product to pay for");
                return;
            }
            g_phone.purchase(code, n->childId == STORE_PHONE_PANEL0 ? 1 : 0, 1,
                             reinterpret_cast<const char16_t*>(n->word1));
        }
    }

    // Positions are written on each update even when the springs rest, so the panels and buttons
    // are placed here and not in a layout handler.
    void OnUpdate(FrWord w) override {
        const float dt = StorePageSeconds(w);
        for (uint32_t i = 0; i < 4; ++i) {
            StoreSpringStep(&springs[i][0], dt);
            StoreSpringStep(&springs[i][1], dt);
            const FrameId f = Child(i);
            const FrSize s =
                i < 2 ? FrSize{200, 128 + 3 * FrGetFontHeight(frameId)} : FrSize{575, 406};
            FrSetPosition(f, FrPoint{springs[i][0].value, springs[i][1].value}, s);
        }
    }
};

template <class T>
T* pPhoneObj(FrameMsg* msg) {
    // The instance slot is empty before the object is created and after it is gone. Returning null
    // then lets the callers pass the message to UiCtlInstanceProc.
    return msg->instance && *msg->instance ? UiCtlInstanceGet<T>(msg) : nullptr;
}

}  // namespace

// Checks the size before touching the record, so a short answer ends with GC_CATALOG_OVERFLOW and
// empty strings. A nonzero status from the server is kept as it is and also returns 0.
uint32_t StorePhoneReadDetails(const void* answer, uint32_t size, StorePhoneDetails* out) {
    *out = StorePhoneDetails{};
    out->country = -1;
    if (!answer || size < sizeof(GcPhoneConfirmRecord)) {
        LogPrintfA(kLogError, "Store: phone details of %u bytes refused", size);
        out->status = GC_CATALOG_OVERFLOW;
        return 0;
    }
    const auto* bytes = static_cast<const uint8_t*>(answer);
    uint32_t words[2];
    std::memcpy(words, bytes, sizeof(words));
    out->status = words[0];
    if (words[0] != 0) return 0;
    if (words[1] >= 4) {
        LogPrintfA(kLogError, "Store: phone details with word 1 = %u refused", words[1]);
        out->status = GC_CATALOG_OVERFLOW;
        return 0;
    }
    // The fields follow one another: 12 plus 8 bytes gives 20, plus 40 gives 60, plus 32 ends at
    // 92. details1 comes before details0 in the record.
    pField(out->countryCode, bytes + 12, 4);
    pField(out->details1, bytes + 20, 20);
    pField(out->details0, bytes + 60, 16);
    if (StrCmpW(out->countryCode, u"GB") == 0) out->country = 0;
    if (StrCmpW(out->countryCode, u"DE") == 0) out->country = 1;
    return 1;
}

// A null host clears the setting, and so does an empty one. The text is copied, so the caller's
// buffer is not needed afterwards.
void StorePhoneSetProviderHost(const char16_t* host) {
    g_host[0] = 0;
    if (host) StrCopyW(g_host, host, 128);
}

int32_t StorePhoneProductIndex(uint32_t product) {
    // Six products share column 0. Products 49 to 53 follow by subtraction, so 49 gives 3 and 53
    // gives 7, the last column.
    if (product >= 37 && product <= 42) return 0;
    switch (product) {
        case 19:
            return 1;
        case 55:
            return 2;
        case 49:
        case 50:
        case 51:
        case 52:
        case 53:
            return int32_t(product) - 46;
    }
    return -1;
}

// The country outranks the method: country 1 gives row 2 for both methods, and other values, -1
// included, give the method's own row.
uint32_t StorePhoneLinkRow(int32_t country, uint32_t method) {
    return country == 1 ? 2 : (method ? 1 : 0);
}

uint32_t StorePhoneLinkAddress(uint32_t table, uint32_t row, uint32_t productIndex, char16_t* out,
                               uint32_t chars) {
    // Terminates the buffer before the checks, so a caller with room for at least one character
    // gets an empty string on failure.
    if (chars) out[0] = 0;
    if (table > 2 || row > 2 || productIndex > 7 || !g_host[0] || !chars) return 0;
    const uint32_t id = kLinkIds[row][productIndex];
    if (!id) return 0;
    // Product 51 has column 51 - 46 = 5, and for country 1 the row is 2, so the id is 2127. With
    // the privacy table the address is the host, then /privacy.aspx?PaywinID=2127&langID=2.
    StrPrintfW(out, chars, u"%s/%s?PaywinID=%u%s", g_host, kLinkPaths[table], id,
               row == 2 ? u"&langID=2" : u"");
    return out[0] ? 1 : 0;
}

void StorePhoneSetRequests(const StorePhoneRequests* r) {
    // Starting from the defaults means that a replacement from an earlier call does not survive
    // when the new set leaves that member null.
    g_phone = kDefaultPhoneRequests;
    if (r && r->query) g_phone.query = r->query;
    if (r && r->purchase) g_phone.purchase = r->purchase;
}

uint32_t CStorePhonePage(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CLASS_QUERY) {
        *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlDefProc;
        return 0;
    }
    // Message 64 reads the chosen method. Messages not listed here drop out of the switch to
    // UiCtlInstanceProc.
    if (auto* o = pPhoneObj<CStorePhonePageObj>(msg)) switch (msg->msgId) {
            case StoreEvtPhoneProduct:
                o->SetUp(uint32_t(w));
                return 0;
            case 64:
                return o->method;
        }
    return UiCtlInstanceProc<CStorePhonePageObj>(msg, w, l);
}

uint32_t StorePhonePageGetMethod(FrameId page) {
    // The handler test matters because number 64 has other meanings for other frames: a method
    // button takes it as a price and an entry panel as a reset.
    if (!FrIsValid(page) || !FrHasHandler(page, CStorePhonePage)) return kMethodNone;
    return FrSendMsg(page, 64, 0, 0);
}

uint32_t CStorePhoneMethod(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == STORE_PHONE_METHOD_MSG_PRICE) {
        // The price pointer is forwarded to the price text in child 2 without being kept here.
        if (auto* o = pPhoneObj<CStorePhoneMethodObj>(msg); o && w)
            FrSendMsg(FrGetChild(msg->frameId, 2), STORE_PRICE_MSG_SET, w, 0);
        return 0;
    }
    return UiCtlInstanceProc<CStorePhoneMethodObj>(msg, w, l);
}

uint32_t CStorePhoneEntry(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CLASS_QUERY) {
        *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlDefProc;
        return 0;
    }
    // A finished purchase and the page's own reset message lead to the same Reset. Both entry
    // panels subscribe to the event, so the hidden one is cleared too.
    if (auto* o = pPhoneObj<CStorePhoneEntryObj>(msg)) switch (msg->msgId) {
            case STORE_PHONE_ENTRY_MSG_RESET:
            case StoreEvtPurchaseDone:
                o->Reset();
                return 0;
            case STORE_PHONE_ENTRY_MSG_DETAILS:
                if (w) o->Details(reinterpret_cast<const StorePhoneDetails*>(w));
                return 0;
            case STORE_PHONE_ENTRY_MSG_PRICE:
                if (w) o->Price(reinterpret_cast<const StorePriceRecord*>(w));
                return 0;
        }
    return UiCtlInstanceProc<CStorePhoneEntryObj>(msg, w, l);
}

uint32_t CStorePhoneHelp(FrameMsg* msg, FrWord w, FrWord l) {
    return UiCtlInstanceProc<CStorePhoneHelpObj>(msg, w, l);
}

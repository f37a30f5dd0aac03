// The store root: its page table, its states and their transitions, the
// store's requests and the handling of their answers, and the backdrop's
// theme and springs.
#include "Products/Zv/Store/Store.h"
#include "Products/Zv/Store/StoreHooks.h"

#include <new>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Engine/Controls/CtlMsgDlg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/TextApi.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/sound/SndMusic.h"
#include "Products/Zv/Store/StoreCart.h"
#include "Products/Zv/Store/StoreCtl.h"
#include "Products/Zv/Store/StoreFile.h"
#include "Products/Zv/Store/StoreOrder.h"
#include "Products/Zv/Store/StorePages.h"
#include "Products/Zv/Store/StorePhone.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiError.h"
#include "Products/Zv/Ui/UiInterfaceState.h"
#include "Products/Zv/Ui/UiWait.h"
#include "client/game/MsCli.h"
#include "client/net/GcApi.h"

namespace {

constexpr uint32_t kStyleDecorated = 0x80;
// The root's own class message: fills a StoreRootView.
constexpr uint32_t kMsgView = 64;
constexpr float kFade = 0.25f;
// Stands for no link. SetForward stores it as 0xFFFFFFFF and Forward() reads it back as a negative
// number, which is why the link getters return int32_t and the callers test for values below zero.
constexpr int32_t kNone = -1;
constexpr uint32_t kFileLogo = 134737, kFileTopBar = 200563;
constexpr uint32_t kTextLogo = 33141, kTextWarning = 40542, kTextWait = 41250;
constexpr uint32_t kTextTimeout = 41252, kTextLeave = 38537;

// The requests: the server client's calls where the store's table has none.
StoreRequestHooks pRequests() {
    // The table is read anew on every call, so a changed hook counts from the next request on.
    // Each entry falls back on its own, which lets a table replace a single call. The initialisers
    // are positional and must keep the field order of StoreRequestHooks.
    const StoreRequestHooks& h = StoreGetHooks().requests;
    return {h.open ? h.open : GcStoreOpen,
            h.getCatalog ? h.getCatalog : GcStoreGetCatalog,
            h.getCatalogUnlinked ? h.getCatalogUnlinked : GcStoreGetCatalogUnlinked,
            h.purchase ? h.purchase : GcStorePurchase,
            h.close ? h.close : GcStoreClose,
            h.createAccount ? h.createAccount : GcStoreCreateAccount,
            h.linkAccount ? h.linkAccount : GcStoreLinkAccount};
}

// ---- Button and small children ------------------------------------------------------

template <uint32_t Text, uint32_t Flag>
uint32_t pButton(FrameMsg* msg, FrWord w, FrWord l) {
    // Only the class query is answered here: it names UiCtlBtn as the base and passes the encoded
    // label as its create parameter. Everything else goes to FrDefProc. The template arguments
    // give each label and flag pair a procedure of its own, so a page table row needs no extra
    // data.
    if (msg->msgId == FR_MSG_CLASS_QUERY) {
        auto* info = reinterpret_cast<FrameClassInfo*>(w);
        *info->baseProc = UiCtlBtn;
        *info->style |= 0x8000 | Flag;
        *info->baseCreateParam = reinterpret_cast<FrWord>(TextEncodeId(Text));
        return 0;
    }
    return FrDefProc(msg, w, l);
}

uint32_t pWarning(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CLASS_QUERY) {
        auto* info = reinterpret_cast<FrameClassInfo*>(w);
        *info->baseProc = CtlTextProc;
        *info->baseCreateParam = reinterpret_cast<FrWord>(TextEncodeId(kTextWarning));
        return 0;
    }
    return FrDefProc(msg, w, l);
}

void pPaintTexture(FrameId frame, uint32_t file, uint32_t w, uint32_t h, uint32_t layer) {
    FrSize size{};
    // The quad covers the whole frame at its present size, while the texture size stays fixed by
    // the caller, so the picture stretches with the frame.
    FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
    const float rect[4] = {0, 0, size.width, size.height};
    char16_t name[4] = {};
    FileMakeName(file, name);
    const uint32_t tex[2] = {w, h}, origin[2] = {0, 0};
    FrContentAddTexture(frame, rect, name, tex, origin, tex, 7, 18, layer, nullptr);
}

uint32_t pLogo(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            const FrameId text = FrCreate(msg->frameId, 0x1300, 0, CtlTextProc, 0, nullptr);
            CtlTextSetText(text, TextEncodeId(kTextLogo));
            break;
        }
        case FR_MSG_PAINT:
            if (StorePaintLayers(w) & 1) pPaintTexture(msg->frameId, kFileLogo, 512, 128, 1);
            break;
        case FR_MSG_MOUSE_DOWN:
            // Only a press whose first data word is 0 counts as a click on the logo. It returns at
            // once and FrDefProc never sees it; other presses fall through to the default
            // handling.
            if (w && *reinterpret_cast<const uint32_t*>(w) == 0) {
                FrNotifyParent(msg->frameId, FR_NOTIFY_ACTIVATED, 0, 0);
                StorePlayClick();
                return 0;
            }
            break;
    }
    return FrDefProc(msg, w, l);
}

uint32_t pTopBar(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_PAINT && (StorePaintLayers(w) & 1))
        pPaintTexture(msg->frameId, kFileTopBar, 256, 8, 0);
    return FrDefProc(msg, w, l);
}

// The row index is also the child id: Rebuild creates row n as child n, and the STORE_CHILD ids
// find the pages again, so rows can't be reordered or inserted without changing those ids. Bit n
// of the mask shows the page in state n. For instance 0x600 has bits 9 and 10, the two shop
// states, and 0x7FF & ~0x100 is every state from 0 to 10 except 8, the start state.
const StorePageDef kPages[STORE_PAGE_COUNT] = {
    {u"BtnCancel", pButton<24, 0x800>, 0x30, 1, 0, 0, 0, 0},
    {u"BtnNext", pButton<28, 0x1000>, 0x18, 1, 0, 0, 1, 0},
    {u"BtnPrev", pButton<27, 0x800>, 0x4d, 1, 0, 0, 0, 0},
    {u"BtnShopPrev", pButton<27, 0x800>, 0x600, 1, 0, 0, 0, 0},
    {u"Categories", CStoreCategoryBar, 0x680, 2, 0, 0, 0, 0},
    {u"Checkout", CStoreCheckout, 0x1, 0, 0, 1, 0, 1},
    {u"CheckoutNext", pButton<37736, 0x1000>, 0x1, 0, 0, 0, 1, 0},
    {u"Confirm", CStoreConfirm, 0x2, 0, 0, 1, 0, 1},
    {u"CreateLogin", CStoreCreateLogin, 0x4, 0, 0, 1, 0, 1},
    {u"CreateNew", CStoreCreateAccount, 0x8, 0, 0, 1, 0, 1},
    {u"NewNext", pButton<28, 0x1000>, 0x4, 0, 0, 0, 1, 0},
    {u"LinkExisting", CStoreLinkAccount, 0x30, -1, 0, 1, 0, 1},
    {u"LoginNext", pButton<28, 0x1000>, 0x20, 1, 0, 0, 1, 0},
    {u"Logo", pLogo, 0x7FF & ~0x100u, 5, 0, 0, 0, 0},
    {u"PhonePayment", CStorePhonePage, 0x40, 1, 0, 1, 0, 0},
    {u"Promo", CStorePromoPage, 0x80, 2, 0, 1, 0, 0},
    {u"NavBar", CStoreNavBar, 0x780, 4, 0, 0, 0, 0},
    {u"StartPage", CStoreStartPage, 0x100, 1, 0, 1, 0, 0},
    {u"Store", CStoreProductPage, 0x600, 0, 0, 0, 0, 0},
    {u"TopBar", pTopBar, 0x780, -1, 0, 0, 0, 0},
    {u"Warning", pWarning, 0x641, 0, 0, 0, 0, 0},
};

// Indexed by state. A null entry means that the state has no form of its own and keeps the base
// form that Rebuild sets first.
const char16_t* const kForms[STORE_STATE_COUNT] = {u"Store-Checkout",
                                                   nullptr,
                                                   u"Store-CreateNew",
                                                   u"Store-CreateNew",
                                                   u"Store-Link",
                                                   u"Store-Link",
                                                   u"Store-PhonePay",
                                                   nullptr,
                                                   nullptr,
                                                   nullptr,
                                                   nullptr};

// ---- The backdrop's themes ----------------------------------------------------------

struct ThemeRow {
    // Index into the root's five weights; ThemeUpdate drives that one towards 1 and the others
    // towards 0.
    uint32_t model;
    float r, g, b;
};
// One row for each state, in state order. These rows carry no music, so StoreThemeFor returns 0
// for it and the current music plays on.
const ThemeRow kStateThemes[STORE_STATE_COUNT] = {{0, 4, 16, 97},  {4, 95, 66, 22}, {0, 42, 41, 71},
                                                  {0, 4, 16, 97},  {0, 0, 51, 153}, {0, 37, 75, 43},
                                                  {0, 0, 51, 153}, {2, 60, 25, 39}, {0, 77, 37, 26},
                                                  {1, 95, 66, 22}, {4, 37, 75, 43}};

// The product family of a shown product: 0-3, or -1 for none.
int32_t pProductFamily(uint32_t p) {
    // The result is an index into kProductThemes. Products in the gaps, such as 18 to 26, 30 and
    // 37 to 42, have no family and leave the state's own theme in force, as does every number
    // above 48.
    if (p <= 6 || p == 27 || (p >= 31 && p <= 36) || (p >= 43 && p <= 48)) return 0;
    if ((p >= 7 && p <= 13) || p == 28) return 1;
    if (p == 14 || p == 15 || p == 29) return 2;
    if (p == 16 || p == 17) return 3;
    return -1;
}
// Indexed by family, and the model number is not the family number: product 14 is family 2, whose
// row selects model 3 and the colour 113, 63, 106, while family 3 selects model 2.
const StoreTheme kProductThemes[4] = {{0, {4, 16, 97}, 0xa916deda},
                                      {1, {95, 66, 22}, 0x41bdbc26},
                                      {3, {113, 63, 106}, 0x6838b489},
                                      {2, {60, 25, 39}, 0xf1145736}};

// ---- The root object ----------------------------------------------------------------

class CStoreRootObj final : public UiCtlInstance {
public:
    StoreCart cart;
    // Holds the current state together with a forward and a back link for each state. It starts at
    // the link choice, but nothing is drawn from it until the first catalogue arrives.
    UiInterfaceState pages{STORE_STATE_COUNT, StoreStateLinkChoice};
    // Kept from the create record because SendOpen needs it again when the opening request is
    // retried.
    uint32_t openWord = 0;
    // A one-time wish to start on the promotion; OnCatalog clears it after use, so a later
    // catalogue doesn't bring the promotion up again.
    uint32_t openPromotion = 0;
    // 0 means no linked account, 1 that a create or link request has been sent, and 2 that the
    // account is linked. The value 1 lasts until the next accepted catalogue, which uses it to
    // pick the page to open.
    uint32_t accountLink = 0;
    // Remembers whether the link page last reported its fields as complete, so that coming back to
    // the login state can restore the forward button.
    uint32_t linkFieldsComplete = 0;
    // Set when the user came to the link pages through a phone product, so that OnCatalog
    // continues with the phone page and not with the checkout.
    uint32_t phoneIntent = 0;
    uint32_t shownProduct = STORE_PRODUCT_NONE;
    // Stays 0 until the first Rebuild. Cart events and file requests are ignored before that.
    uint32_t built = 0;
    // Each spring lists its smoothing time, value, target and velocity. With 0.25 s the models
    // blend faster than the colour, which takes 1 s.
    StoreSpring weights[5] = {
        {0.25f, 0, 0, 0}, {0.25f, 0, 0, 0}, {0.25f, 0, 0, 0}, {0.25f, 0, 0, 0}, {0.25f, 0, 0, 0}};
    float colour[3] = {1, 0, 0}, colourTarget[3] = {1, 0, 0}, colourVelocity[3] = {0, 0, 0};

    ~CStoreRootObj() {
        // Close() only fades the frame and tells the parent; the files, the server side and the
        // music are let go here, when the object is destroyed.
        StoreFileReleaseAll();
        pRequests().close();
        SndSetMusicState(4, STORE_MUSIC_CLOSED);
    }

    FrameId Child(uint32_t id) const { return FrGetChild(frameId, id); }
    uint32_t State() const { return pages.current; }
    // The store's forward link is the entry's first link, its back link the second.
    int32_t Forward() const { return UiInterfaceStateGetPrev(&pages); }
    int32_t Back() const { return UiInterfaceStateGetNext(&pages); }

    void OnCreate(FrWord arg) override {
        // The argument points to a word that holds the record's address. When either the argument
        // or that address is null, a default record is used. The fields are copied, so the record
        // isn't needed after this call.
        const auto* record =
            arg ? reinterpret_cast<const StoreCreateRecord*>(*reinterpret_cast<const FrWord*>(arg))
                : nullptr;
        const StoreCreateRecord r = record ? *record : StoreCreateRecord{};
        openWord = r.openWord;
        openPromotion = r.openPromotion;
        StoreCartSetEntryFlags(&cart, r.entryFlags);
        for (uint32_t m :
             {uint32_t(FR_MSG_TIME_TICK), uint32_t(FR_MSG_LOCALE_CHANGED),
              uint32_t(FR_MSG_PLATFORM_EVENT), uint32_t(FR_MSG_UPDATE), STORE_EVT_GAME_CLOSE,
              uint32_t(StoreEvtCartAdded), uint32_t(StoreEvtShowGroup), uint32_t(StoreEvtGetCart),
              uint32_t(StoreEvtShowProduct), uint32_t(StoreEvtPhoneProduct), uint32_t(StoreEvtBusy),
              uint32_t(StoreEvtCartRemoved), uint32_t(StoreEvtShowPromo),
              uint32_t(StoreEvtCartQuantity), uint32_t(FR_MSG_RENDER)})
            FrSubscribe(frameId, m);
        // Sent last, once the cart has its entry flags and the root is subscribed to the platform
        // events that carry the answer.
        SendOpen();
    }

    void SendOpen() {
        // A retry comes through here too, so a wait box that is still up is destroyed before a new
        // one takes its child id.
        if (const FrameId old = Child(STORE_CHILD_NET_WAIT)) FrDestroy(old);
        FrCreate(frameId, 0, STORE_CHILD_NET_WAIT, DlgNetCancel, 0, nullptr);
        pRequests().open(openWord);
    }

    // ---- Page state ----

    void Rebuild() {
        built = 1;
        const uint32_t state = State();
        ASSERT(state < STORE_STATE_COUNT);
        ThemeUpdate();
        // Pages are created the first time a state needs them and then kept. Leaving a state only
        // fades them out and disables them, so typed fields and page contents are still there
        // later; CreateAccount relies on this to read a page that is no longer shown.
        for (uint32_t id = 0; id < STORE_PAGE_COUNT; ++id) {
            const StorePageDef& row = kPages[id];
            FrameId child = Child(id);
            if (row.stateMask & (1u << state)) {
                if (!child) {
                    child = FrCreate(frameId, row.createStyle, id, row.procedure, 0, row.name);
                    FrSetZOrder(child, row.zOrder);
                    FrFadeAlpha(child, 4, 0.0f, 1.0f, kFade);
                    if (row.decorate) FrPushHandler(child, StoreFrameDecorate, 0);
                } else {
                    // Fading from the present alpha and not from 0 keeps a page that is already
                    // visible from flickering, since Rebuild also runs when only a link has
                    // changed.
                    FrFadeAlpha(child, 0, FrGetAlpha(child), 1.0f, kFade);
                }
                if (row.takeFocus) {
                    // Focus moves only when it lies outside the page. A field that reports a
                    // change can cause a Rebuild through SetForward, and taking the focus each
                    // time would pull the user out of that field.
                    const FrameId focus = FrGetFocus();
                    if (!FrIsAncestorOf(child, focus)) FrSetFocus(child);
                }
                // A button that needs a forward link is disabled while there is none. Any other
                // value enables it, including the marker, which names no state to go to.
                FrEnable(child, row.needsForward && Forward() == kNone ? 0 : 1);
            } else if (child) {
                FrFadeAlpha(child, 0, FrGetAlpha(child), 0.0f, kFade);
                FrEnable(child, 0);
            }
        }
        if (state == StoreStateLinkChoice || state == StoreStateLinkLogin)
            FrBroadcast(StoreEvtLinkShown, 0, 0);
        // The base form goes first and the state's own form is laid over it, so states with a null
        // entry end up with the base layout alone.
        FrSetForm(frameId, u"Store-Base");
        if (kForms[state]) FrSetForm(frameId, kForms[state]);
        FrInvalidate(frameId);
    }

    void SwitchTo(uint32_t s) {
        // Rebuilds only if the helper reports a change, so switching to the state already shown
        // does nothing. SetForward below has the same guard.
        if (UiInterfaceStateSwitchTo(&pages, s)) Rebuild();
    }
    void SetForward(int32_t f) {
        if (Forward() == f) return;
        UiInterfaceStateSetPrev(&pages, uint32_t(f));
        Rebuild();
    }
    void GoForward() {
        const int32_t f = Forward();
        // No link and values outside the state table are refused here, so a stray call can't make
        // Rebuild index past its tables.
        if (f < 0 || uint32_t(f) >= STORE_STATE_COUNT) return;
        UiInterfaceStateGoBack(&pages);
        Rebuild();
    }
    void GoBack() {
        const int32_t b = Back();
        if (b < 0 || uint32_t(b) >= STORE_STATE_COUNT) return;
        UiInterfaceStateGoNext(&pages);
        Rebuild();
        // The cart may have changed while another page was up, so the shop's forward link and the
        // nav bar are brought up to date on return.
        if (State() == StoreStateShop0 || State() == StoreStateShop1) Refresh();
    }
    void MakeCurrent(uint32_t s) { UiInterfaceStateSetCurrent(&pages, s); }

    // ---- Refresh from the cart ----

    void Refresh() {
        const uint32_t state = State();
        const FrameId nav = Child(STORE_CHILD_NAV_BAR);
        // With a usable cart the forward link depends on the account: a linked one leads to the
        // checkout, any other to the link choice. On the checkout page itself only the page is
        // told to refresh, because there the forward link reports whether its fields are complete.
        if (StoreCartIsUsable(&cart)) {
            if (state == StoreStateCheckout) {
                FrSendMsg(Child(STORE_CHILD_CHECKOUT), 65, 0, 0);
                return;
            }
            // States are ordered so that the start page and both shops come last. Everything below
            // them is an account, payment or promotion page whose links must not be touched here.
            if (state < StoreStateStart) return;
            if (nav) FrSendMsg(nav, STORE_NAV_MSG_USABLE, 1, 0);
            if (accountLink != 2) {
                linkFieldsComplete = 0;
                if (const FrameId link = Child(STORE_CHILD_LINK_EXISTING))
                    FrSendMsg(link, 64, 0, 0);
                SetForward(StoreStateLinkChoice);
            } else {
                SetForward(StoreStateCheckout);
            }
            return;
        }
        if (state == StoreStateCheckout) {
            // An emptied cart leaves the checkout, while one that is unusable for another reason
            // stays there. The forward link is cleared after this step, so it belongs to whichever
            // state is then current.
            if (cart.lines.Empty()) GoBack();
            if (const FrameId page = Child(STORE_CHILD_CHECKOUT)) FrSendMsg(page, 65, 0, 0);
            SetForward(kNone);
            if (nav) FrSendMsg(nav, STORE_NAV_MSG_USABLE, 0, 0);
            return;
        }
        if (state < StoreStateStart) return;
        SetForward(kNone);
        if (const FrameId n = Child(STORE_CHILD_NAV_BAR)) FrSendMsg(n, STORE_NAV_MSG_USABLE, 0, 0);
    }

    // ---- Requests ----

    void WaitBox(uint32_t child, uint32_t style) {
        if (const FrameId old = Child(child)) FrDestroy(old);
        const FrameId box = FrCreate(frameId, style, child, CtlTextProc, 0, nullptr);
        // The handler is pushed on top of a plain text control, which gives the text its dialogue
        // look and behaviour.
        FrPushHandler(box, UiCtlDlg, 0);
        CtlTextSetText(box, TextEncodeId(kTextWait));
    }

    void Purchase() {
        // The root stays disabled until the answer: a success enables it again in OnPurchase, a
        // failure when the user dismisses the error dialogue.
        FrEnable(frameId, 0);
        // The checkout page writes the order; the record is wiped once sent.
        StorePurchaseRecord record{};
        if (const FrameId page = Child(STORE_CHILD_CHECKOUT))
            FrSendMsg(page, STORE_CHECKOUT_MSG_FILL, 0, reinterpret_cast<FrWord>(&record));
        WaitBox(STORE_CHILD_WAIT_PURCHASE, 0x30);
        StorePurchaseSend(&record, pRequests().purchase);
    }

    // Both account pages write their fields; the record is wiped once sent.
    void CreateAccount() {
        FrEnable(frameId, 0);
        StoreAccountRecord record{};
        // Both pages are asked although only the second is on screen at this point. The first was
        // hidden by Rebuild, not destroyed, and still holds its fields.
        for (uint32_t page : {STORE_CHILD_CREATE_NEW, STORE_CHILD_CREATE_LOGIN})
            if (const FrameId f = Child(page))
                FrSendMsg(f, STORE_ACCOUNT_MSG_WRITE, 0, reinterpret_cast<FrWord>(&record));
        WaitBox(STORE_CHILD_WAIT_ACCOUNT, 0x2030);
        StoreAccountSend(&record, pRequests().createAccount);
        // Marks the request as pending. When the opening answer reports success, OnOpening leaves
        // this 1 alone, and OnCatalog then goes straight on to the payment page.
        accountLink = 1;
    }

    void LinkAccount() {
        FrEnable(frameId, 0);
        StoreLinkRecord record{};
        if (const FrameId f = Child(STORE_CHILD_LINK_EXISTING))
            FrSendMsg(f, STORE_LINK_MSG_READ, 0, reinterpret_cast<FrWord>(&record));
        WaitBox(STORE_CHILD_WAIT_ACCOUNT, 0x30);
        StoreLinkSend(&record, pRequests().linkAccount);
        accountLink = 1;
    }

    void Close() {
        FrEnable(frameId, 0);
        FrFadeAlpha(frameId, 1, 1.0f, 0.0f, kFade);
        FrNotifyParent(frameId, FR_NOTIFY_ACTIVATED, 0, 0);
    }

    void Checkout() {
        phoneIntent = 0;
        if (accountLink != 2) {
            // An unlinked user goes by way of the link pages, and completeness reported on an
            // earlier visit no longer counts.
            linkFieldsComplete = 0;
            SetForward(StoreStateLinkChoice);
            GoForward();
        } else {
            SetForward(StoreStateCheckout);
            GoForward();
            // The page may have been created only by the Rebuild inside GoForward, so it can't be
            // told to refresh any earlier.
            if (const FrameId page = Child(STORE_CHILD_CHECKOUT)) FrSendMsg(page, 65, 0, 0);
        }
    }

    void PhoneIntent() {
        phoneIntent = 1;
        if (accountLink == 2) {
            SetForward(StoreStatePhonePay);
            GoForward();
            return;
        }
        linkFieldsComplete = 0;
        if (const FrameId link = Child(STORE_CHILD_LINK_EXISTING)) FrSendMsg(link, 64, 0, 0);
        SetForward(StoreStateLinkChoice);
        GoForward();
    }

    void ShowGroup(uint32_t group) {
        if (group > 1) return;
        // The promotion is left through its back link first, so that the switch starts from the
        // state behind it. No Rebuild is needed in between, as the switch brings its own.
        if (State() == StoreStatePromo) {
            const int32_t b = Back();
            if (b >= 0 && uint32_t(b) < STORE_STATE_COUNT) UiInterfaceStateGoNext(&pages);
        }
        // Relies on the two shop states being neighbours: group 0 gives Shop0 and group 1 gives
        // Shop1. Larger groups were turned away above.
        SwitchTo(StoreStateShop0 + group);
        Refresh();
        FrBroadcast(StoreEvtShopGroup, group, 0);
    }

    void ShowPromo() {
        MakeCurrent(StoreStatePromo);
        // The back link is set by hand, so leaving the promotion leads to the start page whatever
        // was shown before it.
        UiInterfaceStateSetNextOf(&pages, StoreStatePromo, StoreStateStart);
        Rebuild();
    }

    // ---- Answers ----

    void OnPlatformEvent(FrWord w) override {
        const auto* m = reinterpret_cast<const FrPlatformEventMsg*>(w);
        if (!m) return;
        // The first word is the event id and the third the size of the payload. Each case checks
        // that size and the pointer before casting, because the handlers read the record without
        // further checks.
        const uint32_t id = m->words[0], size = m->words[2];
        switch (id) {
            case GC_EVENT_STORE_VALUE:
                if (size < 4 || !m->rest) return pBad(id);
                OnOpening(static_cast<const uint32_t*>(m->rest));
                break;
            case GC_EVENT_STORE_CATALOG:
                if (size < sizeof(GcCatalogRecord) || !m->rest) return pBad(id);
                OnCatalog(static_cast<const GcCatalogRecord*>(m->rest));
                break;
            case GC_EVENT_STORE_PURCHASE:
            // The phone answer has the same layout as the purchase answer and is handled alike.
            case GC_EVENT_STORE_PHONE:
                if (size < sizeof(GcStoreWordsRecord) || !m->rest) return pBad(id);
                OnPurchase(static_cast<const GcStoreWordsRecord*>(m->rest));
                break;
        }
    }

    static void pBad(uint32_t id) {
        LogPrintfA(kLogError, "Store: answer %u too short, ignored", id);
    }

    void ErrorDialog(uint32_t child, uint32_t kind, const uint32_t* record) {
        if (const FrameId old = Child(child)) FrDestroy(old);
        UiErrorDialogCreate(frameId, child, kind, record);
    }

    void OnOpening(const uint32_t* record) {
        // This answer follows the opening request as well as the account requests, so the wait
        // boxes of both are removed.
        if (const FrameId f = Child(STORE_CHILD_NET_WAIT)) FrDestroy(f);
        if (const FrameId f = Child(STORE_CHILD_WAIT_ACCOUNT)) FrDestroy(f);
        const uint32_t status = record[0];
        // 0 asks for the catalogue of a linked account, and 176 for the one without a link. 11
        // gets a dialogue of its own whose handler offers no retry; every other status gets the
        // one that can repeat the request.
        if (status == 0) {
            pRequests().getCatalog();
            // A pending 1 must survive until the catalogue arrives. Were it overwritten with 2
            // here, OnCatalog would open the start page and the user would lose the way to the
            // payment.
            if (accountLink != 1) accountLink = 2;
        } else if (status == 176) {
            pRequests().getCatalogUnlinked();
            accountLink = 0;
        } else if (status == 11) {
            ErrorDialog(STORE_CHILD_ERROR_OPEN_11, GC_EVENT_STORE_VALUE, record);
        } else {
            ErrorDialog(STORE_CHILD_ERROR_OPEN, GC_EVENT_STORE_VALUE, record);
        }
    }

    void OnCatalog(const GcCatalogRecord* a) {
        if (a->result != 0 || !StoreCatalogIsValid(a)) {
            if (a->result == 0) {
                // Outside the store's tables: never applied, reported as a failure.
                LogPrintfA(kLogError,
                           "Store: catalogue of currency %u, mode %u, %u entries refused",
                           a->second, a->first, a->count);
                // The dialogue takes a record whose first word is the error, so a one-word record
                // is made up for a refusal found on this side.
                const uint32_t failed[1] = {GC_CATALOG_OVERFLOW};
                ErrorDialog(STORE_CHILD_ERROR_CATALOG, GC_EVENT_STORE_CATALOG, failed);
            } else {
                ErrorDialog(STORE_CHILD_ERROR_CATALOG, GC_EVENT_STORE_CATALOG, &a->result);
            }
            return;
        }
        // Applied before any page is built or refreshed, since Refresh judges the cart by it.
        StoreCatalogApply(&cart, a);
        if (accountLink == 1) {
            const uint32_t s = phoneIntent ? StoreStatePhonePay : StoreStateCheckout;
            // The first catalogue must build the pages even if the state doesn't change, hence the
            // test of built.
            if (UiInterfaceStateSwitchTo(&pages, s) || !built) Rebuild();
            // Back from the payment page now leads to the start page and not into the link pages
            // just completed. Rebuild doesn't look at the back link, so setting it afterwards is
            // enough.
            UiInterfaceStateSetNextOf(&pages, s, StoreStateStart);
            accountLink = 2;
        } else {
            if (UiInterfaceStateSwitchTo(&pages, StoreStateStart) || !built) Rebuild();
        }
        if (openPromotion == 1) {
            FrBroadcast(StoreEvtShowPromo, 0, 0);
            openPromotion = 0;
        }
        FrEnable(frameId, 1);
        Refresh();
    }

    void OnPurchase(const GcStoreWordsRecord* a) {
        // The box that StoreEvtBusy puts up uses this same child id, so the answer removes it in
        // either case.
        if (const FrameId f = Child(STORE_CHILD_WAIT_PURCHASE)) FrDestroy(f);
        if (a->result == 0 && !StorePurchaseIsValid(a)) {
            LogPrintfA(kLogError, "Store: purchase answer word 2 = %u refused", a->words[1]);
            const uint32_t failed[1] = {GC_CATALOG_OVERFLOW};
            ErrorDialog(STORE_CHILD_ERROR_PURCHASE, GC_EVENT_STORE_PURCHASE, failed);
            // This path returns early and so sends its own broadcast. Every outcome reports
            // exactly once, with 1 for success and 0 for failure.
            FrBroadcast(StoreEvtPurchaseDone, 0, 0);
            return;
        }
        if (a->result == 0) {
            // The switch comes first because the confirm page may not exist until Rebuild has
            // created it; only then can it be handed the answer.
            SwitchTo(StoreStateConfirm);
            SetForward(STORE_FORWARD_MARKER);
            if (const FrameId page = Child(STORE_CHILD_CONFIRM))
                FrSendMsg(page, 64, reinterpret_cast<FrWord>(a), 0);
            StoreCartSetPurchased(&cart, a);
            MsCliClearChapterMasks();
            FrEnable(frameId, 1);
        } else {
            ErrorDialog(STORE_CHILD_ERROR_PURCHASE, GC_EVENT_STORE_PURCHASE, &a->result);
        }
        FrBroadcast(StoreEvtPurchaseDone, a->result == 0 ? 1 : 0, 0);
    }

    // ---- Children ----

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        const uint32_t state = State();
        // Taken before the switch, so the cases below judge by the state in which the notice
        // arrived, even after they have changed it.
        const bool shop = state == StoreStateShop0 || state == StoreStateShop1;
        switch (n->childId) {
            case STORE_CHILD_BTN_CANCEL:
            case STORE_CHILD_BTN_PREV:
                if (n->code == 6) {
                    GoBack();
                    StorePlayClick();
                }
                break;
            case STORE_CHILD_BTN_NEXT:
                if (n->code == 6) {
                    GoForward();
                    StorePlayClick();
                }
                break;
            case STORE_CHILD_BTN_SHOP_PREV:
                if (n->code == 6) {
                    // Goes to the start page directly, whatever the back link says.
                    SwitchTo(StoreStateStart);
                    StorePlayClick();
                }
                break;
            case STORE_CHILD_CHECKOUT:
                if (state != StoreStateCheckout) break;
                // The page reports through word1 whether it can go on. The marker merely enables
                // the button: in the checkout, login and account creation states that button sends
                // a request and doesn't follow the link. BtnNext, shown in states 3 and 4, is the
                // one that calls GoForward.
                if (n->code == 6) SetForward(n->word1 ? int32_t(STORE_FORWARD_MARKER) : kNone);
                if (n->code == 7) {
                    // A timeout hides the page and leaves one way on: the box's button 5, which
                    // closes the store.
                    FrFadeAlpha(Child(STORE_CHILD_CHECKOUT), 0,
                                FrGetAlpha(Child(STORE_CHILD_CHECKOUT)), 0.0f, kFade);
                    if (const FrameId old = Child(STORE_CHILD_TIMEOUT_BOX)) FrDestroy(old);
                    const FrameId box =
                        FrCreate(frameId, 0x22030, STORE_CHILD_TIMEOUT_BOX, DlgMsgProc, 0, nullptr);
                    FrPushHandler(box, UiCtlDlg, 0);
                    FrSendMsg(box, DLGMSG_SETTEXT,
                              reinterpret_cast<FrWord>(TextEncodeId(kTextTimeout)), 0);
                    FrSendMsg(box, DLGMSG_SETBUTTON5, reinterpret_cast<FrWord>(TextEncodeId(23)),
                              0);
                }
                break;
            case STORE_CHILD_CREATE_LOGIN:
                if (state == StoreStateCreateLogin && n->code == 6)
                    SetForward(n->word1 ? int32_t(STORE_FORWARD_MARKER) : kNone);
                break;
            case STORE_CHILD_CREATE_NEW:
                if (state == StoreStateCreateAccount && n->code == 6)
                    SetForward(n->word1 ? int32_t(StoreStateCreateLogin) : kNone);
                break;
            case STORE_CHILD_NEW_NEXT:
                if (n->code == 6) {
                    CreateAccount();
                    StorePlayClick();
                }
                break;
            case STORE_CHILD_LINK_EXISTING:
                if (n->code == 7) {
                    if (n->word1 == 0) {
                        // The switch must come before SetForward, as the forward link belongs to
                        // the state that is current when it is set.
                        SwitchTo(StoreStateLinkChoice);
                        SetForward(StoreStateCreateAccount);
                    } else {
                        SwitchTo(StoreStateLinkLogin);
                        SetForward(linkFieldsComplete ? int32_t(STORE_FORWARD_MARKER) : kNone);
                    }
                } else if (n->code == 6) {
                    linkFieldsComplete = uint32_t(n->word1);
                    SwitchTo(StoreStateLinkLogin);
                    SetForward(linkFieldsComplete ? int32_t(STORE_FORWARD_MARKER) : kNone);
                }
                break;
            case STORE_CHILD_LOGIN_NEXT:
                if (n->code == 6) {
                    LinkAccount();
                    StorePlayClick();
                }
                break;
            case STORE_CHILD_PHONE_PAYMENT:
                if (n->code == 6) {
                    // Back first, so that the error dialogue appears over the page the user
                    // returns to.
                    GoBack();
                    if (n->word1)
                        ErrorDialog(STORE_CHILD_ERROR_PHONE, GC_EVENT_PHONE_CONFIRM,
                                    reinterpret_cast<const uint32_t*>(n->word1));
                }
                break;
            case STORE_CHILD_STORE:
                if (n->code == 6 && n->word2) {
                    // The product page asks where the cart lies and gets the answer through word2,
                    // in its own coordinates. The rectangle is left, top, right, bottom with y
                    // growing upwards. For 10, 50, 40, 30 the size is 30 by 20; if the lower left
                    // corner 10, 30 maps to 110, 230, the result is 110, 250, 140, 230. Without a
                    // nav bar all four values are 0.
                    float rect[4] = {};
                    const FrameId nav = Child(STORE_CHILD_NAV_BAR);
                    if (nav)
                        FrSendMsg(nav, STORE_NAV_MSG_CART_RECT, 0, reinterpret_cast<FrWord>(rect));
                    const float w = rect[2] - rect[0], h = rect[1] - rect[3];
                    const FrPoint p =
                        nav ? FrMapPoint(nav, FrPoint{rect[0], rect[3]}, Child(STORE_CHILD_STORE))
                            : FrPoint{0, 0};
                    float* out = reinterpret_cast<float*>(n->word2);
                    out[0] = p.x;
                    out[1] = p.y + h;
                    out[2] = p.x + w;
                    out[3] = p.y;
                }
                break;
            case STORE_CHILD_CHECKOUT_NEXT:
                if (n->code == 6) {
                    Purchase();
                    StorePlayClick();
                }
                break;
            case STORE_CHILD_CONFIRM:
                if (n->code == 6) Close();
                if (n->code == 7) {
                    // A new round starts with an empty cart and no forward link. Neither setter
                    // rebuilds the pages, so Rebuild is called once after both.
                    StoreCartClear(&cart);
                    MakeCurrent(StoreStateStart);
                    UiInterfaceStateSetPrev(&pages, UI_INTERFACE_STATE_NONE);
                    Rebuild();
                    if (const FrameId page = Child(STORE_CHILD_STORE)) FrSendMsg(page, 64, 0, 0);
                }
                break;
            case STORE_CHILD_LOGO:
            case STORE_CHILD_PROMO:
                if (n->code != 6) break;
                // The promotion returns along its back link, the shops go to the start page, and
                // in any other state the click has no effect.
                if (state == StoreStatePromo)
                    GoBack();
                else if (shop)
                    SwitchTo(StoreStateStart);
                break;
            case STORE_CHILD_NAV_BAR:
                if (n->code == STORE_NAV_NOTIFY_CHECKOUT) Checkout();
                if (n->code == STORE_NAV_NOTIFY_LEAVE) {
                    // Leaving with goods in the cart asks first; an empty cart closes at once.
                    if (!cart.lines.Empty()) {
                        if (const FrameId old = Child(STORE_CHILD_LEAVE_BOX)) FrDestroy(old);
                        const FrameId box = FrCreate(frameId, 0x95030, STORE_CHILD_LEAVE_BOX,
                                                     DlgMsgProc, 0, nullptr);
                        FrPushHandler(box, UiCtlDlg, 0);
                        FrSendMsg(box, DLGMSG_SETTEXT,
                                  reinterpret_cast<FrWord>(TextEncodeId(kTextLeave)), 0);
                        FrSendMsg(box, DLGMSG_SETBUTTON6,
                                  reinterpret_cast<FrWord>(TextEncodeId(25)), 0);
                        FrSendMsg(box, DLGMSG_SETBUTTON4,
                                  reinterpret_cast<FrWord>(TextEncodeId(26)), 0);
                    } else {
                        Close();
                    }
                }
                break;
            case STORE_CHILD_LEAVE_BOX:
                if (n->code == DLGMSG_NOTIFY_BTN6) {
                    // Agreeing doesn't close the store here. It empties the cart and tells the nav
                    // bar; a leave notice that follows finds the cart empty and closes.
                    StoreCartClear(&cart);
                    if (const FrameId nav = Child(STORE_CHILD_NAV_BAR))
                        FrSendMsg(nav, STORE_NAV_MSG_EMPTIED, 0, 0);
                }
                break;
            case STORE_CHILD_NET_WAIT:
                if (n->code == 7) Close();
                break;
            case STORE_CHILD_TIMEOUT_BOX:
                if (n->code == DLGMSG_NOTIFY_BTN5) Close();
                break;
            case STORE_CHILD_ERROR_OPEN:
                if (n->code == 6) {
                    // On the link pages there is nothing to go back to after a failure, so
                    // dismissing closes the store; elsewhere the root is enabled again.
                    if (state == StoreStateLinkChoice || state == StoreStateLinkLogin)
                        Close();
                    else
                        FrEnable(frameId, 1);
                }
                if (n->code == 7) {
                    // The same dialogue serves three requests, and the state tells which one
                    // failed: account creation, opening or linking.
                    if (state == StoreStateCreateLogin)
                        CreateAccount();
                    else if (state == StoreStateLinkChoice)
                        SendOpen();
                    else if (state == StoreStateLinkLogin)
                        LinkAccount();
                }
                break;
            case STORE_CHILD_ERROR_CATALOG:
                if (n->code == 6) Close();
                if (n->code == 7) {
                    if (accountLink != 2)
                        pRequests().getCatalogUnlinked();
                    else
                        pRequests().getCatalog();
                }
                break;
            case STORE_CHILD_ERROR_PURCHASE:
                if (n->code == 6) FrEnable(frameId, 1);
                // The purchase record was local to the first attempt, so a retry collects the
                // order from the checkout page again.
                if (n->code == 7) Purchase();
                break;
            case STORE_CHILD_ERROR_OPEN_11:
                if (n->code == 6) FrEnable(frameId, 1);
                break;
        }
    }

    // ---- Backdrop ----

    void ThemeUpdate() {
        const StoreTheme t = StoreThemeFor(State(), shownProduct);
        // A theme without music has 0 here and leaves the playing music alone.
        if (t.music) SndSetMusicState(4, t.music);
        // Only the targets change. The visible values follow in OnTimeTick, so a new theme blends
        // in from wherever the old one had got to.
        for (uint32_t i = 0; i < 3; ++i) colourTarget[i] = t.colour[i];
        for (uint32_t i = 0; i < 5; ++i) weights[i].target = i == t.model ? 1.0f : 0.0f;
    }

    void OnTimeTick(FrWord w) override {
        float dt = 0;
        if (w) __builtin_memcpy(&dt, reinterpret_cast<const void*>(w), sizeof(dt));
        // Without data dt stays 0 and is rejected, and the negated test also catches NaN. A step
        // longer than one second is skipped whole, not shortened, so after a long stall the
        // springs go on from where they stood.
        if (!(dt > 0) || dt > 1.0f) return;
        // The colour is one vector spring with a smoothing time of 1 s.
        for (uint32_t i = 0; i < 3; ++i) {
            StoreSpring s{1.0f, colour[i], colourTarget[i], colourVelocity[i]};
            StoreSpringStep(&s, dt);
            colour[i] = s.value;
            colourVelocity[i] = s.velocity;
        }
        for (StoreSpring& s : weights) StoreSpringStep(&s, dt);
    }

    // The backdrop's clear: the frame's viewport takes the theme colour and a
    // cleared depth, so that no earlier picture shows behind the pages.
    void OnRender(FrWord) override {
        // Each component is limited to 0 to 255 before the shift, as a larger value would spill
        // into the neighbouring channel. The colour 95, 66, 22 becomes 0xFF5F4216.
        auto byte = [](float v) { return v <= 0 ? 0u : v >= 255 ? 255u : uint32_t(v); };
        const GrColor clear =
            0xFF000000u | byte(colour[0]) << 16 | byte(colour[1]) << 8 | byte(colour[2]);
        GrDevClear(nullptr, 3, &clear);
    }

    void OnUpdate(FrWord) override {
        const uint32_t state = State();
        if (!built) return;
        uint32_t first = 0, last = 0;
        // The start page leads to both shops, so the files of both groups are requested there; a
        // shop asks for its own group alone.
        if (state == StoreStateStart) {
            for (uint32_t g = 0; g < 2; ++g) {
                ConstStoreGetGroup(g, &first, &last);
                StoreFileRequestGroup(first, last);
            }
        } else if (state == StoreStateShop0 || state == StoreStateShop1) {
            ConstStoreGetGroup(state - StoreStateShop0, &first, &last);
            StoreFileRequestGroup(first, last);
        }
    }

    void OnLocaleChanged(FrWord) override { StoreCartApplyRegion(&cart); }
};

CStoreRootObj* pRoot(FrameMsg* msg) {
    // Null while the frame has no object yet, as during the class query. Every case in CStoreRoot
    // that uses the root checks for this.
    return msg->instance && *msg->instance ? UiCtlInstanceGet<CStoreRootObj>(msg) : nullptr;
}

}  // namespace

const StorePageDef* StorePageTable() { return kPages; }

const char16_t* StoreStateForm(uint32_t state) {
    // Null means either that the state has no form of its own or that it is out of range.
    return state < STORE_STATE_COUNT ? kForms[state] : nullptr;
}

StoreTheme StoreThemeFor(uint32_t state, uint32_t shownProduct) {
    ASSERT(state < STORE_STATE_COUNT);
    // A shown product overrides the state's theme everywhere but on the start page. With
    // STORE_PRODUCT_NONE or a product without a family, the state's row is used.
    if (state != StoreStateStart && shownProduct < 49) {
        const int32_t family = pProductFamily(shownProduct);
        if (family >= 0) return kProductThemes[family];
    }
    const ThemeRow& row = kStateThemes[state];
    return StoreTheme{row.model, {row.r, row.g, row.b}, 0};
}

uint32_t CStoreRoot(FrameMsg* msg, FrWord w, FrWord l) {
    CStoreRootObj* root = pRoot(msg);
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->style |= kStyleDecorated;
            return 0;
        case STORE_EVT_GAME_CLOSE:
            if (root) root->Close();
            return 0;
        case StoreEvtCartAdded:
        case StoreEvtCartRemoved:
        case StoreEvtCartQuantity:
            // Before the first Rebuild there are no pages to refresh, and OnCatalog refreshes by
            // itself once it has built them.
            if (root && root->built) root->Refresh();
            return 0;
        case kMsgView:
            // The return value tells the caller whether the view was filled.
            if (!root || !w) return 0;
            *reinterpret_cast<StoreRootView*>(w) = {
                root->State(),     root->Forward(),          root->Back(), root->accountLink,
                root->phoneIntent, root->linkFieldsComplete, &root->cart};
            return 1;
        case StoreEvtGetCart:
            if (root && l) *reinterpret_cast<StoreCart**>(l) = &root->cart;
            return 0;
        case StoreEvtGetShopGroup:
            // Gives 0 or 1 in the shops. The subtraction is unsigned, so the start state, one
            // below Shop0, gives 0xFFFFFFFF, and lower states give large numbers too.
            if (root && l) *reinterpret_cast<uint32_t*>(l) = root->State() - StoreStateShop0;
            return 0;
        case StoreEvtShowProduct:
            if (root) {
                root->shownProduct = uint32_t(w);
                // The theme is updated without a Rebuild, because showing another product changes
                // neither the state nor the pages.
                root->ThemeUpdate();
            }
            return 0;
        case StoreEvtPhoneProduct:
            if (root) root->PhoneIntent();
            return 0;
        case StoreEvtBusy:
            if (root) {
                FrEnable(msg->frameId, 0);
                root->WaitBox(STORE_CHILD_WAIT_PURCHASE, 0x30);
            }
            return 0;
        case StoreEvtShowGroup:
            if (root) root->ShowGroup(uint32_t(w));
            return 0;
        case StoreEvtShowPromo:
            if (root) root->ShowPromo();
            return 0;
    }
    // The messages not taken above go to the instance class, which dispatches them to the object's
    // On... methods.
    return UiCtlInstanceProc<CStoreRootObj>(msg, w, l);
}

uint32_t StoreRootGetView(FrameId root, StoreRootView* out) {
    *out = StoreRootView{};
    // The handler is checked because message 64 means something else to other frames, the confirm
    // page among them. The view is reset beforehand, so a caller that gets 0 reads default values.
    if (!FrIsValid(root) || !FrHasHandler(root, CStoreRoot)) return 0;
    return FrSendMsg(root, kMsgView, reinterpret_cast<FrWord>(out), 0);
}

// A row with quantity 0 is drawn in opaque red and any other in light grey.
uint32_t StoreCartRowColour(uint32_t quantity) { return quantity ? 0xFFF0F0F0u : 0xFFFF0000u; }

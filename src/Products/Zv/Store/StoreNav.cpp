// The store's navigation bar (cart, checkout and leave buttons) and the cart
// list that slides down below it, one row per cart line.
#include <cstdio>

#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Store/Store.h"
#include "Products/Zv/Store/StoreCart.h"
#include "Products/Zv/Store/StoreCtl.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "client/game/ConstText.h"
#include "Engine/frame/FrFrame.h"

namespace {

constexpr uint32_t kTextCart = 32947, kTextCheckout = 38536, kTextLeave = 38551;
constexpr uint32_t kTextRemove = 40824;
constexpr float kRowHeight = 24, kListWidth = 375, kListHeight = 370;
// Child ids inside the cart list, apart from the STORE_NAV_ ids of the bar.
constexpr uint32_t kListButtonCheckout = 1, kListButtonClose = 2, kListRows = 0;
// Codes the list sends up to the bar, which tells them apart in its STORE_NAV_LIST case.
constexpr uint32_t kListNotifyLines = 64, kListNotifyCheckout = 65, kListNotifyClose = 66;

// Asks for the cart by broadcasting the address of a local, so the answer has to be written before
// the broadcast returns. The result is null when nobody answers. Callers fetch it anew each time
// instead of keeping the pointer.
StoreCart* pCart() {
    StoreCart* cart = nullptr;
    FrBroadcast(StoreEvtGetCart, 0, reinterpret_cast<FrWord>(&cart));
    return cart;
}

// Walks children in creation order: pass 0 for the first, then the last result for the next. Loops
// end on 0.
FrameId pEach(FrameId parent, FrameId after) {
    return after ? FrGetRelative(parent, FR_REL_NEXT_CREATED, after)
                 : FrGetRelative(parent, FR_REL_FIRST_CREATED, 0);
}

// The frame the rows stack in.
uint32_t pRowsFrame(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }

// ---- Cart row -----------------------------------------------------------------------

class CStoreCartRowObj final : public UiCtlInstance {
public:
    // Can change during the row's life: StoreEvtCartReplaced swaps it in place.
    uint32_t product = STORE_PRODUCT_NONE;

    void OnCreate(FrWord arg) override {
        // arg points at the creation word, which AddRow fills with the product id. Ids out of
        // range collapse to the one NONE value.
        product = arg ? uint32_t(*reinterpret_cast<const FrWord*>(arg)) : STORE_PRODUCT_NONE;
        if (product >= STORE_PRODUCTS) product = STORE_PRODUCT_NONE;
        FrCreate(frameId, 0x8300, STORE_ROW_REMOVE, UiCtlBtn,
                 reinterpret_cast<FrWord>(TextEncodeId(kTextRemove)), nullptr);
        const FrameId edit =
            FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, STORE_ROW_QUANTITY, UiCtlEdit, 0, nullptr);
        FrPushHandler(edit, CStoreEditFilter, 0);
        CtlSend68W(edit, 3);
        FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, STORE_ROW_NAME, CtlTextProc, 0, nullptr);
        FrCreate(frameId, 0x2300, STORE_ROW_PRICE, CStorePriceText, 0, nullptr);
        // The setters find their controls by child id, so they must run after the FrCreate calls
        // above.
        SetName();
        StoreCart* cart = pCart();
        ShowQuantity(cart && product < STORE_PRODUCTS ? StoreCartCount(cart, product) : 0);
        UpdatePrice();
        // Quantity changes are not subscribed to here; the list receives them and forwards
        // STORE_ROW_MSG_QUANTITY to the row concerned.
        FrSubscribe(frameId, StoreEvtCartAdded);
        FrSubscribe(frameId, StoreEvtCartRemoved);
        FrSubscribe(frameId, StoreEvtCartReplaced);
    }

    void SetName() {
        if (product >= STORE_PRODUCTS) return;
        CtlTextSetText(FrGetChild(frameId, STORE_ROW_NAME),
                       TextEncodeId(StoreRowName(ConstStoreGetRow(product))));
    }

    void ShowQuantity(uint32_t q) {
        char16_t text[8];
        char ascii[8];
        // The shown number stops at 99, which also keeps it well inside both buffers. The colour
        // below still uses the real quantity, so 120 shows as 99 but is coloured as 120.
        std::snprintf(ascii, sizeof(ascii), "%u", q > 99 ? 99u : q);
        uint32_t i = 0;
        for (; ascii[i]; ++i) text[i] = char16_t(ascii[i]);
        text[i] = 0;
        CtlEditSetText(FrGetChild(frameId, STORE_ROW_QUANTITY), text);
        Colour(q);
    }

    void Colour(uint32_t q) {
        const uint32_t colour = StoreCartRowColour(q);
        // Passes the address of a local, so the text control has to read the colour during the
        // call.
        FrSendMsg(FrGetChild(frameId, STORE_ROW_NAME), CTLTEXT_SETCOLOR,
                  reinterpret_cast<FrWord>(&colour), 0);
    }

    // Builds the price record from the whole cart, which is why rows call this when some other
    // product is added or removed. Without a cart or a valid product the old price stays.
    void UpdatePrice() {
        StoreCart* cart = pCart();
        if (!cart || product >= STORE_PRODUCTS) return;
        StorePriceRecord r = StorePriceRecordFor(cart, product);
        FrSendMsg(FrGetChild(frameId, STORE_ROW_PRICE), STORE_PRICE_MSG_SET,
                  reinterpret_cast<FrWord>(&r), 0);
    }

    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        // One line: remove button, name, quantity, price.
        const float h = m->clientHeight, width = m->clientWidth;
        // The list passes style 0x400 on to its rows when it has it itself. A compact row gives
        // the remove button no width.
        const bool compact = FrTestStyle(frameId, 0x400) != 0;
        const float removeW = compact ? 0 : 70, quantityW = 36, priceW = 110;
        // The name takes what is left: 375 - 70 - 36 - 110 = 159. In a narrow row this goes
        // negative; only the name's size is clamped, and the raw value still places quantity and
        // price so that the price ends at the right edge. At width 200 it is -16, and the price
        // runs from 90 to 200.
        const float nameW = width - removeW - quantityW - priceW;
        FrSetPosition(FrGetChild(frameId, STORE_ROW_REMOVE), FrPoint{0, 0}, FrSize{removeW, h});
        FrSetPosition(FrGetChild(frameId, STORE_ROW_NAME), FrPoint{removeW, 0},
                      FrSize{nameW > 0 ? nameW : 0, h});
        FrSetPosition(FrGetChild(frameId, STORE_ROW_QUANTITY), FrPoint{removeW + nameW, 0},
                      FrSize{quantityW, h});
        FrSetPosition(FrGetChild(frameId, STORE_ROW_PRICE), FrPoint{removeW + nameW + quantityW, 0},
                      FrSize{priceW, h});
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        StoreCart* cart = pCart();
        // A row outlives its cart line while it fades out, so a late notification must not act on
        // a product that has left the cart.
        if (!cart || product >= STORE_PRODUCTS || StoreCartFind(cart, product) < 0) return;
        if (n->childId == STORE_ROW_QUANTITY && n->code == 6) {
            char16_t text[8] = {};
            CtlEditGetText(FrGetChild(frameId, STORE_ROW_QUANTITY), 5, text);
            uint32_t q = 0;
            // At most four characters are read, so the number cannot pass 9999. Anything but
            // digits makes the quantity 0, as does an empty field: "1a" gives 0, not 1.
            for (uint32_t i = 0; i < 4 && text[i]; ++i) {
                if (text[i] < u'0' || text[i] > u'9') {
                    q = 0;
                    break;
                }
                q = q * 10 + uint32_t(text[i] - u'0');
            }
            StoreCartSetQuantity(cart, product, q);
            // Coloured by what the cart reports after the change, not by the typed number.
            Colour(StoreCartCount(cart, product));
        } else if (n->childId == STORE_ROW_REMOVE && n->code == 6) {
            // Both controls are switched off before the removal so that the fading row cannot be
            // edited or removed again.
            FrEnable(FrGetChild(frameId, STORE_ROW_REMOVE), 0);
            FrEnable(FrGetChild(frameId, STORE_ROW_QUANTITY), 0);
            StoreCartRemove(cart, product);
            StorePlayClick();
        }
    }
};

// ---- Cart list ----------------------------------------------------------------------

class CStoreCartListObj final : public UiCtlInstance {
public:
    // Counts up and is not reused, so a new row does not share an id with one that is still fading
    // out.
    uint32_t nextItemId = 0;

    bool Compact() const { return FrTestStyle(frameId, 0x400) != 0; }
    FrameId Rows() const { return FrGetChild(frameId, kListRows); }

    void OnCreate(FrWord) override {
        // The rows frame has to exist first, because AddRow creates its rows inside it.
        FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, kListRows, pRowsFrame, 0, nullptr);
        StoreCart* cart = pCart();
        // Rows for lines already in the cart are added without announcing, so building the list
        // does not send the bar kListNotifyLines.
        if (cart)
            for (const StoreCartLine& line : cart->lines) AddRow(StoreRowId(line.product), false);
        if (!Compact()) {
            const bool empty = !cart || cart->lines.Empty();
            FrCreate(frameId, empty ? 0x8302 : 0x8300, kListButtonCheckout, UiCtlBtn,
                     reinterpret_cast<FrWord>(TextEncodeId(kTextCheckout)), nullptr);
            FrCreate(frameId, 0x8300, kListButtonClose, UiCtlBtn,
                     reinterpret_cast<FrWord>(TextEncodeId(TEXT_CLOSE)), nullptr);
        }
        FrSubscribe(frameId, StoreEvtCartAdded);
        FrSubscribe(frameId, StoreEvtCartRemoved);
        FrSubscribe(frameId, StoreEvtCartQuantity);
        FrPushHandler(frameId, StoreFrameDecorate, Compact() ? 0 : 1);
    }

    void AddRow(uint32_t product, bool announce) {
        const FrameId row =
            FrCreate(Rows(), Compact() ? 0x400 : 0, nextItemId++, CStoreCartRow, product, nullptr);
        // Fades in over a quarter of a second. The layout request after it is what gives the new
        // row its position.
        FrFadeAlpha(row, 0, 0.0f, 1.0f, 0.25f);
        FrInvalidateLayout(frameId);
        if (announce) Announce();
    }

    FrameId RowOf(uint32_t product) const {
        for (FrameId row = pEach(Rows(), 0); row; row = pEach(Rows(), row)) {
            // Rows being removed are disabled first and linger while they fade. Skipping them
            // means that a product removed and quickly added again resolves to its new row.
            if (FrIsDestroying(row) || !FrIsEnabled(row)) continue;
            uint32_t p = STORE_PRODUCT_NONE;
            // Asks the row itself, since a replacement may have changed its product after
            // creation.
            FrSendMsg(row, STORE_ROW_MSG_PRODUCT, 0, reinterpret_cast<FrWord>(&p));
            if (p == product) return row;
        }
        return 0;
    }

    void Announce() {
        StoreCart* cart = pCart();
        // A yes or no flag, not a line count. The bar uses it to enable checkout and to open or
        // close the panel.
        const uint32_t lines = cart && !cart->lines.Empty() ? 1 : 0;
        if (!Compact()) FrNotifyParent(frameId, kListNotifyLines, lines, 0);
        // A compact list has no checkout button. The test here is StoreCartIsUsable, which is
        // separate from the plain emptiness test above.
        if (const FrameId b = FrGetChild(frameId, kListButtonCheckout))
            FrEnable(b, cart ? StoreCartIsUsable(cart) : 0);
    }

    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        const float buttons = Compact() ? 0 : 32;
        FrSetPosition(Rows(), FrPoint{0, buttons},
                      FrSize{m->clientWidth, m->clientHeight - buttons});
        // Y grows upwards, so rows are stacked down from the top. With a height of 370 the rows
        // frame is 338 high, the first row sits at 314 and the second at 290. Fading rows keep
        // their slot for as long as they exist.
        float top = m->clientHeight - buttons;
        for (FrameId row = pEach(Rows(), 0); row; row = pEach(Rows(), row)) {
            top -= kRowHeight;
            FrSetPosition(row, FrPoint{0, top}, FrSize{m->clientWidth, kRowHeight});
        }
        const float half = m->clientWidth / 2;
        if (const FrameId b = FrGetChild(frameId, kListButtonCheckout))
            FrSetPosition(b, FrPoint{0, 0}, FrSize{half, buttons});
        if (const FrameId b = FrGetChild(frameId, kListButtonClose))
            FrSetPosition(b, FrPoint{half, 0}, FrSize{half, buttons});
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->code != 6) return;
        if (n->childId == kListButtonCheckout) {
            StorePlayClick();
            // The list does not check out itself; the bar receives this and passes
            // STORE_NAV_NOTIFY_CHECKOUT on to its own parent.
            FrNotifyParent(frameId, kListNotifyCheckout, 0, 0);
        } else if (n->childId == kListButtonClose) {
            StorePlayClick();
            FrNotifyParent(frameId, kListNotifyClose, 0, 0);
        }
    }
};

// ---- Navigation bar ----------------------------------------------------------------

class CStoreNavBarObj final : public UiCtlInstance {
public:
    // Drives the slide of the cart list: value 0 is closed and 1 fully open, and target is the end
    // it moves towards. Handlers set only target; OnUpdate does the moving.
    StoreSpring panel{0.25f, 0, 0, 0};

    void OnCreate(FrWord arg) override {
        const FrWord param = arg ? *reinterpret_cast<const FrWord*>(arg) : 0;
        FrCreate(frameId, 0x1300, STORE_NAV_CART, CStoreButton,
                 reinterpret_cast<FrWord>(TextEncodeId(kTextCart)), nullptr);
        FrCreate(frameId, 0x2300 | 0x2, STORE_NAV_CHECKOUT, CStoreButton,
                 reinterpret_cast<FrWord>(TextEncodeId(kTextCheckout)), nullptr);
        FrCreate(frameId, 0xB00, STORE_NAV_LEAVE, CStoreButton,
                 reinterpret_cast<FrWord>(TextEncodeId(kTextLeave)), nullptr);
        const FrameId list = FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, STORE_NAV_LIST,
                                      CStoreCartList, param, nullptr);
        // Starts invisible to match the closed panel; OnUpdate fades it in once the panel opens.
        FrSetAlpha(list, 0.0f);
        FrSetZOrder(list, 2);
        FrSubscribe(frameId, FR_MSG_UPDATE);
        FrSubscribe(frameId, StoreEvtShopReset);
    }

    void OnUpdate(FrWord w) override {
        float dt = 0;
        if (w) __builtin_memcpy(&dt, reinterpret_cast<const void*>(w), sizeof(dt));
        // Steps of zero, negative steps and steps of a second or more are dropped, so a long stall
        // does not throw the spring far off.
        if (dt > 0 && dt < 1.0f) StoreSpringStep(&panel, dt);
        FrSize size{};
        FrGetGeometry(frameId, nullptr, &size, nullptr, nullptr);
        const FrameId list = FrGetChild(frameId, STORE_NAV_LIST);
        // Clamped below because the value is multiplied into the list's height, which must not be
        // negative. There is no upper clamp, so a value above 1 stretches the list.
        const float v = panel.value < 0 ? 0 : panel.value;
        // Position and height change together so that the top edge stays at -61: at v = 0.5 the
        // list starts at -246 and is 185 high. Its right edge is 10 inside the bar's, since 385 -
        // 375 = 10.
        FrSetPosition(list, FrPoint{size.width - 385, -61 - v * kListHeight},
                      FrSize{kListWidth, v * kListHeight});
        // The list fades out near the end of closing and in just after opening starts, with 0.15
        // as the threshold for both. Fades begin at the current alpha, so turning round midway
        // causes no jump.
        if (panel.target == 0 && panel.value < 0.15f && FrGetAlpha(list) > 0)
            FrFadeAlpha(list, 0, FrGetAlpha(list), 0.0f, 0.125f);
        if (panel.target == 1 && panel.value > 0.15f && FrGetAlpha(list) < 1)
            FrFadeAlpha(list, 0, FrGetAlpha(list), 1.0f, 0.125f);
    }

    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        const float gap = FrGetFontHeight(frameId) / 2;
        float x = 0;
        // This is the left-to-right order. OnMeasure must use the same buttons, gap and measuring
        // bounds, or the bar's reported width will not fit its contents.
        for (uint32_t id : {STORE_NAV_LEAVE, STORE_NAV_CART, STORE_NAV_CHECKOUT}) {
            const FrameId b = FrGetChild(frameId, id);
            const FrSize s = FrMeasure(b, FrSize{1000, 32});
            FrSetPosition(b, FrPoint{x, 0}, FrSize{s.width, 32});
            x += s.width + gap;
        }
    }

    void OnMeasure(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        const float gap = FrGetFontHeight(frameId) / 2;
        // Three buttons have two gaps between them.
        float width = 2 * gap;
        for (uint32_t id : {STORE_NAV_LEAVE, STORE_NAV_CART, STORE_NAV_CHECKOUT})
            width += FrMeasure(FrGetChild(frameId, id), FrSize{1000, 32}).width;
        m->size[0] = width;
        m->size[1] = 32;
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        switch (n->childId) {
            case STORE_NAV_CART:
                // Decided by where the panel is, not where it is heading, so a click while it is
                // still sliding open closes it again.
                if (n->code == 6) panel.target = panel.value != 0 ? 0.0f : 1.0f;
                break;
            case STORE_NAV_CHECKOUT:
                if (n->code == 6) FrNotifyParent(frameId, STORE_NAV_NOTIFY_CHECKOUT, 0, 0);
                break;
            case STORE_NAV_LEAVE:
                if (n->code == 6) FrNotifyParent(frameId, STORE_NAV_NOTIFY_LEAVE, 0, 0);
                break;
            case STORE_NAV_LIST:
                if (n->code == kListNotifyLines) {
                    const uint32_t lines = uint32_t(n->word1);
                    FrSendMsg(FrGetChild(frameId, STORE_NAV_CART), STORE_BTN_MSG_PULSE, lines, 0);
                    FrEnable(FrGetChild(frameId, STORE_NAV_CHECKOUT), lines);
                    FrInvalidate(frameId);
                    // An add, removal or quantity change reported by the list opens the panel
                    // while the cart has lines and closes it when the last one goes.
                    panel.target = lines ? 1.0f : 0.0f;
                } else if (n->code == kListNotifyCheckout) {
                    FrNotifyParent(frameId, STORE_NAV_NOTIFY_CHECKOUT, 0, 0);
                } else if (n->code == kListNotifyClose) {
                    panel.target = 0;
                    FrInvalidate(FrGetChild(frameId, STORE_NAV_CART));
                }
                break;
        }
    }
};

}  // namespace

uint32_t CStoreCartRow(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case STORE_ROW_MSG_PRODUCT:
            // The object may not exist yet or may be gone when a message arrives, so the instance
            // is checked before use. In that case the caller's value stays untouched, which is why
            // RowOf presets it to NONE.
            if (l && msg->instance && *msg->instance)
                *reinterpret_cast<uint32_t*>(l) = UiCtlInstanceGet<CStoreCartRowObj>(msg)->product;
            return 1;
        case STORE_ROW_MSG_QUANTITY:
            if (msg->instance && *msg->instance)
                UiCtlInstanceGet<CStoreCartRowObj>(msg)->ShowQuantity(uint32_t(w));
            return 1;
        case StoreEvtCartAdded:
        case StoreEvtCartRemoved:
            if (msg->instance && *msg->instance)
                UiCtlInstanceGet<CStoreCartRowObj>(msg)->UpdatePrice();
            return 0;
        case StoreEvtCartReplaced: {
            if (!w || !msg->instance || !*msg->instance) return 0;
            const auto* pair = reinterpret_cast<const StoreCartPair*>(w);
            auto* row = UiCtlInstanceGet<CStoreCartRowObj>(msg);
            // The broadcast reaches all the rows, and only the one showing the replaced product
            // reacts. It keeps its place in the list and refreshes price and name for the new
            // product.
            if (pair->first == row->product && pair->second < STORE_PRODUCTS) {
                row->product = pair->second;
                row->UpdatePrice();
                row->SetName();
            }
            return 0;
        }
    }
    // Messages not handled above, including creation, layout and child notifications, go on to the
    // object's own methods.
    return UiCtlInstanceProc<CStoreCartRowObj>(msg, w, l);
}

uint32_t CStoreCartList(FrameMsg* msg, FrWord w, FrWord l) {
    CStoreCartListObj* list =
        msg->instance && *msg->instance ? UiCtlInstanceGet<CStoreCartListObj>(msg) : nullptr;
    switch (msg->msgId) {
        case StoreEvtCartAdded:
            if (list) list->AddRow(uint32_t(w), true);
            return 0;
        case StoreEvtCartRemoved:
            if (list) {
                if (const FrameId row = list->RowOf(uint32_t(w))) {
                    // Disabled before the fade so that RowOf passes over this row from now on.
                    FrEnable(row, 0);
                    FrFadeAlpha(row, 1, 1.0f, 0.0f, 0.25f);
                }
                // Sent even when no row was found, because the buttons depend on the cart and not
                // on the rows.
                list->Announce();
            }
            return 0;
        case StoreEvtCartQuantity:
            if (list && w) {
                const auto* pair = reinterpret_cast<const StoreCartPair*>(w);
                if (const FrameId row = list->RowOf(pair->first))
                    FrSendMsg(row, STORE_ROW_MSG_QUANTITY, pair->second, 0);
                // A quantity can change whether the cart is usable, so the checkout button is
                // evaluated again.
                list->Announce();
            }
            return 0;
    }
    return UiCtlInstanceProc<CStoreCartListObj>(msg, w, l);
}

uint32_t CStoreNavBar(FrameMsg* msg, FrWord w, FrWord l) {
    CStoreNavBarObj* bar =
        msg->instance && *msg->instance ? UiCtlInstanceGet<CStoreNavBarObj>(msg) : nullptr;
    switch (msg->msgId) {
        case STORE_NAV_MSG_CART_RECT:
            if (bar && l) {
                FrPoint p{};
                FrSize s{};
                FrGetGeometry(FrGetChild(msg->frameId, STORE_NAV_CART), &p, &s, nullptr, nullptr);
                // Writes four floats: left, top, right, bottom, with y growing upwards. A button
                // at (100, 0) of size 80 by 32 gives 100, 32, 180, 0. Nothing is written before
                // the bar's object exists.
                float* out = reinterpret_cast<float*>(l);
                out[0] = p.x;
                out[1] = p.y + s.height;
                out[2] = p.x + s.width;
                out[3] = p.y;
            }
            return 1;
        case STORE_NAV_MSG_EMPTIED:
            // Takes the same way out as the user would, by sending a click to the leave button.
            FrSendMsg(FrGetChild(msg->frameId, STORE_NAV_LEAVE), STORE_BTN_MSG_CLICK, 0, 0);
            return 1;
        case STORE_NAV_MSG_USABLE:
            FrSendMsg(FrGetChild(msg->frameId, STORE_NAV_CART), STORE_BTN_MSG_PULSE, w, 0);
            return 1;
        case StoreEvtShopReset:
            // Only the target is set, so the list slides shut through OnUpdate instead of
            // vanishing at once.
            if (bar) bar->panel.target = 0;
            FrSendMsg(FrGetChild(msg->frameId, STORE_NAV_CART), STORE_BTN_MSG_PULSE, 0, 0);
            return 0;
    }
    return UiCtlInstanceProc<CStoreNavBarObj>(msg, w, l);
}

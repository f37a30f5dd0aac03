// The store's shared functions and controls.
#include "Products/Zv/Store/StoreCtl.h"

#include <cmath>
#include <cstdio>

#include "Base/rtl/File.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Base/rtl/Str.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrHandles.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexProc.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Store/StoreCart.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiStart.h"

namespace {

// Shared store helpers: prices become text, edit input is filtered, and frame handlers draw the
// store's borders, labels and buttons. A price starts as a record built from the cart and the
// price table, passes through the number and text formatters, and ends in a multi-line label. The
// frame handlers act on a few messages and give the rest to FrDefProc, so they can be stacked on
// other controls. Nothing here keeps global state; the spring and the price record belong to the
// caller.
constexpr uint32_t kFileClick = 175330;
constexpr uint32_t kFileDecorate[2] = {200552, 200554};
constexpr uint32_t kTextPriceComma = 34889, kTextPriceThird = 34891, kTextPrice = 33142;
constexpr uint32_t kTextPriceSecondary = 2, kTextSale = 78936;

// Item codes by product id 0-99.
constexpr uint8_t kItemCodes[STORE_PRODUCTS] = {
    1,  1,  1,  1,  1,  1,  15, 2,  2,  2,  2,  2,  2,  16, 13, 17, 23, 21, 32, 3,   // 0-19
    4,  5,  6,  7,  8,  9,  10, 11, 12, 14, 22, 18, 18, 18, 18, 18, 18, 19, 19, 19,  // 20-39
    19, 19, 19, 20, 20, 20, 20, 20, 20, 24, 25, 26, 27, 28, 29, 30, 33, 35, 38, 39,  // 40-59
    36, 37, 41, 40, 42, 43, 44, 45, 46, 47, 48, 50, 49, 51, 52, 53, 54, 55, 56, 57,  // 60-79
    59, 61, 62, 64, 58, 60, 63, 65, 66, 67, 68, 69, 70, 71, 72, 73, 75, 74, 76, 77,  // 80-99
};

void pFileName(uint32_t id, char16_t name[4]) {
    name[0] = name[1] = name[2] = name[3] = 0;
    FileMakeName(id, name);
}

}  // namespace

// Several products share one code, so a code can't be turned back into a product: ids 0 to 5 all
// give 1, while id 6 gives 15.
uint32_t StoreItemCode(uint32_t product) {
    return product < STORE_PRODUCTS ? kItemCodes[product] : 31u;
}

void StorePlayClick() {
    char16_t name[4];
    pFileName(kFileClick, name);
    UiSoundPlay(name, 0);
}

// A zero outChars returns before out is touched; otherwise snprintf cuts the number to fit and
// terminates it, which the comma loop relies on to stop. Currency 2 with 9.5 gives "9,50", other
// currencies "9.50".
void StorePriceNumber(uint32_t currency, float amount, char* out, uint32_t outChars) {
    if (outChars == 0) return;
    std::snprintf(out, outChars, "%.2f", double(amount));
    if (currency == 2)
        for (char* c = out; *c; ++c)
            if (*c == '.') *c = ',';
}

EncodedText StorePriceFormat(uint32_t currency, float amount) {
    char number[128];
    StorePriceNumber(currency, amount, number, sizeof(number));
    char16_t wide[128];
    uint32_t i = 0;
    // The bound leaves one unit for the terminator. The cast through uint8_t keeps a char above
    // 127 from being sign-extended when it is widened.
    for (; number[i] && i + 1 < 128; ++i) wide[i] = char16_t(uint8_t(number[i]));
    wide[i] = 0;
    const uint32_t text = currency == 2   ? kTextPriceComma
                          : currency == 3 ? kTextPriceThird
                                          : kTextPrice;
    return TextEncodeFmt(text, 7u, static_cast<const char16_t*>(wide), 0u);
}

EncodedText StorePriceRecordText(const StorePriceRecord* r) {
    // Currency 0 has no single amount to show, and a currency at or past STORE_CURRENCIES must not
    // be used as an index, so both show the amounts of currencies 2 and 3 joined by text 2.
    if (r->currency == 0 || r->currency >= STORE_CURRENCIES) {
        const EncodedText first =
            TextAppendId(StorePriceFormat(2, r->amount[2]), kTextPriceSecondary);
        return TextConcat(first, StorePriceFormat(3, r->amount[3]));
    }
    const EncodedText sale = StorePriceFormat(r->currency, r->amount[r->currency]);
    // Written as a negated comparison so that a NaN regular price also counts as no sale.
    // Otherwise the regular price goes in as argument 10 and the sale price as argument 11.
    if (!(r->regular > 0)) return sale;
    return TextEncodeFmt(kTextSale, 10u, StorePriceFormat(r->currency, r->regular), 11u, sale, 0u);
}

StorePriceRecord StorePriceRecordFor(const StoreCart* cart, uint32_t product) {
    StorePriceRecord r{};
    const float* list = StorePriceGet(STORE_PRICE_LIST, product);
    for (uint32_t i = 0; i < 4; ++i) r.amount[i] = list[i];
    r.currency = cart->currency < STORE_CURRENCIES ? cart->currency : 0;
    // An undiscounted product leaves with regular still 0 from the initialiser, which
    // StorePriceRecordText takes as no sale.
    if (!StoreCartIsDiscounted(cart, product, 1)) return r;
    const bool halves = product == 17 || product == 63 || (product >= 7 && product <= 12) ||
                        product == 14 || (product >= 31 && product <= 36);
    // The regular price is read from the list before the amounts are halved. A list price of 10
    // for product 17 gives regular 10 and amount 5. In the other branch the amounts stay at list
    // price and the regular price is computed from it.
    if (halves) {
        r.regular = list[r.currency];
        for (float& a : r.amount) a *= 0.5f;
    } else {
        r.regular = StoreRegularPrice(r.currency, list[r.currency]);
    }
    return r;
}

uint32_t StoreEditAccepts(char16_t c) { return c != u'<' && c != u'>'; }

// Works in place because the write index never passes the read index. "a<b>c" becomes "abc" and 3
// is returned; a null text returns 0.
uint32_t StoreEditFilterText(char16_t* text) {
    if (!text) return 0;
    uint32_t out = 0;
    for (uint32_t i = 0; text[i]; ++i)
        if (StoreEditAccepts(text[i])) text[out++] = text[i];
    text[out] = 0;
    return out;
}

// Typed characters are dropped; set text is filtered before the edit takes
// it; after keys (paste) and input-method input the edit's text is checked
// and rewritten without the characters.
uint32_t CStoreEditFilter(FrameMsg* msg, FrWord w, FrWord l) {
    constexpr uint32_t kChars = 512;
    switch (msg->msgId) {
        case FR_MSG_CHAR:
            // Returning without FrDefProc is what swallows the character; the edit control below
            // never sees it.
            if (!StoreEditAccepts(char16_t(w))) return 0;
            break;
        case CTLEDIT_SETTEXT: {
            if (!w) break;
            // The caller's string is const, so a local copy is filtered and passed on in its
            // place. The copy is limited to kChars units, and a null text goes to the edit
            // unchanged.
            char16_t text[kChars];
            StrCopyW(text, reinterpret_cast<const char16_t*>(w), kChars);
            StoreEditFilterText(text);
            return FrDefProc(msg, reinterpret_cast<FrWord>(text), l);
        }
        case FR_MSG_ACTION_DOWN:
        case FR_MSG_IME_COMPOSITION: {
            // The id is saved first because the default handling may destroy the frame. The
            // validity test after it keeps the text calls off a dead frame.
            const FrameId frame = msg->frameId;
            const uint32_t result = FrDefProc(msg, w, l);
            if (!FrIsValid(frame)) return result;
            char16_t text[kChars] = {};
            CtlEditGetText(frame, kChars, text);
            bool found = false;
            for (const char16_t* c = text; *c; ++c) found |= !StoreEditAccepts(*c);
            // The text is set again only when a refused character was found, so ordinary keys
            // don't rewrite the field.
            if (found) {
                StoreEditFilterText(text);
                CtlEditSetText(frame, text);
            }
            return result;
        }
    }
    return FrDefProc(msg, w, l);
}

uint32_t StorePaintLayers(FrWord paintWord) {
    return paintWord ? reinterpret_cast<const FramePaintInfo*>(paintWord)->layerMask : 0;
}

uint32_t StoreFrameDecorate(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_PAINT: {
            // The paint record's layer mask: layers 0 and 1 both repainted.
            const uint32_t flags = StorePaintLayers(w);
            // Both low bits must be set; a mask of 1 or 2 alone adds no border. Either way the
            // message still goes on to FrDefProc.
            if ((flags & 3) == 3) {
                FrSize size{};
                FrGetGeometry(msg->frameId, nullptr, &size, nullptr, nullptr);
                // The border reaches outside the frame on every side: a 100 x 50 frame gets -13,
                // -26 to 111, 66. The low bit of the message flags picks which of the two border
                // files is used.
                const float rect[4] = {-13.0f, -26.0f, size.width + 11.0f, size.height + 16.0f};
                char16_t name[4];
                pFileName(kFileDecorate[msg->flags & 1], name);
                const uint32_t tex[2] = {128, 128};
                FrContentAddBorderThirds(msg->frameId, rect, name, tex, 7, 0, 1, nullptr);
            }
            break;
        }
        case FR_MSG_GET_MARGINS: {
            auto* rect = reinterpret_cast<FrameRect*>(l);
            if (rect) *rect = FrameRect{5.0f, 5.0f, 5.0f, 5.0f};
            return 1;
        }
    }
    return FrDefProc(msg, w, l);
}

uint32_t CStorePriceText(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY: {
            auto* info = reinterpret_cast<FrameClassInfo*>(w);
            *info->baseProc = CtlTextMlProc;
            // The label's create argument is a price record, but the text control beneath needs
            // encoded text, so it is converted here. Without a record the base create argument is
            // left as it was.
            if (info->createParam) {
                const auto* r = reinterpret_cast<const StorePriceRecord*>(info->createParam);
                *info->baseCreateParam = reinterpret_cast<FrWord>(StorePriceRecordText(r));
            }
            return 0;
        }
        case STORE_PRICE_MSG_SET:
            if (w)
                CtlTextMlSetText(msg->frameId, StorePriceRecordText(
                                                   reinterpret_cast<const StorePriceRecord*>(w)));
            return 1;
    }
    return FrDefProc(msg, w, l);
}

// The order of the tests decides when a style holds several bits: 2048 + 8192 gives 1, and 1024
// with anything else gives 0.
uint32_t StoreButtonKind(uint32_t style) {
    if (style & 1024) return 0;
    if (style & 16384) return 4;
    if (style & 4096) return 2;
    if (style & 2048) return 1;
    if (style & 8192) return 3;
    return 0;
}

// Disabled wins over mouse over, and mouse over wins over selected. Selected counts only for
// styles with 1024 or 16384, so a selected 2048 button still paints cell 0.
uint32_t StoreButtonCell(uint32_t style, uint32_t enabled, uint32_t over, uint32_t selected) {
    if (!enabled) return 0;
    if (over) return 1;
    if (selected && (style & (1024 | 16384))) return 2;
    return 0;
}

// The store button draws with the game's button skin; the store's own
// messages pass the click, the pulse and the selection to it.
uint32_t CStoreButton(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY: {
            auto* info = reinterpret_cast<FrameClassInfo*>(w);
            *info->baseProc = UiCtlBtn;
            return 0;
        }
        case STORE_BTN_MSG_PULSE:
            return 1;
        case STORE_BTN_MSG_SELECT:
            *msg->instance = w ? 1 : 0;
            FrInvalidate(msg->frameId);
            return 1;
    }
    return FrDefProc(msg, w, l);
}

// The factor e approximates exp(-x) and stays between 0 and 1 for x >= 0, so a long step doesn't
// blow up. s->time must not be 0. With time 0.125, value 0, target 1, velocity 0 and dt 0.125, x
// is 2, e about 0.158 and value becomes about 0.526. A dt of 0 changes nothing.
void StoreSpringStep(StoreSpring* s, float dt) {
    const float omega = 2.0f / s->time;
    const float x = omega * dt;
    const float e = 1.0f / (1.0f + x + x * x / 2.0f + x * x * x / 6.0f);
    const float change = s->value - s->target;
    // Needs the old velocity, so it is computed before the velocity is overwritten; the new value
    // then uses the same temp.
    const float temp = (s->velocity + omega * change) * dt;
    s->velocity = (s->velocity - omega * temp) * e;
    s->value = s->target + (change + temp) * e;
}

HHandle StoreImageMaterial(const char16_t* name, uint32_t greyed) {
    HFrTexture texture = GrTextureCreateFromFile(name, greyed ? 112 : 48);
    if (!texture) return nullptr;
    if (greyed) GrTextureAdjustColor(texture, 0.0f, 1.0f, 0.0f, 0.3f, 0.8f);
    const uint32_t op = 7, word = 18;
    HFrMaterial m = GrMatCreate(1, &texture, &op, &word, nullptr, nullptr, 992, 0);
    // The texture handle is local to this function and is closed once the material is made; the
    // caller has only the material to close.
    HandleCloseSafe(texture);
    return m;
}

// The border is added during a paint of layer bit 32, so a mouse-over message invalidates the
// frame to bring such a paint about. Both cases go on to FrDefProc, which lets this sit on top of
// another control.
uint32_t StoreHoverFrame(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_PAINT && (StorePaintLayers(w) & 32) && FrIsMouseOver(msg->frameId)) {
        FrSize size{};
        FrGetGeometry(msg->frameId, nullptr, &size, nullptr, nullptr);
        // Four units beyond each edge: a 96 x 96 picture gets a border from -4 to 100.
        const float rect[4] = {-4.0f, -4.0f, size.width + 4.0f, size.height + 4.0f};
        const float border[4] = {8, 8, 8, 8};
        char16_t name[4];
        pFileName(296963, name);
        const uint32_t tex[2] = {32, 32};
        FrContentAddBorder(msg->frameId, rect, border, name, tex, 14, 26, 5, nullptr);
    } else if (msg->msgId == FR_MSG_MOUSE_OVER) {
        FrInvalidate(msg->frameId);
    }
    return FrDefProc(msg, w, l);
}

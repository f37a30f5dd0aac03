#pragma once
// What the store's pages share: the server's item code of a product, the
// click sound, the price texts and the price label, the store button, the
// frame decoration and the character filter of every store edit field.

#include <cstdint>

#include "Engine/frame/EncodedText.h"
#include "Base/rtl/Handle.h"
#include "Engine/frame/FrMsg.h"

struct StoreCart;

// The server's item code of a store product id; ids above 99 give 31.
uint32_t StoreItemCode(uint32_t product);
// Plays the store click sound (sound file 175330).
void StorePlayClick();

// What a price label shows: one amount per currency index, the currency
// (0 shows currencies 2 and 3 side by side) and the regular price beside a
// sale price (0 or below: none).
struct StorePriceRecord {
    float amount[4];
    uint32_t currency;
    float regular;
};
static_assert(sizeof(StorePriceRecord) == 24, "StorePriceRecord is 24 bytes");

// The amount printed with two decimals ("," for currency 2) as text 34889
// (currency 2), 34891 (3) or 33142 (others) with the number as argument 7.
EncodedText StorePriceFormat(uint32_t currency, float amount);
// The ASCII number StorePriceFormat passes (at most 127 characters).
void StorePriceNumber(uint32_t currency, float amount, char* out, uint32_t outChars);
EncodedText StorePriceRecordText(const StorePriceRecord* record);
// The price record the cart row and the details page show for a product:
// its list prices, the cart's currency and, when it is discounted (strict),
// the regular price (games of the lead list, 17 and 63: half prices with the
// list price as regular).
StorePriceRecord StorePriceRecordFor(const StoreCart* cart, uint32_t product);

// 1 when c may be typed or pasted into a store edit field ("<" and ">" may not).
uint32_t StoreEditAccepts(char16_t c);
// Drops "<" and ">" from a text in place (pasted or set text); returns its length.
uint32_t StoreEditFilterText(char16_t* text);

// The layers a paint message (frame message 8) repaints: its record's layer mask.
uint32_t StorePaintLayers(FrWord paintWord);

// Frame handlers pushed onto store frames.
uint32_t StoreFrameDecorate(FrameMsg* msg, FrWord w, FrWord l);
uint32_t CStoreEditFilter(FrameMsg* msg, FrWord w, FrWord l);

// The price label: a multi-line text whose create argument (optional) and
// class message 72 take a StorePriceRecord pointer.
uint32_t CStorePriceText(FrameMsg* msg, FrWord w, FrWord l);
constexpr uint32_t STORE_PRICE_MSG_SET = 72;

// The store's button, drawn with the game's button skin; create argument =
// its encoded text. Style bits 1024, 2048, 4096, 8192, 16384 choose its kind.
// Messages: click (the button's own click, 64), pulsing on/off and the
// selected flag; the last two sit above the button class's own messages.
uint32_t CStoreButton(FrameMsg* msg, FrWord w, FrWord l);
enum : uint32_t {
    STORE_BTN_MSG_CLICK = 64,
    STORE_BTN_MSG_PULSE = 120,
    STORE_BTN_MSG_SELECT = 121,
};
// Which image list (0-4) a button style picks: the first of 1024, 16384,
// 4096, 2048, 8192 that the style holds; none gives 0.
uint32_t StoreButtonKind(uint32_t style);
// The image cell a button paints (enabled, mouse over, selected).
uint32_t StoreButtonCell(uint32_t style, uint32_t enabled, uint32_t over, uint32_t selected);

// One step of the store's critically damped spring (value towards target
// with smoothing time T over dt seconds).
struct StoreSpring {
    float time;
    float value;
    float target;
    float velocity;
};
void StoreSpringStep(StoreSpring* s, float dt);

// The material of a store picture (archive file name), greyed when asked;
// null when the file cannot be loaded. The caller closes it.
HHandle StoreImageMaterial(const char16_t* name, uint32_t greyed);
// Pushed onto a frame: a hover border over it while the mouse is over it.
uint32_t StoreHoverFrame(FrameMsg* msg, FrWord w, FrWord l);

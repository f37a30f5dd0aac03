#pragma once
// The vendor panes' shared rules: which interaction kinds have a pane, the
// failure texts of a transaction, and the prices and quantity limits of goods.
#include <cstdint>

// Interaction kinds 0 to 16; kind 7 has no pane.
constexpr uint32_t VN_KIND_COUNT = 17;
constexpr uint32_t VN_KIND_NONE = 7;
constexpr uint32_t VN_KIND_BUY = 1;
constexpr uint32_t VN_KIND_SELL = 11;

// The largest value the rounding of a price accepts.
constexpr uint32_t VN_PRICE_MAX = 4194303;

// The tab text id of an interaction kind's page (100267, no text, for kind 7).
uint32_t VnPageTabText(uint32_t kind);

// True when an offer of this kind can open a page: kinds 0 to 16 but 7.
bool VnKindHasPage(uint32_t kind);

// The text id of the failure message of a transaction of this type.
uint32_t VnItemResultText(uint32_t type, uint32_t code);

// The merchant's unit price of an item of this value: round(2 x value x factor).
// False (and no price) when the product is beyond VN_PRICE_MAX or not a number.
bool VnBuyUnitPrice(uint32_t value, float factor, uint32_t* price);

// How many pieces the player may buy at this unit price with this much gold.
uint32_t VnBuyQuantityLimit(uint32_t gold, uint32_t unitPrice, bool stackable);

// The merchant pays an item's value per piece, rounded; false when the value is
// beyond VN_PRICE_MAX (such an item shows no price and cannot be sold).
bool VnSellUnitPrice(uint32_t value, uint32_t* price);

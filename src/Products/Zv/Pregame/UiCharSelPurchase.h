#pragma once
// The purchase panel "Purchase" (child 9 of the selection screen): one offer
// the account could buy or unlock, a picture with one or two lines of text
// and a button. The offer follows the account's access words and
// entitlements; the offer flags of the slot offer (class message 64) choose
// other texts and pictures. A left click on the panel or its button tells
// the screen with code 6.

#include <cstdint>

#include "Engine/frame/FrMsg.h"

constexpr uint32_t UI_CHBUY_OFFER_NONE = 100;
constexpr uint32_t UI_CHBUY_MSG_SET_FLAGS = 64;
// The flags word before the first message 64.
constexpr uint32_t UI_CHBUY_NO_FLAGS = 0xFFFFFFFFu;
constexpr uint32_t UI_CHBUY_TEXT_BLANK = 1;

// What the offer table reads of the account.
struct UiChBuyAccount {
    uint64_t access;    // first access word
    uint64_t features;  // second access word
    uint32_t (*entitlement)(uint16_t id);
};
// The first row of the offer table the account meets; 100 when none.
uint32_t UiChBuyChooseOffer(const UiChBuyAccount* account);

// The two texts of an offer id (second 0 when none).
void UiChBuyOfferTexts(uint32_t offer, uint32_t* first, uint32_t* second);
// The texts the first applying offer flag sets; 0 when no flag applies.
uint32_t UiChBuyFlagTexts(uint32_t flags, uint64_t features, uint32_t* first, uint32_t* second);

// The picture: a part of a square or 512 texture.
struct UiChBuyPicture {
    uint32_t file;
    uint32_t texSize;    // 256 or 512 (square)
    uint32_t origin[2];  // texels
    uint32_t size[2];    // texels, also the panel's size
};
// The picture of the flags (UI_CHBUY_NO_FLAGS: none, 0 returned); flags
// 0x800, 0x1000 and 0x2000 change the offer id to 87, 68 and 61.
uint32_t UiChBuyGetPicture(uint32_t flags, uint64_t features, uint32_t* offer, UiChBuyPicture* out);
// The margin of an offer's picture (48, 6 or 20).
uint32_t UiChBuyOfferMargin(uint32_t offer);

uint32_t UiChPurchaseProc(FrameMsg* msg, FrWord w, FrWord l);

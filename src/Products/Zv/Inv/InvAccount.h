#pragma once
// The account storage window "InvAccount": the account's storage panes (bags
// 7-15) and the material storage (bag 5) as pages of a tab control, the gold
// held in storage, and the deposit and withdraw buttons. The game view opens
// it from its window table (row 18) when a storage keeper is used, with the
// record {agent, material storage shown, extra pane}.
//
//   const InvAccountParam p{agent, 1, 0};
//   GmViewWindowSet(view, INV_ACCOUNT_ROW, true, reinterpret_cast<FrWord>(&p));

#include <cstdint>

#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Gm/GmRows.h"

constexpr uint32_t INV_ACCOUNT_ROW = GM_ROW_INV_ACCOUNT;
constexpr uint32_t INV_ACCOUNT_PREF_PAGE = 20;  // number preference "StorageBagPage"
constexpr uint32_t INV_ACCOUNT_FIRST_BAG = 7;
constexpr uint32_t INV_ACCOUNT_PAGES = 9;            // storage pages 0-8
constexpr uint32_t INV_ACCOUNT_MATERIAL_PAGE = 9;    // the material storage, bag 5
constexpr uint32_t INV_ACCOUNT_FEATURE_PANES = 100;  // account feature: bought panes

struct InvAccountParam {
    uint32_t agent;
    uint32_t materials;  // non-zero: the material storage page is shown
    uint32_t extraPane;  // non-zero: one more unlocked pane
};

// Children.
enum : uint32_t {
    INV_ACCOUNT_PAGES_CHILD = 0,
    INV_ACCOUNT_GOLD = 1,
    INV_ACCOUNT_DEPOSIT = 2,
    INV_ACCOUNT_WITHDRAW = 3,
    INV_ACCOUNT_DEPOSIT_DLG = 4,
    INV_ACCOUNT_WITHDRAW_DLG = 5,
};

// The number of unlocked panes: the chapters of the third chapter mask
// (chapter 0 not counted) plus 1, at most 4, plus the bought panes, at most
// 4, plus 1 for the extra pane.
uint32_t InvAccountUnlockedPanes(uint32_t chapterMask3, uint32_t boughtPanes, uint32_t extraPane);
// The tip text and icon cell of tab position t (e = the extra pane's
// position, or 0xFFFFFFFF when there is none).
void InvAccountTabLook(uint32_t t, uint32_t extraPosition, uint32_t* tipText, uint32_t* cell);
// The gold moves the buttons make: the new carried and stored amounts for a
// deposit or withdrawal of `amount`, clamped to what may move now; 0 when
// nothing may.
uint32_t InvAccountGoldMove(bool deposit, uint32_t amount, uint32_t carried, uint32_t stored,
                            uint32_t* newCarried, uint32_t* newStored);

uint32_t InvAccount(FrameMsg* msg, FrWord w, FrWord l);
// A tab of the window's page control.
uint32_t InvAccountTab(FrameMsg* msg, FrWord w, FrWord l);

#pragma once
// The unlock panes' two small displays: the reward point balance or the price
// of the selected thing, coloured by whether it can be paid, and the summary
// of the free unlocks the account still holds.
#include <cstdint>

#include "Engine/frame/FrMsg.h"

// Reward kinds: items of the two groups (0, 1), a skill (2), an elite skill
// (3), nothing selected (4).
constexpr uint32_t VN_REWARD_NONE = 4;
constexpr uint32_t VN_REWARD_POINTS = 11;  // the character counter of the balance

// Styles of VnRewardPoints: the balance, and the red text when it cannot pay.
constexpr uint32_t VN_REWARD_STYLE_BALANCE = 0x800, VN_REWARD_STYLE_COLOUR = 0x400;
enum : uint32_t {
    VN_REWARD_CAN_PAY = 64,  // word 2: uint32_t* (also the result)
    VN_REWARD_SET_PRICE = 65,
    VN_REWARD_SET_KIND = 66,
};
uint32_t VnRewardPoints(FrameMsg* msg, FrWord w, FrWord l);

// The summary: 64 (word 2: uint32_t*) answers 1 when no free unlock remains;
// 65 sets the reward kind whose free unlock is highlighted.
enum : uint32_t {
    VN_SUMMARY_IS_EMPTY = 64,
    VN_SUMMARY_SET_KIND = 65,
};
uint32_t VnAccountFeaturesSummary(FrameMsg* msg, FrWord w, FrWord l);

// The account feature kind that pays for a reward kind (0-3) instead of
// points; 5 (none) for kind 4.
uint32_t VnRewardFeatureKind(uint32_t rewardKind);

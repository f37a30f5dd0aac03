#pragma once
// The collector pane (interaction kind 2): the collector asks for a number of
// one kind of item and hands out one reward the player chooses in exchange.
#include <cstdint>

#include "Engine/frame/FrMsg.h"

constexpr uint32_t VN_KIND_COLLECT = 2;
constexpr uint32_t VN_COLLECT_SCAN_MAX = 54;  // carried and equipped items looked at

// Children of the collector pane.
enum : uint32_t {
    VN_COLLECT_TXT_COUNT = 0,
    VN_COLLECT_TXT_MISSING = 1,
    VN_COLLECT_TXT_WORDS = 2,
    VN_COLLECT_WANTED_IMAGE = 3,
    VN_COLLECT_LIST = 4,
    VN_COLLECT_DETAIL = 5,
    VN_COLLECT_BTN_ACCEPT = 6,
    VN_COLLECT_BTN_EXIT = 7,
    VN_COLLECT_MSG_BOX = 8,
};
// Pane messages: 64 answers how many wanted items are still missing; 65
// answers the number of matching stacks followed; 66 whether an exchange waits.
enum : uint32_t {
    VN_COLLECT_GET_MISSING = 64,
    VN_COLLECT_GET_MATCHES = 65,
    VN_COLLECT_IS_WAITING = 66,
};

// The stacks given for a wanted count, smallest first and the last one only
// in part: fills ids and quantities (room for count each) and answers how many
// stacks are used; *whole is true when every used stack goes whole.
uint32_t VnCollectChooseStacks(const uint32_t* stackIds, const uint32_t* stackQuantities,
                               uint32_t count, uint32_t wanted, uint32_t* ids, uint32_t* quantities,
                               bool* whole);

uint32_t VnCollect(FrameMsg* msg, FrWord w, FrWord l);

#pragma once
// The cipher page: what an empty scroll book shows. The player drops a page
// item on the scroll, which keeps it as its pending item; the page then shows
// that item in a slot, the page's additional text and the contents entry of
// the page the item belongs to, whose add button or title puts it into the
// scroll. The page and its slot learn the pending item by asking upward
// (notification 9 with a result word that the scroll book fills).

#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    BK_CIPHER_CHILD_TEXT = 0,
    BK_CIPHER_CHILD_DIVIDER = 1,
    BK_CIPHER_CHILD_SLOT = 2,
    BK_CIPHER_CHILD_LIST = 3,
    BK_CIPHER_CHILD_NAME = 4,
    BK_CIPHER_CHILD_LABEL = 5,
};
constexpr uint32_t BK_CIPHER_FILL = 66;       // const BkTocRange*
constexpr uint32_t BK_CIPHER_SLOT_SHOW = 64;  // page n
constexpr uint32_t BK_TEXT_CIPHER_HELP = 72194, BK_TEXT_CIPHER_LABEL = 77603;
constexpr uint32_t BK_PENDING_NONE = 0xFFFFFFFFu;

uint32_t BkCipherPage(FrameMsg* msg, FrWord w, FrWord l);
uint32_t BkCipherSlot(FrameMsg* msg, FrWord w, FrWord l);
// The page the slot shows.
uint32_t BkCipherSlotPage(FrameId slot);
FrameId BkCipherList(FrameId page);

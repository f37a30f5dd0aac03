#pragma once
// The small number control of the buy, sell and craft panes: an edit field
// and a spinner that choose how many, kept between the step and a maximum in
// multiples of the step.
#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    VN_QUANTITY_CHILD_EDIT = 0,
    VN_QUANTITY_CHILD_SPINNER = 1,
    VN_QUANTITY_CHILD_LABEL = 2,
};

enum : uint32_t {
    VN_QUANTITY_GET = 64,            // word 1: uint32_t* value
    VN_QUANTITY_SET_STEP = 65,       // at least 1; the value is not re-checked
    VN_QUANTITY_SET_MAX = 66,        // re-clamps the value, no notification
    VN_QUANTITY_SET = 67,            // clamps, no notification
    VN_QUANTITY_NOTIFY_CHANGED = 6,  // word 1: the new value
};

// Create parameter: the address of a pointer to this record, or null (all 1).
struct VnQuantityInit {
    uint32_t step, maximum, value;
};

// A value kept within the control: the maximum above it, the step below it,
// else rounded down to a multiple of the step (a maximum below the step wins).
uint32_t VnQuantityClamp(uint32_t value, uint32_t step, uint32_t maximum);

uint32_t VnQuantity(FrameMsg* msg, FrWord w, FrWord l);

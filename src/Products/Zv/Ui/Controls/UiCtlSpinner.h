#pragma once
// Spinner: a pair of small buttons that step a number up or down. It keeps no
// number itself: pressing the lower button notifies the parent with code 6
// (one down), the upper one with code 7 (one up); the parent decides whether
// the step is taken.

#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    UI_SPINNER_DOWN = 0,  // child ids of the two buttons
    UI_SPINNER_UP = 1,
    UI_SPINNER_MSG_SET = 73,  // words 1 and 2: the options the caller gives; kept as given
    UI_SPINNER_NOTIFY_DOWN = 6,
    UI_SPINNER_NOTIFY_UP = 7,
};

uint32_t UiCtlSpinner(FrameMsg* msg, FrWord w, FrWord l);

#pragma once
// An empty frame standing in for a screen whose module has not landed yet
// (login, account, selection and creation screens, the loading screen, the
// game view, the store): it fills its parent and answers nothing.

#include <cstdint>

#include "Engine/frame/FrMsg.h"

uint32_t UiPlaceholderProc(FrameMsg* msg, FrWord w, FrWord l);

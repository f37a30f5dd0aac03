#pragma once
// The hover fade: a frame handler that shows its frame at 0.7 opacity and
// fades it to full opacity within 0.2 s while the mouse is over the frame or
// one of its descendants, and back when the mouse leaves.
//
//   UiCtlHoverFadePush(frame);   // pushes UiCtlHoverFade, sets 0.7, listens to 59

#include <cstdint>

#include "Engine/frame/FrMsg.h"

constexpr float UI_HOVER_FADE_LOW = 0.7f, UI_HOVER_FADE_HIGH = 1.0f, UI_HOVER_FADE_SECONDS = 0.2f;

uint32_t UiCtlHoverFade(FrameMsg* msg, FrWord w, FrWord l);
// Pushes the handler on the frame; returns its handler index.
uint32_t UiCtlHoverFadePush(FrameId frame);

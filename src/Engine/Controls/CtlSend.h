#pragma once
// Class-message senders shared by every control whose message of that id has
// the same shape: one body sends the message and returns its result.

#include <cstdint>

#include "Engine/frame/FrMsg.h"

uint32_t CtlSend71W(FrameId frame, FrWord value);  // tab page to show; scroll bar page
uint32_t CtlSend75W(FrameId frame, FrWord value);

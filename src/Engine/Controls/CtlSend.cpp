/*
 * Each sender passes its value as wparam and leaves lparam 0.
 */
#include "Engine/Controls/CtlSend.h"

uint32_t CtlSend71W(FrameId frame, FrWord value) { return FrSendMsg(frame, 71, value, 0); }

uint32_t CtlSend75W(FrameId frame, FrWord value) { return FrSendMsg(frame, 75, value, 0); }

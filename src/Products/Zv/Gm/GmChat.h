#pragma once
// The chat channels' colours (0xAARRGGBB) for a line's text and its sender's
// name, and whether the report key (input action 148) is held.

#include <cstdint>

uint32_t GmChatMessageColor(uint32_t* out, uint32_t channel);
uint32_t GmChatSenderColor(uint32_t* out, uint32_t channel);
// 1 while a key bound to action 148 is down; always 0 while observing.
uint32_t GmReportModifierHeld();
// 1 while any key the key map binds to the action is down.
uint32_t GmActionKeyHeld(uint32_t action);

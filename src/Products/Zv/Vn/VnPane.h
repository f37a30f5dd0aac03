#pragma once
// What every vendor pane shares: the answer to its pending transaction.
#include <cstdint>

#include "Engine/frame/FrMsg.h"

// Handles a failure (0x100000b3 {type, code}) or success (0x100000b8 {type})
// event for a pane of this kind: only while the pane waits and only for its
// own type. A failure replaces the message box child with the failure text; a
// success plays the sound file. True when the answer was the pane's.
bool VnPaneAnswer(FrameId pane, uint32_t event, const uintptr_t* record, uint32_t kind,
                  bool* waiting, uint32_t boxChild, uint32_t soundFile);

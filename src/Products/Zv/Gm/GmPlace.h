#pragma once
// A layout helper of the game's panels: child 0 of a frame filling a size.

#include "Engine/frame/FrFrame.h"

// Places child 0 of the frame in object's first word with the margins
// placement in (0, 0)-(size[0], size[1]), filling both ways.
void GmPlaceFirstChildAt(const FrameId* object, const float size[2]);

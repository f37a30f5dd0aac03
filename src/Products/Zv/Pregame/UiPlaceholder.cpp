/*
 * Passes every message on to FrDefProc, leaving the frame default behaviour only.
 */
#include "Products/Zv/Pregame/UiPlaceholder.h"

uint32_t UiPlaceholderProc(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }

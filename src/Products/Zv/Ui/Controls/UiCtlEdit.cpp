// Placeholder bodies: every message goes on to the control below.

#include "Products/Zv/Ui/Controls/UiCtlSkin.h"

uint32_t UiCtlEdit(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }
uint32_t UiCtlEditBox(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }
uint32_t UiCtlImeCand(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }

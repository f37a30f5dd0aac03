// Placeholder bodies: every message goes on to the control below.

#include "Products/Zv/Ui/Controls/UiCtlSkin.h"

uint32_t UiCtlDropListSkin(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }
uint32_t UiCtlDropListPopupSkin(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }
uint32_t UiCtlListSkin(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }
uint32_t UiCtlListFramedSkin(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }
uint32_t UiCtlScrollSkin(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }
uint32_t UiCtlTextRowSkin(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }

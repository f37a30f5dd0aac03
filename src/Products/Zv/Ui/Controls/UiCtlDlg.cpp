// Placeholder bodies: every message goes on to the control below.

#include "Products/Zv/Ui/Controls/UiCtlSkin.h"

uint32_t UiCtlDlg(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }
void UiCtlDlgPaintCaption(FrameId, uint32_t, const float*) {}
void UiCtlDlgBindClose(FrameId, uint32_t, uint32_t) {}

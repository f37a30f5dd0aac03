// Placeholder bodies: every message goes on to the control below.

#include "Products/Zv/Ui/Controls/UiCtlSkin.h"

uint32_t UiCtlBtn(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }
uint32_t UiCtlBtnSmall(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }
uint32_t UiCtlTip(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }
uint32_t UiCtlTextPanelSkin(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }
uint32_t UiCtlFrameSkin(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }
uint32_t UiCtlPageSkin(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }
uint32_t UiCtlPageBodySkin(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }
uint32_t UiCtlPageTabSkin(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }
uint32_t UiCtlMsgDlgSkin(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }
uint32_t UiCtlViewSkin(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }

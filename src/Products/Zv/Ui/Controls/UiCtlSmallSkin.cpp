// Placeholder bodies: every message goes on to the control below.

#include "Products/Zv/Ui/Controls/UiCtlSkin.h"

uint32_t UiCtlSeparator(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }
uint32_t UiCtlSliderSkin(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }
uint32_t UiCtlBullet(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }
uint32_t UiCtlTextLabel(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }
uint32_t UiCtlFont3Label(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }
uint32_t UiCtlFramedBtn(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }
uint32_t UiCtlEditAutoCompleteSkin(FrameMsg* msg, FrWord w, FrWord l) {
    return FrDefProc(msg, w, l);
}
uint32_t UiCtlCaptionBand(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }
uint32_t UiCtlDropListFrame(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }

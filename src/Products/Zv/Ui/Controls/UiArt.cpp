// Placeholder bodies: nothing is drawn and messages go on.

#include "Products/Zv/Ui/Controls/UiArt.h"

void UiArtDrawHighlight(FrameId, const float*, uint32_t, uint32_t, uint32_t, HFrModel* out) {
    if (out) *out = 0;
}
void UiArtDrawTitleBand(FrameId, const float*, uint32_t) {}
void UiArtDrawBanner(FrameId, const float*, uint32_t) {}
HGrGeoset UiArtMakeQuadGeoset(const float*, uint32_t, const float (*)[2], const float (*)[2]) {
    return 0;
}
uint32_t UiArtSmallButton(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }
uint32_t UiArtWindowButton(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }
uint32_t UiArtPanel(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }
uint32_t UiArtBullet(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }

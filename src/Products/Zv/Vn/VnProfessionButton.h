#pragma once
// A square toggle button with the icon of one character profession and a tip
// naming it; a row of them filters a vendor's goods by profession.
#include <cstdint>

#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Ui/Controls/UiArt.h"

enum : uint32_t {
    VN_PROF_GET = 75,  // the profession
    VN_PROF_SET = 76,  // word 1: the profession (0 to 11); sets the tip and repaints
};
constexpr uint32_t VN_PROF_ANY = 11;

// The icon cell of a profession (0 to 11); the next cell is the pressed look.
uint32_t VnProfessionButtonCell(uint32_t profession);

uint32_t VnProfessionButton(FrameMsg* msg, FrWord w, FrWord l);

// The lists of an icon toggle button, in the order VnIconButtonPaint reads them.
enum : uint32_t { VN_ICON_ART_ICONS, VN_ICON_ART_CHECKED, VN_ICON_ART_HOVER };

// Paints an icon toggle button over its whole frame: the icon at cell (the
// next cell while pressed) on layer 0, the checked overlay while checked on
// layer 1, the hover overlay under the mouse on layer 2. A missing list
// leaves its layer empty.
void VnIconButtonPaint(FrameId frame, const UiArtListSet<3>& art, uint32_t cell,
                       const FramePaintInfo* info);

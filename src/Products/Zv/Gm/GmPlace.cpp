/*
 * Stretches a frame's first child over a rectangle starting at the origin; a null pointer or a
 * missing child leaves everything unchanged.
 */
#include "Products/Zv/Gm/GmPlace.h"

#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"

void GmPlaceFirstChildAt(const FrameId* object, const float size[2]) {
    if (!object || !size) return;
    const FrameId child = FrGetChild(*object, 0);
    if (!child) return;
    FrameRect rect{0, 0, size[0], size[1]};
    MarginsPlace(child, MARGINS_FILL_WIDTH | MARGINS_FILL_HEIGHT, &rect, nullptr);
}

/*
 * Builds an FrGraphics table, sets its two font slots and hands it to FrSetGraphics.
 */
#include "Products/Zv/ZvFrGraphics.h"

#include "Engine/graphics/GrFont.h"

FrGraphics ZvFrGraphicsTable() {
    FrGraphics g{};
    g.fontMeasure = GrFontMeasure;
    g.fontBuildModel = GrFontBuildModel;
    return g;
}

void ZvFrGraphicsInstall() {
    FrGraphics g = ZvFrGraphicsTable();
    FrSetGraphics(&g);
}

/*
 * Holds the program's single table of graphics functions, all null until one is installed.
 */
#include "Engine/Controls/CtlGraphics.h"

namespace {

CtlGraphics& pTable() {
    static CtlGraphics table{};
    return table;
}

}  // namespace

void CtlSetGraphics(const CtlGraphics* graphics) {
    pTable() = graphics ? *graphics : CtlGraphics{};
}

const CtlGraphics& CtlGraphicsGet() { return pTable(); }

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

void CtlRowsTranslation(float rows[12], float x, float y, float z) {
    const float m[12] = {1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z};
    for (int i = 0; i < 12; ++i) rows[i] = m[i];
}

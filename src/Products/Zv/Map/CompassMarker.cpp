#include "Products/Zv/Map/CompassMarker.h"

#include <cmath>

uint32_t CompassMarkerAlpha(float r, bool highlighted) {
    if (highlighted) return 255;
    if (r < 0.1015625f) return uint32_t(std::floor(r * 1556.677f));
    if (r <= 0.328125f) return 158;
    if (r <= 0.40625f) return uint32_t(std::floor((r - 0.328125f) * 424.32f + 158.1f));
    return 191;
}

bool CompassMarkerCellExplored(float gx, float gy, uint32_t gridWidth, uint32_t gridHeight,
                               const uint32_t* bits, uint32_t wordCount) {
    const float fx = std::floor(gx / 32), fy = std::floor(gy / 32);
    if (!(fx >= 0 && fy >= 0 && fx < float(gridWidth) && fy < float(gridHeight))) return false;
    const uint64_t index = uint64_t(gridWidth) * uint64_t(fy) + uint64_t(fx);
    if (!bits || index / 32 >= wordCount) return false;
    return (bits[index / 32] >> (index % 32)) & 1u;
}

bool CompassMarkerVisible(uint32_t flags, bool revealed, uint32_t gridWidth, bool cellExplored) {
    if (!(flags & COMPASS_MARKER_ON_COMPASS)) return false;
    if ((flags & COMPASS_MARKER_ALWAYS) || revealed || gridWidth == 0) return true;
    return cellExplored;
}

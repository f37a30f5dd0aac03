#pragma once
// Small services of the UI shell: the district coordinate tests used when a
// travel destination's district is chosen, the anchor choice of placed
// windows, and the UI's copy of the client start configuration.

#include <cstdint>

#include "Base/rtl/RtlMath.h"
#include "client/core/MainCli.h"

// Anchor flags of the frame system's placement; an axis with neither of its
// two flags is centred on the parent.
enum : uint32_t {
    UI_ANCHOR_LEFT = 2,
    UI_ANCHOR_TOP = 4,
    UI_ANCHOR_RIGHT = 8,
    UI_ANCHOR_BOTTOM = 16,
};

// 1 when region is a district region (0 to 6, or -2), else 0.
uint32_t UiIsDistrictRegionValid(int32_t region);

// 1 when language is a district language available in region, else 0.
uint32_t UiIsDistrictLanguageValid(int32_t language, int32_t region);

// The anchor flags for a window at position (top-left, relative to the
// parent's client rectangle) with size inside a parent of parentSize: per
// axis the nearer parent edge, or the centre when that is nearer still.
uint32_t UiGetAnchorFlags(const Vector2* position, const Vector2* size, const Vector2* parentSize);

// The UI's process-wide copy of the client start configuration; never null.
ClientConfig* UiGetClientConfig();

// Copies the start configuration into the UI's copy (UI start-up).
void UiSetClientConfig(const ClientConfig* config);

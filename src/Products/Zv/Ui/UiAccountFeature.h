#pragma once
// The five kinds of purchasable account features as the interface counts
// them: kinds 3 and 4 each sum an older and a newer feature of the same
// purchase. Any other feature is of kind UI_FEATURE_KIND_NONE; callers test
// for it before they ask for a count, which asserts a real kind.

#include <cstdint>

constexpr uint32_t UI_FEATURE_KIND_COUNT = 5;
constexpr uint32_t UI_FEATURE_KIND_NONE = 5;

// The kind of an account feature id (UI_FEATURE_KIND_NONE for none).
uint32_t UiAccountFeatureKind(uint32_t featureId);
// The units of a kind that remain (kind below 5).
uint32_t UiAccountFeatureRemaining(uint32_t kind);
// The text id of a kind's name (kind below 5).
uint32_t UiAccountFeatureGetName(uint32_t kind);

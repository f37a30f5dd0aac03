/*
 * Answers three questions about purchasable account features from constant tables indexed by kind:
 * which kind an id belongs to, how many units remain, and which text names it.
 */
#include "Products/Zv/Ui/UiAccountFeature.h"

#include "Base/rtl/EdAssert.h"
#include "client/game/AcctCli.h"

namespace {

// Per kind: the feature that names it and the features whose units it counts (0 = none).
struct FeatureKind {
    uint32_t feature;
    uint32_t second;
};
constexpr FeatureKind kKinds[UI_FEATURE_KIND_COUNT] = {{5, 0}, {36, 0}, {4, 0}, {2, 44}, {3, 45}};

}  // namespace

uint32_t UiAccountFeatureKind(uint32_t featureId) {
    // Zero is turned away before the search because it also fills the unused second slots and
    // would match kind 0.
    if (featureId == 0) return UI_FEATURE_KIND_NONE;
    for (uint32_t k = 0; k < UI_FEATURE_KIND_COUNT; ++k)
        if (kKinds[k].feature == featureId || kKinds[k].second == featureId) return k;
    return UI_FEATURE_KIND_NONE;
}

uint32_t UiAccountFeatureRemaining(uint32_t kind) {
    ASSERTMSG(kind < UI_FEATURE_KIND_COUNT, "UiAccountFeature: no such kind");
    const FeatureKind& k = kKinds[kind];
    // Kind 3 adds features 2 and 44; kind 0 asks for feature 5 alone.
    uint32_t n = AcctCliGetFeatureRemaining(k.feature);
    if (k.second) n += AcctCliGetFeatureRemaining(k.second);
    return n;
}

uint32_t UiAccountFeatureGetName(uint32_t kind) {
    static const uint32_t kNames[UI_FEATURE_KIND_COUNT] = {2076, 78987, 2077, 2074, 2075};
    ASSERTMSG(kind < UI_FEATURE_KIND_COUNT, "UiAccountFeature: no such kind");
    return kNames[kind];
}

#include "Products/Zv/Ui/UiApi.h"

#include <cmath>
#include <cstring>

#include "Base/rtl/EdAssert.h"

namespace {

constexpr int32_t UI_REGION_LAST = 6;
constexpr int32_t UI_REGION_NEGATIVE = -2;
constexpr int32_t UI_LANGUAGE_LIMIT = 11;
constexpr int32_t UI_REGION_MULTILINGUAL = 2;

ClientConfig s_clientConfig{};

// The language a district of region falls back to for the given language:
// the language itself where the region offers it, else 0 (the default).
// Language 0 is offered everywhere; region 2 adds its own set.
int32_t pDistrictLanguageCheck(int32_t region, int32_t language) {
    if (language == 0) return 0;
    if (region == UI_REGION_MULTILINGUAL) {
        switch (language) {
            case 2:
            case 3:
            case 4:
            case 5:
            case 9:
            case 10:
                return language;
            default:
                break;
        }
    }
    return 0;
}

// The flag of one axis: nearFlag, farFlag or 0 (centred).
uint32_t pAxisFlag(float p, float s, float parent, uint32_t nearFlag, uint32_t farFlag) {
    float nearest = std::fabs(p);
    uint32_t flag = nearFlag;
    float far = std::fabs(p + s - parent);
    if (far < nearest) {
        nearest = far;
        flag = farFlag;
    }
    float centre = std::fabs((p + 0.5f * s) - 0.5f * parent);
    if (centre < nearest) flag = 0;
    return flag;
}

}  // namespace

uint32_t UiIsDistrictRegionValid(int32_t region) {
    return ((region >= 0 && region <= UI_REGION_LAST) || region == UI_REGION_NEGATIVE) ? 1u : 0u;
}

uint32_t UiIsDistrictLanguageValid(int32_t language, int32_t region) {
    if (language >= UI_LANGUAGE_LIMIT) return 0;
    return pDistrictLanguageCheck(region, language) == language ? 1u : 0u;
}

uint32_t UiGetAnchorFlags(const Vector2* position, const Vector2* size, const Vector2* parentSize) {
    ASSERT(position != nullptr && size != nullptr && parentSize != nullptr);
    return pAxisFlag(position->x, size->x, parentSize->x, UI_ANCHOR_LEFT, UI_ANCHOR_RIGHT) |
           pAxisFlag(position->y, size->y, parentSize->y, UI_ANCHOR_TOP, UI_ANCHOR_BOTTOM);
}

ClientConfig* UiGetClientConfig() { return &s_clientConfig; }

void UiSetClientConfig(const ClientConfig* config) {
    ASSERT(config != nullptr);
    std::memcpy(&s_clientConfig, config, sizeof(s_clientConfig));
}

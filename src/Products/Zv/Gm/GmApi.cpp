#include "Products/Zv/Gm/GmApi.h"

#include "Base/rtl/EdAssert.h"

namespace {

constexpr uint32_t kNoText = 100267;
constexpr uint32_t kBitAnyKind = 1u << 26;
constexpr uint32_t kBit16 = 1u << 16;
constexpr uint32_t kBit20 = 1u << 20;

// {kind, text with bit 16, text with bit 20 only, text with neither}.
struct KindTexts {
    uint32_t kind;
    uint32_t bit16;
    uint32_t bit20;
    uint32_t none;
};
constexpr KindTexts kKinds[] = {
    {0, 53717, 8629, 8629},      {4, 53717, 8629, 8629},      {7, 53717, 8629, 8629},
    {13, 53717, 8629, 8629},     {16, 53717, 8629, 8629},     {19, 53717, 8629, 8629},
    {2, 8624, 8636, kNoText},    {5, 8625, 8637, kNoText},    {15, 8626, 8638, kNoText},
    {26, 8627, 8639, kNoText},   {27, 8628, 8640, kNoText},   {32, 21694, 21697, kNoText},
    {35, 39535, 39539, kNoText}, {36, 39536, 39540, kNoText},
};
// Kinds whose text is given exactly when bit 20 is set.
constexpr KindTexts kBit20Kinds[] = {
    {12, 39659, 39659, kNoText}, {22, 39660, 39660, kNoText}, {24, 39661, 39661, kNoText}};

constexpr uint32_t kList0[] = {1, 0, 0, 1};
constexpr uint32_t kList16[] = {2, 2, 0, 0, 1, 1};
constexpr uint32_t kList17[] = {0, 0, 1, 1, 2, 2, 3, 7, 4, 3, 5, 4, 6, 5, 7, 6};
constexpr uint32_t kList18[] = {2, 2, 0, 0, 1, 1};

}  // namespace

float GmApiGetTextDuration(const char16_t* text) {
    ASSERTMSG(text != nullptr, "GmApi: the reading time of no text");
    uint32_t n = 0;
    while (text[n]) ++n;
    return 1.0f + 0.075f * static_cast<float>(n);
}

uint32_t GmApiItemKindTextId(uint32_t kind, uint32_t flags) {
    if (flags & kBitAnyKind) return 39906;
    if (kind > 36) return kNoText;
    for (const KindTexts& k : kBit20Kinds)
        if (k.kind == kind) return (flags & kBit20) ? k.bit20 : kNoText;
    for (const KindTexts& k : kKinds) {
        if (k.kind != kind) continue;
        if (flags & kBit16) return k.bit16;
        return (flags & kBit20) ? k.bit20 : k.none;
    }
    return kNoText;
}

void GmApiGetChoiceValues(uint32_t list, const uint32_t** pairs, uint32_t* count) {
    *pairs = nullptr;
    *count = 0;
    switch (list) {
        case 0:
            *pairs = kList0;
            *count = 2;
            break;
        case 16:
            *pairs = kList16;
            *count = 3;
            break;
        case 17:
            *pairs = kList17;
            *count = 8;
            break;
        case 18:
            *pairs = kList18;
            *count = 3;
            break;
        default:
            break;
    }
}

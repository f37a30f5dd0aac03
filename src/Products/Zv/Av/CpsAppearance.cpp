// Appearance words: the fields, their range checks and the height scale.
#include "Products/Zv/Av/CpsAppearance.h"

#include "Base/rtl/EdAssert.h"
#include "Products/Zv/Av/CpsData.h"
#include "client/game/CharData.h"

namespace {

// Indexed by the profession number, one middle height for each.
constexpr float kHeightBase[CPS_PROFESSIONS] = {1.0f,  1.05f, 1.0f,  0.95f, 1.03f, 1.05f,
                                                1.05f, 1.0f,  1.03f, 1.0f,  1.0f};

}  // namespace

uint32_t CpsAppearanceDecode(uint32_t word, CpsAppearance* out) {
    ASSERT(out != nullptr);
    out->face = CharDataAppearanceGet(CHAR_APPEAR_FACE, word);
    out->hairColor = CharDataAppearanceGet(CHAR_APPEAR_HAIR_COLOR, word);
    out->hairStyle = CharDataAppearanceGet(CHAR_APPEAR_HAIR_STYLE, word);
    out->profession = CharDataAppearanceGet(CHAR_APPEAR_PROFESSION, word);
    out->race = CharDataAppearanceGet(CHAR_APPEAR_SET, word);
    // The one signed field, hence the cast: it runs from -8 to 7.
    out->height = static_cast<int32_t>(CharDataAppearanceGet(CHAR_APPEAR_BODY_SCALE, word));
    out->sex = CharDataAppearanceGet(CHAR_APPEAR_SEX, word);
    out->skin = CharDataAppearanceGet(CHAR_APPEAR_SKIN, word);
    return out->race < CPS_RACES && out->profession < CPS_PROFESSIONS ? 1u : 0u;
}

float CpsHeightScale(uint32_t word, uint32_t sex, uint32_t profession) {
    ASSERT(sex < 2 && profession < CPS_PROFESSIONS);
    const float base = kHeightBase[profession];
    const float drop = sex ? 0.06f : 0.0f;
    const float low = base - 0.08f - drop, high = base + 0.08f - drop;
    // Adding 8 turns -8 to 7 into steps 0 to 15, so both ends of the range are reached. For
    // profession 1 (base 1.05) and sex 0 the range is 0.97 to 1.13: height -8 gives 0.97 and 7
    // gives 1.13. For profession 0 and sex 1 it is 0.86 to 1.02, and height 0 gives 0.86 + 8 *
    // 0.16 / 15, about 0.945.
    const int32_t h = static_cast<int32_t>(CharDataAppearanceGet(CHAR_APPEAR_BODY_SCALE, word)) + 8;
    return low + static_cast<float>(h) * (high - low) / 15.0f;
}

/*
 * Turns a tier or a title value into an encoded text: the tier through the text word of its
 * progress entry, the value as a number or as a literal with one decimal.
 */
#include "client/game/CharCliTitle.h"

#include "client/game/CharCli.h"

namespace {

constexpr uint32_t kTextNumber = 4, kTextLiteral = 8;
constexpr uint32_t kTagNumber1 = 1, kTagString1 = 7, kTagText1 = 10;

}  // namespace

ConstEncodedText CharCliTitleGetText(uint32_t tier, uint32_t sex, ConstEncodedText value) {
    // Both sexes read the same text word: the entry keeps one.
    (void)sex;
    const CharCliTitleProgress* p = CharCliGetTitleProgress(tier);
    if (!p || p->word == 0) return nullptr;
    if (!value) return ConstTextEncode(p->word, nullptr, 0);
    const ConstTextParam param{kTagText1, 0, nullptr, value};
    return ConstTextEncode(p->word, &param, 1);
}

ConstEncodedText CharCliTitleFormatValue(uint32_t flags, uint32_t value) {
    if (!(flags & 1)) {
        const ConstTextParam param{kTagNumber1, value, nullptr, nullptr};
        return ConstTextEncode(kTextNumber, &param, 1);
    }
    // Tenths: the whole part, a point and the tenth digit.
    char16_t digits[16];
    // Digits come out lowest first and are then reversed; the do-while gives a whole part of 0 its
    // digit, so 7 reads 0.7 and 1234 reads 123.4. The whole part has at most 9 digits, so both
    // buffers suffice.
    uint32_t n = 0, whole = value / 10;
    char16_t rev[12];
    uint32_t r = 0;
    do {
        rev[r++] = char16_t(u'0' + whole % 10);
        whole /= 10;
    } while (whole);
    while (r) digits[n++] = rev[--r];
    digits[n++] = u'.';
    digits[n++] = char16_t(u'0' + value % 10);
    digits[n] = 0;
    const ConstTextParam param{kTagString1, 0, digits, nullptr};
    return ConstTextEncode(kTextLiteral, &param, 1);
}

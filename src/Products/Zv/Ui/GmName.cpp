/*
 * Checks names, tags and e-mail addresses character by character, and holds the constant tables of
 * rules, lengths and languages behind the name checks. The name entry points pick lengths and a
 * rules word, pCheckLanguage picks the script family, and pValidate does the work for all four
 * families. It classifies each character, tests it against the class before it, writes the marked
 * copy and gathers the classes seen; the reason bits are worked out after that loop. No check
 * calls GmNameNormalize, so a caller that wants stray blanks and case tidied must run it first.
 * GmNameCheckEmail has its own small pattern matcher and uses none of the name tables.
 */
#include "Products/Zv/Ui/GmName.h"

#include "Base/rtl/CharClass.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Str.h"

namespace {

// Character classes; a class that stands where it may not gets kMark.
enum : uint32_t {
    // Each class is one bit, so a set of classes fits in one word and membership is a single "&".
    kOther = 1,
    kBlank = 2,
    kLower = 4,
    kUpper = 8,
    kDigit = 16,
    kHangul = 32,
    kIdeograph = 64,
    kKana = 128,
    kMiddleDot = 256,
    kProlonged = 512,
    kClassBits = 0x3FF,
    // Lies above kClassBits and is added to the class instead of replacing it, so the next
    // character is still judged by what was typed: in "ReDo" the D is marked, but the o passes
    // because it follows kUpper.
    kMark = 0x400,
    kAlways = 0xFFFFFFFF,
};

enum class EFamily { Latin, Hangul, Cjk, Kana };

struct SLengths {
    uint32_t minimum;
    uint32_t maximum;
};

// Indexed by name language. pValidate acts on three bits: 0x04 demands a letter of the script,
// 0x20 refuses Hangul digits, 0x40 refuses blanks in Latin and Hangul names. 119 (0x77) sets all
// three, 59 (0x3B) only 0x20, and 23 (0x17) only 0x04.
constexpr uint32_t kRules[5] = {119, 119, 59, 119, 23};
// Lengths are widths: in the Cjk and Kana families a wide character counts as two, so {4, 16}
// means 2 to 8 ideographs.
constexpr SLengths kLengths[5] = {{4, 16}, {3, 16}, {3, 19}, {4, 16}, {3, 19}};
constexpr SLengths kLongLengths[5] = {{4, 16}, {3, 16}, {3, 31}, {4, 16}, {3, 31}};
// 0x73 is 119 without 0x04, so a tag of plain Latin letters passes in every name language, while
// blanks and digits stay refused.
constexpr uint32_t kTagRules = 115;
constexpr SLengths kTagLengths = {2, 4};
// A tag such as "aB" is accepted because any case is allowed, and four ideographs fit the maximum
// of 4 because they count once each.
constexpr uint32_t kTagOptions = GM_NAME_OPT_ANY_CASE | GM_NAME_OPT_NARROW;

struct STerritory {
    uint32_t count;
    uint32_t languages[2];
    uint32_t tag[1];
};

// Indexed by territory. A row with count 1 pads its second language with 0, which is itself a
// valid language number, so only count tells the padding from an entry.
constexpr STerritory kTerritories[7] = {
    {1, {2, 0}, {2}}, {2, {4, 2}, {4}}, {1, {2, 0}, {2}}, {2, {1, 2}, {1}},
    {2, {3, 2}, {3}}, {2, {0, 2}, {0}}, {2, {0, 2}, {0}},
};

struct SFamily {
    EFamily family;
    uint32_t ideographFlag;  // set flag an ideograph needs to count as a letter
};

bool pIsIdeograph(char16_t c) { return c >= 0x4E00 && c <= 0x9FA5; }

// Gives exactly one class bit. The ASCII tests come first because they hold for every family; only
// U+0020 is a blank here, so a tab ends up as kOther.
uint32_t pClassify(const SFamily& f, char16_t c) {
    if (c == u' ') return kBlank;
    if (c >= u'a' && c <= u'z') return kLower;
    if (c >= u'A' && c <= u'Z') return kUpper;
    if (c >= u'0' && c <= u'9') return kDigit;
    switch (f.family) {
        case EFamily::Latin:
            return kOther;
        case EFamily::Hangul:
            return c >= 0xAC00 && c <= 0xD7A3 ? kHangul : kOther;
        case EFamily::Cjk:
            // The same ideograph can be a letter in language 0 and kOther in language 1, depending
            // on which set flag the caller passed.
            return pIsIdeograph(c) && (StrCjkCharFlags(c) & f.ideographFlag) ? kIdeograph : kOther;
        case EFamily::Kana:
            if (pIsIdeograph(c)) return (StrCjkCharFlags(c) & 0x04) ? kIdeograph : kOther;
            if (c == 0x30FB) return kMiddleDot;
            if (c == 0x30FC) return kProlonged;
            if ((c >= 0x3041 && c <= 0x3094) || (c >= 0x30A1 && c <= 0x30FA)) return kKana;
            return kOther;
    }
    return kOther;
}

// Classes a family refuses wherever they stand.
bool pIsNeverAllowed(EFamily family, uint32_t cls) {
    // A refused blank or digit gets no kMark from pValidate, so it is reported through its own
    // reason bit; kOther leads to GM_NAME_REFUSED.
    if (cls == kOther) return true;
    switch (family) {
        case EFamily::Latin:
            return cls == kDigit;
        case EFamily::Cjk:
        case EFamily::Kana:
            return cls == kBlank || cls == kDigit;
        case EFamily::Hangul:
            return false;
    }
    return false;
}

// The classes after which a character of class cls may stand.
uint32_t pAllowedAfter(EFamily family, uint32_t cls, bool anyCase) {
    // Both case rules include kOther, so a letter after an unknown character is not refused as
    // well: in "Re!Fox" and "Re!fox" only the "!" is marked.
    const uint32_t script = family == EFamily::Hangul ? kHangul
                            : family == EFamily::Cjk  ? kIdeograph
                            : family == EFamily::Kana ? kIdeograph | kKana
                                                      : 0;
    switch (cls) {
        case kUpper:
            // Without anyCase a capital must start a word, so "ReD" has its D marked.
            return anyCase ? kOther | kBlank | kLower | kUpper | script : kOther | kBlank;
        case kLower:
            // kBlank is missing from both sets, so a word may not begin in lower case: "Red fox"
            // has its f marked. Only Hangul lets a lower-case letter follow a digit.
            return family == EFamily::Hangul ? kOther | kLower | kUpper | kDigit | kHangul
                                             : kOther | kLower | kUpper | script;
        case kBlank:
            // Refuses the second of two blanks, and also a leading blank when pValidate starts
            // with prev as kBlank.
            return kClassBits & ~kBlank;
        case kMiddleDot:
            return kLower | kUpper | kDigit | kHangul | kIdeograph | kKana;
        case kProlonged:
            // Needs a kana or ideograph directly before it, so it can neither open a name nor
            // follow another prolonged sound mark.
            return kIdeograph | kKana;
        default:
            return kAlways;  // the family's script letters, and Hangul digits
    }
}

bool pIsWide(EFamily family, uint32_t cls) {
    if (family == EFamily::Cjk) return cls == kIdeograph;
    if (family == EFamily::Kana)
        return cls == kIdeograph || cls == kKana || cls == kMiddleDot || cls == kProlonged;
    return false;
}

// Used only to cross-check an accepted name. A class newly accepted by the rules above must be
// added here too, or the assertion at the end of pValidate fires.
uint32_t pAllowedUnion(EFamily family) {
    switch (family) {
        case EFamily::Latin:
            return kBlank | kLower | kUpper;
        case EFamily::Hangul:
            return kBlank | kLower | kUpper | kDigit | kHangul;
        case EFamily::Cjk:
            return kLower | kUpper | kIdeograph;
        case EFamily::Kana:
            return kLower | kUpper | kIdeograph | kKana | kMiddleDot | kProlonged;
    }
    return 0;
}

uint32_t pScriptClasses(EFamily family) {
    switch (family) {
        case EFamily::Latin:
            return kLower | kUpper;
        case EFamily::Hangul:
            return kHangul;
        case EFamily::Cjk:
            return kIdeograph;
        case EFamily::Kana:
            return kIdeograph | kKana;
    }
    return 0;
}

// Reads at most bufferSize characters of name and writes a terminated copy to out. Marking goes on
// past the first error, so the player sees each offending place at once.
void pValidate(const SFamily& f, char16_t* out, const char16_t* name, uint32_t bufferSize,
               uint32_t minimum, uint32_t maximum, uint32_t rules, uint32_t options,
               uint32_t* resultOut, uint32_t* leftOut) {
    ASSERT(out && name && resultOut && leftOut && bufferSize >= 1);
    const EFamily family = f.family;
    const bool latinOrHangul = family == EFamily::Latin || family == EFamily::Hangul;
    if (family == EFamily::Latin)
        ASSERTMSG((rules & 0x33) == 0x33, "GmName: Latin rules word");
    else if (family == EFamily::Hangul)
        ASSERTMSG((rules & 0x13) != 0, "GmName: Hangul rules word");
    else
        ASSERTMSG((rules & 0x73) == 0x73, "GmName: ideograph or kana rules word");
    const bool anyCase = (options & GM_NAME_OPT_ANY_CASE) != 0;
    const bool refuseBlanks = (rules & 0x40) != 0;
    const bool refuseDigits = (rules & 0x20) != 0;

    uint32_t result = 0;
    uint32_t left = maximum;
    // The text start acts as a blank, so a capital may open the name and a lower-case letter may
    // not; kOther lets either case open it.
    uint32_t prev = anyCase ? kOther : kBlank;
    uint32_t classes = 0;
    uint32_t wide = 0;
    uint32_t chars = 0;
    uint32_t lastClass = 0;
    bool terminated = false;
    for (; chars < bufferSize; ++chars) {
        const char16_t c = name[chars];
        if (c == 0) {
            out[chars] = 0;
            terminated = true;
            break;
        }
        uint32_t cls = pClassify(f, c);
        char16_t shown = c;
        if (pIsNeverAllowed(family, cls)) {
            shown = u'#';
        } else if ((pAllowedAfter(family, cls, anyCase) & prev) == 0) {
            cls |= kMark;
            shown = u'#';
        }
        // Strips kMark so that the tests below compare plain classes.
        const uint32_t base = cls & kClassBits;
        if (base == kBlank && latinOrHangul && refuseBlanks) shown = u'#';
        if (base == kDigit && family == EFamily::Hangul && refuseDigits) shown = u'#';
        out[chars] = shown;
        // Both countdowns stop at 0, since an unsigned wrap would report a huge number of
        // characters left.
        if (left > 0) --left;
        if (pIsWide(family, base)) {
            ++wide;
            if (left > 0) --left;
        }
        classes |= cls;
        lastClass = base;
        // A Latin digit is already refused, so it counts as kOther for the next letter. In "Red
        // 7fox" only the 7 is marked; with kDigit as prev the f would be marked too and add
        // GM_NAME_REFUSED.
        prev = (family == EFamily::Latin && base == kDigit) ? kOther : cls;
    }

    bool checked = false;
    // No terminator within bufferSize: the end of the name is unknown, so only the length is
    // reported.
    if (!terminated) {
        result = GM_NAME_TOO_LONG;
    } else {
        checked = true;
        const uint32_t width = chars + ((options & GM_NAME_OPT_NARROW) ? 0 : wide);
        if (width < minimum) result |= GM_NAME_TOO_SHORT;
        // Must be told apart from longer names, because the trailing checks below index out[chars
        // - 1].
        if (chars == 0) {
            result |= family == EFamily::Latin ? GM_NAME_ONE_WORD : GM_NAME_NO_SCRIPT;
        } else {
            if (width > maximum) result |= GM_NAME_TOO_LONG;
            if (classes & (kOther | kMark)) result |= GM_NAME_REFUSED;
            if ((classes & kDigit) && (family != EFamily::Hangul || refuseDigits))
                result |= GM_NAME_DIGITS;
            const bool hasBlank = (classes & kBlank) != 0;
            switch (family) {
                case EFamily::Latin:
                case EFamily::Hangul:
                    if (refuseBlanks) {
                        if (hasBlank) result |= GM_NAME_BLANKS;
                    } else {
                        // A trailing blank has nothing after it to break a place rule in the loop,
                        // so it is caught here.
                        if (lastClass == kBlank) {
                            result |= GM_NAME_REFUSED;
                            out[chars - 1] = u'#';
                        }
                        // Reached only when blanks are permitted, so tags are not asked for two
                        // words. "Redfox" gets GM_NAME_ONE_WORD, "Red Fox" does not.
                        if (family == EFamily::Latin && !hasBlank &&
                            !(options & GM_NAME_OPT_ONE_WORD))
                            result |= GM_NAME_ONE_WORD;
                    }
                    break;
                case EFamily::Cjk:
                    if (hasBlank) result |= GM_NAME_BLANKS;
                    break;
                case EFamily::Kana:
                    // A final middle dot separates nothing. It passed the loop, which looks only
                    // backwards, so it is marked now.
                    if (lastClass == kBlank || lastClass == kMiddleDot) {
                        result |= GM_NAME_REFUSED;
                        out[chars - 1] = u'#';
                    }
                    if (hasBlank) result |= GM_NAME_BLANKS;
                    break;
            }
            // With this bit "Red" fails in language 0, although its letters are allowed there,
            // because it holds no ideograph.
            if ((rules & 0x04) && (classes & pScriptClasses(family)) == 0)
                result |= GM_NAME_NO_SCRIPT;
        }
        if (result == 0)
            ASSERTMSG((classes & ~pAllowedUnion(family)) == 0, "GmName: accepted class");
    }

    if (result & GM_NAME_TOO_LONG) {
        // An unterminated name fills the buffer, so its last element gives way to the terminator;
        // otherwise cut is the name's own length.
        const uint32_t cut = chars < bufferSize - 1 ? chars : bufferSize - 1;
        out[cut] = 0;
        const bool countWide = !latinOrHangul && !(checked && (options & GM_NAME_OPT_NARROW) != 0);
        uint32_t wideSoFar = 0;
        for (uint32_t p = 0; p < cut; ++p) {
            // Classifies name, not out, because out may already hold "#". With maximum 16 the
            // eighth ideograph gives 7 + 8 = 15 and stays, the ninth gives 8 + 9 = 17 and is
            // marked.
            if (countWide && pIsWide(family, pClassify(f, name[p]))) ++wideSoFar;
            if (p + wideSoFar >= maximum) out[p] = u'#';
        }
    }
    *resultOut = result;
    *leftOut = left;
}

void pCheckLanguage(char16_t* out, const char16_t* name, uint32_t bufferSize, uint32_t language,
                    SLengths lengths, uint32_t rules, uint32_t options, uint32_t* result,
                    uint32_t* left) {
    ASSERTMSG(language < 5, "GmName: name language");
    ASSERTMSG(bufferSize >= 2, "GmName: buffer size");
    switch (language) {
        case 0:
        case 1:
            GmNameValidateCjk(out, name, bufferSize, lengths.minimum, lengths.maximum, rules,
                              options, language == 0 ? 0x40 : 0x10, result, left);
            break;
        case 2:
            GmNameValidateLatin(out, name, bufferSize, lengths.minimum, lengths.maximum, rules,
                                options, result, left);
            break;
        case 3:
            GmNameValidateKana(out, name, bufferSize, lengths.minimum, lengths.maximum, rules,
                               options, result, left);
            break;
        // Language 4; the assertion above rules out larger values.
        default:
            GmNameValidateHangul(out, name, bufferSize, lengths.minimum, lengths.maximum, rules,
                                 options, result, left);
            break;
    }
}

bool pIsBlank(char16_t c) { return c == u' ' || (c >= 9 && c <= 13); }

}  // namespace

// Works in place: write never passes read, because a run of blanks yields at most one space. "
// red   FOX " becomes "Red Fox".
uint32_t GmNameNormalize(char16_t* name) {
    ASSERT(name);
    uint32_t read = 0;
    uint32_t write = 0;
    uint32_t letters = 0;
    while (pIsBlank(name[read])) ++read;
    bool wordStart = true;
    while (name[read] != 0) {
        const char16_t c = name[read];
        if (pIsBlank(c)) {
            while (pIsBlank(name[read])) ++read;
            // The space is written only once a further word is known to follow, which drops
            // trailing blanks.
            if (name[read] != 0) name[write++] = u' ';
            wordStart = true;
            continue;
        }
        name[write++] = wordStart ? CharToUpperAscii(c) : CharToLowerAscii(c);
        wordStart = false;
        ++letters;
        ++read;
    }
    name[write] = 0;
    return letters < 2 ? static_cast<uint32_t>(GM_NAME_NORMALIZE_SHORT) : 0u;
}

void GmNameValidateLatin(char16_t* out, const char16_t* name, uint32_t bufferSize, uint32_t minimum,
                         uint32_t maximum, uint32_t rules, uint32_t options, uint32_t* result,
                         uint32_t* left) {
    pValidate({EFamily::Latin, 0}, out, name, bufferSize, minimum, maximum, rules, options, result,
              left);
}

void GmNameValidateHangul(char16_t* out, const char16_t* name, uint32_t bufferSize,
                          uint32_t minimum, uint32_t maximum, uint32_t rules, uint32_t options,
                          uint32_t* result, uint32_t* left) {
    pValidate({EFamily::Hangul, 0}, out, name, bufferSize, minimum, maximum, rules, options, result,
              left);
}

void GmNameValidateCjk(char16_t* out, const char16_t* name, uint32_t bufferSize, uint32_t minimum,
                       uint32_t maximum, uint32_t rules, uint32_t options, uint32_t ideographFlag,
                       uint32_t* result, uint32_t* left) {
    ASSERTMSG(ideographFlag == 0x40 || ideographFlag == 0x10, "GmName: ideograph flag");
    pValidate({EFamily::Cjk, ideographFlag}, out, name, bufferSize, minimum, maximum, rules,
              options, result, left);
}

void GmNameValidateKana(char16_t* out, const char16_t* name, uint32_t bufferSize, uint32_t minimum,
                        uint32_t maximum, uint32_t rules, uint32_t options, uint32_t* result,
                        uint32_t* left) {
    pValidate({EFamily::Kana, 0x04}, out, name, bufferSize, minimum, maximum, rules, options,
              result, left);
}

void GmNameCheck(char16_t* out, const char16_t* name, uint32_t bufferSize, uint32_t language,
                 uint32_t* result, uint32_t* left) {
    // Asserted here as well as in pCheckLanguage, because the tables are indexed before that call.
    ASSERTMSG(language < 5, "GmName: name language");
    pCheckLanguage(out, name, bufferSize, language, kLengths[language], kRules[language], 0, result,
                   left);
}

void GmNameCheckLong(char16_t* out, const char16_t* name, uint32_t bufferSize, uint32_t language,
                     uint32_t* result, uint32_t* left) {
    ASSERTMSG(language < 5, "GmName: name language");
    pCheckLanguage(out, name, bufferSize, language, kLongLengths[language], kRules[language], 0,
                   result, left);
}

void GmNameCheckTag(char16_t* out, const char16_t* name, uint32_t bufferSize, uint32_t language,
                    uint32_t* result, uint32_t* left) {
    pCheckLanguage(out, name, bufferSize, language, kTagLengths, kTagRules, kTagOptions, result,
                   left);
}

uint32_t GmNameGetRules(uint32_t language) { return language < 5 ? kRules[language] : 0; }

uint32_t GmNameGetTagRules() { return kTagRules; }

void GmNameGetLengths(uint32_t language, uint32_t* minimum, uint32_t* maximum) {
    *minimum = language < 5 ? kLengths[language].minimum : 0;
    *maximum = language < 5 ? kLengths[language].maximum : 0;
}

void GmNameGetLongLengths(uint32_t language, uint32_t* minimum, uint32_t* maximum) {
    *minimum = language < 5 ? kLongLengths[language].minimum : 0;
    *maximum = language < 5 ? kLongLengths[language].maximum : 0;
}

void GmNameGetTagLengths(uint32_t language, uint32_t* minimum, uint32_t* maximum) {
    *minimum = language < 5 ? kTagLengths.minimum : 0;
    *maximum = language < 5 ? kTagLengths.maximum : 0;
}

// The pointer leads into a constant table, so it stays valid and must not be freed. Read only
// *count entries.
const uint32_t* GmNameGetLanguages(uint32_t territory, uint32_t* count) {
    const STerritory& t = kTerritories[territory < 7 ? territory : 0];
    *count = t.count;
    return t.languages;
}

const uint32_t* GmNameGetTagLanguages(uint32_t territory, uint32_t* count) {
    const STerritory& t = kTerritories[territory < 7 ? territory : 0];
    *count = 1;
    return t.tag;
}

bool GmNameIsEmailChar(char16_t c, uint32_t flags) {
    // Capitals are not accepted; GmNameCheckEmail folds them before it asks.
    if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) return true;
    switch (c) {
        case u'+':
        case u'-':
        case u'.':
        case u'@':
        case u'_':
            return true;
        case u';':
        case u'\\':
            return (flags & GM_EMAIL_BACKSLASH) != 0;
        default:
            return false;
    }
}

uint32_t GmNameCheckEmail(char16_t* out, const char16_t* address, uint32_t bufferSize,
                          uint32_t flags) {
    ASSERT(out && address);
    ASSERTMSG(bufferSize > 0, "GmName: buffer size");
    // Wildcards are 0; the first element is a wildcard.
    static constexpr char16_t kDotted[] = {0, u'@', 0, u'.', 0};
    static constexpr char16_t kPlain[] = {0, u'@', 0};
    const char16_t* pattern = (flags & GM_EMAIL_NO_DOT) ? kPlain : kDotted;
    const uint32_t patternLength = (flags & GM_EMAIL_NO_DOT) ? 3 : 5;
    const bool backslash = (flags & GM_EMAIL_BACKSLASH) != 0;

    uint32_t result = 0;
    uint32_t at = 0;  // the current wildcard's index in the pattern
    uint32_t lastMatch = 0;
    bool plusAllowed = true;
    char16_t previous = 0;
    for (uint32_t i = 0; i < bufferSize; ++i) {
        char16_t c = address[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        out[i] = c;
        // An incomplete pattern outranks a refused character found earlier, so "a!b" answers
        // GM_EMAIL_MALFORMED.
        if (c == 0) return at + 1 == patternLength ? result : GM_EMAIL_MALFORMED;
        // Only the comparisons use the "@"; the copy in out keeps the backslash.
        const char16_t meant = (backslash && c == u'\\') ? u'@' : c;
        bool expectedAt = false;
        if (at + 1 < patternLength && meant == pattern[at + 1]) {
            // lastMatch starts at 0 and otherwise lies before i, so this holds only for an address
            // that begins with "@".
            if (lastMatch == i) result = GM_EMAIL_MALFORMED;
            lastMatch = i;
            expectedAt = meant == u'@';
            at += 2;
        }
        bool ok = c <= 127 && GmNameIsEmailChar(c, flags);
        if (ok && address[i + 1] == 0 && !(c >= u'0' && c <= u'9') && !StrIsLetterW(c)) ok = false;
        // A plus sign may stand only before the "@".
        if (ok && meant == u'+' && !plusAllowed) ok = false;
        if (ok && meant == u'@') {
            // An "@" that does not fill its place in the pattern, such as a second one, is
            // refused.
            ok = expectedAt;
            plusAllowed = false;
        }
        if (ok && (meant == u'.' || meant == u'@') && i > 0 &&
            (previous == u'.' || previous == u'@'))
            ok = false;
        if (!ok) {
            result = GM_EMAIL_REFUSED_CHAR;
            out[i] = u'#';
        }
        previous = meant;
    }
    // The loop ended without a terminator, so the copy is cut to fit and the length outranks
    // whatever was found before.
    out[bufferSize - 1] = 0;
    return GM_EMAIL_TOO_LONG;
}

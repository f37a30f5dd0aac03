/*
 * Turns a literal text with bracketed tags into the final wording for one language. The text is
 * split into runs of words, separators, markup and tags, and each tag is bound to a row of a table
 * sorted by hash. A pass from left to right then copies the plain runs and lets each tag act:
 * articles look ahead for gender and number markers, while endings, word forms and particles look
 * back at what precedes them. Markers themselves write nothing. The token array belongs to the
 * text service, so only one text can be worked on at a time.
 */
#include "Engine/frame/TextFixup.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/frame/TextService.h"

using namespace IText;

namespace {
constexpr uint32_t ANY = FIXUP_LANG_ANY;
constexpr uint32_t BND = FIXUP_CAT_BOUNDARY, SYM = FIXUP_CAT_SYMBOL, FEM = FIXUP_CAT_FEMALE_FORM,
                   END = FIXUP_CAT_ENDING, MRK = FIXUP_CAT_MARKER, ART = FIXUP_CAT_ARTICLE,
                   PRT = FIXUP_CAT_PARTICLE;
constexpr uint32_t AFT = FIXUP_POS_AFTER_WORD, STA = FIXUP_POS_WORD_START, EITH = FIXUP_POS_EITHER;
}  // namespace

// Sorted by hash (binary search).
const TextFixupRow g_textFixupRows[TEXT_FIXUP_ROWS] = {
    {ANY, MRK, 0x0477E01Au, STA},                                // male-form marker
    {ANY, MRK, 0x0B81B762u, STA},                                // masculine marker
    {ANY, MRK, 0x0C5AEFECu, STA},                                // proper-noun marker
    {ANY, MRK, 0x0EE05402u, STA},                                // no-article marker
    {3, END, 0x0EE05432u, AFT},                                  // ending E
    {4, END, 0x0EE05432u, AFT},    {1, PRT, 0x0F42F2A2u, EITH},  // particle gwa/wa
    {3, ART, 0x16B35BF5u, EITH},                                 // einem
    {ANY, MRK, 0x1BFFDE88u, STA},                                // plural-neuter marker
    {ANY, MRK, 0x25A194EBu, STA},                                // plural-feminine marker
    {3, ART, 0x2BF9BD5Eu, EITH},                                 // den
    {0, ART, 0x2D1887E4u, EITH},                                 // English indefinite
    {ANY, MRK, 0x2F8DE7BEu, STA},                                // nosep
    {0, END, 0x33A5EAC2u, AFT},                                  // ending S
    {2, END, 0x33A5EAC2u, AFT},    {3, END, 0x33A5EAC2u, AFT},
    {5, END, 0x33A5EAC2u, AFT},    {4, END, 0x37CA9163u, AFT},  // Italian vowel-removing ending
    {ANY, MRK, 0x41CD9892u, STA},                               // feminine marker
    {ANY, SYM, 0x45FB21B0u, EITH},                              // right bracket
    {1, PRT, 0x46E6B73Du, EITH},                                // particle eun/neun
    {3, END, 0x47988030u, AFT},                                 // ending EN
    {2, ART, 0x47988080u, EITH},  // indefinite (French, Italian, Spanish)
    {4, ART, 0x47988080u, EITH},   {5, ART, 0x47988080u, EITH},
    {ANY, MRK, 0x48D633B8u, EITH},  // plur
    {4, END, 0x5B0236BFu, AFT},     // Italian ending A
    {3, ART, 0x5EAF9055u, EITH},    // eines
    {5, ART, 0x66DDF346u, EITH},    // Spanish definite
    {ANY, SYM, 0x69D5F712u, EITH},  // left bracket
    {4, END, 0x6E0D3F25u, AFT},     // Italian ending HI
    {4, END, 0x6F0D9D1Du, AFT},     // Italian ending I
    {1, PRT, 0x733972C1u, EITH},    // particle (eu)ro
    {3, END, 0x7754090Cu, AFT},     // ending ER
    {ANY, SYM, 0x782D2CF2u, EITH},  // sep
    {3, ART, 0x7A253792u, EITH},    // der
    {ANY, MRK, 0x7E23DCAAu, STA},   // female-form marker
    {ANY, FEM, 0x81FF8DB2u, AFT},   // female word form
    {3, ART, 0x820B988Du, EITH},    // des
    {3, ART, 0x86A175A2u, EITH},    // einen
    {ANY, SYM, 0x9439A742u, EITH},  // null symbol
    {3, END, 0x9BB7CEB3u, AFT},     // German ending N
    {ANY, MRK, 0x9BB7CEB3u, STA},   // neuter marker
    {ANY, MRK, 0x9F439ECDu, EITH},  // sing
    {2, ART, 0x9FAFBBCCu, EITH},    // French definite
    {ANY, MRK, 0x9FFDDB59u, STA},   // plural marker
    {5, END, 0xAF66AC63u, AFT},     // ending ES
    {3, ART, 0xB3910700u, EITH},    // ein
    {0, ART, 0xC067241Eu, EITH},    // English definite
    {2, END, 0xCFDDB272u, AFT},     // French ending AL
    {ANY, MRK, 0xD2D31168u, STA},   // plural-masculine marker
    {3, ART, 0xDBEFE72Du, EITH},    // dem
    {1, PRT, 0xE55CD33Au, EITH},    // particle i/ga
    {4, ART, 0xE7DD7DAAu, EITH},    // Italian definite
    {ANY, END, 0xE87B47C7u, AFT},   // plural word form, no prefix
    {ANY, BND, 0xE87B47E7u, EITH},  // boundary
    {1, PRT, 0xF29C088Eu, EITH},    // particle eul/reul
    {ANY, END, 0xF327AD12u, AFT},   // plural word form, with prefix
    {2, END, 0xF86832CCu, AFT},     // ending X
};

// Finds the row for a tag name's hash. Several rows may share a hash, so language and position
// choose among them; null when none fits.
const TextFixupRow* ConstFixupFind(uint32_t hash, uint32_t language, uint32_t position) {
    uint32_t lo = 0, hi = TEXT_FIXUP_ROWS;
    // Ends with lo at the first row whose hash is not below the one sought, so the scan after it
    // sees the whole run of equal hashes.
    while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        if (g_textFixupRows[mid].hash < hash)
            lo = mid + 1;
        else
            hi = mid;
    }
    for (uint32_t i = lo; i < TEXT_FIXUP_ROWS && g_textFixupRows[i].hash == hash; ++i) {
        const TextFixupRow& r = g_textFixupRows[i];
        // FIXUP_LANG_ANY matches from either side, in the row or in the query, as FIXUP_POS_EITHER
        // does for the position.
        bool lang = r.language == language || r.language == ANY || language == ANY;
        bool pos = r.position == position || r.position == EITH || position == EITH;
        // The first fit in table order wins. For 0x9BB7CEB3 in German, the ending row answers
        // after a word and the neuter marker at a word start.
        if (lang && pos) return &r;
    }
    return nullptr;
}

namespace ITextFixup {

// What a tag does, apart from which row it came from: rows handled alike share a role. R_NONE
// stands for tokens that are no tags or have no row.
enum Role : uint32_t {
    R_NONE,
    R_MALE_FORM,
    R_MASC,
    R_PROPER,
    R_NOART,
    R_PL_NEUT,
    R_PL_FEM,
    R_NOSEP,
    R_FEMININE,
    R_PLUR,
    R_FEMALE_FORM,
    R_NEUTER,
    R_SING,
    R_PLURAL,
    R_PL_MASC,
    R_RBRACKET,
    R_LBRACKET,
    R_SEP,
    R_NULL,
    R_BOUNDARY,
    R_FEMALE_WORD,
    R_PLURAL_WORD,
    R_ENDING,
    R_ENDING_AL,
    R_ENDING_IT_REPLACE,
    R_ENDING_IT_REMOVE,
    R_EN_INDEF,
    R_EN_DEF,
    R_FR_INDEF,
    R_FR_DEF,
    R_IT_INDEF,
    R_IT_DEF,
    R_ES_INDEF,
    R_ES_DEF,
    R_DE_ARTICLE,  // German articles: see pGermanIndex
    R_PARTICLE,
};

// Most hashes settle the role alone; where rows of different use share a hash, the category or
// language of the row decides.
Role pRole(const TextFixupRow* row) {
    if (!row) return R_NONE;
    switch (row->hash) {
        case 0x0477E01Au:
            return R_MALE_FORM;
        case 0x0B81B762u:
            return R_MASC;
        case 0x0C5AEFECu:
            return R_PROPER;
        case 0x0EE05402u:
            return R_NOART;
        case 0x1BFFDE88u:
            return R_PL_NEUT;
        case 0x25A194EBu:
            return R_PL_FEM;
        case 0x2F8DE7BEu:
            return R_NOSEP;
        case 0x41CD9892u:
            return R_FEMININE;
        case 0x48D633B8u:
            return R_PLUR;
        case 0x7E23DCAAu:
            return R_FEMALE_FORM;
        case 0x9F439ECDu:
            return R_SING;
        case 0x9FFDDB59u:
            return R_PLURAL;
        case 0xD2D31168u:
            return R_PL_MASC;
        case 0x45FB21B0u:
            return R_RBRACKET;
        case 0x69D5F712u:
            return R_LBRACKET;
        case 0x782D2CF2u:
            return R_SEP;
        case 0x9439A742u:
            return R_NULL;
        case 0xE87B47E7u:
            return R_BOUNDARY;
        case 0x81FF8DB2u:
            return R_FEMALE_WORD;
        case 0xE87B47C7u:
        case 0xF327AD12u:
            return R_PLURAL_WORD;
        case 0x9BB7CEB3u:
            // The same name is the neuter marker at a word start and a German plural ending after
            // a word.
            return row->category == FIXUP_CAT_MARKER ? R_NEUTER : R_ENDING;
        case 0xCFDDB272u:
            return R_ENDING_AL;
        case 0x37CA9163u:
            return R_ENDING_IT_REMOVE;
        case 0x5B0236BFu:
        case 0x6E0D3F25u:
        case 0x6F0D9D1Du:
            return R_ENDING_IT_REPLACE;
        case 0x0EE05432u:
            // The Italian ending takes the place of the final vowel, the German one is added to
            // the word.
            return row->language == TEXT_LANG_ITALIAN ? R_ENDING_IT_REPLACE : R_ENDING;
        case 0x2D1887E4u:
            return R_EN_INDEF;
        case 0xC067241Eu:
            return R_EN_DEF;
        case 0x47988080u:
            return row->language == TEXT_LANG_FRENCH    ? R_FR_INDEF
                   : row->language == TEXT_LANG_ITALIAN ? R_IT_INDEF
                                                        : R_ES_INDEF;
        case 0x9FAFBBCCu:
            return R_FR_DEF;
        case 0xE7DD7DAAu:
            return R_IT_DEF;
        case 0x66DDF346u:
            return R_ES_DEF;
        case 0x0F42F2A2u:
        case 0x46E6B73Du:
        case 0x733972C1u:
        case 0xE55CD33Au:
        case 0xF29C088Eu:
            return R_PARTICLE;
        default:
            break;
    }
    // The articles of the other languages all have a case above, so an article arriving here is
    // German. A new article for another language needs its own case.
    if (row->category == FIXUP_CAT_ARTICLE) return R_DE_ARTICLE;
    // What remains are endings that are simply added to the word, such as S, EN or ES.
    return R_ENDING;
}

// German articles in case order: der, den, dem, des, ein, einen, einem, eines.
uint32_t pGermanIndex(uint32_t hash) {
    // The order must match the rows of the forms table in Fixup::German, and the four indefinite
    // articles must stay 4 places behind the definite ones of the same case.
    static const uint32_t hashes[8] = {0x7A253792u, 0x2BF9BD5Eu, 0xDBEFE72Du, 0x820B988Du,
                                       0xB3910700u, 0x86A175A2u, 0x16B35BF5u, 0x5EAF9055u};
    for (uint32_t i = 0; i < 8; ++i)
        if (hashes[i] == hash) return i;
    return 0;
}

// The order is relied on: each plural is its singular plus 3, and the values index the columns of
// the Italian forms table.
enum Gender : uint32_t { G_MASC, G_FEM, G_NEUT, G_PL_MASC, G_PL_FEM, G_PL_NEUT };

// Everything from 0xC0 up counts, so accented letters and Hangul belong to words. Apostrophes and
// hyphens do not, and split a word in two.
bool pIsWordChar(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
           c >= 0xC0;
}

// Folds ASCII and Latin-1 capitals, 0xC8 to 0xE8 for example, but not the multiplication sign 0xD7
// that lies among them. It serves comparisons only; the output keeps its case.
char16_t pLower(char16_t c) {
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDD && c != 0xD7))
        return char16_t(c + 0x20);
    return c;
}

// The working state of one TextFixupApply call. It holds references to the caller's output and the
// service's tokens and owns neither.
struct Fixup {
    CTextService* s;
    const char16_t* text;
    uint32_t language;
    uint32_t sex;
    Array<char16_t>& out;
    Array<FixupToken>& tokens;
    // Set when an article was left out or ends in an apostrophe: the next copied token loses its
    // leading space if it is a separator.
    bool dropSpace = false;
    // Set between a backslash and the character it protects.
    bool escape = false;

    Role RoleAt(uint32_t i) const {
        const FixupToken& t = tokens[i];
        return t.kind == FIXUP_TAG ? pRole(t.row) : R_NONE;
    }
    // An article or a boundary ends the phrase a tag may look at, so markers of a neighbouring
    // noun have no influence.
    bool StopsContext(uint32_t i) const {
        const FixupToken& t = tokens[i];
        if (t.kind != FIXUP_TAG || !t.row) return false;
        return t.row->category == FIXUP_CAT_ARTICLE || RoleAt(i) == R_BOUNDARY;
    }
    void Write(const char16_t* str) { out.Append(str, StrLenW(str)); }
    // The space after a missing article has to go too, or two spaces would meet in the output.
    void NotWritten() { dropSpace = true; }

    // Plural looking back from an ending.
    bool PluralBack(uint32_t i) const {
        // The nearest number marker decides. Without one before the start of the text or the end
        // of the phrase, the word is singular.
        for (uint32_t j = i; j-- > 0;) {
            Role r = RoleAt(j);
            if (r == R_SING) return false;
            if (r == R_PL_NEUT || r == R_PL_FEM || r == R_PLUR || r == R_PLURAL || r == R_PL_MASC)
                return true;
            if (StopsContext(j)) return false;
        }
        return false;
    }
    // Plural looking forward from an article.
    bool PluralForward(uint32_t i) const {
        // Tells whether a word other than a number stands between the article and the marker.
        bool nonDigitWord = false;
        for (uint32_t j = i + 1; j < tokens.Count(); ++j) {
            const FixupToken& t = tokens[j];
            if (t.kind == FIXUP_WORD && !(text[t.first] >= u'0' && text[t.first] <= u'9'))
                nonDigitWord = true;
            Role r = RoleAt(j);
            if (r == R_SING) return false;
            if (r == R_PL_NEUT || r == R_PL_FEM || r == R_PLURAL || r == R_PL_MASC) return true;
            // The plur marker counts only directly or after numbers: an article followed by "5"
            // and the marker is plural, but with "Bag" in between the marker is taken to concern a
            // later word.
            if (r == R_PLUR && !nonDigitWord) return true;
            if (StopsContext(j)) return false;
        }
        return false;
    }
    // Returns one of the three singular genders, since the callers test the number separately.
    // Neuter also means that no marker was found.
    Gender GenderForward(uint32_t i) const {
        for (uint32_t j = i + 1; j < tokens.Count(); ++j) {
            Role r = RoleAt(j);
            if (r == R_MASC || r == R_PL_MASC) return G_MASC;
            if (r == R_FEMININE || r == R_PL_FEM) return G_FEM;
            if (r == R_NEUTER || r == R_PL_NEUT) return G_NEUT;
            if (StopsContext(j)) break;
        }
        return G_NEUT;
    }
    // Unlike GenderForward this reads the whole phrase: the first gender marker wins, while for
    // the number the last marker wins.
    Gender GenderNumberForward(uint32_t i) const {
        int gender = -1;
        bool plural = false;
        bool nonDigitWord = false;
        for (uint32_t j = i + 1; j < tokens.Count(); ++j) {
            const FixupToken& t = tokens[j];
            if (t.kind == FIXUP_WORD && !(text[t.first] >= u'0' && text[t.first] <= u'9'))
                nonDigitWord = true;
            if (StopsContext(j)) break;
            Role r = RoleAt(j);
            int g = -1;
            if (r == R_MASC) g = G_MASC;
            if (r == R_FEMININE) g = G_FEM;
            if (r == R_NEUTER) g = G_NEUT;
            if (r == R_PL_MASC) g = G_PL_MASC;
            if (r == R_PL_FEM) g = G_PL_FEM;
            if (r == R_PL_NEUT) g = G_PL_NEUT;
            if (g >= 0 && gender < 0) gender = g;
            if (r == R_PLUR && !nonDigitWord) plural = true;
            if (r == R_PLURAL) plural = true;
            if (r == R_SING) plural = false;
        }
        // A plural gender marker makes the phrase plural even if a sing marker follows. It is
        // brought back to the singular range first: G_PL_FEM, 4, becomes 1 plus the plural flag,
        // and the return adds the 3 again.
        if (gender >= static_cast<int>(G_PL_MASC)) {
            plural = true;
            gender -= G_PL_MASC;
        }
        if (gender < 0) gender = G_NEUT;
        return static_cast<Gender>(plural ? gender + G_PL_MASC : gender);
    }
    // 1 no-article marker, 2 proper-noun marker, 0 none before the next
    // article or boundary.
    uint32_t NoArticle(uint32_t i) const {
        // The nearer of the two markers wins when a phrase has both.
        for (uint32_t j = i + 1; j < tokens.Count(); ++j) {
            Role r = RoleAt(j);
            if (r == R_NOART) return 1;
            if (r == R_PROPER) return 2;
            if (StopsContext(j)) break;
        }
        return 0;
    }
    // The next word token after i, or -1.
    int NextWord(uint32_t i) const {
        // Tags, separators and even boundaries are passed over, so the word may lie beyond the
        // current phrase.
        for (uint32_t j = i + 1; j < tokens.Count(); ++j)
            if (tokens[j].kind == FIXUP_WORD) return static_cast<int>(j);
        return -1;
    }
    // Searches the whole text in both directions, without regard to boundaries.
    bool TextHasRole(Role role) const {
        for (uint32_t j = 0; j < tokens.Count(); ++j)
            if (RoleAt(j) == role) return true;
        return false;
    }
    // Removes the word just written (the word characters at the output's end).
    void RemoveLastWord() {
        while (out.Count() && pIsWordChar(out.Last())) out.Pop();
    }

    // Copies a token without the structural words and escape characters. A tag that pLookup did
    // not know comes through here as well, brackets included.
    void CopyToken(const FixupToken& t) {
        bool firstChar = true;
        for (uint32_t k = t.first; k <= t.last; ++k) {
            char16_t c = text[k];
            if (!escape && (c == CONCAT_LITERAL || c == TERM_INTERMEDIATE)) continue;
            // Only the backslash is dropped; the character after it is copied as it is, even if it
            // is another backslash.
            if (!escape && c == u'\\') {
                escape = true;
                continue;
            }
            escape = false;
            // Structural words skipped above leave firstChar set, so a space behind them still
            // counts as the leading one.
            if (firstChar && dropSpace && t.kind == FIXUP_SEPARATOR && c == u' ') {
                firstChar = false;
                continue;
            }
            firstChar = false;
            out.Append(c);
        }
        // The request holds for one copied token only. Tags do not pass through here, so markers
        // between an article and its space do not use it up.
        dropSpace = false;
    }

    void Tag(uint32_t i);
    void English(uint32_t i, Role r);
    void French(uint32_t i, Role r);
    void German(uint32_t i);
    void Italian(uint32_t i, Role r);
    void Spanish(uint32_t i, Role r);
    void Korean(uint32_t i);
    void Ending(uint32_t i, Role r);
};

// The tag's name (from after '[' to ']', or through the first '"' of a
// quoted form) and its argument.
void pTagParts(const char16_t* text, const FixupToken& t, uint32_t& nameFirst, uint32_t& nameLen,
               uint32_t& argFirst, uint32_t& argLen) {
    // For a tag [ab"cd"] the name is ab" with its quote, 3 characters, and the argument is cd.
    // Without a quoted part the argument is empty.
    nameFirst = t.first + 1;
    // A tag cut off by the end of the text has no closing bracket; its name then runs to the end
    // of the token.
    uint32_t close = text[t.last] == u']' ? t.last : t.last + 1;
    nameLen = close > nameFirst ? close - nameFirst : 0;
    argFirst = close;
    argLen = 0;
    if (text[t.last] == u']' && close >= nameFirst + 1 && text[close - 1] == u'"') {
        // The character before the bracket is known to be a quote, so the search ends there at the
        // latest.
        uint32_t q = nameFirst;
        while (text[q] != u'"') ++q;
        nameLen = q + 1 - nameFirst;
        argFirst = q + 1;
        // With a single quote there is nothing between two quotes, and the length stays 0.
        argLen = close - 1 > q ? close - 1 - argFirst : 0;
    }
}

void Fixup::English(uint32_t i, Role r) {
    // Either marker suppresses the article here; the other languages treat a proper noun
    // differently.
    if (NoArticle(i)) return NotWritten();
    if (r == R_EN_DEF) return Write(u"the");
    int w = NextWord(i);
    // No word follows to choose by, so both forms are shown.
    if (w < 0) return Write(u"a(n)");
    char16_t c = pLower(text[tokens[w].first]);
    // The digit 8 is listed because it is read with a vowel: "an 8".
    bool an = c == u'a' || c == u'e' || c == u'i' || c == u'o' || c == u'u' || c == u'8';
    Write(an ? u"an" : u"a");
}

// A proper noun takes the definite article even where the tag asks for the indefinite one; only
// the no-article marker leaves it out.
void Fixup::French(uint32_t i, Role r) {
    uint32_t na = NoArticle(i);
    if (na == 1) return NotWritten();
    bool plural = PluralForward(i);
    if (r == R_FR_INDEF && na != 2) {
        if (plural) return Write(u"des");
        Gender g = GenderForward(i);
        // Neuter stands for an unknown gender in French, so both forms are written.
        return Write(g == G_MASC ? u"un" : g == G_FEM ? u"une" : u"un(e)");
    }
    // The plural comes before the vowel test because "les" is never shortened.
    if (plural) return Write(u"les");
    int w = NextWord(i);
    if (w >= 0) {
        char16_t c = text[tokens[w].first];
        if (c == u'a' || c == u'e' || c == u'i' || c == u'o' || c == u'u' || c == u'y') {
            Write(u"l'");
            // The shortened article joins its word: a tag, a space and "arme" give "l'arme".
            dropSpace = true;
            return;
        }
    }
    Gender g = GenderForward(i);
    Write(g == G_MASC ? u"le" : g == G_FEM ? u"la" : u"le(la)");
}

void Fixup::German(uint32_t i) {
    // Rows follow pGermanIndex; the columns are masculine, feminine, neuter and plural.
    static const char16_t* const forms[8][4] = {
        {u"der", u"die", u"das", u"die"},        {u"den", u"die", u"das", u"die"},
        {u"dem", u"der", u"dem", u"den"},        {u"des", u"der", u"des", u"der"},
        {u"ein", u"eine", u"ein", nullptr},      {u"einen", u"eine", u"ein", nullptr},
        {u"einem", u"einer", u"einem", nullptr}, {u"eines", u"einer", u"eines", nullptr},
    };
    uint32_t index = pGermanIndex(tokens[i].row->hash);
    uint32_t na = NoArticle(i);
    if (na == 1) return NotWritten();
    // A proper noun turns an indefinite article into the definite one of the same case: "einen",
    // index 5, becomes "den", index 1.
    if (index >= 4 && na == 2) index -= 4;
    const char16_t* form;
    if (PluralForward(i)) {
        form = forms[index][3];
    } else {
        Gender g = GenderForward(i);
        form = forms[index][g == G_MASC ? 0 : g == G_FEM ? 1 : 2];
    }
    // The indefinite article has no plural, so nothing is written.
    if (!form) return NotWritten();
    Write(form);
}

// Expects a character already passed through pLower. The 0 that stands for a missing second letter
// is no vowel.
bool pItVowel(char16_t c) {
    switch (c) {
        case u'a':
        case u'e':
        case u'i':
        case u'o':
        case u'u':
        case 0xE0:
        case 0xE8:
        case 0xEC:
        case 0xF2:
        case 0xF9:  // grave
        case 0xE4:
        case 0xEB:
        case 0xEF:
        case 0xF6:
        case 0xFC:  // diaeresis
            return true;
        default:
            return false;
    }
}

void Fixup::Italian(uint32_t i, Role r) {
    // [indefinite, definite][plain, vowel, special][gender]
    static const char16_t* const forms[2][3][6] = {
        {{u"un", u"una", u"un", u"dei", u"delle", u"un"},
         {u"un", u"un'", u"un", u"degli", u"delle", u"un"},
         {u"uno", u"una", u"uno", u"degli", u"delle", u"uno"}},
        {{u"il", u"la", u"il", u"i", u"le", u"il"},
         {u"l'", u"l'", u"l'", u"gli", u"le", u"l'"},
         {u"lo", u"la", u"lo", u"gli", u"le", u"lo"}},
    };
    uint32_t na = NoArticle(i);
    if (na == 1) return NotWritten();
    // A proper noun takes the definite forms, as in French and Spanish.
    uint32_t def = (r == R_IT_DEF || na == 2) ? 1 : 0;
    int w = NextWord(i);
    // The form depends on the sound of the next word, so without one no article is written.
    if (w < 0) return NotWritten();
    const FixupToken& t = tokens[w];
    char16_t c0 = pLower(text[t.first]);
    char16_t c1 = t.last > t.first ? pLower(text[t.first + 1]) : 0;
    bool iForm = c0 == u'i' || c0 == 0xEC || c0 == 0xEF;
    uint32_t cls;
    // Must come before the plain vowel test: an i before another vowel sounds like a consonant and
    // takes "lo" or "uno", not the apostrophe form.
    if (iForm && pItVowel(c1))
        cls = 2;
    else if (pItVowel(c0) || c0 == u'h' || c0 == u'y')
        cls = 1;
    else if ((c0 == u's' && !pItVowel(c1)) || c0 == u'z' || c0 == u'x' ||
             (c0 == u'g' && c1 == u'n') || (c0 == u'p' && (c1 == u'n' || c1 == u's')))
        cls = 2;
    else
        cls = 0;
    const char16_t* form = forms[def][cls][GenderNumberForward(i)];
    Write(form);
    uint32_t n = StrLenW(form);
    // Forms such as "l'" and "un'" join the next word without a space.
    if (form[n - 1] == u'\'') dropSpace = true;
}

void Fixup::Spanish(uint32_t i, Role r) {
    uint32_t na = NoArticle(i);
    if (na == 1) return NotWritten();
    bool def = r == R_ES_DEF || na == 2;
    // A phrase without a gender marker comes out neuter, and both neuter values fall through to
    // "el" or "un" below.
    Gender g = GenderNumberForward(i);
    if (def)
        Write(g == G_MASC      ? u"el"
              : g == G_FEM     ? u"la"
              : g == G_PL_MASC ? u"los"
              : g == G_PL_FEM  ? u"las"
                               : u"el");
    else
        Write(g == G_MASC      ? u"un"
              : g == G_FEM     ? u"una"
              : g == G_PL_MASC ? u"unos"
              : g == G_PL_FEM  ? u"unas"
                               : u"un");
}

void Fixup::Korean(uint32_t i) {
    static const struct {
        uint32_t hash;
        const char16_t* forms[3];  // after consonant, after vowel, unknown
    } particles[5] = {
        {0xE55CD33Au, {u"\uC774", u"\uAC00", u"\uC774(\uAC00)"}},
        {0x46E6B73Du, {u"\uC740", u"\uB294", u"\uC740(\uB294)"}},
        {0xF29C088Eu, {u"\uC744", u"\uB97C", u"\uC744(\uB97C)"}},
        {0x0F42F2A2u, {u"\uACFC", u"\uC640", u"\uACFC(\uC640)"}},
        {0x733972C1u, {u"\uC73C\uB85C", u"\uB85C", u"(\uC73C)\uB85C"}},
    };
    // Stays 2 when no word precedes or its last character is neither Hangul nor a digit; both
    // variants are then shown.
    uint32_t kind = 2;
    for (uint32_t j = i; j-- > 0;) {
        if (tokens[j].kind != FIXUP_WORD) continue;
        char16_t c = text[tokens[j].last];
        if (c >= 0xAC00 && c <= 0xD7A3)
            kind = (c - 0xAC00) % 28 != 0 ? 0 : 1;
        else if (c >= u'0' && c <= u'9')
            kind = (c == u'2' || c == u'4' || c == u'5' || c == u'9') ? 1 : 0;
        // Only the nearest word counts, whatever it ends in.
        break;
    }
    for (const auto& p : particles)
        if (p.hash == tokens[i].row->hash) Write(p.forms[kind]);
}

// Works on the end of the output, so the word it belongs to must already be written. In the
// singular the word stays as it is.
void Fixup::Ending(uint32_t i, Role r) {
    if (!PluralBack(i)) return;
    uint32_t nameFirst, nameLen, argFirst, argLen;
    pTagParts(text, tokens[i], nameFirst, nameLen, argFirst, argLen);
    if (r == R_ENDING) {
        // The tag's name is itself the ending, written as spelled in the text: "Sword[s]" becomes
        // "Swords".
        out.Append(text + nameFirst, nameLen);
    } else if (r == R_ENDING_AL) {
        // -al becomes -aux: the final 'l' gives way to "ux".
        if (out.Count() && out.Last() == u'l') {
            out.Pop();
            Write(u"ux");
        }
    } else if (out.Count() && pItVowel(pLower(out.Last()))) {
        // The ending takes the vowel's place, "spada[e]" giving "spade"; the removing kind adds
        // nothing. A word that does not end in a listed vowel is left alone.
        out.Pop();
        if (r == R_ENDING_IT_REPLACE) out.Append(text + nameFirst, nameLen);
    }
}

void Fixup::Tag(uint32_t i) {
    const FixupToken& t = tokens[i];
    Role r = pRole(t.row);
    uint32_t nameFirst, nameLen, argFirst, argLen;
    switch (r) {
        case R_SEP: {
            // Looks back through the words and tags that directly adjoin. A nosep marker among
            // them suppresses the digit separator; plain separators, markup or a boundary end the
            // search.
            for (uint32_t j = i; j-- > 0;) {
                const FixupToken& b = tokens[j];
                if (b.kind == FIXUP_WORD) continue;
                if (b.kind != FIXUP_TAG || RoleAt(j) == R_BOUNDARY) break;
                if (RoleAt(j) == R_NOSEP) return;
            }
            // A range test: it relies on French, German, Italian and Spanish having neighbouring
            // language numbers.
            bool dot = language >= TEXT_LANG_FRENCH && language <= TEXT_LANG_SPANISH;
            out.Append(dot ? u'.' : u',');
            return;
        }
        // A plain bracket would open a tag, so the text names it by a tag instead.
        case R_LBRACKET:
            out.Append(u'[');
            return;
        case R_RBRACKET:
            out.Append(u']');
            return;
        case R_FEMALE_WORD: {
            bool female;
            // A form marker anywhere in the text outweighs the player's sex, and the female one
            // outweighs the male one.
            if (TextHasRole(R_FEMALE_FORM))
                female = true;
            else if (TextHasRole(R_MALE_FORM))
                female = false;
            else
                female = sex == 1;
            if (!female) return;
            pTagParts(text, t, nameFirst, nameLen, argFirst, argLen);
            // The argument is a whole word, not an ending, so the word before it is taken out
            // first. Removal stops at the first character that pIsWordChar refuses.
            RemoveLastWord();
            out.Append(text + argFirst, argLen);
            return;
        }
        case R_PLURAL_WORD:
            // Replaces the word just as the female form does, but only if a plural marker
            // precedes.
            if (!PluralBack(i)) return;
            pTagParts(text, t, nameFirst, nameLen, argFirst, argLen);
            RemoveLastWord();
            out.Append(text + argFirst, argLen);
            return;
        case R_ENDING:
        case R_ENDING_AL:
        case R_ENDING_IT_REPLACE:
        case R_ENDING_IT_REMOVE:
            Ending(i, r);
            return;
        case R_EN_INDEF:
        case R_EN_DEF:
            English(i, r);
            return;
        case R_FR_INDEF:
        case R_FR_DEF:
            French(i, r);
            return;
        case R_IT_INDEF:
        case R_IT_DEF:
            Italian(i, r);
            return;
        case R_ES_INDEF:
        case R_ES_DEF:
            Spanish(i, r);
            return;
        case R_DE_ARTICLE:
            German(i);
            return;
        case R_PARTICLE:
            Korean(i);
            return;
        default:
            return;  // markers, boundary, null symbol
    }
}

// Splits the text into runs of one kind, with the indexes of their first and last characters. Rows
// are left null for pLookup.
void pTokenize(Fixup& f) {
    Array<FixupToken>& tokens = f.tokens;
    bool tag = false, markup = false, escape = false;
    for (uint32_t i = 0; f.text[i]; ++i) {
        char16_t c = f.text[i];
        ASSERTMSG(c >= STRING_CHAR_FIRST || c == TERM_INTERMEDIATE || c == CONCAT_LITERAL,
                  "TextFixup: control word in a literal text");
        uint32_t kind;
        bool begin = false;
        // Tested first, so that an escaped bracket or angle sign opens nothing and is copied as
        // text.
        if (escape) {
            kind = FIXUP_SEPARATOR;
            escape = false;
        } else if (c == u'\\') {
            kind = FIXUP_SEPARATOR;
            escape = true;
        } else if (c == TERM_INTERMEDIATE || c == CONCAT_LITERAL) {
            kind = FIXUP_SEPARATOR;
        } else if (c == u'[') {
            tag = true;
            kind = FIXUP_TAG;
            // Forces a new token. Without it two adjacent tags would merge, both being of the same
            // kind.
            begin = true;
        } else if (tag) {
            kind = FIXUP_TAG;
            if (c == u']') tag = false;
        } else if (c == u'<' || markup) {
            // The closing sign is still markup itself. Letters inside the angle signs thus never
            // count as words when an article or particle looks for one.
            markup = c != u'>';
            kind = FIXUP_MARKUP;
        } else {
            kind = pIsWordChar(c) ? FIXUP_WORD : FIXUP_SEPARATOR;
        }
        if (begin || tokens.Empty() || tokens.Last().kind != kind)
            tokens.Append(FixupToken{i, i, kind, nullptr});
        else
            tokens.Last().last = i;
    }
}

// Binds tags to rows and tracks whether a tag stands behind a word or at a word start. Afterwards
// each token still of kind FIXUP_TAG has a row, which German, Korean and Ending depend on.
void pLookup(Fixup& f) {
    uint32_t position = FIXUP_POS_WORD_START;
    for (FixupToken& t : f.tokens) {
        if (t.kind == FIXUP_WORD) {
            position = FIXUP_POS_AFTER_WORD;
            continue;
        }
        if (t.kind != FIXUP_TAG) {
            position = FIXUP_POS_WORD_START;
            continue;
        }
        // A known tag leaves the position unchanged, so several tags in a row behind one word all
        // count as after the word.
        uint32_t nameFirst, nameLen, argFirst, argLen;
        pTagParts(f.text, t, nameFirst, nameLen, argFirst, argLen);
        uint32_t hash = StrHashIW(f.text + nameFirst, nameLen);
        t.row = ConstFixupFind(hash, f.language, position);
        // Tags known only from the English rows still work in texts of other languages; the row
        // then decides the behaviour, not the language.
        if (!t.row && f.language != TEXT_LANG_ENGLISH)
            t.row = ConstFixupFind(hash, TEXT_LANG_ENGLISH, position);
        if (!t.row) {
            char16_t shown[16];
            uint32_t n = t.last - t.first + 1;
            // At most 15 characters are shown, which leaves room for the terminator.
            if (n > 15) n = 15;
            for (uint32_t k = 0; k < n; ++k) shown[k] = f.text[t.first + k];
            shown[n] = 0;
            LogPrintfA(kLogError, "Invalid text fixup %S hash %u language %u position %u", shown,
                       hash, f.language, position);
            LogPrintfA(kLogError, "in text string \"%S\"", f.text);
            // An unknown tag is not fatal: it is copied to the output as plain text, and later
            // tags treat it as a separator.
            t.kind = FIXUP_SEPARATOR;
            position = FIXUP_POS_WORD_START;
        }
    }
}

}  // namespace ITextFixup

using namespace ITextFixup;

void TextFixupApply(Array<char16_t>& out, const char16_t* text, uint32_t language,
                    uint32_t playerSex) {
    ASSERTMSG(text != nullptr, "TextFixup: null text");
    CTextService* s = pTextService();
    // The shared array must be empty on entry and is cleared again before returning; a nested call
    // would fail here.
    ASSERTMSG(s->tokens.Empty(), "TextFixup: token array in use");
    Fixup f{s, text, language, playerSex, out, s->tokens};
    pTokenize(f);
    pLookup(f);
    // The order matters: endings and word forms edit the end of what has been written so far.
    for (uint32_t i = 0; i < f.tokens.Count(); ++i) {
        if (f.tokens[i].kind == FIXUP_TAG)
            f.Tag(i);
        else
            f.CopyToken(f.tokens[i]);
    }
    // Appended even to an empty result; pComplete requires it.
    out.Append(char16_t(0));
    s->tokens.Clear();
}

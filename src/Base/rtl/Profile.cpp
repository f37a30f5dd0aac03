/*
 * Holds a profile in memory as sections of keys, each key with an indexed list of strings, and
 * converts it from and to text that starts with a byte-order mark. The parser and the setters both
 * create missing sections and keys through pFindSection and pFindKey and store copies through
 * pStoreValue. The getters search through pLookup without creating anything, convert the text on
 * each call and fall back to the caller's default. Callers work with handles, and an enumerator
 * holds a reference to its profile so that the records it points at outlive it.
 */
#include "Base/rtl/Profile.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Base/rtl/StrKey.h"

// Fatal check naming this module and a line.
#define PROFILE_CHECK(expr) ASSERTMSG(expr, "Profile: " #expr)

namespace IProfile {

constexpr char16_t BOM = 0xFEFF;

// Owns its strings, which pStoreValue copies and the destructor frees. A slot can be null where an
// index was passed over, so code that reads values has to allow for that.
struct ProfileKey : CStrKey {
    HashNode<ProfileKey> node;
    Array<char16_t*> values;

    ~ProfileKey() override {
        for (char16_t* v : values) MemFree(v);
    }
};

// Owns its keys. The hash links them through the node inside each key, so the destructor unlinks a
// key before deleting it.
struct ProfileSection : CStrKey {
    HashNode<ProfileSection> node;
    Hash<ProfileKey, CStrKey> keys;

    ProfileSection();
    ~ProfileSection() override {
        while (ProfileKey* k = keys.Head()) {
            keys.Remove(k);
            delete k;
        }
    }
};

// The records carry a vtable (CStrKey), so offsetof is only conditionally
// supported; both compilers in use give the plain member offset.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr uint32_t KEY_NODE_OFFSET = LIST_OFFSET(ProfileKey, node);
constexpr uint32_t SECTION_NODE_OFFSET = LIST_OFFSET(ProfileSection, node);
#pragma GCC diagnostic pop

// Defined down here because KEY_NODE_OFFSET is declared only after the structs.
ProfileSection::ProfileSection() { keys.Init(KEY_NODE_OFFSET); }

// Owns the sections and, through them, every key and value; deleting it ends the life of all
// strings handed out by the getters.
class CProfile : public CRefObject {
public:
    CProfile() { sections.Init(SECTION_NODE_OFFSET); }
    ~CProfile() override {
        while (ProfileSection* s = sections.Head()) {
            sections.Remove(s);
            delete s;
        }
    }
    Hash<ProfileSection, CStrKey> sections;
};

class CProfSectionEnum : public CRefObject {
public:
    explicit CProfSectionEnum(CProfile* p) : profile(p) { profile->AddRef(); }
    ~CProfSectionEnum() override { profile->Release(); }
    CProfile* profile;
    // The section the next call returns; null once the end is reached.
    ProfileSection* next = nullptr;
};

class CProfKeyEnum : public CRefObject {
public:
    explicit CProfKeyEnum(CProfile* p) : profile(p) { profile->AddRef(); }
    ~CProfKeyEnum() override { profile->Release(); }
    CProfile* profile;
    // Stays null when the section does not exist. next is then null as well, so ProfileKeyEnumNext
    // returns before it would use this pointer.
    ProfileSection* section = nullptr;
    ProfileKey* next = nullptr;
};

CProfile* pGet(HProfile h, int32_t line) {
    // The cast gives null when the handle refers to another kind of object, which makes the check
    // below fail.
    CProfile* p = dynamic_cast<CProfile*>(HandleGet(h, HANDLE_KEY_NONE));
    PROFILE_CHECK(p != nullptr);
    return p;
}

ProfileSection* pFindSection(CProfile* p, const char16_t* name, bool create) {
    ProfileSection* s = HashFindStrI(p->sections, name);
    if (!s && create) {
        s = new ProfileSection;
        // The name is set before InsertKey because the section itself is passed as its own key.
        // With create the result is never null.
        s->SetText(name);
        p->sections.InsertKey(s, *s);
    }
    return s;
}

ProfileKey* pFindKey(ProfileSection* s, const char16_t* name, bool create) {
    ProfileKey* k = HashFindStrI(s->keys, name);
    if (!k && create) {
        k = new ProfileKey;
        k->SetText(name);
        s->keys.InsertKey(k, *k);
    }
    return k;
}

void pStoreValue(ProfileKey* k, const char16_t* value, uint32_t index) {
    // Grows the list just far enough: storing index 3 in an empty key makes the count 4.
    if (k->values.Count() <= index) k->values.GrowCount(index + 1, true);
    // The copy is taken before the old string is freed, so value may be the very string being
    // replaced, for instance one returned by ProfileGetString.
    char16_t* copy = StrDupW(value);
    MemFree(k->values[index]);
    k->values[index] = copy;
}

// The stored value, or null when the section, key or slot is missing.
const char16_t* pLookup(CProfile* p, const char16_t* section, const char16_t* key, uint32_t index) {
    ProfileSection* s = pFindSection(p, section, false);
    if (!s) return nullptr;
    ProfileKey* k = pFindKey(s, key, false);
    if (!k || index >= k->values.Count()) return nullptr;
    return k->values[index];
}

bool pIsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

bool pIsLineEnd(char16_t c) { return c == u'\r' || c == u'\n'; }

// ---- Parser -------------------------------------------------------------------

enum class EState { Items, Header, Key, Values, Comment };

// A state machine fed one character at a time, gathering text in m_tok until a delimiter ends it.
// The line 'k = a, "b c" ; note' gives the key "k", "a" at index 0 and "b c" at index 1, and then
// a comment. Sections and keys that already exist are reused, so parsing adds to the profile and
// overwrites only the slots it stores.
class CParser {
public:
    CParser(CProfile* p, const char16_t* text, uint32_t count)
        : m_p(p), m_text(text), m_count(count) {}

    void Run() {
        uint32_t i = 1;  // after the byte-order mark
        while (i < m_count) {
            char16_t c = m_text[i];
            // A refused character is offered again. This happens only on the change from Items to
            // Key, and Key always accepts, so the loop moves on.
            if (pStep(c, i)) ++i;
        }
        pFinish();
    }

private:
    // ';' opens a comment only after a blank or the byte-order mark.
    bool pCommentAt(uint32_t i) const {
        // "a;b" keeps its semicolon, while "a ;b" starts a comment at it. i is at least 1 here, so
        // looking one back stays inside the text.
        return m_text[i] == u';' && (i == 1 || pIsBlank(m_text[i - 1]));
    }

    void pClearToken() {
        m_tok.Clear();
        m_kept = 0;
    }

    // The token as a terminated string; with trim, blanks after the last
    // character taken inside quotes are dropped.
    const char16_t* pToken(bool trim) {
        // The result points into m_tok and already includes the terminator, so the caller must use
        // it before pClearToken and clear before gathering more.
        uint32_t n = m_tok.Count();
        if (trim) {
            while (n > m_kept && pIsBlank(m_tok[n - 1])) --n;
        }
        m_tok.SetCount(n);
        m_tok.Append(u'\0');
        return m_tok.Data();
    }

    ProfileSection* pSection() {
        // Keys that come before any header share one section, made only when the first such key
        // appears.
        if (!m_section) m_section = pFindSection(m_p, u"", true);
        return m_section;
    }

    void pEndKey(bool trim) {
        // The key is created here even if no '=' follows, so a line holding just a name leaves a
        // key without values.
        m_key = pFindKey(pSection(), pToken(trim), true);
        pClearToken();
    }

    // Stores the value at the next index; an empty one only when keepEmpty.
    void pEndValue(bool trim, bool keepEmpty) {
        const char16_t* v = pToken(trim);
        if (v[0] != 0 || keepEmpty) pStoreValue(m_key, v, m_index);
        // The index moves on even when nothing was stored. "a,,b" stores an empty string at 1 and
        // "b" at 2, whereas "a," stores only "a" because the empty end of a line is not kept.
        ++m_index;
        pClearToken();
    }

    // Handles character c at i; false when c must be seen again in the new state.
    bool pStep(char16_t c, uint32_t i) {
        switch (m_state) {
            case EState::Items:
                if (pIsBlank(c)) return true;
                if (pCommentAt(i)) {
                    m_state = EState::Comment;
                    return true;
                }
                pClearToken();
                if (c == u'[') {
                    m_state = EState::Header;
                    return true;
                }
                m_state = EState::Key;
                // The character is the first of the key's name, so the Key state has to see it.
                return false;

            case EState::Header:
                // A line end closes the header just as ']' does. The name is not trimmed, so
                // blanks inside the brackets belong to it, and whatever follows ']' on the line is
                // read as ordinary items.
                if (c == u']' || pIsLineEnd(c)) {
                    m_section = pFindSection(m_p, pToken(false), true);
                    pClearToken();
                    m_state = EState::Items;
                } else {
                    m_tok.Append(c);
                }
                return true;

            case EState::Key:
                if (c == u'=') {
                    pEndKey(true);
                    // A key that appears again starts over at slot 0 and overwrites its earlier
                    // values from there.
                    m_index = 0;
                    m_state = EState::Values;
                } else if (pCommentAt(i)) {
                    pEndKey(true);
                    m_state = EState::Comment;
                } else if (pIsLineEnd(c)) {
                    pEndKey(true);
                    m_state = EState::Items;
                } else {
                    m_tok.Append(c);
                }
                return true;

            case EState::Values:
                // Inside quotes, commas, semicolons and line ends are plain text. Only '\r' is
                // dropped, so a quoted CR LF pair is stored as a single '\n'.
                if (m_quoting) {
                    if (c == u'"') {
                        m_quoting = false;
                    } else if (c != u'\r') {
                        m_tok.Append(c);
                        // Marks everything up to here as protected from trimming, which keeps a
                        // blank before the closing quote.
                        m_kept = m_tok.Count();
                    }
                } else if (c == u'"') {
                    // Quotes may open in the middle of a value and are not stored: a"b"c reads as
                    // abc.
                    m_quoting = true;
                } else if (c == u',') {
                    // An empty value before a comma is kept because it holds a position.
                    pEndValue(true, true);
                } else if (pCommentAt(i)) {
                    pEndValue(true, false);
                    m_state = EState::Comment;
                } else if (pIsLineEnd(c)) {
                    pEndValue(true, false);
                    m_state = EState::Items;
                } else if (!((c == u' ' || c == u'\t') && m_tok.Count() == 0)) {
                    // Blanks are skipped only while the token is empty; later ones are taken, and
                    // those at the end are trimmed when the value closes.
                    m_tok.Append(c);
                }
                return true;

            case EState::Comment:
                if (pIsLineEnd(c)) m_state = EState::Items;
                return true;
        }
        return true;
    }

    // A pending key or value is kept untrimmed; a header without ']' is dropped.
    void pFinish() {
        // Text may end without a line end, so the last key or value has to be stored here.
        if (m_state == EState::Key) {
            pEndKey(false);
        } else if (m_state == EState::Values) {
            pEndValue(false, false);
        }
    }

    CProfile* m_p;
    const char16_t* m_text;
    uint32_t m_count;
    EState m_state = EState::Items;
    // True only in the Values state, since the branches that leave it run outside quotes.
    bool m_quoting = false;
    Array<char16_t> m_tok;
    uint32_t m_kept = 0;  // characters taken inside quotes are never trimmed
    // Null until the first header or the first key.
    ProfileSection* m_section = nullptr;
    ProfileKey* m_key = nullptr;
    uint32_t m_index = 0;
};

// ---- Writer -------------------------------------------------------------------

// Appends at most PROFILE_SAVE_CHARS - 1 characters of text, leaving out
// the characters in skip.
void pAppendCut(Array<char16_t>& out, const char16_t* text, const char16_t* skip) {
    uint32_t n = 0;
    for (; text[0] && n < PROFILE_SAVE_CHARS - 1; ++text, ++n) {
        // A skipped character still counts towards the limit, because n advances with text and not
        // with out.
        if (skip && StrChrW(skip, text[0]) && text[0]) continue;
        out.Append(text[0]);
    }
}

// A value that would not read back bare: blanks at either end, or a
// character the reader gives a meaning (separator, comment, quote, line end).
bool pNeedsQuotes(const char16_t* v) {
    // Without this return, v[n - 1] below would read in front of an empty string.
    if (!v[0]) return false;
    uint32_t n = StrLenW(v);
    auto edgeBlank = [](char16_t c) { return c == u' ' || c == u'\t'; };
    // The parser skips blanks before a bare value and trims those after it, so they survive only
    // in quotes.
    if (edgeBlank(v[0]) || edgeBlank(v[n - 1])) return true;
    for (; *v; ++v) {
        // Any ';' leads to quotes, even one inside a word that the parser would take as text.
        if (*v == u',' || *v == u';' || *v == u'"' || *v == u'\r' || *v == u'\n') return true;
    }
    return false;
}

void pAppendValue(Array<char16_t>& out, const char16_t* v) {
    // A null slot writes nothing, but the caller still writes its comma, so later values keep
    // their index.
    if (!v) return;
    if (!pNeedsQuotes(v)) {
        pAppendCut(out, v, nullptr);
        return;
    }
    // A '"' cannot be written inside a value: the reader takes every one as
    // a quote switch, so it is left out and the quotes stay balanced.
    out.Append(u'"');
    pAppendCut(out, v, u"\"");
    out.Append(u'"');
}

void pAppendLineEnd(Array<char16_t>& out) {
    out.Append(u'\r');
    out.Append(u'\n');
}

// ---- Numbers ------------------------------------------------------------------

// After a conversion: 1 when a number was read (trailing non-blanks logged),
// 0 when nothing could be read (logged).
bool pCheckNumber(const char16_t* section, const char16_t* key, const char16_t* value,
                  const char16_t* end, const char* typeWord) {
    // The conversion did not move end, so not a single character was usable and the caller returns
    // its default.
    if (end == value) {
        LogPrintfW(kLogError, u"The profile string [%s]:%s:'%s' is not a valid %S.", section, key,
                   value, typeWord);
        return false;
    }
    for (const char16_t* p = end; *p; ++p) {
        // Accepts a space and the control characters from tab to carriage return. "12 " passes
        // quietly, while "12abc" is logged once and still counts as 12.
        if (*p != u' ' && !(*p >= u'\t' && *p <= u'\r')) {
            LogPrintfW(
                kLogPerf,
                u"The profile string [%s]:%s:'%s' contains trailing non-whitespace characters.",
                section, key, value);
            break;
        }
    }
    return true;
}

}  // namespace IProfile

using namespace IProfile;

HProfile ProfileCreate() {
    return HandleCreate(new CProfile, "HProfile", HANDLE_KEY_NONE, nullptr, nullptr);
}

uint32_t ProfileParseText(HProfile profile, const char16_t* text, uint32_t count) {
    CProfile* p = pGet(profile, 600);
    PROFILE_CHECK(text != nullptr || count == 0);
    // count is tested first, so text[0] is not read when the text is empty or null.
    if (count == 0 || text[0] != BOM) {
        LogPrintfA(kLogError, "Profile: Invalid unicode file");
        return 0;
    }
    CParser parser(p, text, count);
    parser.Run();
    return 1;
}

void ProfileSaveText(HProfile profile, Array<char16_t>& out) {
    CProfile* p = pGet(profile, 618);
    // Written first because ProfileParseText rejects text without it. out is appended to, not
    // cleared.
    out.Append(BOM);
    for (ProfileSection* s : p->sections) {
        out.Append(u'[');
        pAppendCut(out, s->Text(), nullptr);
        out.Append(u']');
        pAppendLineEnd(out);
        for (ProfileKey* k : s->keys) {
            pAppendCut(out, k->Text(), nullptr);
            out.Append(u'=');
            // The values "a" and "b,c" of key k become the line k=a,"b,c". A key without values is
            // written as "k=", which reads back as a key without values.
            for (uint32_t i = 0; i < k->values.Count(); ++i) {
                if (i) out.Append(u',');
                pAppendValue(out, k->values[i]);
            }
            pAppendLineEnd(out);
        }
        pAppendLineEnd(out);
    }
}

const char16_t* ProfileGetString(HProfile profile, const char16_t* section, const char16_t* key,
                                 const char16_t* def, uint32_t index) {
    CProfile* p = pGet(profile, 989);
    PROFILE_CHECK(section != nullptr);
    PROFILE_CHECK(key != nullptr);
    const char16_t* v = pLookup(p, section, key, index);
    // An empty string counts as missing and gives def. Any other result belongs to the profile and
    // is valid only until its slot is stored again or the profile is destroyed.
    return (v && v[0]) ? v : def;
}

int32_t ProfileGetInt(HProfile profile, const char16_t* section, const char16_t* key, int32_t def,
                      uint32_t index) {
    CProfile* p = pGet(profile, 785);
    PROFILE_CHECK(section != nullptr);
    PROFILE_CHECK(key != nullptr);
    const char16_t* v = pLookup(p, section, key, index);
    if (!v || !v[0]) return def;
    const char16_t* end = v;
    int32_t n = StrToIntW(v, &end);
    // Only text with no readable number gives def; trailing characters are logged and the number
    // is used.
    return pCheckNumber(section, key, v, end, "integer") ? n : def;
}

uint32_t ProfileGetUnsigned(HProfile profile, const char16_t* section, const char16_t* key,
                            uint32_t def, uint32_t index) {
    CProfile* p = pGet(profile, 854);
    PROFILE_CHECK(section != nullptr);
    PROFILE_CHECK(key != nullptr);
    const char16_t* v = pLookup(p, section, key, index);
    if (!v || !v[0]) return def;
    const char16_t* end = v;
    uint32_t n = StrToUintW(v, &end, 0);
    return pCheckNumber(section, key, v, end, "unsigned integer") ? n : def;
}

float ProfileGetFloat(HProfile profile, const char16_t* section, const char16_t* key, float def,
                      uint32_t index) {
    CProfile* p = pGet(profile, 923);
    PROFILE_CHECK(section != nullptr);
    PROFILE_CHECK(key != nullptr);
    const char16_t* v = pLookup(p, section, key, index);
    if (!v || !v[0]) return def;
    const char16_t* end = v;
    double n = StrToFloatW(v, &end);
    // Read as a double and then narrowed, so digits beyond float precision are lost.
    return pCheckNumber(section, key, v, end, "float") ? static_cast<float>(n) : def;
}

void ProfileSetString(HProfile profile, const char16_t* section, const char16_t* key,
                      const char16_t* value, uint32_t index) {
    CProfile* p = pGet(profile, 967);
    PROFILE_CHECK(section != nullptr);
    PROFILE_CHECK(key != nullptr);
    // Section and key are created before value is looked at. A null value therefore just makes
    // sure that the key exists and leaves its present values alone.
    ProfileSection* s = pFindSection(p, section, true);
    ProfileKey* k = pFindKey(s, key, true);
    if (value) {
        // pStoreValue grows to index + 1, which would wrap to 0 for this one index.
        PROFILE_CHECK(index < 0xFFFFFFFFu);
        pStoreValue(k, value, index);
    }
}

void ProfileSetUnsigned(HProfile profile, const char16_t* section, const char16_t* key,
                        uint32_t value, uint32_t index) {
    pGet(profile, 829);
    PROFILE_CHECK(section != nullptr);
    PROFILE_CHECK(key != nullptr);
    // The largest value, 4294967295, takes 10 digits and a terminator, so 16 characters are
    // enough.
    char16_t text[16];
    StrPrintfW(text, 16, u"%u", value);
    ProfileSetString(profile, section, key, text, index);
}

HProfSectionEnum ProfileSectionEnumCreate(HProfile profile) {
    CProfile* p = pGet(profile, 708);
    CProfSectionEnum* e = new CProfSectionEnum(p);
    e->next = p->sections.Head();
    return HandleCreate(e, "HProfSectionEnum", HANDLE_KEY_NONE, nullptr, nullptr);
}

const char16_t* ProfileSectionEnumNext(HProfSectionEnum h) {
    CProfSectionEnum* e = dynamic_cast<CProfSectionEnum*>(HandleGet(h, HANDLE_KEY_NONE));
    PROFILE_CHECK(e != nullptr);
    ProfileSection* s = e->next;
    if (!s) return nullptr;
    // Moves on before returning, so next is always the section still to come. The returned name
    // belongs to the section and is not a copy.
    e->next = e->profile->sections.Next(s);
    return s->Text();
}

HProfKeyEnum ProfileKeyEnumCreate(HProfile profile, const char16_t* section) {
    CProfile* p = pGet(profile, 682);
    PROFILE_CHECK(section != nullptr);
    CProfKeyEnum* e = new CProfKeyEnum(p);
    // Does not create the section: an unknown name gives a valid enumerator whose first call
    // returns null.
    e->section = pFindSection(p, section, false);
    e->next = e->section ? e->section->keys.Head() : nullptr;
    return HandleCreate(e, "HProfKeyEnum", HANDLE_KEY_NONE, nullptr, nullptr);
}

const char16_t* ProfileKeyEnumNext(HProfKeyEnum h) {
    CProfKeyEnum* e = dynamic_cast<CProfKeyEnum*>(HandleGet(h, HANDLE_KEY_NONE));
    PROFILE_CHECK(e != nullptr);
    ProfileKey* k = e->next;
    if (!k) return nullptr;
    // section cannot be null here, because next is set only when the section was found.
    e->next = e->section->keys.Next(k);
    return k->Text();
}

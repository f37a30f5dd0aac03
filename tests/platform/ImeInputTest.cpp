// Input-method logic against a stand-in IMM32 that replays recorded input
// methods: the window messages of a composition, candidate lists, modes and
// the private data of Chinese input methods. Expected values are worked out
// by hand in the comments.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Mem.h"
#include "platform/ImeApi.h"
#include "platform/ImeBlock.h"
#include "platform/ImeChinese.h"
#include "platform/ImeInput.h"
#include "platform/OsInput.h"

namespace {

constexpr uint32_t kWmChar = 0x0102, kWmKeyDown = 0x0100, kWmImeStart = 0x010D, kWmImeEnd = 0x010E,
                   kWmImeComposition = 0x010F, kWmImeNotify = 0x0282, kWmImeSetContext = 0x0281,
                   kWmInputLangChange = 0x0051;
constexpr uintptr_t kWindow = 0x1234;

// The recorded state of one input method.
struct FakeIme {
    // The low word is the language (0x0411 is Japanese); the tests put 0xE in the top four bits
    // for an input method and the device number below it.
    uint32_t layout = 0x04110411;
    std::map<uint32_t, std::vector<uint8_t>> values;  // composition values by GCS index
    // Handed back as the result of the query for IME_GCS_CURSORPOS, not through the buffer, so it
    // is kept apart from the byte values.
    int32_t cursorPos = 0;
    std::vector<uint8_t> candidates;
    bool open = true;
    uint32_t mode = 1;
    uint32_t style = 0;
    uint32_t virtualKey = 0;
    std::map<uint32_t, bool> keys;
    bool capsLock = false;
    std::string file;
    uint32_t versionMs = 0, versionLs = 0;
    bool exported = false;
    std::u16string reading;
    uint32_t readingError = 0;
    bool readingVertical = false;
    bool nt = true;
    // Zero makes fLockPrivate fail, which stands for an input method without private data.
    uintptr_t privateAt = 0;
    uint32_t privateSize = 0;
    // Keyed by start address. A read must fit inside one region, so tests can build chains of
    // pointers with invented addresses such as 0x1000 and 0x2000.
    std::map<uintptr_t, std::vector<uint8_t>> memory;  // regions of process memory
    // A negative number means that the registry value does not exist; otherwise it is the byte
    // that fRegistry returns.
    int registryByte = -1;
    // Grows for the whole test; Feed notes the size beforehand so that it replays just the
    // messages posted by its own call.
    std::vector<OsInputMsg> posted;
    // One entry per fNotify call, holding action, index and value in that order.
    std::vector<std::vector<uint32_t>> notices;
    // One entry per fUseEngine call: first 1 for TSF or 0 for IMM32, then 1 for enabled or 0 for
    // disabled.
    std::vector<std::vector<uint32_t>> engines;
};

FakeIme* g_fake = nullptr;

// Follows the two-step use of IMM32: a null buffer asks for the size in bytes, a second call
// copies at most the given number. An index that was not recorded gives 0, the same answer as an
// empty string.
int32_t fCompositionString(uintptr_t, uint32_t index, void* buffer, uint32_t bytes) {
    if (index == IME_GCS_CURSORPOS) return g_fake->cursorPos;
    auto it = g_fake->values.find(index);
    if (it == g_fake->values.end()) return 0;
    uint32_t size = static_cast<uint32_t>(it->second.size());
    if (buffer == nullptr) return static_cast<int32_t>(size);
    uint32_t n = size < bytes ? size : bytes;
    std::memcpy(buffer, it->second.data(), n);
    return static_cast<int32_t>(n);
}
// Same two-step use as for composition strings. An empty vector gives size 0, which is how a test
// says that there is no candidate list; context and list index are ignored.
uint32_t fCandidateList(uintptr_t, uint32_t, void* buffer, uint32_t bytes) {
    uint32_t size = static_cast<uint32_t>(g_fake->candidates.size());
    if (buffer == nullptr) return size;
    uint32_t n = size < bytes ? size : bytes;
    std::memcpy(buffer, g_fake->candidates.data(), n);
    return n;
}
bool fHasContext(uintptr_t) { return true; }
bool fOpen(uintptr_t) { return g_fake->open; }
uint32_t fMode(uintptr_t) { return g_fake->mode; }
uint32_t fVirtualKey(uintptr_t) { return g_fake->virtualKey; }
bool fNotify(uint32_t a, uint32_t i, uint32_t v) {
    g_fake->notices.push_back({a, i, v});
    return true;
}
uint32_t fLayout() { return g_fake->layout; }
uint32_t fStyle(uintptr_t) { return g_fake->style; }
// Indexing the map adds an unknown key as not pressed, so a test only has to set the keys it wants
// down.
bool fKeyDown(uint32_t vk) { return g_fake->keys[vk]; }
// Only virtual key 0x14, Caps Lock, has a toggle state here; any other key reports off.
bool fToggled(uint32_t vk) { return vk == 0x14 && g_fake->capsLock; }
uint32_t fCodePage(uint32_t layout) { return (layout & 0xFFFF) == 0x0804 ? 936 : 1252; }
// Lead bytes exist only for code page 936. On 1252 each byte is a character of its own.
bool fLeadByte(uint32_t cp, uint8_t b) { return cp == 936 && b >= 0x81 && b != 0xFF; }
// Stand-in conversion: a double-byte character becomes its two bytes as one number.
char16_t fConvert(uint32_t, const uint8_t* b, uint32_t n) {
    // For example 0xB0 0xA2 becomes 0xB0A2, so a test can tell from the number that both bytes
    // were paired and in the right order.
    return static_cast<char16_t>(n == 2 ? (b[0] << 8 | b[1]) : b[0]);
}
void fPost(const OsInputMsg* m) { g_fake->posted.push_back(*m); }
bool fIsNt() { return g_fake->nt; }
bool fFileName(uint32_t, char* out, uint32_t size) {
    // An empty name stands for a layout whose file name cannot be found.
    if (g_fake->file.empty()) return false;
    std::strncpy(out, g_fake->file.c_str(), size);
    return true;
}
bool fVersion(const char*, uint32_t* ms, uint32_t* ls) {
    // A zero high version word means no version information, so a test cannot record a version
    // 0.0.
    if (g_fake->versionMs == 0) return false;
    *ms = g_fake->versionMs;
    *ls = g_fake->versionLs;
    return true;
}
bool fExported() { return g_fake->exported; }
// Error index and direction are delivered even when the buffer is null and only the length is
// asked for. The result counts characters, while the copy needs two bytes for each.
uint32_t fReading(uintptr_t, char16_t* buffer, uint32_t size, uint32_t* error, bool* vertical) {
    *error = g_fake->readingError;
    *vertical = g_fake->readingVertical;
    if (buffer == nullptr) return static_cast<uint32_t>(g_fake->reading.size());
    uint32_t n = std::min<uint32_t>(size, static_cast<uint32_t>(g_fake->reading.size()));
    std::memcpy(buffer, g_fake->reading.data(), 2 * n);
    return n;
}
bool fLockPrivate(uintptr_t, uintptr_t* at, uint32_t* size) {
    *at = g_fake->privateAt;
    *size = g_fake->privateSize;
    return g_fake->privateAt != 0;
}
void fUnlockPrivate(uintptr_t) {}
// All or nothing: the range has to lie within a single region, so a pointer to an unknown address
// such as 0x9000 or a read past the end of a record fails without touching the output.
bool fReadMemory(uintptr_t at, void* out, uint32_t bytes) {
    for (auto& [base, data] : g_fake->memory) {
        if (at >= base && at + bytes <= base + data.size()) {
            std::memcpy(out, data.data() + (at - base), bytes);
            return true;
        }
    }
    return false;
}
bool fRegistry(const char* key, const char* value, uint8_t* out) {
    // Answers just for the value "keyboard mapping", and below only for keys that name one of two
    // Traditional Chinese input methods, so a lookup under a different key is seen as a missing
    // value.
    if (g_fake->registryByte < 0 || std::strcmp(value, "keyboard mapping") != 0) return false;
    if (std::string(key).find("MSTCIPH") == std::string::npos &&
        std::string(key).find("TINTLGNT") == std::string::npos)
        return false;
    *out = static_cast<uint8_t>(g_fake->registryByte);
    return true;
}
void fUseEngine(uintptr_t, bool tsf, bool enabled) {
    g_fake->engines.push_back({tsf ? 1u : 0u, enabled ? 1u : 0u});
}

ImeImmApi MakeApi() {
    // The braces clear the table first, so an entry that is not assigned below stays null instead
    // of holding a random address.
    ImeImmApi a{};
    a.compositionString = fCompositionString;
    a.candidateList = fCandidateList;
    a.hasContext = fHasContext;
    a.openStatus = fOpen;
    a.conversionMode = fMode;
    a.virtualKey = fVirtualKey;
    a.notify = fNotify;
    a.keyboardLayout = fLayout;
    a.windowStyle = fStyle;
    a.keyDown = fKeyDown;
    a.keyToggled = fToggled;
    a.codePage = fCodePage;
    a.isLeadByte = fLeadByte;
    a.convertChar = fConvert;
    a.post = fPost;
    a.isNt = fIsNt;
    a.imeFileName = fFileName;
    a.imeFileVersion = fVersion;
    a.hasReadingString = fExported;
    a.readingString = fReading;
    a.lockPrivate = fLockPrivate;
    a.unlockPrivate = fUnlockPrivate;
    a.readMemory = fReadMemory;
    a.registryFirstByte = fRegistry;
    a.useEngine = fUseEngine;
    return a;
}

// Two bytes for each UTF-16 unit and no terminator; CandidateList adds the two zero bytes itself,
// while composition strings go by their length.
std::vector<uint8_t> Wide(const std::u16string& s) {
    std::vector<uint8_t> b(2 * s.size());
    for (size_t i = 0; i < s.size(); ++i) ByteStore16(b.data() + 2 * i, s[i]);
    return b;
}
std::vector<uint8_t> Words(const std::vector<uint32_t>& w) {
    std::vector<uint8_t> b(4 * w.size());
    for (size_t i = 0; i < w.size(); ++i) ByteStore32(b.data() + 4 * i, w[i]);
    return b;
}

// A CANDIDATELIST as IMM32 lays it out: six words, the offsets, the strings.
std::vector<uint8_t> CandidateList(const std::vector<std::u16string>& strings, uint32_t selection,
                                   uint32_t pageStart, uint32_t pageSize) {
    uint32_t n = static_cast<uint32_t>(strings.size());
    // Offsets count from the start of the list, so the first string follows the six words and the
    // offset table. With three strings it lies at 24 + 12 = 36; if it has five characters it takes
    // 12 bytes with its terminator and the second starts at 48.
    uint32_t at = 24 + 4 * n;
    std::vector<uint32_t> offsets;
    std::vector<uint8_t> tail;
    for (auto& s : strings) {
        offsets.push_back(at + static_cast<uint32_t>(tail.size()));
        auto w = Wide(s);
        tail.insert(tail.end(), w.begin(), w.end());
        tail.push_back(0);
        tail.push_back(0);
    }
    uint32_t size = at + static_cast<uint32_t>(tail.size());
    // The order is total size, style, count, selection, page start and page size, so a test that
    // damages a list finds the offset of string i at byte 24 + 4 * i.
    std::vector<uint32_t> head = {size, 1, n, selection, pageStart, pageSize};
    head.insert(head.end(), offsets.begin(), offsets.end());
    auto b = Words(head);
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

class ImeInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_fake = &fake;
        api = MakeApi();
        ImeStateInit(&api, false, false);
    }
    void TearDown() override {
        for (auto& e : events) FreeData(e);
        ImeStateShutdown();
        g_fake = nullptr;
    }
    static void FreeData(const OsInputEvent& e) {
        // Records without a block, such as mode words, carry 0 and have nothing to release.
        if (e.data != 0) MemFree(reinterpret_cast<void*>(e.data));
    }
    void Language(uint32_t layout) {
        fake.layout = layout;
        ImeUpdateLanguage(layout);
    }
    // Replays one window message as the game window and the input queue do:
    // the hook, then what it posted, then the message itself, each translated.
    bool Feed(uint32_t message, uintptr_t wParam, uintptr_t lParam) {
        OsInputMsg record{kWindow, message, wParam, lParam, 0};
        size_t before = fake.posted.size();
        bool hook = ImeWindowMessage(&record);
        // Takes a copy of the new messages, so translating them cannot disturb the loop if a
        // further message is posted meanwhile. Posted messages go ahead of the window message,
        // which fixes the order of the resulting events.
        std::vector<OsInputMsg> queue(fake.posted.begin() + static_cast<ptrdiff_t>(before),
                                      fake.posted.end());
        queue.push_back(record);
        for (auto& m : queue) {
            OsInputEvent e{};
            if (m.message == kWmChar) continue;  // plain characters are not input-method records
            // A message that yields no record adds no event; several tests rely on this and
            // compare the number of events before and after.
            if (ImeTranslate(&m, &e)) events.push_back(e);
        }
        return hook;
    }
    void SetValue(uint32_t index, const std::vector<uint8_t>& bytes) { fake.values[index] = bytes; }
    // Needs at least one event. The reference may end with the next Feed, since a growing vector
    // moves its elements, whereas the block that the event points to stays in place.
    const OsInputEvent& Last() { return events.back(); }
    // A wrong kind is reported but does not stop the test, because a function that returns a value
    // cannot use the fatal ASSERT form.
    const ImeCompositionBlock* LastComposition() {
        EXPECT_EQ(Last().kind, OS_INPUT_IME_COMPOSITION);
        return reinterpret_cast<const ImeCompositionBlock*>(Last().data);
    }
    const ImeCandidateBlock* LastCandidates() {
        return reinterpret_cast<const ImeCandidateBlock*>(Last().data);
    }
    std::u16string Text(const ImeCompositionBlock* b) { return ImeCompositionBlockText(b); }

    FakeIme fake;
    ImeImmApi api{};
    std::vector<OsInputEvent> events;
};

TEST_F(ImeInputTest, JapaneseClausesGiveAbsoluteRunsAndTheResultEndsTheComposition) {
    Language(0xE0010411);
    ImeSetText(u"ab", 2);
    // Puts the caret between "a" and "b", so the composition starts at 1 and every offset reported
    // by the input method has to be shifted by 1.
    ImeSetSelection(1, 1, 1);
    EXPECT_TRUE(Feed(kWmImeStart, 0, 0));
    // Seven characters in three clauses at offsets 0, 2, 5 (end 7); the
    // attribute of each clause is that of its first character.
    SetValue(IME_GCS_COMPSTR, Wide(u"KANJIHE"));
    SetValue(IME_GCS_COMPCLAUSE, Words({0, 2, 5, 7}));
    SetValue(IME_GCS_COMPATTR, {0, 0, 1, 1, 1, 9, 9});
    fake.cursorPos = 3;
    EXPECT_TRUE(
        Feed(kWmImeComposition, 0, IME_GCS_COMPSTR | IME_GCS_COMPATTR | IME_GCS_COMPCLAUSE));
    const ImeCompositionBlock* b = LastComposition();
    EXPECT_EQ(Text(b), u"aKANJIHEb");
    // Nine characters and a terminator at two bytes each make 20; three runs of three 32-bit
    // numbers make the 36 below.
    EXPECT_EQ(b->textBytes, 20u);
    EXPECT_EQ(b->runBytes, 36u);
    // Composition [1, 8); caret 1 + 3; runs shifted by the start 1.
    EXPECT_EQ((std::vector<uint32_t>{b->start, b->end, b->cursor, b->composing, b->blockCursor,
                                     b->runCount}),
              (std::vector<uint32_t>{1, 8, 4, 1, 0, 3}));
    ImeRun r[3] = {ImeCompositionBlockRun(b, 0), ImeCompositionBlockRun(b, 1),
                   ImeCompositionBlockRun(b, 2)};
    EXPECT_EQ((std::vector<uint32_t>{r[0].start, r[0].end, r[0].attribute, r[1].start, r[1].end,
                                     r[1].attribute, r[2].start, r[2].end, r[2].attribute}),
              (std::vector<uint32_t>{1, 3, 0, 3, 6, 1, 6, 8, IME_ATTR_OTHER}));

    fake.values.clear();
    SetValue(IME_GCS_RESULTSTR, Wide(u"XY"));
    Feed(kWmImeComposition, 0, IME_GCS_RESULTSTR);
    b = LastComposition();
    EXPECT_EQ(Text(b), u"aXYb");
    EXPECT_EQ(b->start, 3u);
    EXPECT_EQ(b->end, 3u);
    EXPECT_EQ(b->composing, 0u);

    // The end message keeps the text and the position 3 from the result and reports an empty range
    // with no runs.
    Feed(kWmImeEnd, 0, 0);
    b = LastComposition();
    EXPECT_EQ((std::vector<uint32_t>{b->start, b->end, b->cursor, b->composing, b->runCount}),
              (std::vector<uint32_t>{3, 3, 0, 0, 0}));
    EXPECT_EQ(Text(b), u"aXYb");
}

TEST_F(ImeInputTest, ClauseOffsetsAndCaretFromTheInputMethodStayInsideTheString) {
    Language(0xE0010411);
    struct Case {
        std::vector<uint32_t> clauses;
        std::vector<uint8_t> attrs;
        std::vector<uint32_t> runs;  // start, end, attribute (absolute; the text is empty)
    } cases[] = {
        // Offsets past the 4-character string are cut to its end.
        {{0, 3, 50}, {2, 2, 2, 3}, {0, 3, 2, 3, 4, 3}},
        // A last offset without a following one runs to the end with attribute 0.
        {{0, 1}, {1, 1, 1, 1}, {0, 1, 1, 1, 4, 0}},
        // Offsets that go backwards are held at the previous end (an empty clause gives no run).
        {{2, 1, 4}, {0, 0, 4, 4}, {2, 4, 4}},
        // The walk stops once the runs cover the attribute bytes.
        {{0, 2, 3, 4}, {5, 5}, {0, 2, 5}},
    };
    // Text and selection are reset for each case because the composition starts at the selection;
    // starting at 0 makes the absolute runs equal the clause offsets. In the third case the clause
    // [2, 1) is held to [2, 2) and dropped, then the next one runs from 2 to 4 with the attribute
    // at index 2, which is 4.
    for (auto& c : cases) {
        ImeSetText(u"", 0);
        ImeSetSelection(0, 0, 0);
        SetValue(IME_GCS_COMPSTR, Wide(u"abcd"));
        SetValue(IME_GCS_COMPCLAUSE, Words(c.clauses));
        SetValue(IME_GCS_COMPATTR, c.attrs);
        // With four characters in the string and a start of 0, the caret is expected at 4.
        fake.cursorPos = 99;  // past the string: the caret stops at its end
        Feed(kWmImeComposition, 0, IME_GCS_COMPSTR);
        const ImeCompositionBlock* b = LastComposition();
        EXPECT_EQ(b->cursor, 4u);
        std::vector<uint32_t> got;
        for (uint32_t i = 0; i < b->runCount; ++i) {
            ImeRun r = ImeCompositionBlockRun(b, i);
            got.insert(got.end(), {r.start, r.end, r.attribute});
        }
        EXPECT_EQ(got, c.runs) << c.clauses.size();
    }
}

TEST_F(ImeInputTest, ResultStringLongerThanTheLimitIsCutTo255) {
    Language(0xE0010411);
    std::u16string longText(300, u'x');
    // The two marks sit on either side of the cut: index 254 is the last character kept and index
    // 255 the first one dropped, so an error by one shows up in the last character.
    longText[254] = u'E';
    longText[255] = u'F';
    SetValue(IME_GCS_RESULTSTR, Wide(longText));
    Feed(kWmImeComposition, 0, IME_GCS_RESULTSTR);
    const ImeCompositionBlock* b = LastComposition();
    std::u16string text = Text(b);
    ASSERT_EQ(text.size(), 255u);
    EXPECT_EQ(text.back(), u'E');
    // The caret position follows the shortened string, not the 300 characters that were offered.
    EXPECT_EQ(b->start, 255u);
}

TEST_F(ImeInputTest, KoreanModesBlockCursorAndHiddenSelection) {
    Language(0xE0010412);
    struct {
        bool open;
        uint32_t mode;
        uint32_t code;
    } modes[] = {{true, 0, 0}, {true, 1, 1}, {false, 1, 0}, {true, 9, 1}};
    // The code is 1 when the input method is open and the lowest mode bit is set: mode 9 is 8 + 1
    // and gives 1, while mode 1 gives 0 when closed.
    for (auto m : modes) {
        fake.open = m.open;
        fake.mode = m.mode;
        EXPECT_FALSE(Feed(kWmImeNotify, 6, 0));  // IMN_SETCONVERSIONMODE on a child window
        EXPECT_EQ(Last().kind, OS_INPUT_IME_WORDS);
        EXPECT_EQ(Last().code, m.code);
        EXPECT_EQ(Last().flag, IME_LANG_KOREAN);
        EXPECT_EQ(Last().x, 0);
    }
    fake.style = 0x80000000u;  // a popup window keeps the input method's own status
    EXPECT_TRUE(Feed(kWmImeNotify, 8, 0));

    SetValue(IME_GCS_COMPSTR, Wide(u"\xD55C"));
    fake.cursorPos = 0;
    Feed(kWmImeComposition, 0, IME_GCS_COMPSTR);
    // Korean compositions use a block cursor, where the Japanese composition above reported 0 for
    // the same field.
    EXPECT_EQ(LastComposition()->blockCursor, 1u);

    // The list itself selects entry 1, yet the Korean block must report no selection while still
    // delivering both strings.
    fake.candidates = CandidateList({u"\x97D3", u"\x6C57"}, 1, 0, 9);
    EXPECT_TRUE(Feed(kWmImeNotify, 3, 1));
    const ImeCandidateBlock* c = LastCandidates();
    EXPECT_EQ(Last().kind, OS_INPUT_IME_CANDIDATES);
    EXPECT_EQ(c->flagA, 0u);
    EXPECT_EQ(c->flagB, 1u);
    EXPECT_EQ(c->selection, IME_NO_INDEX);
    EXPECT_EQ(c->strings, 2u);
}

TEST_F(ImeInputTest, FifteenCandidatesWithPageSizeTwelveShowTenPerPage) {
    Language(0xE0010411);
    std::vector<std::u16string> list;
    for (int i = 0; i < 15; ++i)
        list.push_back(u"c" + std::u16string(1, static_cast<char16_t>(u'A' + i)));
    struct {
        uint32_t selection, listPageStart, listPageSize;
        uint32_t pageStart, pageSize, strings;
    } cases[] = {
        {11, 0, 12, 10, 10, 5},   // selection off the list's page start: (11 / 10) * 10
        {3, 0, 12, 0, 10, 10},    // selection on the page start: the list's own
        {13, 0, 0, 10, 10, 5},    // a page size of 0 counts as the largest page
        {14, 40, 12, 10, 10, 5},  // a page start past the list follows the selection
    };
    // A page holds ten strings at most, so the size of 12 is reduced. That moves the page borders:
    // entry 11 is on the list's first page of twelve but on the second page of ten, which starts
    // at 10 and has 15 - 10 = 5 strings left.
    for (auto c : cases) {
        fake.candidates = CandidateList(list, c.selection, c.listPageStart, c.listPageSize);
        EXPECT_TRUE(Feed(kWmImeNotify, 5, 1));
        const ImeCandidateBlock* b = LastCandidates();
        EXPECT_EQ(Last().kind, OS_INPUT_IME_CANDIDATES_B);
        // The total stays 15 on every page; only the number of strings in the block follows the
        // page.
        EXPECT_EQ(b->count, 15u);
        EXPECT_EQ(b->pageStart, c.pageStart);
        EXPECT_EQ(b->pageSize, c.pageSize);
        EXPECT_EQ(b->strings, c.strings);
        EXPECT_EQ(b->selection, c.selection);
        // The block's string 0 is the first one on the page, not in the list: with a page start of
        // 10 it is "cK".
        EXPECT_EQ(std::u16string(ImeCandidateBlockString(b, 0)),
                  u"c" + std::u16string(1, static_cast<char16_t>(u'A' + c.pageStart)));
        // Head plus each string of 2 characters and a terminator.
        EXPECT_EQ(b->stringBytes, 6 * c.strings);
    }
    // A page start beyond the list on a list that does not re-page is cut to the count.
    Language(0xE0010412);
    fake.candidates = CandidateList(list, 0, 40, 12);
    Feed(kWmImeNotify, 5, 1);
    EXPECT_EQ(LastCandidates()->pageStart, 15u);
    EXPECT_EQ(LastCandidates()->strings, 0u);
}

TEST_F(ImeInputTest, CandidateStringsKeepVisibleCharactersAndBadOffsetsGiveEmptyStrings) {
    Language(0xE0010411);
    // The first string has spaces at both ends and a tab in the middle; all of these are dropped,
    // which leaves "ab".
    auto list = CandidateList({u" a\tb ", u"cd", u"ef"}, 0, 0, 9);
    ByteStore32(list.data() + 24 + 4, 5000);  // the second offset points outside the list
    ByteStore32(list.data() + 24 + 8, 25);    // the third is odd
    fake.candidates = list;
    EXPECT_TRUE(Feed(kWmImeNotify, 3, 1));
    const ImeCandidateBlock* b = LastCandidates();
    // Bad offsets do not shorten the block. Each broken entry keeps its place as an empty string,
    // so the index of a candidate still matches the input method's own.
    ASSERT_EQ(b->strings, 3u);
    EXPECT_EQ(std::u16string(ImeCandidateBlockString(b, 0)), u"ab");
    EXPECT_EQ(std::u16string(ImeCandidateBlockString(b, 1)), u"");
    EXPECT_EQ(std::u16string(ImeCandidateBlockString(b, 2)), u"");
    // A list cut short of its offsets only counts the offsets that are there.
    list.resize(24 + 4);
    // The size word is made to match the shortened list while the count word still says 3. Only
    // (28 - 24) / 4 = 1 offset fits, so the count must come from the space available.
    ByteStore32(list.data(), 28);
    fake.candidates = list;
    Feed(kWmImeNotify, 3, 1);
    EXPECT_EQ(LastCandidates()->count, 1u);
    // No list: nothing built, the default procedure runs.
    fake.candidates.clear();
    size_t n = events.size();
    EXPECT_FALSE(Feed(kWmImeNotify, 3, 1));
    EXPECT_EQ(events.size(), n);
}

TEST_F(ImeInputTest, SimplifiedChineseListsArePagedByStringLength) {
    // Device 4 (a Microsoft pinyin layout) without a known file: pages hold at
    // most 9 characters. Lengths 3 4 3 2 5: sums 3, 7, 10 > 9 -> page at 2
    // (sum 3), 5, 10 > 9 -> page at 4. Pages [0,2) [2,4) [4,5).
    fake.file = "OTHER.IME";
    Language(0xE0040804);
    std::vector<std::u16string> list = {u"aaa", u"bbbb", u"ccc", u"dd", u"eeeee"};
    struct {
        uint32_t selection, pageStart, pageSize;
    } cases[] = {{0, 0, 2}, {1, 0, 2}, {3, 2, 2}, {4, 4, 1}};
    for (auto c : cases) {
        // The list claims a page start of 0 and a page size of 9 in each case, and both must be
        // ignored. Selection 3, for example, falls in the page [2, 4), so start and size are 2.
        fake.candidates = CandidateList(list, c.selection, 0, 9);
        Feed(kWmImeNotify, 5, 1);
        const ImeCandidateBlock* b = LastCandidates();
        EXPECT_EQ(b->pageStart, c.pageStart) << c.selection;
        EXPECT_EQ(b->pageSize, c.pageSize) << c.selection;
        EXPECT_EQ(b->strings, c.pageSize);
        EXPECT_EQ(b->selection, IME_NO_INDEX);  // identity unknown
        EXPECT_EQ(b->flagA, 1u);
    }
}

TEST_F(ImeInputTest, HotKeysAreConsumedWithTheirCtrlAndShiftStates) {
    struct {
        uint32_t vk;
        bool ctrl, shift, consumed;
    } cases[] = {
        {0x20, true, false, true}, {0x20, false, false, false}, {0x20, true, true, false},
        {0x79, true, true, true},  {0x79, false, true, false},  {0x76, false, true, true},
        {0x76, true, false, true}, {0x5D, false, false, true},  {0x41, true, false, false},
    };
    // The rows show the rules: Space needs Ctrl without Shift, F10 (0x79) needs both, while F7
    // (0x76) with either of them and the menu key 0x5D with neither are consumed. Plain letters
    // are left alone.
    for (auto c : cases) {
        fake.virtualKey = c.vk;
        fake.keys[0x11] = c.ctrl;
        fake.keys[0x10] = c.shift;
        // The key message carries 0xE5, the code Windows uses for a key the input method has
        // processed, so the real key has to be fetched through virtualKey.
        OsInputMsg m{kWindow, kWmKeyDown, 0xE5, 0, 0};
        EXPECT_EQ(ImeConsumesKey(&m), c.consumed) << std::hex << c.vk;
        EXPECT_EQ(ImeIsHotKey(c.vk, c.ctrl, c.shift), c.consumed);
    }
    fake.virtualKey = 0x20;
    fake.keys[0x11] = true;
    fake.keys[0x10] = false;
    // Ctrl+Space is still held in the recorded state, but the message names the key itself instead
    // of 0xE5, so it is not taken.
    OsInputMsg plain{kWindow, kWmKeyDown, 0x20, 0, 0};
    EXPECT_FALSE(ImeConsumesKey(&plain));
}

TEST_F(ImeInputTest, ChineseInputMethodsAreIdentifiedByFileVersionAndDevice) {
    struct Case {
        uint32_t layout;
        const char* file;
        uint32_t versionMs;
        bool exported;
        bool known;
        uint32_t id, device;
    } cases[] = {
        {0xE0080404, "TINTLGNT.IME", 0x00060000, false, true, 0x06000404, 8},
        {0xE0080404, "tintlgnt.ime", 0x00040001, false, false, 0x04010404,
         8},  // version 4.1 unknown
        {0xE0070804, "UNISPIM6.IME", 0x00010000, false, false, 0,
         34},  // five characters compared; not listed
        {0xE0070804, "winabc.ime", 0x00050003, true, true, 0x05030804, 16},
        {0xE0030804, "winabc.ime", 0x00050003, true, true, 0x05030804, 3},  // device 3 stays
        {0xE0070804, "pyjj4.ime", 0, true, false, 0, 33},              // no version information
        {0xE0010412, "TINTLGNT.IME", 0x00060000, false, false, 0, 0},  // not Chinese
        {0xE0080404, "", 0x00060000, true, false, 0, 8},               // no file name
        {0xE0020804, "MSSCIPYA.IME", 0x00040002, false, true, 0x04020804, 2},
    };
    // An id packs major version, minor version and language: version word 0x00050003 with language
    // 0x0804 gives 0x05030804. The device comes from the layout's high word, 0xE008 giving 8, but
    // for the Simplified Chinese rows with device 7 the file name decides, so winabc.ime gives 16.
    for (auto& c : cases) {
        // Each row puts another file behind the layout, so whatever was remembered about the
        // preceding input method must be dropped first.
        ImeChineseForget();
        fake.layout = c.layout;
        fake.file = c.file;
        fake.versionMs = c.versionMs;
        fake.exported = c.exported;
        ImeId id;
        // The id and device are checked for unknown input methods too: version 4.1 is refused but
        // still reports 0x04010404, while a missing file name or version leaves the id 0.
        EXPECT_EQ(ImeGetImeId(&id), c.known) << c.file;
        EXPECT_EQ(id.id, c.id) << c.file;
        EXPECT_EQ(id.device, c.device) << c.file;
    }
}

TEST_F(ImeInputTest, ReadingStringFromTheExportedFunction) {
    fake.layout = 0xE0070804;
    fake.file = "unispim5.ime";
    fake.versionMs = 0x00050000;
    fake.exported = true;
    fake.reading = u"ni";
    fake.readingError = 1;
    auto* b = static_cast<ImeReadingBlock*>(ImeBuildReading(kWindow));
    ASSERT_NE(b, nullptr);
    // Two characters fill 8 bytes of entries, so each takes four. The error index 1 lies inside
    // the string and becomes the cursor.
    EXPECT_EQ((std::vector<uint32_t>{b->horizontal, b->count, b->cursor, b->entryBytes}),
              (std::vector<uint32_t>{1, 2, 1, 8}));
    EXPECT_EQ(ImeReadingBlockChar(b, 1), u'i');
    MemFree(b);
    fake.readingVertical = true;
    // Index 7 is past the two characters, so no cursor is reported. The block is a new one; the
    // test owns each block it gets from ImeBuildReading and releases it itself.
    fake.readingError = 7;
    b = static_cast<ImeReadingBlock*>(ImeBuildReading(kWindow));
    EXPECT_EQ(b->horizontal, 0u);
    EXPECT_EQ(b->cursor, IME_NO_INDEX);
    MemFree(b);
}

// Private data of a version 5.1 Traditional Chinese input method: the word at
// 4 points to a record whose word at 0x18 points to the reading record.
class ImeReadingPrivateTest : public ImeInputTest {
protected:
    // The region must have been sized by an earlier assign, with room for four bytes at the given
    // place.
    void Put(uintptr_t base, uint32_t at, uint32_t value) {
        ByteStore32(fake.memory[base].data() + at, value);
    }
    void Setup51(uint32_t length, uint32_t error) {
        fake.layout = 0xE0080404;
        fake.file = "MSTCIPHA.IME";
        fake.versionMs = 0x00050001;
        fake.privateAt = 0x1000;
        fake.privateSize = 8;
        fake.memory[0x1000].assign(8, 0);
        fake.memory[0x2000].assign(0x20, 0);
        // The record holds 16 characters at 0x40 to 0x5F, the length at 0x60 and the error index
        // at 0x64, so 0x68 bytes is exactly its end.
        fake.memory[0x3000].assign(0x68, 0);
        Put(0x1000, 4, 0x2000);
        Put(0x2000, 0x18, 0x3000);
        Put(0x3000, 0x60, length);
        Put(0x3000, 0x64, error);
        // Fills all 16 places with different characters, so a reading can be checked for its
        // position: character 15 must be 0x3105 + 15.
        for (uint32_t i = 0; i < 16; ++i)
            ByteStore16(fake.memory[0x3000].data() + 0x40 + 2 * i, 0x3105 + i);
    }
};

TEST_F(ImeReadingPrivateTest, VersionFiveOneReadsTheRecordAndTheRegistryGivesTheOrientation) {
    Setup51(2, 1);
    fake.registryByte = 0x24;  // 5.1 and 5.2: 0x22 to 0x24 are horizontal
    auto* b = static_cast<ImeReadingBlock*>(ImeBuildReading(kWindow));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ((std::vector<uint32_t>{b->horizontal, b->count, b->cursor}),
              (std::vector<uint32_t>{1, 2, 1}));
    EXPECT_EQ(ImeReadingBlockChar(b, 0), 0x3105);
    MemFree(b);
    // One past the horizontal range, so the same private data now gives a vertical reading.
    fake.registryByte = 0x25;
    b = static_cast<ImeReadingBlock*>(ImeBuildReading(kWindow));
    EXPECT_EQ(b->horizontal, 0u);
    MemFree(b);
}

TEST_F(ImeReadingPrivateTest, LengthBeyondTheRecordIsCutAndBadPointersGiveNothing) {
    // The 16-bit string at 0x40 has room for 16 characters before the length at 0x60.
    Setup51(1000, 3);
    auto* b = static_cast<ImeReadingBlock*>(ImeBuildReading(kWindow));
    ASSERT_NE(b, nullptr);
    // A claimed length of 1000 would run over the length field and out of the region, so the count
    // stops at the 16 characters in front of it.
    EXPECT_EQ(b->count, 16u);
    EXPECT_EQ(ImeReadingBlockChar(b, 15), 0x3105 + 15);
    MemFree(b);
    Put(0x2000, 0x18, 0);  // null record pointer
    EXPECT_EQ(ImeBuildReading(kWindow), nullptr);
    // Runs the whole setup again, which rewrites the regions and undoes the damage of the step
    // before, so each bad pointer is tested alone.
    Setup51(2, 0);
    // The pointer is stored at byte 4, so private data of four bytes ends just before it and must
    // not be read, even though the region behind it still has eight.
    fake.privateSize = 4;  // not larger than 4
    EXPECT_EQ(ImeBuildReading(kWindow), nullptr);
    Setup51(2, 0);
    Put(0x1000, 4, 0x9000);  // points nowhere
    EXPECT_EQ(ImeBuildReading(kWindow), nullptr);
}

TEST_F(ImeInputTest, EightBitReadingStringOfDoubleByteCharacters) {
    // Version 4.2 Simplified Chinese on Windows 98: 8-bit string at 0x40,
    // length at 0x50 and error index at 0x54, counting bytes.
    fake.nt = false;
    fake.file = "MSSCIPYA.IME";
    fake.versionMs = 0x00040002;
    Language(0xE0020804);
    fake.privateAt = 0x1000;
    // The pointer to the record lies at 0x20, so the private data needs 0x20 + 4 = 0x24 bytes.
    fake.privateSize = 0x24;
    fake.memory[0x1000].assign(0x24, 0);
    fake.memory[0x3000].assign(0x58, 0);
    ByteStore32(fake.memory[0x1000].data() + 0x20, 0x3000);
    // Stays valid through the loop because the region is not resized again.
    uint8_t* rec = fake.memory[0x3000].data();
    const uint8_t chars[] = {0xB0, 0xA1, 0xB0, 0xA2};
    std::memcpy(rec + 0x40, chars, 4);
    ByteStore32(rec + 0x50, 4);
    struct {
        uint32_t error, cursor;
    } cases[] = {{2, 1}, {3, IME_NO_INDEX}, {0, 0}};
    // The error index counts bytes and must be turned into characters. Byte 2 starts the second
    // character and gives 1; byte 3 lies inside that character and gives no cursor; byte 0 gives
    // 0. Likewise the length of 4 bytes becomes a count of 2.
    for (auto c : cases) {
        ByteStore32(rec + 0x54, c.error);
        auto* b = static_cast<ImeReadingBlock*>(ImeBuildReading(kWindow));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->count, 2u);
        EXPECT_EQ(b->cursor, c.cursor) << c.error;
        EXPECT_EQ(ImeReadingBlockChar(b, 1), 0xB0A2);
        MemFree(b);
    }
}

TEST_F(ImeReadingPrivateTest, PrivateNoticeAnswersByVersionAndBuildsTheReading) {
    Setup51(2, 0);
    Language(fake.layout);
    struct {
        uintptr_t lParam;
        bool hook;
    } cases[] = {{16, true}, {28, true}, {1, false}, {18, false}};
    // The hook's answer depends on the notice number, but the reading is built for all four of
    // them, whether or not the default procedure still runs.
    for (auto c : cases) {
        EXPECT_EQ(Feed(kWmImeNotify, 14, c.lParam), c.hook);
        EXPECT_EQ(Last().kind, OS_INPUT_IME_READING);
        EXPECT_EQ(reinterpret_cast<const ImeReadingBlock*>(Last().data)->count, 2u);
    }
    // A Traditional Chinese version 6.0 without the exported function is
    // identified but has no reading string: no record (the notice is still its own).
    fake.versionMs = 0x00060000;
    fake.file = "TINTLGNT.IME";
    // File and version change under the same layout, so the earlier identification as 5.1 has to
    // go before the new one can take effect.
    ImeChineseForget();
    size_t n = events.size();
    EXPECT_TRUE(Feed(kWmImeNotify, 14, 16));
    EXPECT_EQ(events.size(), n);
}

TEST_F(ImeInputTest, UnknownTraditionalChineseCompositionBecomesAReadingString) {
    fake.file = "PHON.IME";
    Language(0xE0080404);
    SetValue(IME_GCS_COMPSTR, Wide(u"\x3105\x3106"));
    Feed(kWmImeComposition, 0, IME_GCS_COMPSTR);
    // Feed replays posted messages ahead of the window message, so the reading must come first.
    ASSERT_EQ(events.size(), 2u);  // the posted reading, then the composition
    EXPECT_EQ(events[0].kind, OS_INPUT_IME_READING);
    auto* r = reinterpret_cast<const ImeReadingBlock*>(events[0].data);
    EXPECT_EQ((std::vector<uint32_t>{r->horizontal, r->count, r->cursor}),
              (std::vector<uint32_t>{1, 2, IME_NO_INDEX}));
    // The characters went into the reading, so the composition carries no text; showing both would
    // display them twice.
    EXPECT_EQ(Text(reinterpret_cast<const ImeCompositionBlock*>(events[1].data)), u"");
}

TEST_F(ImeInputTest, ModeCodesCarryTheChineseInputMethodIndex) {
    struct {
        uint32_t layout;
        const char* file;
        uint32_t code;
    } cases[] = {
        {0xE0080404, "x.ime", 1 + 8 * 0x10000},         // Traditional: the layout's device
        {0xE0200404, "x.ime", 1 + 11 * 0x10000},        // device 32 -> 11
        {0xE0070804, "unispim6.ime", 1 + 8 * 0x10000},  // Simplified: device 34 -> 8
        {0xE0100804, "x.ime", 1 + 4 * 0x10000},         // device 16 -> 4
        {0xE00E0804, "x.ime", 1 + 6 * 0x10000},         // 14 -> 6
        {0xE0010411, "x.ime", 1},
    };
    fake.open = true;
    fake.mode = 1;
    // The low word is the mode, 1 for open and native, and the high word the index of the input
    // method. Device 32 maps to 11, which gives 11 * 0x10000 + 1 = 0xB0001; Japanese has no index
    // and stays at 1.
    for (auto c : cases) {
        fake.file = c.file;
        fake.layout = c.layout;
        ImeChineseForget();
        // Goes through the window message instead of Language, so the switch itself has to produce
        // the mode record.
        Feed(kWmInputLangChange, 0, c.layout);
        EXPECT_EQ(Last().kind, OS_INPUT_IME_WORDS);
        EXPECT_EQ(Last().code, c.code) << std::hex << c.layout;
        EXPECT_EQ(Last().flag, ImeGetLanguageClass(c.layout));
    }
    EXPECT_EQ(ImeGetLanguageClass(0x04040404), IME_LANG_CHT);
    EXPECT_EQ(ImeGetLanguageClass(0x0C040C04), IME_LANG_NONE);  // Hong Kong
    // The window's context on: a mode record on WM_IME_SETCONTEXT with wParam 1 only.
    size_t n = events.size();
    Feed(kWmImeSetContext, 0, 0);
    EXPECT_EQ(events.size(), n);
    Feed(kWmImeSetContext, 1, 0);
    EXPECT_EQ(events.size(), n + 1);
}

TEST_F(ImeInputTest, SimplifiedChineseCharactersThatBecomeInputMethodCharacters) {
    struct Case {
        uint32_t layout;
        uint32_t ch;
        uint32_t keyDown;  // 0: none
        bool caps, open;
        uint32_t mode;
        bool posted;
    } cases[] = {
        {0xE0050804, '3', 0x63, false, true, 1, false},  // keypad 3 down
        {0xE0050804, '3', 0, false, true, 1, true},
        {0xE0050804, '+', 0x6B, false, true, 1, false},  // keypad plus (43 + 64)
        {0xE0050804, 'a', 0, false, true, 0x500, false},
        {0xE0050804, 'a', 0, false, false, 1, false},
        {0xE0050804, 'a', 0x10, false, true, 1, false},  // Shift down
        {0xE0040804, 'a', 0, true, false, 0x500, true},  // device 4: Caps Lock decides
        {0x08040804, 'a', 0, false, true, 1, false},     // not an input method
    };
    // Keypad keys are told apart by their own key codes: '3' is 0x33 and keypad 3 is 0x63, '+' is
    // 0x2B and keypad plus is 0x6B. Mode 0x500 has the lowest bit clear, so the fifth-to-last row
    // with an open input method posts nothing.
    for (auto& c : cases) {
        fake.file = "other.ime";
        ImeChineseForget();
        Language(c.layout);
        // A key left down by the row before would change the verdict, since the keypad and Shift
        // rows depend on it.
        fake.keys.clear();
        if (c.keyDown) fake.keys[c.keyDown] = true;
        fake.capsLock = c.caps;
        fake.open = c.open;
        fake.mode = c.mode;
        fake.posted.clear();
        // The hook returns false even when it posts its own message. Feed skips the plain
        // character when translating, so the posted list is what shows the outcome.
        EXPECT_FALSE(Feed(kWmChar, c.ch, 1u << 30));
        ASSERT_EQ(fake.posted.size(), c.posted ? 1u : 0u) << c.ch << " " << std::hex << c.layout;
        if (c.posted) {
            EXPECT_EQ(fake.posted[0].message, IME_MSG_CHAR);
            EXPECT_EQ(fake.posted[0].wParam, c.ch);
        }
    }
}

TEST_F(ImeInputTest, TextServicesRecordsAndTheSwitchOfEngines) {
    // SetUp has already started the state with TSF off, so it must be shut down before starting
    // again with that flag on.
    ImeStateShutdown();
    ImeStateInit(&api, true, false);
    ImeEnable(kWindow);
    // A text service (not an IMM input method) takes input over: no record.
    Feed(kWmInputLangChange, 0, 0x04090409);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(ImeUseTsf());
    // Exactly one switch is expected, recorded as TSF and enabled.
    ASSERT_EQ(fake.engines.size(), 1u);
    EXPECT_EQ(fake.engines[0], (std::vector<uint32_t>{1, 1}));
    // IMM32 messages give nothing while TSF is in use; its posted records do.
    OsInputMsg composition{kWindow, kWmImeComposition, 0, IME_GCS_COMPSTR, 0};
    EXPECT_FALSE(ImeWindowMessage(&composition));
    auto* prepared =
        static_cast<OsInputEvent*>(MemAlloc(sizeof(OsInputEvent), 0, __FILE__, __LINE__));
    *prepared = OsInputEvent{OS_INPUT_IME_WORDS_B, 3, 0, 1, 4, 0};
    // A prepared record travels by its address in the last field of the message, and its kind,
    // position, code and flag must arrive unchanged.
    OsInputMsg m{kWindow, IME_MSG_EVENT, 0, 0, reinterpret_cast<uintptr_t>(prepared)};
    OsInputEvent e{};
    ASSERT_TRUE(ImeTranslate(&m, &e));
    EXPECT_EQ((std::vector<uint32_t>{e.kind, static_cast<uint32_t>(e.x), e.code, e.flag}),
              (std::vector<uint32_t>{OS_INPUT_IME_WORDS_B, 3, 1, 4}));
    OsInputMsg closed{kWindow, IME_MSG_CANDIDATES_CLOSED, 0, 0, 0};
    ASSERT_TRUE(ImeTranslate(&closed, &e));
    EXPECT_EQ(e.kind, OS_INPUT_IME_NOTICE_A);
    // A composition message without a block gives no record, unlike the notice of closed
    // candidates above, which needs none.
    OsInputMsg empty{kWindow, IME_MSG_COMPOSITION, 0, 0, 0};
    EXPECT_FALSE(ImeTranslate(&empty, &e));
    // Back to an IMM input method: a mode record follows.
    Feed(kWmInputLangChange, 0, 0xE0010411);
    EXPECT_FALSE(ImeUseTsf());
    EXPECT_EQ(Last().kind, OS_INPUT_IME_WORDS);
}

TEST_F(ImeInputTest, EditOperationsReachTheActiveEngine) {
    // Choosing entry 20 sends two notices, one for the selection and one for the page start, both
    // with the same number.
    ImeSelectCandidatePage(0, 20);
    ImeCloseCandidates(0);
    ImeCancelComposition();
    ImeCompleteComposition();
    EXPECT_EQ(fake.notices,
              (std::vector<std::vector<uint32_t>>{{IME_NI_SELECTCANDIDATESTR, 0, 20},
                                                  {IME_NI_SETCANDIDATE_PAGESTART, 0, 20},
                                                  {IME_NI_CLOSECANDIDATE, 0, 0},
                                                  {IME_NI_COMPOSITIONSTR, IME_CPS_CANCEL, 0},
                                                  {IME_NI_COMPOSITIONSTR, IME_CPS_COMPLETE, 0}}));
    // A selection past the text is held at its end.
    ImeSetText(u"abc", 3);
    // All three values lie past the three characters of "abc", so the start reported after the end
    // message must be 3.
    ImeSetSelection(9, 7, 8);
    Language(0xE0010411);
    Feed(kWmImeEnd, 0, 0);
    EXPECT_EQ(LastComposition()->start, 3u);
}

using ImeInputDeathTest = ImeInputTest;

TEST_F(ImeInputDeathTest, ChecksOfTheCaller) {
    OsInputMsg m{kWindow, kWmImeEnd, 0, 0, 0};
    // The death check runs the call in a child process, so the fatal exit leaves the state of this
    // test intact for the checks that follow; each pattern must match what the child writes to
    // standard error.
    EXPECT_DEATH(ImeTranslate(&m, nullptr), "no input record");
    EXPECT_DEATH(ImeGetChtIndex(IME_LANG_CHS), "not a Traditional Chinese");
    EXPECT_DEATH(ImeIsChsCharEvent(IME_LANG_JAPANESE, kWindow, 'a'), "not a Simplified Chinese");
}

}  // namespace

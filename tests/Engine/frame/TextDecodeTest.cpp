/*
 * Checks how packed text records become strings, first record by record and then through requests
 * that load files, fill a cache and call back. A request names string ids; OnText puts what is
 * delivered into the list behind Results(), together with the request's parameter, so tests can
 * tell requests apart. FakeFiles stands for the disk and the download, and a test may add a file
 * before or after asking for it. Time moves by the milliseconds given to TextPump, which drives
 * both load retries and cache ageing. The order of requests, pumps and file changes is therefore
 * part of what a test checks.
 */
#include <utility>

#include "Base/rtl/CptApi.h"
#include "Engine/frame/TextDecode.h"
#include "FuzzSeed.h"
#include "TextTestUtil.h"

namespace {

// The list outlives a single test, so SetUp has to empty it; otherwise the size checks would count
// results of earlier tests.
std::vector<std::pair<uint32_t, std::u16string>>& Results() {
    static std::vector<std::pair<uint32_t, std::u16string>> results;
    return results;
}
// Copies the text into a string of its own, so the result can be compared after the callback has
// returned.
void OnText(uint32_t param, const char16_t* text) { Results().emplace_back(param, text); }

// Strings per file, which also splits an id: id 9 is file 9 / 8 = 1, string 9 % 8 = 1.
constexpr uint32_t N = 8;

// Language 0 with two files of eight strings each.
class TextDecodeTest : public TextContextTest {
protected:
    void SetUp() override {
        TextContextTest::SetUp();
        FakeFiles::Reset();
        Results().clear();
        TextSetFileSource(FakeFiles::Request, N);
        TextSetFileAccess(FakeFiles::Access());
        static const char16_t* const names[2] = {u"#0", u"#1"};
        TextSetLanguageFiles(0, 2, names);
    }
    // Makes one string per id, "s" and a single character counted up from '0'. Strings(0) gives s0
    // to s7; Strings(8) starts with s8 and s9, but then goes on with the characters after '9', so
    // id 10 is "s:".
    static std::vector<std::u16string> Strings(uint32_t first) {
        std::vector<std::u16string> s;
        for (uint32_t i = 0; i < N; ++i)
            s.push_back(u"s" + std::u16string(1, char16_t(u'0' + first + i)));
        return s;
    }
};

// Hands a text file to the decode fuzzer, which reads its input as one file
// of 16 strings: strings are added up to that count.
void pTextSeed(const char* name, std::vector<std::u16string> strings) {
    // The list was taken by value, so the padding does not reach the caller's strings. Eight
    // strings get "ti" to "tp" added; a list of 16 stays as it is.
    for (uint32_t i = uint32_t(strings.size()); i < 16; ++i)
        strings.push_back(u"t" + std::u16string(1, char16_t(u'a' + i)));
    std::vector<uint8_t> file = FileOf(strings);
    FuzzSeedWrite("TextDecodeFuzz", name, file.data(), file.size());
}

std::u16string Decode(const std::vector<uint8_t>& record, TextKey key = 0) {
    return TextDecodeRecord(record.data(), static_cast<uint32_t>(record.size()), key);
}

// A record starts with six header bytes: its whole size in bytes 0 and 1, low byte first, the base
// character from byte 2 and the code width in byte 4. The packed codes follow. The first case has
// size 6, so no codes and an empty string.
TEST_F(TextContextTest, RecordsUnpack) {
    EXPECT_EQ(Decode({6, 0, 0, 0, 16, 0}), u"");
    EXPECT_EQ(Decode(PlainRecord(u"Hi \u00E9")), u"Hi \u00E9");
    // Base 0, width 16, odd payload: 16-bit codes through the fixed table.
    EXPECT_EQ(Decode({9, 0, 0, 0, 16, 0, 8, 0, 30}), u"s!");
    // Width 5, 5-byte payload: 8 codes and a final one of zero bits.
    // Codes 1 ('0'), 8 ('s'), 31 (line feed), then '0' to '4'.
    std::vector<uint8_t> r = {11, 0, 0x41, 0, 5, 0};
    // Codes are packed from the lowest bit up, code i at bit 5 * i. Eight codes take 40 bits,
    // hence the 64-bit value. Here the first two payload bytes become 0x01 and 0xFD.
    uint64_t bits = 0;
    uint32_t seq[8] = {1, 8, 31, 1, 2, 3, 4, 5};
    for (int i = 0; i < 8; ++i) bits |= uint64_t(seq[i]) << (5 * i);
    for (int i = 0; i < 5; ++i) r.push_back(uint8_t(bits >> (8 * i)));
    EXPECT_EQ(Decode(r), u"0s\n01234");
    // Width 6 with base 'A' - 32 + 32: codes of 32 and more are base + code - 32.
    std::vector<uint8_t> r6 = {9, 0, 0x41, 0, 6, 0};
    // Four codes of 6 bits fill three bytes exactly, which with the header gives the size 9. Code
    // 33 is 0x41 + 33 - 32 = 'B'; the closing 0 adds no character.
    uint32_t c6[4] = {32, 33, 34, 0};
    uint32_t b6 = 0;
    for (int i = 0; i < 4; ++i) b6 |= c6[i] << (6 * i);
    for (int i = 0; i < 3; ++i) r6.push_back(uint8_t(b6 >> (8 * i)));
    EXPECT_EQ(Decode(r6), u"ABC");
    // A width of 0 or above 16 reads no codes.
    EXPECT_EQ(Decode({8, 0, 0, 0, 0, 0, 0xFF, 0xFF}), u"");
    EXPECT_EQ(Decode({8, 0, 0, 0, 17, 0, 0xFF, 0xFF}), u"");
}

// Builds an enciphered record by hand. The key goes in low byte first, 0xEF to 0x01, is derived
// and then used for RC4 over the payload alone. The six header bytes stay plain, and as RC4 keeps
// the length, the size in them still holds.
TEST_F(TextContextTest, EncipheredRecordsDecipherWithTheKey) {
    std::vector<uint8_t> plain = PlainRecord(u"Secret");
    uint64_t key = 0x0123456789ABCDEFull;
    uint8_t keyBytes[8];
    for (int i = 0; i < 8; ++i) keyBytes[i] = uint8_t(key >> (8 * i));
    Array<uint8_t> derived, enc;
    CptKeyDerive(CPT_KEY_RC4, 8, keyBytes, derived);
    HHandle h = CptKeyCreate(CPT_KEY_RC4, derived.Count(), derived.Data());
    CptKeyCrypt(h, enc, static_cast<uint32_t>(plain.size() - 6), plain.data() + 6);
    HandleClose(h);
    std::vector<uint8_t> record(plain.begin(), plain.begin() + 6);
    record.insert(record.end(), enc.begin(), enc.end());
    EXPECT_EQ(Decode(record, key), u"Secret");
    EXPECT_NE(Decode(record, 0), u"Secret");
}

TEST_F(TextDecodeTest, DecodesFromFilesWithParameters) {
    std::vector<std::u16string> f0 = Strings(0);
    f0[3] = u"You have %num1% gold and [an] %str1%.";
    // The first load attempt happens inside this call and finds no file, so the later pump must
    // reach 32 ms before the file is tried again.
    TextRequestDecode(TextEncodeFmt(3, TEXT_PARAM_NUM1, 1234u, TEXT_PARAM_STR1, u"apple", 0),
                      OnText, 7);
    EXPECT_TRUE(Results().empty()) << "file not there yet";
    EXPECT_EQ(FakeFiles::Requests(), (std::vector<uint32_t>{1000}));
    FakeFiles::Files()[u"#0"] = FileOf(f0);
    pTextSeed("parameters", f0);
    TextPump(32);
    ASSERT_EQ(Results().size(), 1u);
    EXPECT_EQ(Results()[0].first, 7u);
    EXPECT_EQ(Results()[0].second, u"You have 1,234 gold and an apple.");

    // Now cached: the callback runs before the request returns.
    Results().clear();
    // The article in brackets follows the word put after it, "an apple" before and "a pear" here.
    // The appended id 5 adds "s5" straight after the formatted text.
    TextRequestDecode(
        TextAppendId(TextEncodeFmt(3, TEXT_PARAM_NUM1, 1u, TEXT_PARAM_STR1, u"pear", 0), 5), OnText,
        8);
    ASSERT_EQ(Results().size(), 1u);
    EXPECT_EQ(Results()[0].second, u"You have 1 gold and a pear.s5");
    EXPECT_EQ(FakeFiles::Requests().size(), 1u) << "the download is asked for once";
}

TEST_F(TextDecodeTest, NestedTextsAndRepeatedIds) {
    std::vector<std::u16string> f0 = Strings(0), f1 = Strings(8);
    f0[5] = u"[the] %str1%";
    f1[1] = u"sword";  // id 9
    FakeFiles::Files()[u"#0"] = FileOf(f0);
    FakeFiles::Files()[u"#1"] = FileOf(f1);
    std::vector<std::u16string> both = f0;
    both.insert(both.end(), f1.begin(), f1.end());
    pTextSeed("nested", both);
    EncodedText inner = TextEncodeId(9);
    // One request needs both files: id 5 from the first is the pattern, and id 9 from the second
    // is used twice, once as the nested parameter that fills %str1% and once appended at the end.
    TextRequestDecode(TextAppendId(TextEncodeFmt(5, TEXT_PARAM_TEXT1, inner, 0), 9), OnText, 1);
    TextPump(0);
    ASSERT_EQ(Results().size(), 1u);
    EXPECT_EQ(Results()[0].second, u"the swordsword");
}

TEST_F(TextDecodeTest, CancelledRequestsStaySilentAndAreReused) {
    HTextRequest first = TextRequestDecode(TextEncodeId(2), OnText, 4);
    HTextRequest other = TextRequestDecode(TextEncodeId(3), OnText, 5);
    // A request is found by callback and parameter together; the other one shares OnText but has
    // parameter 5, so it still delivers.
    TextCancelDecode(OnText, 4);
    FakeFiles::Files()[u"#0"] = FileOf(Strings(0));
    TextPump(40);
    ASSERT_EQ(Results().size(), 1u);
    EXPECT_EQ(Results()[0], std::make_pair(5u, std::u16string(u"s3")));
    // Both requests are spare again; the next request reuses one.
    HTextRequest again = TextRequestDecode(TextEncodeId(1), OnText, 6);
    EXPECT_TRUE(again == first || again == other);
    EXPECT_EQ(Results().size(), 2u);
}

TEST_F(TextDecodeTest, LoadingIsThrottled) {
    TextRequestDecode(TextEncodeId(2), OnText, 1);
    EXPECT_EQ(FakeFiles::Reads(), 1u);  // the start pumps 0 ms: first try
    TextPump(0);
    EXPECT_EQ(FakeFiles::Reads(), 1u);
    TextPump(31);
    EXPECT_EQ(FakeFiles::Reads(), 1u);
    TextPump(1);
    EXPECT_EQ(FakeFiles::Reads(), 2u);  // crossed 32 ms
    // This step passes both 128 and 256 ms, yet makes a single attempt: a pump does not catch up
    // on marks it skipped.
    TextPump(300);
    EXPECT_EQ(FakeFiles::Reads(), 3u);  // now 332 ms
    TextPump(40);
    EXPECT_EQ(FakeFiles::Reads(), 3u);  // 372: below the next 128 ms mark
    FakeFiles::Files()[u"#0"] = FileOf(Strings(0));
    TextPump(20);  // 392: crossed 384
    EXPECT_EQ(FakeFiles::Reads(), 4u);
    ASSERT_EQ(Results().size(), 1u);
    EXPECT_EQ(Results()[0].second, u"s2");
}

TEST_F(TextDecodeTest, DamagedFileDeliversWhatItCan) {
    std::vector<uint8_t> file = FileOf(Strings(0));
    // Record 3 claims size 0 (width 0 as well), which would never advance.
    uint32_t off = 0;
    // Records lie back to back without an index, so record 3 is found by adding up the sizes of
    // records 0 to 2. For the same reason nothing behind a broken size can be located.
    for (int i = 0; i < 3; ++i) off += ByteLoad16(&file[off]);
    file[off] = 0;
    file[off + 1] = 0;
    file[off + 4] = 0;
    FakeFiles::Files()[u"#0"] = file;
    TextRequestDecode(TextEncodeId(1), OnText, 1);
    TextRequestDecode(TextEncodeId(5), OnText, 2);
    // The file was there from the start, so both callbacks ran without a pump. The string behind
    // the damage is still answered, with an empty text, so its requester is not left waiting.
    ASSERT_EQ(Results().size(), 2u);
    EXPECT_EQ(Results()[0], std::make_pair(1u, std::u16string(u"s1")));
    EXPECT_EQ(Results()[1], std::make_pair(2u, std::u16string(u"")));
    EXPECT_NE(TakeLog().find("Invalid text string file data at language 0 string 3"),
              std::string::npos);
    EXPECT_EQ(TextCacheHasRecord(0, 2), 1u);
    EXPECT_EQ(TextCacheHasRecord(0, 5), 0u);
    // A width of 0 alone is damage too.
    file = FileOf(Strings(0));
    // Byte 4 is the width of the file's first record, which is id 8 in the second file; its size
    // stays intact.
    file[4] = 0;
    FakeFiles::Files()[u"#1"] = file;
    Results().clear();
    TextRequestDecode(TextEncodeId(8), OnText, 3);
    ASSERT_EQ(Results().size(), 1u);
    EXPECT_EQ(Results()[0].second, u"");
}

TEST_F(TextDecodeTest, OutOfRangeIdsDecodeEmpty) {
    // A server text naming an id beyond the registered files.
    const char16_t fromServer[] = {char16_t(0x100 + 5000), 0};
    ASSERT_EQ(TextIsValidEncoded(fromServer), 1u);
    TextRequestDecode(fromServer, OnText, 1);
    ASSERT_EQ(Results().size(), 1u);
    EXPECT_EQ(Results()[0].second, u"");
    EXPECT_NE(TakeLog().find("string 5000 of language 0 is out of range"), std::string::npos);
    // A language without files.
    TextSetLanguage(11);
    TextRequestDecode(TextEncodeId(1), OnText, 2);
    ASSERT_EQ(Results().size(), 2u);
    EXPECT_EQ(Results()[1].second, u"");
}

TEST_F(TextDecodeTest, ControlCharactersEmptyTheResult) {
    std::vector<std::u16string> f0 = Strings(0);
    f0[1] = u"bad\x0007";
    // The characters are joined on separately because in one literal the b would be read as
    // another hex digit of the escape before it.
    f0[2] = std::u16string(u"a") + char16_t(1) + u"b" + char16_t(3);  // would break the segments
    f0[3] = u"two\nlines";
    FakeFiles::Files()[u"#0"] = FileOf(f0);
    TextRequestDecode(TextEncodeId(1), OnText, 1);
    TextPump(0);
    TextRequestDecode(TextEncodeId(2), OnText, 2);
    TextRequestDecode(TextEncodeId(3), OnText, 3);
    ASSERT_EQ(Results().size(), 3u);
    EXPECT_EQ(Results()[0].second, u"");
    EXPECT_EQ(Results()[1].second, u"");
    EXPECT_EQ(Results()[2].second, u"two\nlines");
    std::string log = TakeLog();
    EXPECT_NE(log.find("Invalid string:"), std::string::npos);
    // The log lists the text as hex codes, and 001a appears where the string had the character 7.
    EXPECT_NE(log.find("0062 0061 0064 001a"), std::string::npos) << log;
}

TEST_F(TextDecodeTest, BuiltinStringsComeBeforeFiles) {
    // Languages not listed here have a null entry. Language 3 is one of them and falls back to the
    // text of language 0.
    static const char16_t* const table[TEXT_LANGUAGES] = {u"Built in", u"\uAE30\uBCF8"};
    TextSetBuiltinTable(5, table);
    TextRequestDecode(TextEncodeId(5), OnText, 1);
    TextSetLanguage(1);
    TextRequestDecode(TextEncodeId(5), OnText, 2);
    TextSetLanguage(3);
    TextRequestDecode(TextEncodeId(5), OnText, 3);
    ASSERT_EQ(Results().size(), 3u);
    EXPECT_EQ(Results()[0].second, u"Built in");
    EXPECT_EQ(Results()[1].second, u"\uAE30\uBCF8");
    EXPECT_EQ(Results()[2].second, u"Built in");
    EXPECT_EQ(FakeFiles::Reads(), 0u);
}

TEST_F(TextDecodeTest, CacheEviction) {
    FakeFiles::Files()[u"#0"] = FileOf(Strings(0));
    TextRequestDecode(TextEncodeId(1), OnText, 1);
    // Every longer-than-empty record of the file is cached.
    EXPECT_EQ(TextCacheGetStats().entries, N);
    TextPump(60000);
    EXPECT_EQ(TextCacheGetStats().entries, N) << "exactly 60000 ms old: kept";
    // This request must come before the last millisecond passes. It resets the age of id 1, so the
    // next pump finds that entry 1 ms old and the other seven over the limit.
    TextRequestDecode(TextEncodeId(1), OnText, 2);  // used again now
    TextPump(1);
    EXPECT_EQ(TextCacheGetStats().entries, 1u) << "60001 ms old: evicted";
    EXPECT_EQ(TextCacheHasRecord(0, 1), 1u);
}

TEST_F(TextContextTest, EvictionFreesAtMost128PerPump) {
    uint8_t record[8] = {8, 0, 0, 0, 16, 0, 'x', 0};
    for (uint32_t id = 0; id < 300; ++id) TextCacheStore(0, id, record, 8);
    // Empty records make no entry of their own.
    uint8_t empty[6] = {6, 0, 0, 0, 16, 0};
    TextCacheStore(0, 400, empty, 6);
    EXPECT_EQ(TextCacheGetStats().entries, 300u);
    // All 300 entries are overdue after this pump, but it frees 128 and leaves 172. The pumps of 0
    // ms add no age and just go on with the backlog: 172 - 128 = 44, then none.
    TextPump(60001);
    EXPECT_EQ(TextCacheGetStats().entries, 172u);
    TextPump(0);
    EXPECT_EQ(TextCacheGetStats().entries, 44u);
    TextPump(0);
    EXPECT_EQ(TextCacheGetStats().entries, 0u);
}

using TextDecodeDeathTest = TextDecodeTest;

// EXPECT_EXIT runs its statement in a child process, so the exit does not end the test run, and
// matches the pattern against the error output. Wrong calls end the program: no files for a
// language, a record shorter than its six header bytes, an encoded text that is refused. Damaged
// files and unknown ids, by contrast, yield empty strings in the tests above.
TEST_F(TextDecodeDeathTest, MisuseIsFatal) {
    EXPECT_EXIT(TextSetLanguageFiles(0, 0, nullptr), testing::ExitedWithCode(1), "TextCache");
    uint8_t shortRecord[5] = {5, 0, 0, 0, 16};
    EXPECT_EXIT(TextDecodeRecord(shortRecord, 5, 0), testing::ExitedWithCode(1), "TextDecode");
    EXPECT_EXIT(TextRequestDecode(u"\x0003x\x0001", OnText, 1), testing::ExitedWithCode(1),
                "TextApi");
}

}  // namespace

// Encoded texts through the services the program fills, and the manifest
// settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/rtl/Log.h"
#include "Base/rtl/Profile.h"
#include "Base/rtl/Handle.h"
#include "LogCapture.h"
#include "client/game/ConstManifest.h"
#include "client/game/ConstText.h"

namespace {

// What the fake encoder was asked, one record per call; the result is the
// call's index as a one-character text so nested texts can be told apart.
struct Call {
    uint32_t textId;
    std::vector<ConstTextParam> params;
    // Copies made during the call. The string pointers kept in params may lead to buffers of the
    // caller that are gone by the time a test looks.
    std::vector<std::u16string> strings;
};
std::vector<Call> g_calls;
// Static, so a returned text outlives the call. There is room for 64 calls between two clears of
// g_calls.
char16_t g_results[64][2];

// Records the request and returns "A" for the first call since the last clear, "B" for the second
// and so on.
ConstEncodedText pEncode(uint32_t textId, const ConstTextParam* params, uint32_t count) {
    Call call{textId, {}, {}};
    for (uint32_t i = 0; i < count; ++i) {
        call.params.push_back(params[i]);
        // A parameter without a string is recorded as an empty one, which keeps strings and params
        // on the same index.
        call.strings.push_back(params[i].string ? std::u16string(params[i].string) : u"");
    }
    g_calls.push_back(call);
    uint32_t n = static_cast<uint32_t>(g_calls.size() - 1);
    g_results[n][0] = static_cast<char16_t>(u'A' + n);
    g_results[n][1] = 0;
    return g_results[n];
}

class ConstTextTest : public testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        ConstTextServices services{pEncode, nullptr};
        ConstTextSetServices(&services);
    }
    // Takes the fake encoder out again, so that it doesn't stay in use after the test.
    void TearDown() override { ConstTextSetServices(nullptr); }
};

TEST_F(ConstTextTest, CountryAndStateNamesAreTextsByIndex) {
    EXPECT_NE(ConstCountryGetName(5), nullptr);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].textId, 208u);
    EXPECT_EQ(ConstCountryGetName(196), nullptr);
    EXPECT_NE(ConstUsStateGetName(60), nullptr);
    EXPECT_EQ(g_calls.back().textId, 40460u);
    EXPECT_EQ(ConstUsStateGetName(61), nullptr);
    // Still two calls: an index out of range returns null before the encoder is asked. The last
    // valid indexes are 195 for countries and 60 for states.
    EXPECT_EQ(g_calls.size(), 2u);
}

TEST_F(ConstTextTest, ClockTexts) {
    // 59 s: text 31896 with "00" and "59"; 3725 s = 1 h 2 min 5 s: text 31895.
    ConstTimeFormatClock(59);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].textId, 31896u);
    ASSERT_EQ(g_calls[0].params.size(), 2u);
    EXPECT_EQ(g_calls[0].params[0].tag, 8u);
    EXPECT_EQ(g_calls[0].strings[0], u"00");
    EXPECT_EQ(g_calls[0].params[1].tag, 9u);
    EXPECT_EQ(g_calls[0].strings[1], u"59");
    ConstTimeFormatClock(3725);
    EXPECT_EQ(g_calls[1].textId, 31895u);
    // Hours come first and unpadded, minutes and seconds have two digits. The seconds carry tag 9
    // in both texts, although their position moves from 1 to 2.
    ASSERT_EQ(g_calls[1].params.size(), 3u);
    EXPECT_EQ(g_calls[1].strings[0], u"1");
    EXPECT_EQ(g_calls[1].strings[1], u"02");
    EXPECT_EQ(g_calls[1].strings[2], u"05");
    EXPECT_EQ(g_calls[1].params[2].tag, 9u);
}

TEST_F(ConstTextTest, DurationsUseTheirLargestWholeUnit) {
    // {seconds, unit, count}: 59 s; 7200 s = 2 h; 2629744 s = 1 month;
    // 63113852 s = 2 years.
    struct Case {
        // The unit runs from 0 for seconds to 6 for years. Month and year are average lengths:
        // 63113852 / 2 = 31556926 s, and a twelfth of that is just under 2629744. One month is
        // also more than four weeks, but the larger unit wins.
        uint32_t seconds, unit, count;
    } cases[] = {{59, 0, 59},     {60, 1, 1},      {7200, 2, 2},    {172800, 3, 2},
                 {1209600, 4, 2}, {2629744, 5, 1}, {63113852, 6, 2}};
    for (const Case& c : cases) {
        // Restarts the numbering, so the unit's name, which is encoded first, is "A" and can be
        // recognised inside the second call.
        g_calls.clear();
        ConstTimeFormatDuration(c.seconds);
        ASSERT_EQ(g_calls.size(), 2u) << c.seconds;
        EXPECT_EQ(g_calls[0].textId, 1636 + c.unit) << c.seconds;  // the unit's name
        EXPECT_EQ(g_calls[1].textId, 1635u);
        EXPECT_EQ(g_calls[1].params[0].tag, 1u);
        EXPECT_EQ(g_calls[1].params[0].number, c.count) << c.seconds;
        EXPECT_EQ(g_calls[1].params[1].tag, 10u);
        EXPECT_EQ(g_calls[1].params[1].text[0], u'A');  // the nested unit name
    }
    g_calls.clear();
    // One second short of 8 hours still counts as 7: the rest is cut off, not rounded. Text 1638
    // is the same hours name as above, 1636 + 2.
    ConstTimeFormatHours(7 * 3600 + 3599);
    EXPECT_EQ(g_calls[0].textId, 1638u);
    EXPECT_EQ(g_calls[1].textId, 59835u);
    EXPECT_EQ(g_calls[1].params[0].number, 7u);
}

TEST_F(ConstTextTest, DatesAndTimesOfDay) {
    // 2009-04-01 13:05 UTC as a file time; the host takes local time as UTC.
    // Python: (datetime(2009,4,1,13,5) - datetime(1601,1,1)).total_seconds() * 10**7
    uint64_t fileTime = 128830647000000000ull;
    // The file time is passed as its low half, then its high half. The first argument chooses
    // between texts 1630 and 61774.
    ConstTimeFormatDate(1, static_cast<uint32_t>(fileTime), static_cast<uint32_t>(fileTime >> 32));
    ConstTimeFormatDate(0, static_cast<uint32_t>(fileTime), static_cast<uint32_t>(fileTime >> 32));
    ConstTimeFormatTimeOfDay(fileTime);
    // The time of day takes two calls, the half of the day and then the time itself. The checks
    // below index up to g_calls[3], so fewer than four calls must stop the test.
    ASSERT_GE(g_calls.size(), 4u);
    EXPECT_EQ(g_calls[0].textId, 1630u);
    EXPECT_EQ(g_calls[1].textId, 61774u);
    // Where local time is not UTC (a Windows run) only the texts are checked.
    bool utc = g_calls[0].params[0].number == 1 && g_calls[3].params[2].number == 13;
    if (utc) {
        EXPECT_EQ(g_calls[0].params[0].tag, 2u);
        EXPECT_EQ(g_calls[0].params[1].number, 4u);
        EXPECT_EQ(g_calls[0].params[2].number, 2009u);
        EXPECT_EQ(g_calls[2].textId, 1633u);  // after noon
        EXPECT_EQ(g_calls[3].textId, 1634u);
        EXPECT_EQ(g_calls[3].params[0].number, 1u);  // 13 h on a 12-hour clock
        EXPECT_EQ(g_calls[3].strings[1], u"05");
        EXPECT_EQ(g_calls[3].params[2].number, 13u);
    }
    g_calls.clear();
    // The second argument selects one of two runs of twelve names: month 1 of the first is 1606,
    // month 12 of the second is 1606 + 12 + 11 = 1629.
    ConstTimeGetMonthName(1, 0);
    ConstTimeGetMonthName(12, 1);
    EXPECT_EQ(g_calls[0].textId, 1606u);
    EXPECT_EQ(g_calls[1].textId, 1629u);
}

TEST_F(ConstTextTest, TournamentTexts) {
    // Indexed by type. The ids follow no order, and types 5 and 6 share a text.
    const uint32_t texts[7] = {73504, 73499, 73500, 73501, 73497, 73496, 73496};
    for (uint32_t type = 0; type < 7; ++type) {
        g_calls.clear();
        ConstTournamentGetText(type, 10, 4);
        EXPECT_EQ(g_calls[0].textId, texts[type]);
        EXPECT_EQ(g_calls[0].params[0].number, 10u);
        EXPECT_EQ(g_calls[0].params[1].tag, 2u);
        EXPECT_EQ(g_calls[0].params[1].number, 4u);
    }
}

// Clears the services itself and so doesn't depend on which tests ran before. The getters must
// return null here instead of calling an encoder that isn't set.
TEST(ConstTextServicesTest, WithoutServicesEncodedTextsAreNull) {
    ConstTextSetServices(nullptr);
    EXPECT_EQ(ConstCountryGetName(0), nullptr);
    EXPECT_EQ(ConstTimeFormatClock(10), nullptr);
}

// The manifest lists and the start file id are also shared by the process, hence the reset on both
// sides.
class ConstManifestTest : public testing::Test {
protected:
    void SetUp() override {
        ConstManifestReset();
        log = LogQueueOpen(0);
    }
    void TearDown() override {
        LogQueueClose(log);
        ConstManifestReset();
    }
    LogQueueRec* log = nullptr;
};

TEST_F(ConstManifestTest, ListsTakeOnlyTheirCount) {
    // A value no empty list would give, so a getter that leaves count unwritten is noticed.
    uint32_t count = 99;
    ConstManifestGetList(2, &count);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(ConstManifestGetStartFileId(), 379368u);
    std::vector<uint32_t> ids(110);
    for (uint32_t i = 0; i < 110; ++i) ids[i] = 1000 + i;
    EXPECT_EQ(ConstManifestSetList(2, 110, ids.data()), 0u);
    EXPECT_EQ(ConstManifestSetList(2, 108, ids.data()), 0u);
    // The count is now right, but a zero id in the middle is enough to refuse the list.
    ids[50] = 0;
    EXPECT_EQ(ConstManifestSetList(2, 109, ids.data()), 0u);
    EXPECT_NE(LogCaptureTake(log).find("not 109"), std::string::npos);
    ConstManifestGetList(2, &count);
    EXPECT_EQ(count, 0u);
    ids[50] = 1050;
    EXPECT_EQ(ConstManifestSetList(2, 109, ids.data()), 1u);
    const uint32_t* list = ConstManifestGetList(2, &count);
    EXPECT_EQ(count, 109u);
    EXPECT_EQ(list[108], 1108u);
    ConstManifestGetList(0, &count);
    EXPECT_EQ(count, 0u);
    // Lists are numbered 0 to 2. A wrong number on reading ends the process, while a wrong count
    // on setting only returns 0.
    EXPECT_EXIT(ConstManifestGetList(3, &count), testing::ExitedWithCode(1), "list out of range");
}

TEST_F(ConstManifestTest, SettingsProfileGivesListsAndStartFileId) {
    // The text opens with a byte order mark, which the profile parser has to accept ahead of the
    // section.
    std::u16string text = u"\xFEFF[Manifest]\r\nStartFileId = 400001\r\nList2 = ";
    for (uint32_t i = 0; i < 109; ++i) {
        if (i) text += u", ";
        for (char ch : std::to_string(7000 + i)) text += static_cast<char16_t>(ch);
    }
    text += u"\r\nList1 = 1, 2, 3\r\n";
    HProfile profile = ProfileCreate();
    ASSERT_EQ(ProfileParseText(profile, text.data(), static_cast<uint32_t>(text.size())), 1u);
    // Unlike a table file, settings are not all or nothing: the result is 0 because of list 1, yet
    // the start file id and list 2 are kept.
    EXPECT_EQ(ConstManifestLoadSettings(profile), 0u);  // list 1 is short
    // Closed before the values are read, so they must not depend on the profile.
    HandleClose(profile);
    EXPECT_EQ(ConstManifestGetStartFileId(), 400001u);
    uint32_t count = 0;
    const uint32_t* list = ConstManifestGetList(2, &count);
    ASSERT_EQ(count, 109u);
    EXPECT_EQ(list[0], 7000u);
    EXPECT_EQ(list[108], 7108u);
    ConstManifestGetList(1, &count);
    EXPECT_EQ(count, 0u);
    EXPECT_NE(LogCaptureTake(log).find("list 1 with 3 ids"), std::string::npos);
}

}  // namespace

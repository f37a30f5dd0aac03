// The message of the day's entries: flag tokens (case-free), the match of a
// section's flags against language and region, the rotation week, the
// seasonal ranges (strict bounds, the year-end row) and the order of the
// entries. Times are seconds since 2001-01-01 UTC, computed apart with
// Python's datetime (shown beside each case).

#include "Products/Zv/Pregame/UiMotd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/rtl/Handle.h"
#include "Base/rtl/Profile.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Ui/UiStart.h"

namespace {

TEST(UiMotd, FlagTokensAreReadWithoutRegardToCase) {
    const struct {
        const char16_t* value;
        uint32_t ok, mask;
    } cases[] = {
        {u"", 1, 0},
        {u"LangEnglish", 1, 0x1},
        {u"langenglish\tLOCEUROPE", 1, 0x40001},
        {u"  LangRussian   LocCHN ", 1, 0x400400},
        {u"LangEnglish LangKlingon", 0, 0},
    };
    for (const auto& c : cases) {
        uint32_t mask = 0xDEAD;
        EXPECT_EQ(ActMotdParseFlags(c.value, &mask), c.ok) << std::string(c.value, c.value + 0);
        if (c.ok) {
            EXPECT_EQ(mask, c.mask);
        }
    }
}

TEST(UiMotd, ExactNeedsEveryFlagAndPartialAnyOne) {
    // Mask of language l in region r: (1 << l) | (0x10000 << r).
    const uint32_t english = 0x1, europe = 0x40000, america = 0x10000;
    const struct {
        uint32_t language, region, exact, partial, match;
    } cases[] = {
        {0, 2, english | europe, 0, 1},
        {0, 0, english | europe, 0, 0},
        {2, 2, english | europe, 0, 0},
        {5, 0, 0, america | europe, 1},
        {5, 2, 0, america | europe, 1},
        {5, 1, 0, america | europe, 0},
        {3, 4, 0, 0, 1},
    };
    for (const auto& c : cases) {
        const uint32_t mask = (1u << c.language) | (0x10000u << c.region);
        EXPECT_EQ(ActMotdMatches(mask, c.exact, c.partial), c.match)
            << c.language << " " << c.region;
    }
}

TEST(UiMotd, WeekAndRotations) {
    const struct {
        uint32_t minutes, week, first, second;
    } cases[] = {
        {222660, 0, 12, 28},      {222660 + 10079, 0, 12, 28}, {222660 + 10080 * 5 + 7, 5, 129, 30},
        {13149360, 1282, 131, 6},  // 2026-01-01 12:00
        {13656960, 1332, 12, 28},  // 2026-12-20 00:00
        {12181680, 1186, 132, 6},  // 2024-02-29 12:00
        {100, 0, 12, 28},          // before the first week
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ActMotdWeek(c.minutes), c.week) << c.minutes;
        EXPECT_EQ(ActMotdFirstRotation(c.week), c.first) << c.minutes;
        EXPECT_EQ(ActMotdSecondRotation(c.week), c.second) << c.minutes;
    }
}

std::vector<uint32_t> HeaderIds(const std::vector<ActMotdEntryRecord>& entries) {
    std::vector<uint32_t> ids;
    for (const ActMotdEntryRecord& e : entries) ids.push_back(e.headerId);
    return ids;
}

TEST(UiMotd, SeasonalRowsAndTheWeekOfTheTime) {
    EXPECT_EQ(ActMotdSeconds(2026, 1, 1, 12, 0, 0), 788961600u);
    EXPECT_EQ(ActMotdSeconds(2024, 2, 29, 12, 0, 0), 730900800u);
    const struct {
        uint32_t seconds;
        std::vector<uint32_t> headers;
    } cases[] = {
        // January 1: row 5 of the year (row 4 of the same year covers December).
        {788961600, {99859, 100077, 100059}},  // 2026-01-01 12:00
        {819417600, {99859, 100069, 100057}},  // 2026-12-20 00:00, row 4 into next year
        {730900800, {100083, 100059}},         // 2024-02-29 12:00, no season
        {773020800, {99845, 100079, 100063}},  // 2025-07-01 00:00, row 2
        {790977600, {100083, 100065}},         // 2026-01-24 20:00: the start is excluded
        {790977601, {99835, 100083, 100065}},  // one second later
    };
    for (const auto& c : cases) {
        const std::vector<ActMotdEntryRecord> entries = ActMotdCollect(nullptr, 0, 0, c.seconds);
        EXPECT_EQ(HeaderIds(entries), c.headers) << c.seconds;
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries[0].expanded, 1u);
        for (size_t i = 1; i < entries.size(); ++i) EXPECT_EQ(entries[i].expanded, 0u);
    }
}

TEST(UiMotd, DocumentSectionsComeFirstWhenTheyMatch) {
    const std::u16string text =
        u"\xFEFF"
        u"[ChatFilter]\r\nheader=filter\r\n"
        u"[News]\r\nexact=LangEnglish\r\nheader=Hello\r\ntext=World\r\n"
        u"[Korea]\r\nexact=LocKorea\r\nheader=Korea only\r\n"
        u"[Broken]\r\npartial=LocMars\r\nheader=never\r\n"
        u"[Both]\r\npartial=locamerica LocEurope\r\nheader=Second\r\n";
    HProfile doc = ProfileCreate();
    ASSERT_EQ(ProfileParseText(doc, text.c_str(), uint32_t(text.size())), 1u);
    // Language 0 in region 2 at 2024-02-29 12:00 (no season).
    const std::vector<ActMotdEntryRecord> entries = ActMotdCollect(doc, 0, 2, 730900800);
    HandleClose(doc);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].header, u"Hello");
    EXPECT_EQ(entries[0].body, u"World");
    EXPECT_EQ(entries[0].headerId, UI_MOTD_USE_STRING);
    EXPECT_EQ(entries[0].expanded, 1u);
    EXPECT_EQ(entries[1].header, u"Second");
    EXPECT_EQ(entries[1].expanded, 0u);
    EXPECT_EQ(entries[2].headerId, 100083u);
    EXPECT_EQ(entries[3].headerId, 100059u);
}

TEST(UiMotd, UnknownRegionCountsAsRegionZero) {
    const std::u16string text = u"\xFEFF[A]\r\nexact=LocAmerica\r\nheader=Americas\r\n";
    HProfile doc = ProfileCreate();
    ASSERT_EQ(ProfileParseText(doc, text.c_str(), uint32_t(text.size())), 1u);
    const std::vector<ActMotdEntryRecord> entries = ActMotdCollect(doc, 0, -1, 730900800);
    HandleClose(doc);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].header, u"Americas");
}

}  // namespace

namespace {

// An entry whose downloaded body holds a link: a click on it passes the
// markup's link id, which the entry looks up (and never reads as an address).
// The text service as ControlTextTest sets it up, with a second file for
// text 8 (the plain string), the first of that file.
class UiMotdLinkTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        TextServiceRegister();
        m_old = PropGetCurrent();
        m_context = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_context);
        FakeFiles::Reset();
        TextSetFileSource(FakeFiles::Request, 8);
        TextSetFileAccess(FakeFiles::Access());
        static const char16_t* const names[2] = {u"#0", u"#1"};
        TextSetLanguageFiles(0, 2, names);
        FakeFiles::Files()[u"#0"] = FileOf(std::vector<std::u16string>(8, u"-"));
        FakeFiles::Files()[u"#1"] = FileOf({u"%str1%"});
    }
    void TearDown() override {
        ControlTest::TearDown();
        PropSetCurrent(m_old);
        PropDestroy(m_context);
    }
    PropContext* m_old = nullptr;
    PropContext* m_context = nullptr;
};

std::vector<std::string>& Urls() {
    static std::vector<std::string> urls;
    return urls;
}

uint32_t pUrlRecorder(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == UI_EVENT_URL_OPEN && w) Urls().push_back(reinterpret_cast<const char*>(w));
    return FrDefProc(msg, w, l);
}

TEST_F(UiMotdLinkTest, LinkIdsOfTheBodyAreLookedUpNotDereferenced) {
    Urls().clear();
    const FrameId recorder = Make(FrDefProc, 0, 10, 10);
    FrPushHandler(recorder, pUrlRecorder, 0);
    FrSubscribe(recorder, UI_EVENT_URL_OPEN);

    ActMotdEntryRecord r;
    r.header = u"News";
    r.body = u"Visit <a=8>our site</a>";
    r.expanded = 1;
    const FrameId entry = Make(ActMotdEntry, 0, 330, 400, reinterpret_cast<FrWord>(&r));
    Paint();
    TextPump(40);
    Paint();
    const FrameId body = FrGetChild(entry, 2);
    ASSERT_NE(body, 0u);
    // Ids of no link (0, a small one, the largest word) open nothing.
    for (uint32_t id : {0u, 1u, 0xFFFFFFFFu}) {
        FrNotifyParent(body, CTLTEXTML_NOTIFY_LINK, id, 0);
        EXPECT_TRUE(Urls().empty()) << id;
    }
    FrNotifyParent(body, CTLTEXTML_NOTIFY_LINK, 8, 0);
    EXPECT_EQ(Urls(), std::vector<std::string>{"our site"});
    FrDestroy(entry);
    FrDestroy(recorder);
}

// Downloaded texts with characters below the text's first character word (a
// tab, control codes) show them as spaces; the entry and its links still work.
TEST_F(UiMotdLinkTest, ControlCharactersOfADownloadedTextShowAsSpaces) {
    Urls().clear();
    const FrameId recorder = Make(FrDefProc, 0, 10, 10);
    FrPushHandler(recorder, pUrlRecorder, 0);
    FrSubscribe(recorder, UI_EVENT_URL_OPEN);
    ActMotdEntryRecord r;
    r.header = u"Ne\x01ws";
    r.body = u"Go\t\x02<a=8>there</a>";
    r.expanded = 1;
    const FrameId entry = Make(ActMotdEntry, 0, 330, 400, reinterpret_cast<FrWord>(&r));
    Paint();
    TextPump(40);
    Paint();
    const FrameId body = FrGetChild(entry, 2);
    ASSERT_NE(body, 0u);
    Array<char16_t> shown;
    FrSendMsg(body, CTLTEXTML_GETTEXT, 0, reinterpret_cast<FrWord>(&shown));
    EXPECT_EQ(std::u16string(shown.Data()), u"Go  <a=8>there</a>");
    FrNotifyParent(body, CTLTEXTML_NOTIFY_LINK, 8, 0);
    EXPECT_EQ(Urls(), std::vector<std::string>{"there"});
    FrDestroy(entry);
    FrDestroy(recorder);
}

}  // namespace

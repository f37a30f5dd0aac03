#include <gtest/gtest.h>

#include <string>

#include <vector>

#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "client/core/Param.h"

namespace {

std::u16string g_line;

const char16_t* pLine() { return g_line.c_str(); }

}  // namespace

// The store is filled once per process, so one test drives the parse.
TEST(Param, ParsesTheProcessCommandLineOnce) {
    std::u16string longName(300, u'k');
    g_line =
        u"Zv.exe -dx8 -fps 60 -email \"a b@c.d\" /authsrv:10.1.2.3:6112 -windowedmute "
        u"-map somewhere -port 77 -portaldll x.dll -character " +
        longName;
    CmdSetProcessLineProc(pLine);
    ParamParse();

    EXPECT_EQ(ParamGetFlag(PARAM_DX8), 1u);
    EXPECT_EQ(ParamGetFlag(PARAM_WINDOWED), 1u);
    EXPECT_EQ(ParamGetFlag(PARAM_MUTE), 1u);
    EXPECT_EQ(ParamGetFlag(PARAM_NOUI), 0u);
    EXPECT_EQ(ParamGetNumber(PARAM_FPS), 60u);
    EXPECT_EQ(std::u16string(ParamGetString(PARAM_EMAIL)), u"a b@c.d");
    EXPECT_EQ(std::u16string(ParamGetString(PARAM_AUTHSRV)), u"10.1.2.3:6112");
    // A string longer than 259 characters is cut to 259.
    EXPECT_EQ(std::u16string(ParamGetString(PARAM_CHARACTER)), longName.substr(0, 259));
    // Indexes that no option names stay empty.
    EXPECT_EQ(ParamGetString(42)[0], 0);
    EXPECT_EQ(ParamGetFlag(0), 0u);
    EXPECT_EQ(ParamGetNumber(49), 0u);

    // A second parse does nothing, whatever the command line now says.
    g_line = u"Zv.exe -fps 30 -nosound";
    ParamParse();
    EXPECT_EQ(ParamGetNumber(PARAM_FPS), 60u);
    EXPECT_EQ(ParamGetFlag(PARAM_NOSOUND), 0u);

    EXPECT_EQ(ParamSetFlag(PARAM_FQDN, 1), 1u);
    EXPECT_EQ(ParamGetFlag(PARAM_FQDN), 1u);
    CmdSetProcessLineProc(nullptr);
}

// A problem that stops the parse is named in one log line; the options
// before it keep their values and those after it their defaults. A value
// glued to an unknown option stays out of the log.
TEST(Param, AProblemThatStopsTheParseIsLoggedOnce) {
    struct Case {
        std::u16string line;
        std::u16string named;
    } const cases[] = {
        {u"Zv.exe -fps 30 -pasword=hunter2 -exit", u"unknown option pasword"},
        {u"Zv.exe -fps 30 @/nonexistent/zv.rsp -exit", u"Invalid file: /nonexistent/zv.rsp"},
        {u"Zv.exe -fps 30 stray -exit", u"Too many arguments: #3"},
    };
    CmdSetProcessLineProc(pLine);
    for (const Case& c : cases) {
        ParamShutdown();
        g_line = c.line;
        LogQueueRec* reader = LogQueueOpen(0);
        ParamParse();
        std::vector<std::u16string> lines;
        uint32_t level = 0;
        while (const char16_t* text = LogQueueRead(reader, &level)) lines.push_back(text);
        LogQueueClose(reader);
        ASSERT_EQ(lines.size(), 1u) << std::string(c.line.begin(), c.line.end());
        EXPECT_NE(lines[0].find(c.named), std::u16string::npos);
        EXPECT_EQ(lines[0].find(u"hunter2"), std::u16string::npos);
        EXPECT_EQ(lines[0].find(u"stray"), std::u16string::npos);
        EXPECT_EQ(ParamGetNumber(PARAM_FPS), 30u);
        EXPECT_EQ(ParamGetFlag(PARAM_EXIT), 0u);
    }
    // A clean command line logs nothing.
    ParamShutdown();
    g_line = u"Zv.exe -fps 30 -exit";
    LogQueueRec* reader = LogQueueOpen(0);
    ParamParse();
    uint32_t level = 0;
    EXPECT_EQ(LogQueueRead(reader, &level), nullptr);
    LogQueueClose(reader);
    EXPECT_EQ(ParamGetFlag(PARAM_EXIT), 1u);
    ParamShutdown();
    CmdSetProcessLineProc(nullptr);
}

// What the process must blank in its own command line once it is parsed:
// each password switch with its value, and after a problem everything from
// the word that stopped the parse (the rest of a password typed with
// blanks). The password itself is parsed as before.
TEST(Param, SecretSpansCoverEachPasswordAndTheUnparsedRest) {
    const struct {
        std::u16string line;
        std::vector<std::u16string> left;  // the words that stay
        std::u16string password;
    } cases[] = {
        {u"Zv.exe -windowed -password \"correct horse\" -fps 3",
         {u"Zv.exe", u"-windowed", u"-fps", u"3"},
         u"correct horse"},
        {u"Zv.exe -password correct horse battery", {u"Zv.exe"}, u"correct"},
        {u"Zv.exe -password=a -mute /password:b -fps 3",
         {u"Zv.exe", u"-mute", u"-fps", u"3"},
         u"b"},
        // The whole switch goes, with a flag combined into it.
        {u"Zv.exe -windowedpassword x -fps 3", {u"Zv.exe", u"-fps", u"3"}, u"x"},
        {u"Zv.exe -fps 3", {u"Zv.exe", u"-fps", u"3"}, u""},
    };
    CmdSetProcessLineProc(pLine);
    for (const auto& c : cases) {
        ParamShutdown();
        g_line = c.line;
        ParamParse();
        uint32_t starts[PARAM_SECRET_SPANS], ends[PARAM_SECRET_SPANS];
        const uint32_t n = ParamGetSecretSpans(starts, ends);
        std::u16string blanked = c.line;
        for (uint32_t i = 0; i < n; ++i) {
            ASSERT_LT(starts[i], blanked.size());
            const uint32_t end = ends[i] == PARAM_SPAN_TO_END ? uint32_t(blanked.size()) : ends[i];
            ASSERT_LE(end, blanked.size());
            for (uint32_t k = starts[i]; k < end; ++k) blanked[k] = u' ';
        }
        std::vector<std::u16string> words;
        size_t at = 0;
        while ((at = blanked.find_first_not_of(u' ', at)) != std::u16string::npos) {
            const size_t stop = blanked.find(u' ', at);
            words.push_back(blanked.substr(at, stop - at));
            at = stop;
        }
        EXPECT_EQ(words, c.left) << std::string(c.line.begin(), c.line.end());
        EXPECT_EQ(std::u16string(ParamGetString(PARAM_PASSWORD)), c.password);
    }
    ParamShutdown();
    CmdSetProcessLineProc(nullptr);
}

TEST(Param, TableBindsEveryNameToASlotOfItsKind) {
    const ParamOption* table = ParamGetOptionTable();
    for (uint32_t i = 0; i < PARAM_OPTION_COUNT; ++i) {
        const ParamOption& row = table[i];
        if (row.flags == PARAM_KIND_FLAG)
            EXPECT_LT(row.id, PARAM_FLAG_COUNT) << i;
        else if (row.flags == PARAM_KIND_STRING)
            EXPECT_TRUE(row.id >= 35 && row.id <= 46) << i;
        else
            EXPECT_TRUE(row.flags == PARAM_KIND_NUMBER && row.id >= 47 && row.id <= 49) << i;
        for (uint32_t j = 0; j < i; ++j) {
            EXPECT_NE(row.id, table[j].id) << i;
            EXPECT_NE(StrCmpW(row.name, table[j].name), 0) << i;
        }
    }
    EXPECT_EQ(StrCmpW(table[8].name, u"fps"), 0);
    EXPECT_EQ(table[8].id, 48u);
}

TEST(ParamDeathTest, IndexesOutsideTheirKindAreFatal) {
    EXPECT_EXIT(ParamGetFlag(35), testing::ExitedWithCode(1), "Param");
    EXPECT_EXIT(ParamSetFlag(35, 1), testing::ExitedWithCode(1), "Param");
    EXPECT_EXIT(ParamGetString(34), testing::ExitedWithCode(1), "Param");
    EXPECT_EXIT(ParamGetString(47), testing::ExitedWithCode(1), "Param");
    EXPECT_EXIT(ParamGetNumber(46), testing::ExitedWithCode(1), "Param");
    EXPECT_EXIT(ParamGetNumber(50), testing::ExitedWithCode(1), "Param");
}

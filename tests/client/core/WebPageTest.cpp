/*
 * Checks how page addresses are put together from a key, a language and a set of site roots, and
 * how text is escaped for them. The sites and the language are set once and kept for later calls,
 * so each expected address depends on the last OsUrlSetSites and OsUrlSetLanguage before it. Tests
 * that set sites clear them at the end. Misuse ends the process, so those cases run as death
 * tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "client/core/WebPage.h"
#include "platform/ExeSelfTest.h"

namespace {

// Each root is short and different, so an expected address shows which site was chosen. The values
// fill the struct by position and must keep its field order.
const OsUrlSites kSites = {"http://p",    "http://w",      "http://a",  "http://s",    "http://pub",
                           "http://help", "http://helpeu", "http://jp", "http://promo"};

// An empty query stands for none, which lets one helper serve keys that take a query and keys such
// as 17 that refuse one.
std::string pBuild(uint32_t key, const char* query = "") {
    char out[256];
    OsUrlBuildQuery(key, query, sizeof(out), out);
    return out;
}

}  // namespace

TEST(OsUrl, AddressesByKeyAndLanguage) {
    OsUrlSetSites(&kSites);
    OsUrlSetLanguage(0);
    EXPECT_EQ(pBuild(17), "http://p/support/support.html");
    EXPECT_EQ(pBuild(20), "http://w/wiki/Main_Page");
    // A query takes the place of the default page; for key 51 below it is accepted but does not
    // appear in the address.
    EXPECT_EQ(pBuild(20, "Topic"), "http://w/wiki/Topic");
    EXPECT_EQ(pBuild(21), "http://p/herald/default.php?id=2&lang=en");
    EXPECT_EQ(pBuild(51, "ignored"), "http://p/herald/default.php?id=23&lang=en");
    EXPECT_EQ(pBuild(11), "http://a/ResetPassword");
    EXPECT_EQ(pBuild(10), "http://a");
    EXPECT_EQ(pBuild(37), "http://pub/login");
    EXPECT_EQ(pBuild(18), "http://help/answer.php?p_faqid=4401");
    OsUrlSetLanguage(2);
    EXPECT_EQ(pBuild(17), "http://p/support/support-fr.html");
    // For this key the language changes the host, the folder and the question number, not just a
    // suffix.
    EXPECT_EQ(pBuild(18), "http://helpeu/fr/answer.php?p_faqid=5215");
    EXPECT_EQ(pBuild(22), "http://p/herald/default.php?id=4&lang=fr");
    OsUrlSetLanguage(8);
    EXPECT_EQ(pBuild(18), "http://jp/account/forget_pw.aspx");
    // A language out of range falls back to 0 and does not keep the 8 set before.
    OsUrlSetLanguage(11);
    EXPECT_EQ(OsUrlGetLanguage(), 0u);

    char small[12];
    // Twelve bytes hold eleven characters and the terminator.
    OsUrlBuild(17, sizeof(small), small);  // cut and terminated
    EXPECT_EQ(std::string(small), "http://p/su");

    char out[256];
    OsUrlBuildSearch(u"a b&c", sizeof(out), out);
    EXPECT_EQ(std::string(out), "http://w/wiki/?search=a+b%26c");
    OsUrlSetSites(nullptr);
}

TEST(OsUrl, Escape) {
    char out[32];
    // Letters, digits and underscore stay, a space becomes a plus, and other bytes become a
    // percent sign with two hex digits. The byte E9 is above 0x7F and must not be sign-extended on
    // the way.
    OsUrlEscape(out, "A_z9 \xE9/", sizeof(out));
    EXPECT_EQ(std::string(out), "A_z9+%E9%2F");
    // A piece that does not fit whole is left out.
    OsUrlEscape(out, "ab/", 5);
    // The slash needs three bytes, so the whole text would take 2 + 3 + 1 = 6 of the 5 given.
    EXPECT_EQ(std::string(out), "ab");
    OsUrlEscape(out, "abcd", 3);
    EXPECT_EQ(std::string(out), "ab");
    // This is the worst case, three bytes for each character and a terminator: 3 * 3 + 1. The
    // escaped "abc" itself would need four.
    EXPECT_EQ(OsUrlEscapedSize("abc"), 10u);
}

TEST(OsUrl, LocaleMappings) {
    EXPECT_EQ(OsCodePageToIndex(1252), 1u);
    EXPECT_EQ(OsCodePageToIndex(932), 5u);
    EXPECT_EQ(OsCodePageToIndex(1251), 7u);
    EXPECT_EQ(OsCodePageToIndex(437), 0u);
    EXPECT_EQ(OsLangIdToLanguage(0x0412), 1u);  // Korean
    EXPECT_EQ(OsLangIdToLanguage(0x0403), 5u);  // Catalan
    // The four Chinese identifiers share the primary language 4 in their low ten bits, so the
    // sublanguage above them must choose between 6 and 7.
    EXPECT_EQ(OsLangIdToLanguage(0x0404), 6u);  // Chinese (Taiwan)
    EXPECT_EQ(OsLangIdToLanguage(0x0C04), 6u);  // Chinese (Hong Kong)
    EXPECT_EQ(OsLangIdToLanguage(0x0804), 7u);  // Chinese (PRC)
    EXPECT_EQ(OsLangIdToLanguage(0x1004), 7u);  // Chinese (Singapore)
    EXPECT_EQ(OsLangIdToLanguage(0x0419), 10u);
    EXPECT_EQ(OsLangIdToLanguage(0x0409), 0u);
    EXPECT_EQ(OsCountryToGroup(1), 0);
    EXPECT_EQ(OsCountryToGroup(82), 1);
    // An unlisted country gives -1 because 0 is a real group.
    EXPECT_EQ(OsCountryToGroup(49), -1);
}

// EXPECT_EXIT runs each call in a child process and wants exit code 1 with "OsUrl" on its error
// output. Key 52 is one past 51, the highest key used above.
TEST(OsUrlDeathTest, MisuseIsFatal) {
    char out[64];
    EXPECT_EXIT(OsUrlBuild(0, sizeof(out), out), testing::ExitedWithCode(1), "OsUrl");
    EXPECT_EXIT(OsUrlBuild(52, sizeof(out), out), testing::ExitedWithCode(1), "OsUrl");
    EXPECT_EXIT(OsUrlBuildQuery(17, "x", sizeof(out), out), testing::ExitedWithCode(1), "OsUrl");
    EXPECT_EXIT(OsUrlBuildSearch(u"", sizeof(out), out), testing::ExitedWithCode(1), "OsUrl");
    EXPECT_EXIT(OsUrlEscape(out, "a", 0), testing::ExitedWithCode(1), "OsUrl");
    EXPECT_EXIT(OsUrlBuildWikiSearch(u"", sizeof(out), out), testing::ExitedWithCode(1), "OsUrl");
}

TEST(OsUrl, SettingTheLanguageGivesThePlatformItsPageOpener) {
    // Cleared first, so the opener found afterwards can only come from OsUrlSetLanguage.
    ExeSetWebPageProc(nullptr);
    OsUrlSetLanguage(0);
    EXPECT_EQ(ExeGetWebPageProc(), &OsUrlOpen);
    ExeSetWebPageProc(nullptr);
}

// The wiki search takes the query as UTF-8: a typed character may become
// nine bytes ("%E4%B8%80" for U+4E00, its UTF-8 bytes E4 B8 80), and a full
// chat line of them (121) still makes a whole address.
TEST(OsUrl, WikiSearchEncodesUtf8AndNeverCutsTheQuery) {
    OsUrlSetSites(&kSites);
    struct {
        std::u16string query;
        std::string address;
    } const cases[] = {
        {u"a b&c", "http://w/wiki/?search=a+b%26c"},
        {u"\u00e9 a_Z", "http://w/wiki/?search=%C3%A9+a_Z"},
        {std::u16string(121, u'\u4E00'), "http://w/wiki/?search="},
    };
    for (const auto& c : cases) {
        std::string want = c.address;
        if (c.query.size() == 121)
            for (int i = 0; i < 121; ++i) want += "%E4%B8%80";
        // Size 0 with a null buffer asks for the size, terminator included. The long case needs 22
        // + 121 * 9 + 1 = 1112 bytes.
        const uint32_t need = OsUrlBuildWikiSearch(c.query.c_str(), 0, nullptr);
        EXPECT_EQ(need, want.size() + 1);
        std::string out(need, '\x7f');
        EXPECT_EQ(OsUrlBuildWikiSearch(c.query.c_str(), need, out.data()), need);
        EXPECT_EQ(std::string(out.c_str()), want);
        // One byte short: nothing is written rather than a cut address.
        std::string shorter(need - 1, '\x7f');
        // The buffer starts filled with 0x7F, so reading it back as empty proves that a terminator
        // was put at its start.
        OsUrlBuildWikiSearch(c.query.c_str(), need - 1, shorter.data());
        EXPECT_EQ(std::string(shorter.c_str()), "");
    }
    OsUrlSetSites(nullptr);
}

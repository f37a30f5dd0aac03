// The web link control: the fixed page it opens from creation on, the wiki
// queries of its link kinds, a guild name's spaces and non-ASCII letters
// escaped as UTF-8 (a name of 31 three-byte characters reaches the address
// whole), the refused empty guild name, the tip's shortened address, the
// link's text and the "link set" word.

#include "Products/Zv/Ui/UiCtlWebLink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlTextBtn.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/UiStart.h"
#include "UiUrlSpy.h"
#include "client/core/WebPage.h"
#include "client/game/ConstMission.h"
#include "client/game/ConstTable.h"

namespace {

const char kProduct[] = "http://www.game.test";
const char kWiki[] = "http://wiki.game.test";
const std::string kWikiPage = std::string(kWiki) + "/wiki/";

class UiCtlWebLinkTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        Opened().clear();
        m_sites = OsUrlSites{kProduct,
                             kWiki,
                             "http://account.test",
                             "http://store.test",
                             "http://publisher.test",
                             "http://help.test",
                             "http://help-eu.test",
                             "http://jp.test",
                             "http://promo.test"};
        OsUrlSetSites(&m_sites);
        OsUrlSetLanguage(0);
        m_listener = FrCreate(m_parent, 0, 2, UrlListener, 0, nullptr);
        FrSubscribe(m_listener, UI_EVENT_URL_OPEN);
        m_link = FrCreate(m_parent, 0, 3, UiCtlWebLink, 0, nullptr);
    }
    void TearDown() override {
        FrDestroy(m_link);
        OsUrlSetSites(nullptr);
        ControlTextTest::TearDown();
    }
    // Activates the link's text and returns what the root frame was asked to open.
    std::string Click() {
        Opened().clear();
        FrSendMsg(FrGetChild(m_link, 0), CTLTEXTBTN_CLICK, 0, 0);
        return Opened().empty() ? std::string("(nothing)") : Opened().back();
    }
    // The text of the tip the frame system builds for the link's text.
    static std::u16string ShownTip(FrameId text) {
        FrTipHover(0);
        FrTipHover(text);
        const FrameId tip = FrTipGetFrame();
        if (!tip) return u"(no tip)";
        Decode();
        Array<char16_t> out;
        CtlTextMlMsg66(FrGetChild(tip, 0), &out);
        std::u16string s(out.Data());
        out.Free();
        return s;
    }
    OsUrlSites m_sites{};
    FrameId m_listener = 0;
    FrameId m_link = 0;
};

TEST_F(UiCtlWebLinkTest, OpensTheGameHomePageUntilTheOwnerSetsALink) {
    EXPECT_EQ(Click(), std::string(kProduct) + "/support/game-home.html");
    EXPECT_NE(FrHasTip(FrGetChild(m_link, 0)), 0u);
    uint32_t set = 0;
    FrSendMsg(m_link, UI_WEBLINK_GET_SET, 0, reinterpret_cast<FrWord>(&set));
    EXPECT_EQ(set, 1u);
    FrSendMsg(m_link, UI_WEBLINK_SET_PAGE, 9, 0);
    EXPECT_EQ(Click(), std::string(kProduct) + "/support/new-player-faq.html");
}

void PutWord(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A rule table file ("ffvh", type 8, a version chunk, then the 877 x 31 map
// table) where map 10 has map type 2 and map 11 map type 4.
std::vector<uint8_t> MapTableFile() {
    std::vector<uint8_t> f = {'f', 'f', 'v', 'h', 8, 'C', 'T', 'V', 'R'};
    PutWord(&f, 8);
    PutWord(&f, 1);
    PutWord(&f, 0);
    f.insert(f.end(), {'M', 'A', 'P', 'S'});
    PutWord(&f, 8 + 877 * 31 * 4);
    PutWord(&f, 31);
    PutWord(&f, 877);
    for (uint32_t m = 0; m < 877; ++m)
        for (uint32_t w = 0; w < 31; ++w) PutWord(&f, w == 3 ? (m == 10 ? 2 : m == 11 ? 4 : 0) : 0);
    return f;
}

TEST_F(UiCtlWebLinkTest, WikiQueriesByKind) {
    const std::vector<uint8_t> table = MapTableFile();
    ASSERT_EQ(ConstTableLoad(table.data(), static_cast<uint32_t>(table.size())), 1u);
    const uint32_t explorable = 10, mission = 11;
    const UiWebLinkMap outpostOfExplorable{explorable, 0}, areaExplorable{explorable, 1},
        areaMission{mission, 1}, outpostOfMission{mission, 0};
    const struct {
        uint32_t msg;
        FrWord word;
        std::string query;
    } cases[] = {
        {UI_WEBLINK_SET_QUEST, 812, "Game_link:Quest_812"},
        {UI_WEBLINK_SET_QUEST, 1439, "Game_link:Quest_1439"},
        {UI_WEBLINK_SET_MAP, reinterpret_cast<FrWord>(&outpostOfExplorable),
         "Game_link:Outpost_" + std::to_string(explorable)},
        {UI_WEBLINK_SET_MAP, reinterpret_cast<FrWord>(&outpostOfMission),
         "Game_link:Outpost_" + std::to_string(mission)},
        {UI_WEBLINK_SET_MAP, reinterpret_cast<FrWord>(&areaExplorable),
         "Game_link:Explorable_" + std::to_string(explorable)},
        {UI_WEBLINK_SET_MAP, reinterpret_cast<FrWord>(&areaMission),
         "Game_link:Mission_" + std::to_string(mission)},
        {UI_WEBLINK_SET_SKILL, 3409, "Game_link:Skill_3409"},
        {UI_WEBLINK_SET_PROFESSION, 10, "Game_link:Skills_for_profession_10"},
        {UI_WEBLINK_SET_GUILD, reinterpret_cast<FrWord>(u"Iron Wolves"), "Guild:Iron_Wolves"},
    };
    for (const auto& c : cases) {
        FrSendMsg(m_link, c.msg, c.word, 0);
        EXPECT_EQ(Click(), kWikiPage + c.query) << c.query;
    }
    ConstTableReset();
}

TEST_F(UiCtlWebLinkTest, GuildNamesGoAsEscapedUtf8WithUnderscores) {
    // U+00DC is C3 9C in UTF-8, U+4E2D is E4 B8 AD; '-' and '.' are escaped, '_' stays.
    const struct {
        std::u16string name;
        std::string query;
    } cases[] = {
        {u"\u00DCber Guild", "Guild:%C3%9Cber_Guild"},
        {u"a-b.c_d  e", "Guild:a%2Db%2Ec_d__e"},
        {u"\u4E2D", "Guild:%E4%B8%AD"},
    };
    for (const auto& c : cases) {
        FrSendMsg(m_link, UI_WEBLINK_SET_GUILD, reinterpret_cast<FrWord>(c.name.c_str()), 0);
        EXPECT_EQ(Click(), kWikiPage + c.query) << c.query;
    }
    // The longest guild name of three-byte characters: 31 x 9 = 279 escaped
    // bytes, more than the 256 a fixed buffer held; nothing is cut.
    std::u16string longest;
    std::string escaped;
    for (int i = 0; i < 31; ++i) {
        longest += u'\u4E2D';
        escaped += "%E4%B8%AD";
    }
    FrSendMsg(m_link, UI_WEBLINK_SET_GUILD, reinterpret_cast<FrWord>(longest.c_str()), 0);
    const std::string url = Click();
    EXPECT_EQ(url, kWikiPage + "Guild:" + escaped);
    EXPECT_EQ(url.size(), kWikiPage.size() + 6 + 279);
}

TEST_F(UiCtlWebLinkTest, AnEmptyGuildNameGivesNoLink) {
    FrSendMsg(m_link, UI_WEBLINK_SET_QUEST, 5, 0);
    ASSERT_EQ(Click(), kWikiPage + "Game_link:Quest_5");
    for (const char16_t* name :
         {static_cast<const char16_t*>(u""), static_cast<const char16_t*>(nullptr)}) {
        FrSendMsg(m_link, UI_WEBLINK_SET_GUILD, reinterpret_cast<FrWord>(name), 0);
        EXPECT_EQ(Click(), "(nothing)");  // no page, no crash
        EXPECT_EQ(FrHasTip(FrGetChild(m_link, 0)), 0u);
    }
    // A later link works again.
    FrSendMsg(m_link, UI_WEBLINK_SET_SKILL, 7, 0);
    EXPECT_EQ(Click(), kWikiPage + "Game_link:Skill_7");
    EXPECT_NE(FrHasTip(FrGetChild(m_link, 0)), 0u);
}

TEST_F(UiCtlWebLinkTest, MeasuresAsItsTextAndEightUnitsTallerWithStyle0x400) {
    Strings({u"", u"", u"", u"", u"", u"Guide page"});
    const FrameId tall = FrCreate(m_parent, 0x400, 4, UiCtlWebLink, 0, nullptr);
    for (FrameId f : {m_link, tall})
        FrSendMsg(f, UI_WEBLINK_SET_TEXT, reinterpret_cast<FrWord>(TextEncodeId(5)), 0);
    Decode();
    const FrSize text = FrMeasure(FrGetChild(m_link, 0), FrSize{400, 100});
    ASSERT_GT(text.width, 0);
    const FrSize plain = FrMeasure(m_link, FrSize{400, 100});
    const FrSize taller = FrMeasure(tall, FrSize{400, 100});
    EXPECT_FLOAT_EQ(plain.width, text.width);
    EXPECT_FLOAT_EQ(plain.height, text.height);
    EXPECT_FLOAT_EQ(taller.width, text.width);
    EXPECT_FLOAT_EQ(taller.height, text.height + 8);
    FrDestroy(tall);
}

TEST_F(UiCtlWebLinkTest, TheTipShowsTheAddressAndFollowsTheLanguage) {
    // Text 8 (a string parameter alone) lives in the second file of eight
    // texts, which text language 1 has.
    static const char16_t* const names[2] = {u"#0", u"#1"};
    TextSetLanguageFiles(1, 2, names);
    TextSetLanguage(1);
    FakeFiles::Files()[u"#1"] = FileOf({u"%str1%"});
    const FrameId text = FrGetChild(m_link, 0);
    EXPECT_EQ(ShownTip(text), u"www.game.test/support/game-home.html");
    // Another language, another page: the tip follows the language change.
    OsUrlSetLanguage(2);
    LocaleChanged(1);
    EXPECT_NE(ShownTip(text), u"www.game.test/support/game-home.html");
    EXPECT_EQ(ShownTip(text).rfind(u"www.game.test/support/game-home-", 0), 0u);
    // A wiki page shows its host only.
    FrSendMsg(m_link, UI_WEBLINK_SET_SKILL, 12, 0);
    EXPECT_EQ(ShownTip(text), u"wiki.game.test");
    FrTipHover(0);
    OsUrlSetLanguage(0);
    TextSetLanguage(0);
}

TEST(UiWebLinkTip, DropsTheSchemeAndCutsWikiAddressesAtTheHost) {
    const struct {
        const char* address;
        const char* shown;
    } cases[] = {
        {"http://wiki.game.test/wiki/Game_link:Quest_5", "wiki.game.test"},
        {"HTTP://wiki.game.test/wiki/Guild:A", "wiki.game.test"},
        {"http://www.game.test/support/game-home.html", "www.game.test/support/game-home.html"},
        {"https://wiki.game.test/wiki/X", "https:"},  // only "http://" is dropped
        {"http://www.game.test", "www.game.test"},
    };
    for (const auto& c : cases) {
        Array<char> out;
        UiWebLinkTipText(c.address, &out);
        EXPECT_STREQ(out.Data(), c.shown) << c.address;
        out.Free();
    }
}

TEST_F(UiCtlWebLinkTest, TheLinksTextIsCopiedWithItsTerminator) {
    Strings({u"", u"", u"", u"", u"", u"Guide page"});
    Array<char16_t> text;
    FrSendMsg(m_link, UI_WEBLINK_SET_TEXT, reinterpret_cast<FrWord>(TextEncodeId(5)), 0);
    Decode();
    FrSendMsg(m_link, UI_WEBLINK_GET_TEXT, 0, reinterpret_cast<FrWord>(&text));
    ASSERT_EQ(text.Count(), 11u);
    EXPECT_EQ(std::u16string(text.Data()), u"Guide page");
    text.Free();
}

}  // namespace

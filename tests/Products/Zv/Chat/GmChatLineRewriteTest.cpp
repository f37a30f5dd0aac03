// The markup a chat line is rewritten into: the body quoted piece by piece,
// template links made from "[name;code]", channel 11's markers dropped and
// the chat filter applied to names and body pieces, never to the markup.
// Expected strings are written out by hand from the rules: "<quote=N>" is
// followed by exactly N characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Products/Zv/Chat/GmChatLog.h"
#include "client/game/CtFilter.h"

namespace {

// A valid skill template code (primary 1, secondary 3, two attributes, eight
// skills) and a valid equipment code, from the template code tests.
const std::u16string kSkill = u"OEjExUJFAIAEVDAQG8PAQg7C";
const std::u16string kEquip = u"PIZqW4CEProRCAAA";
constexpr uint32_t kGrey = 0xFFE0E0E0;  // 4292927712

std::u16string pLabel(uint32_t type, void*) { return type == 0 ? u"Skills" : u"Gear"; }

std::u16string pRewrite(uint32_t channel, const std::u16string& text,
                        std::vector<ChatTemplateLink>* links = nullptr, uint32_t level = 0,
                        bool labels = true) {
    std::vector<ChatTemplateLink> scratch;
    const GmChatRewriteArgs args{channel, kGrey, level, labels ? pLabel : nullptr, nullptr};
    return GmChatLineRewrite(text, args, links ? links : &scratch);
}

// The three pieces of one link with id n, label and name.
std::u16string pLink(uint32_t n, const std::u16string& label, const std::u16string& name) {
    const std::u16string id = std::u16string(1, char16_t(u'0' + n));
    return u"<a=" + id + u" color=@Quest>[" + label + u"</a><a=" + id +
           u" color=4292927712><quote=" + std::u16string(1, char16_t(u'0' + name.size())) + u">" +
           name + u"</a><a=" + id + u" color=@Quest>]</a>";
}

TEST(GmChatLineRewrite, TemplateLinksInAChannel0Line) {
    std::vector<ChatTemplateLink> links;
    EXPECT_EQ(pRewrite(0, u"<a=1>Ann</a>: <quote>w1 [N;" + kSkill + u"] w2", &links),
              u"<a=1>Ann</a>: <quote=3>w1 " + pLink(2, u"Skills", u"N") + u"<quote=3> w2");
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].linkId, 2u);
    EXPECT_EQ(links[0].code, kSkill);
    EXPECT_EQ(links[0].name, u"N");
    EXPECT_EQ(links[0].type, 0u);

    // Two links in a row, the second an equipment code; nothing left after.
    // The piece before each link is quoted even when it is empty.
    EXPECT_EQ(
        pRewrite(0, u"S: <quote>[Ab;" + kSkill + u"][Cd;" + kEquip + u"]", &links),
        u"S: <quote=0>" + pLink(2, u"Skills", u"Ab") + u"<quote=0>" + pLink(3, u"Gear", u"Cd"));
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[1].linkId, 3u);
    EXPECT_EQ(links[1].type, 1u);
    EXPECT_EQ(links[1].code, kEquip);

    // A label not decoded yet leaves "[" right before the name.
    EXPECT_EQ(pRewrite(0, u"S: <quote>[N;" + kSkill + u"]", &links, 0, false),
              u"S: <quote=0>" + pLink(2, u"", u"N"));
}

TEST(GmChatLineRewrite, WhatStaysLiteral) {
    const std::u16string link = u"[N;" + kSkill + u"]";
    struct Case {
        uint32_t channel;
        std::u16string in, out;
    };
    const Case cases[] = {
        // Channels 3 and 12 make no links.
        {3, u"S: <quote>w1 " + link + u" w2", u"S: <quote=34>w1 " + link + u" w2"},
        {12, u"S: <quote>" + link, u"S: <quote=28>" + link},
        // A malformed bracket stops the pass: the rest, later links included, is one quote.
        {0, u"S: <quote>a [;" + kSkill + u"] " + link,
         u"S: <quote=58>a [;" + kSkill + u"] " + link},
        {0, u"S: <quote>a [N;] " + link, u"S: <quote=35>a [N;] " + link},
        {0, u"S: <quote>a [N " + kSkill + u"]", u"S: <quote=30>a [N " + kSkill + u"]"},
        {0, u"S: <quote>a [N;hello] " + link, u"S: <quote=40>a [N;hello] " + link},
        {0, u"S: <quote>a [N;" + kSkill, u"S: <quote=29>a [N;" + kSkill},
        // Markup in the body is quoted, never taken as markup.
        {0, u"S: <quote><b>x</b><a=9>y</a>", u"S: <quote=18><b>x</b><a=9>y</a>"},
        // A forged quote count in the body is itself quoted.
        {0, u"S: <quote><quote=1>ab", u"S: <quote=11><quote=1>ab"},
        // An empty body leaves only the sender part; no "<quote>" at all: unchanged.
        {0, u"S: <quote>", u"S: "},
        {0, u"System text [N;" + kSkill + u"]", u"System text [N;" + kSkill + u"]"},
        // Channel 11: the markers go, the text around them is quoted.
        {11, u"S: <quote>a<p>b", u"S: <quote=1>a<quote=1>b"},
        {11, u"S: <quote>ab<p><p>c", u"S: <quote=2>ab<quote=1>c"},
        // A '<' that starts no marker before the first marker: all literal.
        {11, u"S: <quote>a < b<p>c", u"S: <quote=9>a < b<p>c"},
        // A body ending with a marker leaves no rest and no link pass.
        {11, u"S: <quote>a<p>", u"S: <quote=1>a"},
        // Other channels keep the markers literally.
        {0, u"S: <quote>a<p>b", u"S: <quote=5>a<p>b"},
    };
    for (const Case& c : cases) {
        std::vector<ChatTemplateLink> links;
        EXPECT_EQ(pRewrite(c.channel, c.in, &links), c.out)
            << "channel " << c.channel << " " << std::string(c.in.begin(), c.in.end());
        EXPECT_TRUE(links.empty());
    }
    // After the last marker of channel 11 a link is still made.
    EXPECT_EQ(pRewrite(11, u"S: <quote>a<p>" + link),
              u"S: <quote=1>a<quote=0>" + pLink(2, u"Skills", u"N"));
}

// The filter masks names and body words but never the markup around them,
// even where a listed word is part of the markup's own vocabulary.
TEST(GmChatLineRewrite, FiltersNamesAndBodyBeforeQuoting) {
    const char16_t* words[] = {u"quote", u"bad"};
    CtFilterSetWords(words, 2);
    std::vector<ChatTemplateLink> links;
    EXPECT_EQ(pRewrite(0, u"S: <quote>quote [bad;" + kSkill + u"] bad", &links, 1),
              u"S: <quote=6>***** " + pLink(2, u"Skills", u"***") + u"<quote=4> ***");
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].name, u"***");
    EXPECT_EQ(pRewrite(11, u"S: <quote>bad<p>quote", nullptr, 1), u"S: <quote=3>***<quote=5>*****");
    // Level 0: nothing is masked.
    EXPECT_EQ(pRewrite(0, u"S: <quote>bad", nullptr, 0), u"S: <quote=3>bad");
    CtFilterShutdown();
}

TEST(GmChatLineRewrite, LineSpacingByLanguage) {
    for (uint32_t language = 0; language < 18; ++language) {
        const bool wide = language == 1 || language == 6 || language == 7 || language == 8;
        EXPECT_EQ(GmChatLineSpacing(language), wide ? 6.0f : 2.0f) << language;
    }
}

}  // namespace

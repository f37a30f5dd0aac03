/*
 * Checks that the tags in a text are replaced by the right words for each language, and that tag
 * names lead to the right table rows. Most cases go through Fix, which wraps the text, calls
 * TextFixupApply and returns the finished string. The unknown-tag test also reads the fixture's
 * log queue, so it must drain that queue before it runs its text. The last test leaves texts aside
 * and asks ConstFixupFind for rows by hash, language and position.
 */
#include "Base/rtl/Hash.h"
#include "Engine/frame/TextFixup.h"
#include "TextTestUtil.h"

namespace {

// Puts the text between the words 3 and 1, so a case holds only its readable part. With sex left
// at 0 a female word form is not chosen.
std::u16string Fix(uint32_t language, const std::u16string& s, uint32_t sex = 0) {
    std::u16string in = u"\x0003" + s + u"\x0001";
    Array<char16_t> out;
    TextFixupApply(out, in.c_str(), language, sex);
    // Count is tested first because Last needs an element. The terminator is part of the array,
    // and the string returned below ends at the first 0.
    EXPECT_TRUE(out.Count() && out.Last() == 0);
    return std::u16string(out.Data());
}

TEST_F(TextContextTest, FixupTable) {
    struct {
        // Going by the results: 0 English, 1 Korean, 2 French, 3 German, 4 Italian, 5 Spanish.
        // Language 9 separates thousands with a comma, as 0 does.
        uint32_t language;
        // An article tag looks ahead to its noun, a gender or number marker stands right before
        // the noun, and an ending follows it.
        const char16_t* in;
        // In German "[der] 2[plur] [n]Schwert[e]" the plural overrides the neuter, giving "die",
        // and keeps the ending. Without [plur] the [e] vanishes, as in "eines Schwerts". An elided
        // article also takes the space after it: "[le] [m]arc" gives "l'arc". Where the gender is
        // unknown, both forms are shown, as in "le(la)".
        const char16_t* out;
    } cases[] = {
        // English articles.
        {0, u"[an] 8 swords", u"an 8 swords"},
        {0, u"[an] apple", u"an apple"},
        {0, u"[an] Orc", u"an Orc"},
        {0, u"[an] sword", u"a sword"},
        {0, u"[an] [u]water", u"water"},
        {0, u"take [an]", u"take a(n)"},
        {0, u"[the] [proper]Ann", u"Ann"},
        {0, u"[the] sword", u"the sword"},
        {0, u"2[plur] sword[s]", u"2 swords"},
        {0, u"1[sing] sword[s]", u"1 sword"},
        // Number separators.
        {0, u"1[sep]000[plur]", u"1,000"},
        {3, u"1[sep]000[plur]", u"1.000"},
        {2, u"1[sep]234[sep]567[plur]", u"1.234.567"},
        {9, u"1[sep]000[plur]", u"1,000"},
        {0, u"[nosep]1[sep]000", u"1000"},
        {0, u"\\[sep]", u"[sep]"},
        {0, u"a\\\\b", u"a\\b"},
        // German cases and plurals.
        {3, u"[der] [n]Schwert", u"das Schwert"},
        {3, u"[der] 2[plur] [n]Schwert[e]", u"die 2 Schwerte"},
        {3, u"[den] [f]Axt", u"die Axt"},
        {3, u"[dem] [m]Hammer", u"dem Hammer"},
        {3, u"[des] [f]Axt", u"der Axt"},
        {3, u"[ein] [f]Axt", u"eine Axt"},
        {3, u"[einem] [f]Axt", u"einer Axt"},
        {3, u"[eines] [n]Schwert[e]s", u"eines Schwerts"},
        {3, u"mit [einen] 3[plur] [m]Hammer[n]", u"mit 3 Hammern"},
        {3, u"[ein] [proper][m]Wald", u"der Wald"},
        {3, u"[der] [u]Wald", u"Wald"},
        // French articles and elision.
        {2, u"[le] [f]lame", u"la lame"},
        {2, u"[le] [m]arc", u"l'arc"},
        {2, u"[le] \u00E9p\u00E9e", u"le(la) \u00E9p\u00E9e"},
        {2, u"[un] [f]lame", u"une lame"},
        {2, u"[un] 2[plur] [m]arc[s]", u"des 2 arcs"},
        {2, u"[le] [pm]cheval[al]", u"les chevaux"},
        // Italian forms by the next sound.
        {4, u"[il] [m]libro", u"il libro"},
        {4, u"[il] [m]studente", u"lo studente"},
        {4, u"[il] [f]amica", u"l'amica"},
        {4, u"[un] [f]amica", u"un'amica"},
        {4, u"[un] [m]zaino", u"uno zaino"},
        {4, u"[il] [p][m]libro[i]", u"i libri"},
        {4, u"[il] [f]amica[_]", u"l'amica"},
        {4, u"2[plur] amica[_]", u"2 amic"},
        // Spanish.
        {5, u"[el] [f]espada", u"la espada"},
        {5, u"[un] [pm]arco[s]", u"unos arcos"},
        {5, u"[un] [proper][m]Juan", u"el Juan"},
        // Korean particles.
        {1, u"\uAC80[\uC744\uB97C]", u"\uAC80\uC744"},
        {1, u"\uBC14\uB2E4[\uC744\uB97C]", u"\uBC14\uB2E4\uB97C"},
        {1, u"Orc[\uC744\uB97C]", u"Orc\uC744(\uB97C)"},
        {1, u"2[\uC774\uAC00]", u"2\uAC00"},
        {1, u"\uAC80[\uC73C\uB85C\uB85C]", u"\uAC80\uC73C\uB85C"},
        // Markup passes, word forms.
        {0, u"<c=red>[the] sword</c>", u"<c=red>the sword</c>"},
        {0, u"2[plur] man[\"men\"]", u"2 men"},
        {0, u"1[sing] man[\"men\"]", u"1 man"},
    };
    // The check does not stop the loop, so one run shows each failing row, named by language and
    // input.
    for (const auto& c : cases) {
        EXPECT_EQ(Fix(c.language, c.in), std::u16string(c.out))
            << "language " << c.language << ": " << testing::PrintToString(Str(c.in));
    }
}

// The quoted form replaces the whole word before the tag, not just its end.
TEST_F(TextContextTest, FixupFemaleWordForm) {
    EXPECT_EQ(Fix(0, u"King[f:\"Queen\"]", 0), u"King");
    EXPECT_EQ(Fix(0, u"King[f:\"Queen\"]", 1), u"Queen");
}

TEST_F(TextContextTest, FixupUnknownTagIsShownAndLogged) {
    // Drops lines queued earlier, so the search below sees only what this text logged.
    TakeLog();
    EXPECT_EQ(Fix(0, u"a [zork] b"), u"a [zork] b");
    std::string log = TakeLog();
    EXPECT_NE(log.find("Invalid text fixup [zork] hash"), std::string::npos) << log;
    EXPECT_NE(log.find("in text string"), std::string::npos);
}

TEST_F(TextContextTest, FixupRowsAndTagNames) {
    // Equal neighbours are allowed, since one tag may own several rows.
    for (uint32_t i = 1; i < TEXT_FIXUP_ROWS; ++i)
        EXPECT_LE(g_textFixupRows[i - 1].hash, g_textFixupRows[i].hash) << i;
    // Tag names found by hashing; each names its row.
    struct {
        // A name that takes a word form ends at its opening quote, because the form after it
        // varies.
        const char16_t* name;
        uint32_t hash;
    } names[] = {
        {u"sep", 0x782D2CF2},
        {u"plur", 0x48D633B8},
        {u"sing", 0x9F439ECD},
        {u"nosep", 0x2F8DE7BE},
        {u"the", 0xC067241E},
        {u"an", 0x2D1887E4},
        {u"der", 0x7A253792},
        {u"den", 0x2BF9BD5E},
        {u"dem", 0xDBEFE72D},
        {u"des", 0x820B988D},
        {u"ein", 0xB3910700},
        {u"einen", 0x86A175A2},
        {u"einem", 0x16B35BF5},
        {u"eines", 0x5EAF9055},
        {u"le", 0x9FAFBBCC},
        {u"un", 0x47988080},
        {u"il", 0xE7DD7DAA},
        {u"el", 0x66DDF346},
        {u"m", 0x0B81B762},
        {u"f", 0x41CD9892},
        {u"n", 0x9BB7CEB3},
        {u"p", 0x9FFDDB59},
        {u"pm", 0xD2D31168},
        {u"pf", 0x25A194EB},
        {u"pn", 0x1BFFDE88},
        {u"u", 0x0EE05402},
        {u"proper", 0x0C5AEFEC},
        {u"b", 0xE87B47E7},
        {u"null", 0x9439A742},
        {u"s", 0x33A5EAC2},
        {u"e", 0x0EE05432},
        {u"en", 0x47988030},
        {u"er", 0x7754090C},
        {u"es", 0xAF66AC63},
        {u"x", 0xF86832CC},
        {u"al", 0xCFDDB272},
        {u"a", 0x5B0236BF},
        {u"i", 0x6F0D9D1D},
        {u"hi", 0x6E0D3F25},
        {u"_", 0x37CA9163},
        {u"f:\"", 0x81FF8DB2},
        {u"\"", 0xE87B47C7},
        {u"pl:\"", 0xF327AD12},
        {u"\uC774\uAC00", 0xE55CD33A},
        {u"\uC740\uB294", 0x46E6B73D},
        {u"\uC744\uB97C", 0xF29C088E},
        {u"\uACFC\uC640", 0x0F42F2A2},
        {u"\uC73C\uB85C\uB85C", 0x733972C1},
    };
    for (const auto& n : names) {
        EXPECT_EQ(StrHashIW(n.name), n.hash) << testing::PrintToString(Str(n.name));
        // Any language and either position will do here; this only proves that a row exists.
        EXPECT_NE(ConstFixupFind(n.hash, FIXUP_LANG_ANY, FIXUP_POS_EITHER), nullptr);
    }
    // Hashing ignores case, so tags may be written in either.
    EXPECT_EQ(StrHashIW(u"SEP"), StrHashIW(u"sep"));
    // One hash, two rows told apart by position.
    const TextFixupRow* ending = ConstFixupFind(0x9BB7CEB3, 3, FIXUP_POS_AFTER_WORD);
    // In German, [n] after a word is an ending ("Hammer[n]" gives "Hammern"), while before a word
    // it marks a neuter noun ("das Schwert").
    const TextFixupRow* marker = ConstFixupFind(0x9BB7CEB3, 3, FIXUP_POS_WORD_START);
    ASSERT_TRUE(ending && marker);
    EXPECT_EQ(ending->category, FIXUP_CAT_ENDING);
    EXPECT_EQ(marker->category, FIXUP_CAT_MARKER);
    // The same ending is not offered to language 0.
    EXPECT_EQ(ConstFixupFind(0x9BB7CEB3, 0, FIXUP_POS_AFTER_WORD), nullptr);
    EXPECT_EQ(ConstFixupFind(0x12345678, 0, FIXUP_POS_EITHER), nullptr);
    // Language rows: the French indefinite is not English.
    EXPECT_EQ(ConstFixupFind(0x47988080, 0, FIXUP_POS_EITHER), nullptr);
    // Languages 2, 4 and 5 use [un] in the cases above, so the hash alone cannot pick the row.
    EXPECT_EQ(ConstFixupFind(0x47988080, 4, FIXUP_POS_EITHER)->language, 4u);
}

}  // namespace

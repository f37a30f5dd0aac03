/*
 * Checks the markup parser of the rich text control from the bottom up: tag names, parameter
 * values, scanning into items, the style that a stack of open tags gives, and the checks on an
 * image tag. The parser's functions move a caller's cursor through UTF-16 text, so the tests look
 * at where the cursor stops as well as at the values. Faults reach the tests as log lines: a sink
 * collects them in one shared list, which the fixture clears before each test and some tests clear
 * again between cases. The image tests build on the same fixture and feed scanned tags to the
 * image check.
 */
#include "Engine/Controls/CtlTextMlParse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/rtl/Log.h"
#include "Engine/frame/FrText.h"

namespace {

// The sink is a plain function that gets no test object, so the captured lines live in a function
// static that both it and the tests can reach.
std::vector<std::u16string>& Lines() {
    static std::vector<std::u16string> lines;
    return lines;
}

// Messages whose text says WARNING are found in the list too, so the parser logs them at the error
// level as well. An empty list therefore means neither errors nor warnings.
void pSink(uint32_t level, const char16_t* text) {
    if (level == kLogError) Lines().push_back(text);
}

// Widens byte by byte, which is right for ASCII messages. The step through unsigned char keeps a
// byte above 0x7F from being sign-extended.
std::u16string U(const char* s) {
    std::u16string r;
    while (*s) r += static_cast<char16_t>(static_cast<unsigned char>(*s++));
    return r;
}

class CtlTextMlParseTest : public testing::Test {
protected:
    // The list outlives a single test, so it is emptied before the sink starts to fill it.
    void SetUp() override {
        Lines().clear();
        LogAddSink(pSink);
    }
    // Styles defined by a test are global to the text system; shutting it down keeps them from
    // reaching the next test. The sink goes first, so nothing logged during the shutdown is
    // captured.
    void TearDown() override {
        LogRemoveSink(pSink);
        FrTextShutdown();
    }
    // Whether some logged line starts with the message.
    static bool Logged(const char* message) {
        const std::u16string m = U(message);
        for (const auto& l : Lines())
            if (l.compare(0, m.size(), m) == 0) return true;
        return false;
    }
    // Parses a parameter list without its tag. The end position is dropped, so tests that care
    // where parsing stops call ConvertParamSeries themselves.
    static CtlTextMlParams Params(const char16_t* text) {
        CtlTextMlParams p;
        const char16_t* c = text;
        CtlTextMl::ConvertParamSeries(&c, &p);
        return p;
    }
};

TEST_F(CtlTextMlParseTest, EveryTagMatchesItsCodeWhateverTheCase) {
    struct Case {
        const char16_t* text;
        uint32_t code;
        // Characters taken by the match, counting the '<' and a '/' but not the '=' or '>' after
        // the name: "</font>" gives 6.
        uint32_t nameLength;
    };
    // The low bits number the tag. Tags that come in pairs also carry 0x40000000, and their
    // closing form adds 0x80000000: <a> is 0x40000005 and </a> is 0xC0000005. The single tags br,
    // brx, img, p and quote have neither bit.
    const Case cases[] = {
        {u"<br>", 0, 3},
        {u"<BRX>", 1, 4},
        {u"<img=1>", 2, 4},
        {u"<p>", 3, 2},
        {u"<quote=2>", 4, 6},
        {u"<a=1>", 0x40000005, 2},
        {u"</a>", 0xC0000005, 3},
        {u"<b>", 0x40000006, 2},
        {u"</B>", 0xC0000006, 3},
        {u"<c=1>", 0x40000007, 2},
        {u"</c>", 0xC0000007, 3},
        {u"<Font=2>", 0x40000008, 5},
        {u"</font>", 0xC0000008, 6},
        {u"<indent>", 0x40000009, 7},
        {u"</indent>", 0xC0000009, 8},
        {u"<li>", 0x4000000A, 3},
        {u"</li>", 0xC000000A, 4},
        {u"<u>", 0x4000000B, 2},
        {u"</u>", 0xC000000B, 3},
        {u"<s>", 0x4000000C, 2},
        {u"</s>", 0xC000000C, 3},
    };
    for (const Case& c : cases) {
        const char16_t* cursor = c.text;
        uint32_t code = 0;
        ASSERT_TRUE(CtlTextMl::MatchTag(&cursor, &code)) << std::u16string(c.text).size();
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(static_cast<uint32_t>(cursor - c.text), c.nameLength);
    }
    const char16_t* cursor = u"<x>";
    uint32_t code;
    EXPECT_FALSE(CtlTextMl::MatchTag(&cursor, &code));
}

TEST_F(CtlTextMlParseTest, EveryParameterSetsItsBitAndField) {
    CtlTextMlParams p = Params(
        u" halign=right artSize=(64, 32) consumeV=1 fileId=1337 color=#10a0Ff size=(16,8)"
        u" hoverColor=0x12345678 textFlow=0 viewPos=( 1 , 2 ) viewSize=(3,4) =7>");
    // The text gives eleven parameters, so bits 0 to 10 are set. textFlow=0 counts among them: a
    // presence bit tells a given zero from a parameter left out.
    EXPECT_EQ(p.present, 0x7FFu);
    EXPECT_EQ(p.halign, 3u);
    EXPECT_EQ(p.artSize[0], 64.f);
    EXPECT_EQ(p.artSize[1], 32.f);
    EXPECT_EQ(p.consumeV, 1u);
    EXPECT_EQ(p.fileId, 1337u);
    // The '#' form holds six digits and gets an opaque alpha of FF, while the 0x form used for
    // hoverColor is taken as it stands, alpha included.
    EXPECT_EQ(p.color, 0xFF10A0FFu);
    EXPECT_EQ(p.size[0], 16.f);
    EXPECT_EQ(p.size[1], 8.f);
    EXPECT_EQ(p.hoverColor, 0x12345678u);
    EXPECT_EQ(p.textFlow, 0u);
    // Written as "( 1 , 2 )": blanks inside the brackets do not matter.
    EXPECT_EQ(p.viewPos[0], 1.f);
    EXPECT_EQ(p.viewPos[1], 2.f);
    EXPECT_EQ(p.viewSize[0], 3.f);
    EXPECT_EQ(p.viewSize[1], 4.f);
    EXPECT_EQ(p.value, 7u);
    EXPECT_TRUE(Lines().empty());

    struct Align {
        const char16_t* text;
        // Codes start at 1 for center, then left and right; the names match in any case.
        uint32_t value;
    } aligns[] = {{u"halign=center", 1}, {u"halign=LEFT", 2}, {u"halign=right", 3}};
    for (const Align& a : aligns) EXPECT_EQ(Params(a.text).halign, a.value);
}

TEST_F(CtlTextMlParseTest, NamedColoursAndValueForms) {
    struct Named {
        const char16_t* name;
        uint32_t colour;
    };
    const Named named[] = {
        {u"CinName", 0xFFFFD373},       {u"ItemCommon", 0xFFFFFFFF}, {u"ItemEnhance", 0xFFA0F5F8},
        {u"ItemUncommon", 0xFFB38AEC},  {u"ItemRare", 0xFFFFD24F},   {u"ItemUnique", 0xFF00FF00},
        {u"ItemUniquePvp", 0xFFED1C24}, {u"ItemDull", 0xFFA0A0A0},   {u"ItemBasic", 0xFFFFFFFF},
        {u"ItemBonus", 0xFFA0F5F8},     {u"ItemAssign", 0xFF6CC16D}, {u"ItemCustom", 0xFFA0A0A0},
        {u"ItemRestrict", 0xFFF67D4D},  {u"ItemSell", 0xFFFFFF00},   {u"Label", 0xFFFFEAB8},
        {u"Quest", 0xFF00FF00},         {u"SkillDull", 0xFFA0A0A0},  {u"Warning", 0xFFED0002},
    };
    for (const Named& n : named) {
        const std::u16string text = u"@" + std::u16string(n.name) + u">";
        const char16_t* c = text.c_str();
        uint32_t v = 0;
        ASSERT_TRUE(CtlTextMl::ConvertParamUnsigned(&c, &v));
        EXPECT_EQ(v, n.colour);
        // The name ends at the '>', which stays unread so that the parameter loop can see the end
        // of the tag.
        EXPECT_EQ(*c, u'>');
    }

    // A "$name" value gives the index of a defined text style, so "$title" below needs Title at
    // index 1. The name is matched without regard to case.
    const uint32_t white = 0xFFFFFFFF;
    FrTextDefineStyle(0, 0, 0, &white, u"Default");
    FrTextDefineStyle(1, 0, 0, &white, u"Title");
    struct Form {
        const char16_t* text;
        bool ok;
        uint32_t value;
        uint32_t used;  // characters taken
    };
    // The hex forms stop at their full width: "#32F00d9" takes '#' and six digits and leaves the
    // 9, and "0x1fFfFfFf0" takes the prefix and eight digits and leaves the 0. A form that fails
    // here takes no characters.
    const Form forms[] = {
        {u"#32F00d", true, 0xFF32F00D, 7},
        {u"#32F00d9", true, 0xFF32F00D, 7},
        {u"0x1fFfFfFf0", true, 0x1FFFFFFF, 10},
        {u"4294967295", true, 0xFFFFFFFF, 10},
        {u"12 ", true, 12, 2},
        {u"$title>", true, 1, 6},
        {u"$Missing", false, 0, 0},
        {u"@Purple", false, 0, 0},
        {u"@", false, 0, 0},
        {u"0x", false, 0, 0},
        {u"abc", false, 0, 0},
        {u"", false, 0, 0},
    };
    for (const Form& f : forms) {
        const char16_t* c = f.text;
        uint32_t v = 0;
        EXPECT_EQ(CtlTextMl::ConvertParamUnsigned(&c, &v), f.ok) << std::u16string(f.text).size();
        if (f.ok) {
            EXPECT_EQ(v, f.value);
        }
        EXPECT_EQ(static_cast<uint32_t>(c - f.text), f.used);
    }
    // The failures above log nothing themselves; it is ConvertParamSeries that reports a bad
    // value, where it knows which parameter was being read.
    EXPECT_TRUE(Lines().empty());

    // A bad digit inside a '#' colour differs from the silent failures: it is logged, and the
    // output is overwritten with opaque white although the call returns false.
    const char16_t* c = u"#12G456";
    uint32_t v = 0;
    EXPECT_FALSE(CtlTextMl::ConvertParamUnsigned(&c, &v));
    EXPECT_EQ(v, 0xFFFFFFFFu);
    EXPECT_TRUE(Logged("CtlTextMl::ConvertParamUnsigned() ERROR: A non-hex character"));
}

TEST_F(CtlTextMlParseTest, FaultyParametersAreLoggedAndSkipped) {
    struct Case {
        const char16_t* text;
        // Unused places are null and are skipped by the check loop.
        const char* messages[3];
        // Bits that must remain after the fault. 1u << 10 is the nameless "=n" value, so "bogus=1
        // =2>" shows that parsing goes on past an unknown name.
        uint32_t present;
    };
    const Case cases[] = {
        {u"bogus=1 =2>",
         {"CtlTextMl::ConvertParamSeries() ERROR: Invalid parameter name"},
         1u << 10},
        {u"=1 =2>",
         {"CtlTextMl::ConvertParamSeries() WARNING: Redundant tag parameter found and ignored.",
          "CtlTextMl::ConvertParamSeries() ERROR: Invalid parameter name"},
         1u << 10},
        {u"halign=top>", {"CtlTextMl::ConvertParamSeries() ERROR: Unknown alignment name"}, 0},
        {u"color=@Nope>", {"CtlTextMl::ConvertParamSeries() ERROR: Invalid color detected."}, 0},
        {u"fileId=x>", {"CtlTextMl::ConvertParamSeries() ERROR: Invalid unsigned integer"}, 0},
        {u"size=16,16>",
         {"CtlTextMl::ConvertParamCoordinateFloat() ERROR: Coordinates must begin with a left",
          "CtlTextMl::ConvertParamSeries() ERROR: Invalid coordinate format detected."},
         0},
        {u"size=(16)>",
         {"CtlTextMl::ConvertParamCoordinateFloat() ERROR: A dimension delimeter was expected"},
         0},
        {u"size=(16,x)>",
         {"CtlTextMl::ConvertParamCoordinateFloat() ERROR: 2 dimensions were expected, but only 1 "
          "dimension(s)"},
         0},
        {u"size=(16,2 >",
         {"CtlTextMl::ConvertParamCoordinateFloat() ERROR: 2 dimensions were expected, but the "
          "coordinate's end was not found after 2"},
         0},
        // The font example: a digit separator ends the number; ",000" is no name.
        {u"=1,000>",
         {"CtlTextMl::ConvertParamUnsigned() WARNING: An unexpected digit separator",
          "CtlTextMl::ConvertParamSeries() ERROR: Invalid parameter name"},
         1u << 10},
    };
    for (const Case& c : cases) {
        Lines().clear();
        const char16_t* cursor = c.text;
        CtlTextMlParams p;
        CtlTextMl::ConvertParamSeries(&cursor, &p);
        // Whatever the fault, the cursor must end on the '>', or the rest of the tag would be read
        // as text.
        EXPECT_EQ(*cursor, u'>');
        EXPECT_EQ(p.present, c.present);
        for (const char* m : c.messages)
            if (m) {
                EXPECT_TRUE(Logged(m)) << m;
            }
    }
    // The number ends at the comma, so the value is 1 and not 1000.
    EXPECT_EQ(Params(u"=1,000>").value, 1u);
    // Starting from 5 proves that a failed call writes zeros: the 1 was read before the text ran
    // out, yet neither it nor the old values remain.
    float pair[2] = {5, 5};
    const char16_t* cursor = u"(1,";
    EXPECT_FALSE(CtlTextMl::ConvertParamCoordinateFloat(&cursor, pair));
    EXPECT_EQ(pair[0], 0.f);
    EXPECT_EQ(pair[1], 0.f);
}

TEST_F(CtlTextMlParseTest, ReportEndsWithTheContextCutAfterItsTag) {
    CtlTextMl::Report("Problem.", u"<bad x=1> rest > more");
    // The third argument keeps the whole text as context; without it the context ends after the
    // first '>'.
    CtlTextMl::Report("Whole.", u"a b", true);
    ASSERT_EQ(Lines().size(), 2u);
    EXPECT_EQ(Lines()[0], u"Problem. Context: \"<bad x=1>\".");
    EXPECT_EQ(Lines()[1], u"Whole. Full Context: \"a b\".");
    // With no '>' to cut at, the context runs on until the log line's own limit ends it.
    std::u16string huge(3000, u'x');
    CtlTextMl::Report("Long.", huge.c_str());
    EXPECT_EQ(Lines()[2].size(), kLogLineChars - 1);
}

// Scans the text into "T:run" and "G:code" items.
std::vector<std::string> Scan(const char16_t* text) {
    std::vector<std::string> out;
    // Text items point to a run with a length instead of a terminated string, hence the counted
    // copy below. Tags print in hex without leading zeros, so a quote is "G:4" and a closing </b>
    // is "G:C0000006".
    CtlTextMlScanner s(text);
    CtlTextMlItem item;
    while (s.Next(&item)) {
        if (item.kind == CTLTEXTML_ITEM_TEXT) {
            std::string run;
            for (uint32_t i = 0; i < item.length; ++i) run += static_cast<char>(item.text[i]);
            out.push_back("T:" + run);
        } else {
            char b[16];
            std::snprintf(b, sizeof b, "G:%X", item.tag);
            out.push_back(b);
        }
    }
    return out;
}

TEST_F(CtlTextMlParseTest, ScannerSplitsRunsTagsAndQuotes) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Scan(u"a<b>b</b>c"), (V{"T:a", "G:40000006", "T:b", "G:C0000006", "T:c"}));
    // The count makes the next three characters a literal run of their own, so "<b>" comes out as
    // text. Without a count the whole rest is quoted, and a count of 9 with two characters left
    // takes just those two.
    EXPECT_EQ(Scan(u"<quote=3><b>x"), (V{"G:4", "T:<b>", "T:x"}));
    EXPECT_EQ(Scan(u"<quote>a<b>c"), (V{"G:4", "T:a<b>c"}));
    EXPECT_EQ(Scan(u"<quote=9>ab"), (V{"G:4", "T:ab"}));
    EXPECT_TRUE(Lines().empty());
    // Both unknown tags vanish from the items and log one line each, the second even though the
    // text ends before its '>'.
    EXPECT_EQ(Scan(u"x<zap y>z<q"), (V{"T:x", "T:z"}));
    EXPECT_EQ(Lines().size(), 2u);
    EXPECT_TRUE(
        Logged("CtlTextMl::Markup() ERROR: Invalid tag name detected. Context: \"<zap y>\""));
    // A known tag still counts when the text ends before its '>'.
    EXPECT_EQ(Scan(u"<b"), (V{"G:40000006"}));
}

TEST_F(CtlTextMlParseTest, StackGivesTheStyle) {
    const CtlTextMlStyle def{0, 0xFF64BEEB, 256, 0xFF78D2FF, 0, 0, ~0u, 0, 0};
    // Builds an entry from the text that would follow the tag's name; a lone ">" gives an entry
    // with no parameters.
    auto entry = [](uint32_t tag, const char16_t* params) {
        CtlTextMlStackEntry e{tag, {}};
        const char16_t* c = params;
        CtlTextMl::ConvertParamSeries(&c, &e.params);
        return e;
    };
    const CtlTextMlStackEntry stack[] = {
        entry(CTLTEXTML_TAG_A, u"=7 color=#F0E01E>"),
        entry(CTLTEXTML_TAG_B, u">"),
        entry(CTLTEXTML_TAG_C, u"=@Warning>"),
        entry(CTLTEXTML_TAG_FONT, u"=2>"),
        entry(CTLTEXTML_TAG_INDENT, u">"),
        entry(CTLTEXTML_TAG_LI, u">"),
        entry(CTLTEXTML_TAG_U, u">"),
        entry(CTLTEXTML_TAG_S, u">"),
    };
    const CtlTextMlStyle s = CtlTextMl::ApplyStack(def, stack, 8);
    EXPECT_EQ(s.inLink, 1u);
    EXPECT_EQ(s.linkId, 7u);
    EXPECT_EQ(s.linkColor, 0xFFF0E01Eu);
    // Each channel raised by 30 and held at 255: F0+1E=10E -> FF, E0+1E=FE, 1E+1E=3C.
    EXPECT_EQ(s.hoverColor, 0xFFFFFE3Cu);
    EXPECT_EQ(s.linkStyle, 256u);
    // 0x181 is 0x100 + 0x80 + 0x01: three flags for the three open tags b, u and s.
    EXPECT_EQ(s.runFlags, 0x181u);
    EXPECT_EQ(s.textColor, 0xFFED0002u);
    EXPECT_EQ(s.fontIndex, 2u);
    // The indent and li entries together give two levels.
    EXPECT_EQ(s.indent, 2u);

    // The same tags without their main values: the link id and the font index become ~0u, the
    // colour tag gives white, and the link colour stays the default. A hoverColor that is given is
    // used as it is, not worked out from the link colour.
    const CtlTextMlStackEntry bare[] = {entry(CTLTEXTML_TAG_A, u"hoverColor=#000001>"),
                                        entry(CTLTEXTML_TAG_C, u">"),
                                        entry(CTLTEXTML_TAG_FONT, u">")};
    const CtlTextMlStyle b = CtlTextMl::ApplyStack(def, bare, 3);
    EXPECT_EQ(b.linkId, ~0u);
    EXPECT_EQ(b.linkColor, 0xFF64BEEBu);
    EXPECT_EQ(b.hoverColor, 0xFF000001u);
    EXPECT_EQ(b.textColor, 0xFFFFFFFFu);
    EXPECT_EQ(b.fontIndex, ~0u);
    // An empty stack may be null. The text colour is then 0, which differs from the white that a
    // bare <c> gives.
    const CtlTextMlStyle none = CtlTextMl::ApplyStack(def, nullptr, 0);
    EXPECT_EQ(none.inLink, 0u);
    EXPECT_EQ(none.textColor, 0u);
}

}  // namespace

namespace {

// Plays the archive lookup: 1337 is the one file id that exists.
bool pOnly1337(uint32_t fileId) { return fileId == 1337; }

class CtlTextMlImageTest : public CtlTextMlParseTest {
protected:
    // Parses the tag text after "<img" and checks it against three images.
    static bool Check(const char16_t* tag, CtlTextMlParams* out) {
        // Scanning the real tag fills the parameters as in normal use. With three images the valid
        // indices are 0 to 2, and the tag text is passed along as the context for reports. EXPECT
        // is used because ASSERT needs a function that returns void.
        CtlTextMlScanner s(tag);
        CtlTextMlItem item;
        EXPECT_TRUE(s.Next(&item));
        EXPECT_EQ(item.tag, CTLTEXTML_TAG_IMG);
        return CtlTextMl::MarkupTagImage(item.params, 3, pOnly1337, tag, out);
    }
};

TEST_F(CtlTextMlImageTest, FaultsAreLoggedAndTheImageSkipped) {
    struct Case {
        const char16_t* tag;
        const char* message;
    };
    // fileId=0 is reported as a file that does not exist, not as a missing id, because the
    // parameter was given. A zero in either dimension is refused, for artSize as well as for size.
    const Case cases[] = {
        {u"<img=5 size=(16,16)>",
         "CtlTextMl::MarkupTagImage() ERROR: The image index of an image tag is 5, but only 3 "
         "image filenames have been specified (max image index = 2). Context: \"<img=5 "
         "size=(16,16)>\"."},
        {u"<img fileId=0 size=(16,16)>",
         "CtlTextMl::MarkupTagImage() ERROR: The image file specified using file ID 0 does not "
         "exist in this client's archive."},
        {u"<img fileId=99 size=(16,16)>",
         "CtlTextMl::MarkupTagImage() ERROR: The image file specified using file ID 99 does not"},
        {u"<img size=(16,16)>",
         "CtlTextMl::MarkupTagImage() ERROR: Either the image index or file ID of an image tag "
         "must be specified."},
        {u"<img=1>",
         "CtlTextMl::MarkupTagImage() ERROR: The placement size of an image tag must be "
         "specified."},
        {u"<img=1 size=(16,0)>",
         "CtlTextMl::MarkupTagImage() ERROR: All size parameters must have dimensions greater"},
        {u"<img=1 size=(16,16) artSize=(0,4)>",
         "CtlTextMl::MarkupTagImage() ERROR: All size parameters must have dimensions greater"},
    };
    for (const Case& c : cases) {
        // Without this, a message from an earlier case could satisfy the check.
        Lines().clear();
        CtlTextMlParams out;
        EXPECT_FALSE(Check(c.tag, &out)) << c.message;
        EXPECT_TRUE(Logged(c.message)) << c.message;
    }
}

TEST_F(CtlTextMlImageTest, DefaultsAndWarnings) {
    CtlTextMlParams out;
    ASSERT_TRUE(Check(u"<img=2 size=(16,8)>", &out));
    EXPECT_TRUE(Lines().empty());
    // 2 is left, the alignment when none is given. The art and view sizes both come out as the
    // placement size, 16 x 8, and text flow is on.
    EXPECT_EQ(out.halign, 2u);
    EXPECT_EQ(out.artSize[0], 16.f);
    EXPECT_EQ(out.artSize[1], 8.f);
    EXPECT_EQ(out.viewSize[0], 16.f);
    EXPECT_EQ(out.viewSize[1], 8.f);
    EXPECT_EQ(out.viewPos[0], 0.f);
    EXPECT_EQ(out.textFlow, 1u);
    EXPECT_EQ(out.consumeV, 0u);
    EXPECT_EQ(out.value, 2u);

    // Warnings do not reject the image: the call still succeeds and the line is just logged.
    ASSERT_TRUE(Check(u"<img fileId=1337 size=(4,4) viewSize=(2,2)>", &out));
    EXPECT_TRUE(
        Logged("CtlTextMl::MarkupTagImage() WARNING: It does not make sense to specify a "
               "view size without also specifying the artwork size."));
    Lines().clear();
    // The index wins over a file id that does not even exist.
    ASSERT_TRUE(Check(u"<img=0 fileId=5 size=(4,4) halign=center textFlow=0>", &out));
    EXPECT_TRUE(
        Logged("CtlTextMl::MarkupTagImage() WARNING: It does not make sense to specify "
               "both an image index and a file ID. Only one will be used."));
    // The value 0 is the image index from "<img=0". The given textFlow=0 also holds against its
    // default of 1.
    EXPECT_EQ(out.value, 0u);
    EXPECT_EQ(out.halign, 1u);
    EXPECT_EQ(out.textFlow, 0u);
}

}  // namespace

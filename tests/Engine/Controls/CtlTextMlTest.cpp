// Rich text control: markup runs drawn with their styles, line breaks, link
// buttons and their notification, the link list of the link-list style, the
// decoded and encoded copies and measuring. The test font's lines are 16
// units high (advance 18); a run of n letters is 8 n - 1 units wide, and a
// bold letter alone 6 + 1 + 1 = 8 (its outline unit and the bold one).

#include "Engine/Controls/CtlTextMl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "CtlTestUtil.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlTextBtn.h"
#include "Engine/frame/FrTree.h"

namespace {

class TextMlTest : public ControlTextTest {
protected:
    // A control of w x h showing the decoded string s as text id `id`.
    FrameId MakeText(const std::u16string& s, float w, float h, uint32_t id = 1) {
        FrameId t = Make(CtlTextMlProc, 0, w, h, reinterpret_cast<FrWord>(TextEncodeId(id)));
        std::vector<std::u16string> strings(id + 1, u"-");
        strings[id] = s;
        Strings(strings);
        Decode();
        return t;
    }
    struct Drawn {
        std::u16string text;
        float x, y;
        uint32_t colour;
        uint32_t flags;
    };
    static std::vector<Drawn> Draw() {
        FontLog().models.clear();
        Paint();
        std::vector<Drawn> out;
        for (const FakeTextModel& m : FontLog().models)
            out.push_back({m.text, m.origin[0], m.origin[1], m.colour, m.flags});
        return out;
    }
    static std::vector<FrameId> Children(FrameId f) {
        std::vector<FrameId> out;
        for (FrameId c = FrGetRelative(f, FR_REL_FIRST_CREATED, 0); c;
             c = FrGetRelative(f, FR_REL_NEXT_CREATED, c))
            out.push_back(c);
        return out;
    }
};

TEST_F(TextMlTest, RunsTakeTheStyleOfTheirTags) {
    FrameId t = MakeText(u"a<b>b</b></b>c<c=#ff0000>red</c><c=@Warning>w</c>", 200, 100);
    EXPECT_EQ(CtlNotesJoin(), "9:0");
    const std::vector<Drawn> d = Draw();
    ASSERT_EQ(d.size(), 5u);
    // Each run starts where the one before it ends: "a" 7, bold "b" 8, "c" 7,
    // "red" 23.
    const char16_t* texts[] = {u"a", u"b", u"c", u"red", u"w"};
    const float xs[] = {0, 7, 7 + 8, 15 + 7, 22 + 23};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(d[i].text, texts[i]);
        EXPECT_FLOAT_EQ(d[i].x, xs[i]) << i;
        EXPECT_FLOAT_EQ(d[i].y, 84) << i;
    }
    EXPECT_EQ(d[0].colour, 0xFFFFFFFFu);  // the style's white
    EXPECT_NE(d[1].flags & 1, 0u);        // bold
    EXPECT_EQ(d[2].flags & 1, 0u);        // the stray </b> changed nothing
    EXPECT_EQ(d[3].colour, 0xFFFF0000u);
    EXPECT_EQ(d[4].colour, 0xFFED0002u);
    FrDestroy(t);
}

TEST_F(TextMlTest, QuotedMarkupIsShownAsItIs) {
    MakeText(u"<quote=3><b>x", 200, 100);
    const std::vector<Drawn> q = Draw();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].text, u"<b>");
    EXPECT_EQ(q[1].text, u"x");
    EXPECT_EQ(q[1].flags & 1, 0u);
}

TEST_F(TextMlTest, BreaksMoveDownByTheirLineAdvances) {
    FrameId t = MakeText(u"x<br>y<brx>z<p>w", 200, 100);
    const std::vector<Drawn> d = Draw();
    ASSERT_EQ(d.size(), 4u);
    // Tops 100, 82, 82 - 27 = 55, 55 - 36 = 19; a line is 16 high.
    const float ys[] = {84, 66, 39, 3};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(d[i].x, 0) << i;
        EXPECT_FLOAT_EQ(d[i].y, ys[i]) << i;
    }
    const FrSize s = Measure(t, 200, 100);
    EXPECT_FLOAT_EQ(s.width, 7);  // one letter a line
    EXPECT_FLOAT_EQ(s.height, 100 - 3);
}

TEST_F(TextMlTest, LinkPiecesBecomeButtonsThatNotifyTheirId) {
    // "go far" is 15 + 4 + 1 + 23 = 43 units: in 30 units it wraps after "go".
    FrameId t = MakeText(u"<a=7>go far</a>", 30, 100);
    CtlNotesJoin();
    Paint();
    const std::vector<FrameId> kids = Children(t);
    ASSERT_EQ(kids.size(), 2u);
    char16_t text[8];
    for (FrameId b : kids) {
        EXPECT_EQ(FrGetChildId(b), 2u);
        EXPECT_EQ(FrGetUserData(b), 7u);
    }
    CtlTextBtnGetText(kids[0], text, 8);
    EXPECT_EQ(std::u16string(text), u"go");
    CtlTextBtnGetText(kids[1], text, 8);
    EXPECT_EQ(std::u16string(text), u"far");
    for (FrameId b : kids) {
        FrNotifyParent(b, CTLTEXTBTN_NOTIFY_CLICKED, 0, 0);
        EXPECT_EQ(CtlNotesJoin(), "7:7");
    }
    // The link's text, piece by piece, cut to the buffer.
    CtlTextMlLinkTextMsg q{7, 8};
    FrSendMsg(t, CTLTEXTML_GETLINKTEXT, reinterpret_cast<FrWord>(&q),
              reinterpret_cast<FrWord>(text));
    EXPECT_EQ(std::u16string(text), u"gofar");
    q.size = 3;
    FrSendMsg(t, CTLTEXTML_GETLINKTEXT, reinterpret_cast<FrWord>(&q),
              reinterpret_cast<FrWord>(text));
    EXPECT_EQ(std::u16string(text), u"go");
    // Link text is not drawn by the control itself.
    FontLog().models.clear();
    FrInvalidateLayers(t, 1u << 6);
    FrContentPass(0.016f);
    for (const FakeTextModel& m : FontLog().models) EXPECT_NE(m.text, u"far");
}

std::vector<std::string>& LinkNotes() {
    static std::vector<std::string> notes;
    return notes;
}

uint32_t LinkParent(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->code == CTLTEXTML_NOTIFY_LINKS) {
            const auto* all = reinterpret_cast<const CtlTextMlLinks*>(n->word1);
            for (uint32_t i = 0; i < all->count; ++i) {
                std::string s = std::to_string(all->links[i].linkId) + "=";
                for (const char16_t* c = all->links[i].text.Data(); *c; ++c)
                    s += static_cast<char>(*c);
                LinkNotes().push_back(s);
            }
        }
    }
    return FrDefProc(msg, w, l);
}

TEST_F(TextMlTest, LinkListStyleReportsLinksInsteadOfShowingThem) {
    LinkNotes().clear();
    FrameId parent = FrCreate(0, 0, 1, LinkParent, 0, nullptr);
    FrSetPosition(parent, FrPoint{0, 0}, FrSize{400, 400});
    FrameId t = FrCreate(parent, CTLTEXTML_STYLE_LINKLIST, 1, CtlTextMlProc,
                         reinterpret_cast<FrWord>(TextEncodeId(1)), nullptr);
    FrSetPosition(t, FrPoint{0, 0}, FrSize{200, 100});
    Strings({u"s0", u"x<a=3>one</a><a>two</a>"});
    Decode();
    EXPECT_EQ(LinkNotes(), (std::vector<std::string>{"3=one", "4294967295=two"}));
    const std::vector<Drawn> d = Draw();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].text, u"x");
    EXPECT_TRUE(Children(t).empty());
    FrDestroy(parent);
}

uint32_t Rewriter(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->code == CTLTEXTML_NOTIFY_DECODED) {
            auto* copy = reinterpret_cast<Array<char16_t>*>(n->word1);
            EXPECT_EQ(std::u16string(copy->Data()), u"ab");
            copy->Clear();
            copy->Append(u"<b>new", 7);
        }
        if (n->code >= 6) CtlNotes().push_back(std::to_string(n->code));
    }
    return FrDefProc(msg, w, l);
}

TEST_F(TextMlTest, NotifiedParentMayRewriteTheDecodedString) {
    FrameId parent = FrCreate(0, 0, 1, Rewriter, 0, nullptr);
    FrSetPosition(parent, FrPoint{0, 0}, FrSize{400, 400});
    FrameId t = FrCreate(parent, 0, 1, CtlTextMlProc, 0, nullptr);
    FrSetPosition(t, FrPoint{0, 0}, FrSize{200, 100});
    FrSendMsg(t, CTLTEXTML_SETNOTIFY, 1, 0);
    CtlTextMlSetText(t, TextEncodeId(1));
    Strings({u"s0", u"ab"});
    Decode();
    EXPECT_EQ(CtlNotesJoin(), "8 9");
    Array<char16_t> a;
    CtlTextMlMsg66(t, &a);
    EXPECT_EQ(std::u16string(a.Data()), u"<b>new");
    const std::vector<Drawn> d = Draw();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].text, u"new");
    EXPECT_NE(d[0].flags & 1, 0u);
    // Message 64 decodes the same text again (and the parent rewrites it again).
    CtlSend64(t);
    Decode();
    EXPECT_EQ(CtlNotesJoin(), "8 9");
    // Without the notify flag, message 64 does nothing.
    FrSendMsg(t, CTLTEXTML_SETNOTIFY, 0, 0);
    CtlSend64(t);
    Decode();
    EXPECT_EQ(CtlNotesJoin(), "");
    a.Free();
    FrDestroy(parent);
}

TEST_F(TextMlTest, ImagesOfTheImageListArePlacedAsChildren) {
    FrameId t = Make(CtlTextMlProc, 0, 200, 100);
    FakeAddFile(u"a.tga");
    FakeAddFile(u"b.tga");
    const char16_t* names[] = {u"a.tga", u"b.tga"};
    CtlTextMlImagesMsg q{TextEncodeId(1), 2, names};
    FrSendMsg(t, CTLTEXTML_SETTEXTIMAGES, reinterpret_cast<FrWord>(&q), 0);
    Strings({u"s0",
             u"x<img=1 size=(20,10) halign=right>y<img=5 size=(4,4)><a=3><img=0 "
             u"size=(8,8)></a>"});
    Decode();
    const std::vector<Drawn> d = Draw();
    ASSERT_EQ(d.size(), 2u);
    // "x" on the first line; the image starts a new line (top 82, 10 high) at
    // the right edge; "y" flows beside it on that line.
    EXPECT_FLOAT_EQ(d[1].x, 0);
    EXPECT_FLOAT_EQ(d[1].y, 82 - 16);
    const std::vector<FrameId> kids = Children(t);
    ASSERT_EQ(kids.size(), 2u);  // index 5 of two images is skipped
    FrPoint pos;
    FrSize size;
    FrGetGeometry(kids[0], &pos, &size, nullptr, nullptr);
    EXPECT_EQ(FrGetChildId(kids[0]), 0u);
    EXPECT_FLOAT_EQ(pos.x, 180);  // right-aligned in the control
    EXPECT_FLOAT_EQ(pos.y, 72);
    EXPECT_FLOAT_EQ(size.width, 20);
    EXPECT_FLOAT_EQ(size.height, 10);
    // A linked image notifies the link id when the mouse goes down on it.
    EXPECT_EQ(FrGetChildId(kids[1]), 1u);
    EXPECT_EQ(FrGetUserData(kids[1]), 3u);
    CtlNotesJoin();
    FrNotifyParent(kids[1], 7, 0, 0);
    EXPECT_EQ(CtlNotesJoin(), "7:3");
}

// Images named by archive file id: one the default archive holds is placed
// (its texture loaded from the file's archive name); one the archive lacks,
// and any while no archive is open, fails with the file error.
TEST_F(TextMlTest, ImagesByFileIdComeFromTheArchive) {
    char16_t name[8];
    FileMakeName(1337, name);
    FakeAddFile(name);
    const char16_t* text = u"<img fileId=1337 size=(8,8)><img fileId=1338 size=(8,8)>";
    const std::string missing1337 = "file ID 1337 does not exist";
    const std::string missing1338 = "file ID 1338 does not exist";
    TakeLog();
    FrameId none = MakeText(text, 200, 100, 1);
    Draw();
    EXPECT_TRUE(Children(none).empty());
    std::string log = TakeLog();
    EXPECT_NE(log.find(missing1337), std::string::npos);
    EXPECT_NE(log.find(missing1338), std::string::npos);
    FrDestroy(none);

    HArchive archive = FileArchiveAttach(FileMemArchiveCreate());
    FileArchiveSetDefault(archive);
    HFile f = FileOpenStream(nullptr, 1337, 0, FILE_FLAG_WRITE, nullptr);
    ASSERT_NE(f, nullptr);
    const uint8_t byte = 1;
    EXPECT_EQ(FileWrite(f, &byte, 1), 1u);
    HandleClose(f);
    FrameId t = MakeText(text, 200, 100, 1);
    Draw();
    const std::vector<FrameId> kids = Children(t);
    ASSERT_EQ(kids.size(), 1u);
    FrPoint pos;
    FrSize size;
    FrGetGeometry(kids[0], &pos, &size, nullptr, nullptr);
    EXPECT_FLOAT_EQ(size.width, 8);
    EXPECT_FLOAT_EQ(size.height, 8);
    log = TakeLog();
    EXPECT_EQ(log.find(missing1337), std::string::npos);
    EXPECT_NE(log.find(missing1338), std::string::npos);
    FrDestroy(t);
    FileArchiveSetDefault(nullptr);
    HandleClose(archive);
}

TEST_F(TextMlTest, TextFlowsBesideASideImageUntilItPassesIt) {
    FakeAddFile(u"a.tga");
    const char16_t* names[] = {u"a.tga"};
    struct Case {
        const char16_t* text;
        float xs[3];
        float ys[3];
    } cases[] = {
        // A 20 x 30 image at the top left of a 60-unit control; words are 31
        // wide (two with their space 67), so one fits beside it per line. Past its lower edge (70)
        // the
        // text regains the full width...
        {u"<img=0 size=(20,30)>aaaa bbbb cccc", {20, 20, 0}, {84, 66, 48}},
        // ...unless textFlow=0 keeps the column,
        {u"<img=0 size=(20,30) textFlow=0>aaaa bbbb cccc", {20, 20, 20}, {84, 66, 48}},
        // and consumeV puts the text below the image at once.
        {u"<img=0 size=(20,30) consumeV=1>aaaa bbbb cccc", {0, 0, 0}, {54, 36, 18}},
    };
    for (const Case& c : cases) {
        FrameId t = Make(CtlTextMlProc, 0, 60, 100);
        const uint32_t id = static_cast<uint32_t>(&c - cases) + 1;
        CtlTextMlImagesMsg q{TextEncodeId(id), 1, names};
        FrSendMsg(t, CTLTEXTML_SETTEXTIMAGES, reinterpret_cast<FrWord>(&q), 0);
        if (id == 1) Strings({u"-", cases[0].text, cases[1].text, cases[2].text});
        Decode();
        const std::vector<Drawn> d = Draw();
        ASSERT_EQ(d.size(), 3u) << id;
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(d[i].x, c.xs[i]) << id << ":" << i;
            EXPECT_FLOAT_EQ(d[i].y, c.ys[i]) << id << ":" << i;
        }
        FrDestroy(t);
    }
}

TEST_F(TextMlTest, ListItemsIndentAndShowTheSharedBullet) {
    FakeAddFile(u"dot.tga");
    const float size[2] = {16, 16}, pos[2] = {0, 0}, view[2] = {1, 1}, offset[2] = {0, 3};
    CtlTextMlSetBullet(u"dot.tga", size, pos, view, offset);
    FrameId t = MakeText(u"a<li>b</li>c", 200, 100);
    const std::vector<Drawn> d = Draw();
    ASSERT_EQ(d.size(), 3u);
    // The item starts a line indented by 3 line heights (48); "c" follows
    // it, after the 7 units of "b".
    EXPECT_FLOAT_EQ(d[1].x, 48);
    EXPECT_FLOAT_EQ(d[1].y, 84 - 18);
    EXPECT_FLOAT_EQ(d[2].x, 48 + 7);
    const std::vector<FrameId> kids = Children(t);
    ASSERT_EQ(kids.size(), 1u);
    FrPoint p;
    FrSize s;
    FrGetGeometry(kids[0], &p, &s, nullptr, nullptr);
    // Right edge half a line (8) left of 48; top 3 below the line's top (82).
    EXPECT_FLOAT_EQ(p.x, 48 - 8 - 16);
    EXPECT_FLOAT_EQ(p.y, 82 - 3 - 16);
    CtlTextMlSetBullet(nullptr, nullptr, nullptr, nullptr, nullptr);
    FrInvalidateLayout(t);
    Paint();
    EXPECT_TRUE(Children(t).empty());
}

TEST_F(TextMlTest, DecodedAndEncodedCopies) {
    FrameId t = Make(CtlTextMlProc, 0, 100, 100);
    Array<char16_t> a;
    a.Append(u'q');
    CtlTextMlMsg66(t, &a);
    EXPECT_EQ(std::u16string(a.Data(), a.Count()), std::u16string(1, 0));
    FrSendMsg(t, CTLTEXTML_GETENCODED, 0, reinterpret_cast<FrWord>(&a));
    EXPECT_EQ(a.Count(), 0u);
    EXPECT_FLOAT_EQ(Measure(t).width, 0);
    CtlTextMlSetText(t, TextEncodeId(2));
    CtlTextMlMsg66(t, &a);
    EXPECT_EQ(std::u16string(a.Data(), a.Count()), std::u16string(1, 0));  // still decoding
    Strings({u"s0", u"s1", u"ab<b>c"});
    Decode();
    CtlTextMlMsg66(t, &a);
    EXPECT_EQ(std::u16string(a.Data()), u"ab<b>c");
    FrSendMsg(t, CTLTEXTML_GETENCODED, 0, reinterpret_cast<FrWord>(&a));
    const std::u16string enc(TextEncodeId(2));
    EXPECT_EQ(std::u16string(a.Data(), a.Count()), std::u16string(enc.c_str(), enc.size() + 1));
    EXPECT_FLOAT_EQ(Measure(t).width, 15 + 8);  // "ab" and the bold "c"
    EXPECT_FLOAT_EQ(Measure(t).height, 16);
    a.Free();
}

}  // namespace

// The book window over a game connection to the loopback peer: the page
// texts the peer sends (0x13C) appear on their page, and the page put into
// the book reaches the peer as game message 108; damaged texts are dropped.
#include "BkFixture.h"

#include <string>

#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "GamePeerFixture.h"
#include "Products/Zv/Bk/BkArt.h"
#include "Products/Zv/Bk/BkBook.h"
#include "Products/Zv/Bk/BkMain.h"
#include "Products/Zv/Bk/BkText.h"
#include "TsSvcGame.h"

namespace {

using namespace bkfix;

const uint8_t kBkPeerSeed[20] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4};
const uint8_t kBkPeerKey[20] = {7, 7,  1,  2,  3,  4,  5,  6,  7,  8,
                                9, 10, 11, 12, 13, 14, 15, 16, 17, 18};

class CBkPeerLink : public gamepeer::CGamePeerTest {
public:
    void TestBody() override {}
    void Open(CTsMsgServer& server) { Connect(server, kBkPeerSeed, kBkPeerKey); }
    void Close() { TearDown(); }
    void Flush() { ToPeer(); }
};

class BkPeerTest : public CBookTest {
protected:
    void SetUp() override {
        CBookTest::SetUp();
        CharMsgSetSender(nullptr);  // the requests go to the peer
        ItCliRegister();
        ASSERT_NO_FATAL_FAILURE(link.Open(server));
    }
    void TearDown() override {
        link.Close();
        CBookTest::TearDown();
    }
    uint32_t ToClient(const std::vector<uint8_t>& message) {
        server.SendPacked(message.data(), uint32_t(message.size()));
        std::vector<uint8_t> in = server.TakeOutput();
        return MsgConnReceive(gamepeer::Conn(), in.data(), uint32_t(in.size()), nullptr);
    }
    static std::u16string Encoded(uint32_t textId) { return std::u16string(TextEncodeId(textId)); }
    static std::u16string PlainOf(const Array<char16_t>& a) {
        std::u16string s;
        for (uint32_t i = 0; i < a.Count() && a[i]; ++i) s += a[i];
        return s;
    }
    CTsMsgServer server{TsSvcGameProtocol(), kTsServerGenerator, kTsServerPrime, gamepeer::kSecret,
                        sizeof(gamepeer::kSecret)};
    CBkPeerLink link;
};

TEST_F(BkPeerTest, PageFromThePeerAppearsOnItsPage) {
    Strings({u"Harbour Lore", u"The tide turns twice a day.", u"Lost page"});
    // Page 4 (index 3) of book 0: title A and body C; page 2 (index 1) only the missing title B.
    const std::u16string page4[4] = {Encoded(0), u"", Encoded(1), u""};
    const std::u16string page2[4] = {u"", Encoded(2), u"", u""};
    ASSERT_EQ(ToClient(TsSvcBookPage(kPaged, 3, page4)), 1u);
    ASSERT_EQ(ToClient(TsSvcBookPage(kPaged, 1, page2)), 1u);
    // Page 5's texts are not encoded texts (plain characters): they never reach the controls.
    const std::u16string damaged[4] = {u"abc", u"", u"abc", u""};
    ASSERT_EQ(ToClient(TsSvcBookPage(kPaged, 4, damaged)), 1u);
    // A page of a book index past the table and one past the pages are dropped.
    ASSERT_EQ(ToClient(TsSvcBookPage(40, 0, page4)), 1u);
    ASSERT_EQ(ToClient(TsSvcBookPage(kPaged, 30, page4)), 1u);

    SetItem(kBookItem, 40, kPaged, 0x18);  // pages 4 and 5 present
    const FrameId w = Make(BkMain, 0, 512, 450);
    const uint32_t rec[2] = {kBookItem, 0};
    FrSendMsg(w, BK_MAIN_OPEN, reinterpret_cast<FrWord>(rec), 0);
    const FrameId book = FrGetChild(w, 0);
    BkBookTick(book, 0);
    FrNotifyParent(FrGetChild(book, BK_BOOK_CHILD_SPREAD_A), 13, 4, 0);
    BkPageTurn* t = const_cast<BkPageTurn*>(BkBookGetTurn(book));
    for (int i = 0; i < 500 && (t->current != 4 || t->pos != t->targetPos); ++i)
        BkBookTick(book, 0.016f);
    ASSERT_EQ(t->current, 4u);
    FrameId spread = 0;
    for (uint32_t s : {0u, 1u})
        if (BkSpreadGetSpread(FrGetChild(book, s)) == 4) spread = FrGetChild(book, s);
    ASSERT_NE(spread, 0u);
    const FrameId right = FrGetChild(FrGetChild(spread, BK_SPREAD_CHILD_RIGHT), 0);
    Decode();
    Array<char16_t> out;
    CtlTextGetPlain(FrGetChild(right, BK_RIGHT_CHILD_TITLE), &out);
    EXPECT_EQ(PlainOf(out), u"Harbour Lore");
    const FrameId body = BkViewContent(FrGetChild(right, BK_RIGHT_CHILD_BODY));
    CtlTextMlMsg66(body, &out);
    EXPECT_EQ(PlainOf(out), u"The tide turns twice a day.");
    EXPECT_TRUE(FrIsShown(FrGetChild(right, BK_RIGHT_CHILD_BODY)));

    // Page 2 is missing: its title is B; its body never came, so no body view.
    FrSendMsg(right, BK_TEXT_SHOW_PAGE, 2, 0);
    Decode();
    CtlTextGetPlain(FrGetChild(right, BK_RIGHT_CHILD_TITLE), &out);
    EXPECT_EQ(PlainOf(out), u"Lost page");
    EXPECT_FALSE(FrIsShown(FrGetChild(right, BK_RIGHT_CHILD_BODY)));

    FrSendMsg(right, BK_TEXT_SHOW_PAGE, 5, 0);
    Decode();
    EXPECT_FALSE(FrIsShown(FrGetChild(right, BK_RIGHT_CHILD_TITLE)));
    EXPECT_FALSE(FrIsShown(FrGetChild(right, BK_RIGHT_CHILD_BODY)));

    // Page 3's held item goes in: the peer decodes 108 {book, page item, index 2}.
    FrNotifyParent(book, 9, 3, 0);
    link.Flush();
    ASSERT_EQ(server.received.size(), 1u);
    const auto& m = server.received[0];
    ASSERT_EQ(m.size(), 16u);
    EXPECT_EQ(TsWord(m, 0), 108u);
    EXPECT_EQ(TsWord(m, 4), kBookItem);
    EXPECT_EQ(TsWord(m, 8), kPageItem3);
    EXPECT_EQ(TsWord(m, 12), 2u);
}

}  // namespace

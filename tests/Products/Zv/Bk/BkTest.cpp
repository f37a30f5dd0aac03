// The book windows: the page-turn rules (release thresholds, corner clicks,
// jumps, the spring), the spread geometry of a turning leaf, the open-book
// queries, the contents split, the collection grid, and the book window's
// requests and its handling of what the server sends.
#include "BkFixture.h"

#include <cmath>
#include <string>

#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrCursor.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Bk/BkArt.h"
#include "Products/Zv/Bk/BkBook.h"
#include "Products/Zv/Bk/BkButton.h"
#include "Products/Zv/Bk/BkCollection.h"
#include "Products/Zv/Bk/BkMain.h"
#include "Products/Zv/Bk/BkNote.h"
#include "Products/Zv/Bk/BkPage.h"
#include "Products/Zv/Bk/BkScroll.h"
#include "Products/Zv/Bk/BkTocCipher.h"
#include "Products/Zv/Bk/BkText.h"
#include "Products/Zv/Bk/BkToc.h"
#include "Products/Zv/Bk/BkUtil.h"

namespace {

using namespace bkfix;

// A book at rest on spread s of count spreads.
BkPageTurn pBkAt(uint32_t s, uint32_t count) {
    BkPageTurn t = BkTurnInit(count);
    BkTurnGoTo(&t, s, 1);
    return t;
}

// Steps until the leaf settles; the sounds of the leaves started on the way.
std::vector<uint32_t> pBkSettle(BkPageTurn* t, uint32_t* leaves = nullptr) {
    std::vector<uint32_t> sounds;
    for (int i = 0; i < 2000 && (t->target != t->current || t->pos != t->targetPos); ++i) {
        const uint32_t before = t->current;
        const uint32_t s = BkTurnStep(t, 0.016f);
        if (s != BK_SOUND_NONE) sounds.push_back(s);
        if (leaves && t->current != before) ++*leaves;
    }
    return sounds;
}

TEST(BkTurnTest, ReleaseCompletesPastTheThresholdsOrOnTheSameCorner) {
    struct Case {
        uint32_t from;
        float grabX, grabY, releaseX, releaseY;
        uint32_t target;
        float targetPos;
    };
    // Spread 5 of 10. Forward turns complete below x = 332.8, backward ones
    // above 179.2 (512 x 0.65 and 0.35); a press and release on the same
    // corner turns without moving; a half pressed and released in place falls back.
    const Case cases[] = {
        {5, 400, 200, 332.8f, 200, 5, 512},  // forward at the limit: falls back to the right
        {5, 400, 200, 332.7f, 200, 6, 0},    // just inside: turns
        {5, 100, 200, 179.2f, 200, 5, 0},    // backward at the limit: falls back to the left
        {5, 100, 200, 179.3f, 200, 4, 512},  // just past: turns
        {5, 480, 30, 480, 30, 6, 0},         // lower-right corner clicked
        {5, 30, 420, 30, 420, 4, 512},       // upper-left corner clicked
        {5, 400, 200, 400, 200, 5, 512},     // right half, no movement
        {5, 480, 30, 480, 200, 5, 512},      // corner pressed, released on the half
    };
    for (const Case& c : cases) {
        BkPageTurn t = pBkAt(c.from, 10);
        BkTurnGrab(&t, c.grabX, c.grabY, 1000);
        BkTurnDrag(&t, c.releaseX);
        BkTurnRelease(&t, c.releaseX, c.releaseY, 1500);
        EXPECT_EQ(t.target, c.target) << c.grabX << " -> " << c.releaseX;
        EXPECT_FLOAT_EQ(t.targetPos, c.targetPos) << c.grabX << " -> " << c.releaseX;
        EXPECT_EQ(t.grabRegion, BK_REGION_NONE);
    }
}

TEST(BkTurnTest, GrabsThatDoNothingAndTheReleaseSound) {
    // The left half of the contents and the right half of the last spread.
    BkPageTurn t = pBkAt(0, 10);
    BkTurnGrab(&t, 100, 200, 0);
    EXPECT_EQ(t.grabRegion, BK_REGION_NONE);
    t = pBkAt(9, 10);
    BkTurnGrab(&t, 400, 200, 0);
    EXPECT_EQ(t.grabRegion, BK_REGION_NONE);
    // A grab while the book turns to another spread is ignored.
    t = pBkAt(2, 10);
    BkTurnJump(&t, 4);
    BkTurnGrab(&t, 400, 200, 0);
    EXPECT_EQ(t.grabRegion, BK_REGION_NONE);
    // A completed turn within a second sounds as a turned page, later as a
    // leaf put down; so does one that falls back.
    t = pBkAt(2, 10);
    BkTurnGrab(&t, 400, 200, 1000);
    EXPECT_EQ(BkTurnRelease(&t, 100, 200, 2000), BK_SOUND_TURN);
    t = pBkAt(2, 10);
    BkTurnGrab(&t, 400, 200, 1000);
    EXPECT_EQ(BkTurnRelease(&t, 100, 200, 2001), BK_SOUND_DOWN);
    t = pBkAt(2, 10);
    BkTurnGrab(&t, 400, 200, 1000);
    EXPECT_EQ(BkTurnRelease(&t, 400, 200, 1100), BK_SOUND_DOWN);
    // A leaf that fell back can be taken again at once.
    BkTurnGrab(&t, 400, 200, 1200);
    EXPECT_EQ(t.grabRegion, 5u);
}

TEST(BkTurnTest, SpringStepAndMultiPageJumps) {
    // One step from 512 towards 0 with smoothing 0.15 s over 16 ms:
    // w = 2 / 0.15, x = w dt, e = 1 / (1 + x + x^2/2 + x^3/6),
    // pos = (512 + w 512 dt) e = 501.9174, velocity = -w (w 512 dt) e = -1176.656.
    BkPageTurn t = BkTurnInit(3);
    t.current = t.target = 0;
    t.pos = 512;
    BkTurnStep(&t, 0.016f);
    EXPECT_NEAR(t.pos, 501.9174f, 0.01f);
    EXPECT_NEAR(t.velocity, -1176.656f, 0.05f);

    // 0 -> 10: spread 7 at once, three leaves with the riffle and no further sound.
    t = pBkAt(0, 13);
    EXPECT_EQ(BkTurnJump(&t, 10), BK_SOUND_RIFFLE);
    EXPECT_EQ(t.current, 7u);
    EXPECT_EQ(t.next, 8u);
    EXPECT_EQ(t.direction, BK_DIR_FORWARD);
    uint32_t leaves = 0;
    EXPECT_TRUE(pBkSettle(&t, &leaves).empty());
    EXPECT_EQ(leaves, 3u);
    EXPECT_EQ(t.current, 10u);
    EXPECT_EQ(t.next, BK_SPREAD_NONE);
    // 10 -> 8 backward: two leaves, each with the page sound.
    EXPECT_EQ(BkTurnJump(&t, 8), BK_SOUND_TURN);
    EXPECT_EQ(t.current, 10u);
    EXPECT_EQ(t.next, 9u);
    const std::vector<uint32_t> sounds = pBkSettle(&t);
    EXPECT_EQ(sounds, std::vector<uint32_t>{BK_SOUND_TURN});  // the second leaf
    EXPECT_EQ(t.current, 8u);
    // 12 -> 1: spread 4 at once.
    t = pBkAt(12, 13);
    BkTurnJump(&t, 1);
    EXPECT_EQ(t.current, 4u);
    pBkSettle(&t);
    EXPECT_EQ(t.current, 1u);
}

TEST(BkTurnTest, FoldAlphaFadesAtBothEnds) {
    // (512 - (470 + 20)) / 64 near the right edge, (pos - 20) / 64 near the left.
    EXPECT_FLOAT_EQ(BkTurnFoldAlpha(470), 0.34375f);
    EXPECT_FLOAT_EQ(BkTurnFoldAlpha(100), 1.0f);
    EXPECT_FLOAT_EQ(BkTurnFoldAlpha(50), 0.46875f);
    EXPECT_FLOAT_EQ(BkTurnFoldAlpha(10), 0.0f);
    EXPECT_FLOAT_EQ(BkTurnFoldAlpha(500), 0.0f);
}

class BkTest : public CBookTest {
protected:
    FrameId OpenWindow(uint32_t item) {
        const FrameId w = Make(BkMain, 0, 512, 450);
        const uint32_t rec[2] = {item, 0};
        FrSendMsg(w, BK_MAIN_OPEN, reinterpret_cast<FrWord>(rec), 0);
        return w;
    }
    static std::string Plain(FrameId f) {
        if (!f) return "<none>";
        Array<char16_t> out;
        CtlTextGetPlain(f, &out);
        std::string s;
        for (uint32_t i = 0; i < out.Count() && out[i]; ++i) s += char(out[i]);
        return s;
    }
};

TEST_F(BkTest, PageQueriesOfTheOpenBook) {
    OpenContext(kBookItem, kPaged, 1u << 17 | 1u);
    EXPECT_EQ(BkUtilGetEntryCount(), 12u);
    BkPageInfo info;
    BkUtilGetPageInfo(0, &info);
    EXPECT_EQ(info.present, 1u);
    EXPECT_EQ(info.entry, nullptr);
    EXPECT_EQ(info.heldItem, 0u);
    EXPECT_EQ(info.record.text[0], nullptr);
    // Bit 17 marks page 18; page 3's item is held, page 1's is not.
    EXPECT_EQ(BkUtilIsPagePresent(18), 1u);
    EXPECT_EQ(BkUtilIsPagePresent(2), 0u);
    BkUtilGetPageInfo(3, &info);
    EXPECT_EQ(info.heldItem, kPageItem3);
    ASSERT_NE(info.entry, nullptr);
    EXPECT_EQ(info.entry->picture, kPicture3);
    EXPECT_EQ(BkUtilGetHeldPageItem(1), 0u);
    EXPECT_EQ(BkUtilGetItemPage(kPageItem3), 3u);
    EXPECT_EQ(BkUtilGetItemPage(kCollPage2), BK_PAGE_NONE);  // another book's page
    EXPECT_EQ(BkUtilGetItemPage(0x999), BK_PAGE_NONE);       // not known
    EXPECT_EQ(BkPageIndex(12), 11u);
    // Titles: a missing page shows B, else falls back to A, else none.
    const char16_t a[] = u"\x0103A", b[] = u"\x0103B";
    BkPageInfo t{};
    t.page = 2;
    t.record.text[0] = a;
    t.record.text[1] = b;
    EXPECT_EQ(BkUtilGetPageTitle(&t), b);
    t.present = 1;
    EXPECT_EQ(BkUtilGetPageTitle(&t), a);
    t.present = 0;
    t.record.text[1] = nullptr;
    EXPECT_EQ(BkUtilGetPageTitle(&t), a);
    t.record.text[0] = nullptr;
    EXPECT_EQ(BkUtilGetPageTitle(&t), nullptr);
    // A row without entries is the contents page alone.
    OpenContext(kCoveredItem, kCovered, 0);
    EXPECT_EQ(BkContextGet()->pageCount, 1u);
    EXPECT_EQ(BkUtilBitCount(0x3FFFF), 18u);
}

TEST_F(BkTest, WindowOpensSwitchesAndCloses) {
    const FrameId w = OpenWindow(kBookItem);
    const FrameId book = FrGetChild(w, 0);
    ASSERT_NE(book, 0u);
    EXPECT_TRUE(FrHasHandler(book, BkBook));
    EXPECT_EQ(BkContextGet()->pageCount, 13u);
    EXPECT_EQ(BkBookGetTurn(book)->current, 0u);
    // Turned to spread 4, another paged book opens in the same frame, at the contents.
    BkBookTick(book, 0);
    FrNotifyParent(FrGetChild(book, BK_BOOK_CHILD_SPREAD_A), 13, 4, 0);
    pBkSettle(const_cast<BkPageTurn*>(BkBookGetTurn(book)));
    EXPECT_EQ(BkBookGetTurn(book)->current, 4u);
    const uint32_t rec[2] = {kOtherBook, 0};
    FrSendMsg(w, BK_MAIN_OPEN, reinterpret_cast<FrWord>(rec), 0);
    EXPECT_EQ(FrGetChild(w, 0), book);
    EXPECT_EQ(BkContextGet()->item, kOtherBook);
    EXPECT_EQ(BkContextGet()->presentMask, 0x3u);
    EXPECT_EQ(BkBookGetTurn(book)->current, 0u);
    // A note replaces the book frame.
    const uint32_t note[2] = {kNoteItem, 0};
    FrSendMsg(w, BK_MAIN_OPEN, reinterpret_cast<FrWord>(note), 0);
    ASSERT_TRUE(FrHasHandler(FrGetChild(w, 0), BkNote));
    // Another item leaving a bag refreshes; the book item leaving closes.
    const uint32_t left[4] = {kInv, kPlainItem, 0, 7};
    FrBroadcast(BK_MAIN_EVENT_LEFT, reinterpret_cast<FrWord>(left), 0);
    ASSERT_TRUE(FrIsValid(w));
    const uint32_t gone[4] = {kInv, kNoteItem, 0, 2};
    FrBroadcast(BK_MAIN_EVENT_LEFT, reinterpret_cast<FrWord>(gone), 0);
    EXPECT_FALSE(FrIsValid(w));
    EXPECT_FALSE(BkContextExists());
    // Opening the open book again closes it; so does the server's close (sound 0).
    const FrameId again = OpenWindow(kBookItem);
    const uint32_t same[2] = {kBookItem, 0};
    FrSendMsg(again, BK_MAIN_OPEN, reinterpret_cast<FrWord>(same), 0);
    EXPECT_FALSE(FrIsValid(again));
    const FrameId third = OpenWindow(kBookItem);
    FrBroadcast(BK_MAIN_EVENT_CLOSE, 0, 0);
    EXPECT_FALSE(FrIsValid(third));
}

TEST_F(BkTest, WindowSendsTheBookRequests) {
    const FrameId w = OpenWindow(kBookItem);
    const FrameId book = FrGetChild(w, 0);
    // Through the book frame: action (107), take out page 1 (109), insert
    // page 3 whose item is held (108), insert page 2 whose item is not (nothing).
    FrNotifyParent(book, 7, 0, 0);
    FrNotifyParent(book, 8, 1, 0);
    FrNotifyParent(book, 9, 3, 0);
    FrNotifyParent(book, 9, 2, 0);
    ASSERT_EQ(Sent().size(), 3u);
    EXPECT_EQ(Sent()[0], (std::vector<uintptr_t>{107, kBookItem}));
    EXPECT_EQ(Sent()[1], (std::vector<uintptr_t>{109, kBookItem, 0, 0, 0xFFFFFFFFu}));
    EXPECT_EQ(Sent()[2], (std::vector<uintptr_t>{108, kBookItem, kPageItem3, 2}));
}

TEST_F(BkTest, ServerWordsThatAreNoReadableBookAreRefused) {
    // No book modifier, an empty row (kind 4), a mask with more pages than the
    // book has, an unknown item: logged, and the new window closes again.
    for (uint32_t item : {kPlainItem, kEmptyItem, kSingleItem, 0x999u}) {
        const FrameId w = OpenWindow(item);
        EXPECT_FALSE(FrIsValid(w)) << item;
        EXPECT_FALSE(BkContextExists()) << item;
    }
    // With a book open, a refused word leaves it open as it was.
    const FrameId w = OpenWindow(kBookItem);
    const uint32_t rec[2] = {kSingleItem, 0};
    FrSendMsg(w, BK_MAIN_OPEN, reinterpret_cast<FrWord>(rec), 0);
    ASSERT_TRUE(FrIsValid(w));
    EXPECT_EQ(BkContextGet()->item, kBookItem);
}

TEST_F(BkTest, ContentsSplitNineAndRestAndEntryMarks) {
    const FrameId w = OpenWindow(kBookItem);
    const FrameId book = FrGetChild(w, 0);
    BkBookTick(book, 0);
    FrameId spread = 0;
    for (uint32_t s : {0u, 1u})
        if (BkSpreadGetSpread(FrGetChild(book, s)) == 0) spread = FrGetChild(book, s);
    ASSERT_NE(spread, 0u);
    const FrameId left = FrGetChild(FrGetChild(spread, BK_SPREAD_CHILD_TOC_LEFT), 0);
    const FrameId right = FrGetChild(FrGetChild(spread, BK_SPREAD_CHILD_TOC_RIGHT), 0);
    const FrameId leftList = BkTocColumnList(left), rightList = BkTocColumnList(right);
    // 12 entries: pages 1-9 on the left, 10-12 on the right.
    for (uint32_t n = 1; n <= 12; ++n) {
        EXPECT_EQ(FrGetChild(leftList, n) != 0, n <= 9) << n;
        EXPECT_EQ(FrGetChild(rightList, n) != 0, n >= 10) << n;
    }
    // Symbol cells (row x 3 + state): page 1 present (row 3, state 0) = 9;
    // page 3 missing, item held (row 4, automatic, enabled) = 12; page 2
    // missing, not held (row 5) = 15, nothing drawn.
    auto cell = [&](uint32_t n) {
        return BkSymbolButtonCell(FrGetChild(FrGetChild(leftList, n), BK_ENTRY_CHILD_ADD));
    };
    EXPECT_EQ(cell(1), 9u);
    EXPECT_EQ(cell(3), 12u);
    EXPECT_EQ(cell(2), 15u);
    // The held page's add button asks the window to insert its item (108).
    FrNotifyParent(FrGetChild(FrGetChild(leftList, 3), BK_ENTRY_CHILD_ADD), 6, 0, 0);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0], (std::vector<uintptr_t>{108, kBookItem, kPageItem3, 2}));
    // Clicking the title of page 11 turns the book there.
    FrNotifyParent(FrGetChild(FrGetChild(rightList, 11), BK_ENTRY_CHILD_TITLE), 6, 0, 0);
    EXPECT_EQ(BkBookGetTurn(book)->target, 11u);
    // A book without pages: both columns show the cover and the title text.
    const uint32_t rec[2] = {kCoveredItem, 0};
    FrSendMsg(w, BK_MAIN_OPEN, reinterpret_cast<FrWord>(rec), 0);
    for (uint32_t id : {BK_SPREAD_CHILD_TOC_LEFT, BK_SPREAD_CHILD_TOC_RIGHT}) {
        const FrameId column = FrGetChild(FrGetChild(spread, id), 0);
        EXPECT_TRUE(FrIsShown(FrGetChild(column, BK_TOC_CHILD_COVER))) << id;
        EXPECT_TRUE(FrIsShown(FrGetChild(column, BK_TOC_CHILD_TITLE))) << id;
        EXPECT_FALSE(FrIsShown(FrGetChild(column, BK_TOC_CHILD_LIST))) << id;
    }
}

TEST_F(BkTest, TurningLeafGeometry) {
    const FrameId w = OpenWindow(kBookItem);
    const FrameId book = FrGetChild(w, 0);
    BkBookTick(book, 0);
    FrRectUpdateAll();
    // The book lies at (10, 10). Grab the right half of the contents and drag to 300.
    Mouse(book, FR_MSG_MOUSE_DOWN, 400, 200, 0, 1);
    Mouse(book, FR_MSG_MOUSE_MOVE, 300, 200, 0, 1);
    BkPageTurn* t = const_cast<BkPageTurn*>(BkBookGetTurn(book));
    t->pos = 300;  // the leaf has reached the mouse
    BkBookTick(book, 0);
    FrRectUpdateAll();
    FrameId uncovered = 0;
    for (uint32_t s : {0u, 1u})
        if (BkSpreadGetSpread(FrGetChild(book, s)) == 1) uncovered = FrGetChild(book, s);
    ASSERT_NE(uncovered, 0u);
    // t = (512 - 300) / 2 = 106: the back of the leaf from 300.5, the outer
    // part of spread 1's right page from 406, both 106 wide; fold A ends at
    // the fold, fold B starts there.
    const FrameRect l = FrRectGetFrame(FrGetChild(uncovered, BK_SPREAD_CHILD_LEFT));
    const FrameRect r = FrRectGetFrame(FrGetChild(uncovered, BK_SPREAD_CHILD_RIGHT));
    const FrameRect a = FrRectGetFrame(FrGetChild(uncovered, BK_SPREAD_CHILD_FOLD_A));
    const FrameRect b = FrRectGetFrame(FrGetChild(uncovered, BK_SPREAD_CHILD_FOLD_B));
    EXPECT_NEAR(l.left, 10 + 300.5f, 0.51f);
    EXPECT_NEAR(l.right - l.left, 106, 0.51f);
    EXPECT_NEAR(r.left, 10 + 406, 0.51f);
    EXPECT_NEAR(r.right - r.left, 106, 0.51f);
    EXPECT_NEAR(a.right, 10 + 406.5f, 0.51f);
    EXPECT_NEAR(b.left, 10 + 405.5f, 0.51f);
    EXPECT_TRUE(FrIsShown(FrGetChild(uncovered, BK_SPREAD_CHILD_FOLD_A)));
    EXPECT_EQ(BkFoldMirrored(BkFoldImageA), 1u);
    // The right page's content is shifted by 106 - 256: its left edge lies 150 left of the holder.
    const FrameRect page =
        FrRectGetFrame(FrGetChild(FrGetChild(uncovered, BK_SPREAD_CHILD_RIGHT), 0));
    EXPECT_NEAR(page.left, r.left - 150, 0.51f);
    // Released at 300 (< 332.8) the leaf turns; spread 1 lies open once it lands.
    Mouse(book, FR_MSG_MOUSE_UP, 300, 200, 0, 0);
    EXPECT_EQ(t->target, 1u);
    pBkSettle(t);
    BkBookTick(book, 0);
    EXPECT_EQ(t->current, 1u);
}

TEST_F(BkTest, TextPagesShowServerTextsAndButtons) {
    Strings({u"Title three", u"Body three", u"Missing title two"});
    Decode();
    const FrameId w = OpenWindow(kBookItem);
    const FrameId book = FrGetChild(w, 0);
    BkBookTick(book, 0);
    // Page 1 present, removable, with a picture; the book offers the action.
    FrNotifyParent(FrGetChild(book, BK_BOOK_CHILD_SPREAD_A), 13, 1, 0);
    pBkSettle(const_cast<BkPageTurn*>(BkBookGetTurn(book)));
    BkBookTick(book, 0);
    FrameId spread = 0;
    for (uint32_t s : {0u, 1u})
        if (BkSpreadGetSpread(FrGetChild(book, s)) == 1) spread = FrGetChild(book, s);
    ASSERT_NE(spread, 0u);
    const FrameId leftPage = FrGetChild(FrGetChild(spread, BK_SPREAD_CHILD_LEFT), 0);
    const FrameId rightPage = FrGetChild(FrGetChild(spread, BK_SPREAD_CHILD_RIGHT), 0);
    EXPECT_TRUE(FrIsShown(FrGetChild(leftPage, BK_LEFT_CHILD_TAKE_OUT)));
    EXPECT_TRUE(FrIsShown(FrGetChild(leftPage, BK_LEFT_CHILD_PICTURE)));
    EXPECT_TRUE(FrIsShown(FrGetChild(leftPage, BK_LEFT_CHILD_ACTION)));
    EXPECT_EQ(BkPageBaseArtRow(leftPage), uint32_t(BK_ART_PAPER));
    EXPECT_EQ(BkPageBaseArtRow(rightPage), uint32_t(BK_ART_PAPER_RIGHT));
    // The book action is disabled outside instance type 0 (2 before the first instance).
    EXPECT_FALSE(FrIsEnabled(FrGetChild(leftPage, BK_LEFT_CHILD_ACTION)));
    // Take out: the window sends 109 for page index 0.
    FrNotifyParent(FrGetChild(leftPage, BK_LEFT_CHILD_TAKE_OUT), 6, 0, 0);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0], (std::vector<uintptr_t>{109, kBookItem, 0, 0, 0xFFFFFFFFu}));
    // Page 2 is missing and its item not held: the placeholder without the add button.
    FrSendMsg(leftPage, BK_TEXT_SHOW_PAGE, 2, 0);
    FrSendMsg(rightPage, BK_TEXT_SHOW_PAGE, 2, 0);
    EXPECT_FALSE(FrIsShown(FrGetChild(leftPage, BK_LEFT_CHILD_TAKE_OUT)));
    EXPECT_EQ(BkPageBaseArtRow(leftPage), uint32_t(BK_ART_PAPER_PLAIN));
    EXPECT_TRUE(FrIsShown(FrGetChild(rightPage, BK_RIGHT_CHILD_PLACEHOLDER)));
    EXPECT_TRUE(FrIsShown(FrGetChild(rightPage, BK_RIGHT_CHILD_MISSING)));
    EXPECT_FALSE(FrIsShown(FrGetChild(rightPage, BK_RIGHT_CHILD_ADD)));
    // Page 3 is missing and held: the add button sends 108.
    FrSendMsg(rightPage, BK_TEXT_SHOW_PAGE, 3, 0);
    EXPECT_TRUE(FrIsShown(FrGetChild(rightPage, BK_RIGHT_CHILD_ADD)));
    FrNotifyParent(FrGetChild(rightPage, BK_RIGHT_CHILD_ADD), 6, 0, 0);
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[1], (std::vector<uintptr_t>{108, kBookItem, kPageItem3, 2}));
}

TEST_F(BkTest, CollectionGridRowsOfThreeAndDrops) {
    const FrameId w = OpenWindow(kCollItem);
    const FrameId coll = FrGetChild(w, 0);
    ASSERT_TRUE(FrHasHandler(coll, BkCollection));
    const FrameId list = BkCollectionList(coll);
    // Seven pages: rows 3, 3, 1 from the top; 3 x 64 wide, 3 x 64 high.
    const FrSize size = FrMeasure(list, FrSize{1000, 1000});
    EXPECT_FLOAT_EQ(size.width, 192);
    EXPECT_FLOAT_EQ(size.height, 192);
    FrRectUpdateAll();
    const FrameRect top = FrRectGetFrame(list);
    const float rowY[7] = {128, 128, 128, 64, 64, 64, 0}, colX[7] = {0, 64, 128, 0, 64, 128, 0};
    for (uint32_t n = 1; n <= 7; ++n) {
        const FrameRect s = FrRectGetFrame(FrGetChild(list, n));
        EXPECT_NEAR(s.left - top.left, colX[n - 1], 0.01f) << n;
        EXPECT_NEAR(s.bottom - top.bottom, rowY[n - 1] + top.top - top.bottom - 192, 0.01f) << n;
    }
    // Dragging items over it: page 2 (missing) is accepted, page 5 (present)
    // and another book's page are refused; the drop asks for page 2 (108).
    auto over = [&](uint32_t item) {
        uint32_t answer = 0, dragged = item;
        FrameDragMsg d{1, 1, BK_DRAG_ITEM, &dragged, reinterpret_cast<FrWord>(&answer), 0, 0};
        FrMsgSendTop(coll, FR_MSG_DRAG_QUERY, reinterpret_cast<FrWord>(&d), 0);
        return answer;
    };
    EXPECT_EQ(over(kCollPage2), BK_COLL_ACCEPT);
    EXPECT_EQ(over(kCollPage5), 0u);
    EXPECT_EQ(over(kPageItem3), 0u);
    uint32_t answer = BK_COLL_ACCEPT, dragged = kCollPage2;
    FrameDragMsg d{1, 1, BK_DRAG_ITEM, &dragged, reinterpret_cast<FrWord>(&answer), 0, 0};
    FrMsgSendTop(coll, FR_MSG_DROP, reinterpret_cast<FrWord>(&d), 0);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0], (std::vector<uintptr_t>{108, kCollItem, kCollPage2, 1}));
    // Closing the collection closes the book window.
    FrClose(coll);
    EXPECT_FALSE(FrIsValid(w));
}

}  // namespace

namespace {

using namespace bkfix;

class BkScrollTest : public CBookTest {
protected:
    void SetUp() override {
        CBookTest::SetUp();
        window = Make(BkMain, 0, 512, 490);
        const uint32_t rec[2] = {kScrollItem, 0};
        FrSendMsg(window, BK_MAIN_OPEN, reinterpret_cast<FrWord>(rec), 0);
        scroll = FrGetChild(window, 0);
    }
    FrameId Cipher() const { return FrGetChild(FrGetChild(scroll, BK_SCROLL_CHILD_CIPHER), 0); }
    uint32_t Over(uint32_t item) const {
        uint32_t answer = 0, dragged = item;
        FrameDragMsg d{1, 1, BK_DRAG_ITEM, &dragged, reinterpret_cast<FrWord>(&answer), 0, 0};
        FrMsgSendTop(scroll, FR_MSG_DRAG_QUERY, reinterpret_cast<FrWord>(&d), 0);
        return answer;
    }
    void Drop(uint32_t item) const {
        uint32_t answer = 3, dragged = item;
        FrameDragMsg d{1, 1, BK_DRAG_ITEM, &dragged, reinterpret_cast<FrWord>(&answer), 0, 0};
        FrMsgSendTop(scroll, FR_MSG_DROP, reinterpret_cast<FrWord>(&d), 0);
    }
    void Ticks(uint32_t n) const {
        for (uint32_t i = 0; i < n; ++i) BkScrollTick(scroll, 0.05f);
    }
    FrameId window = 0, scroll = 0;
};

TEST_F(BkScrollTest, PageDroppedOnTheCipherGoesInAndUnrollsOnceTheServerAgrees) {
    ASSERT_TRUE(FrHasHandler(scroll, BkScrollBook));
    EXPECT_TRUE(FrIsShown(FrGetChild(scroll, BK_SCROLL_CHILD_CIPHER)));
    EXPECT_FALSE(FrIsShown(FrGetChild(scroll, BK_SCROLL_CHILD_PAGE)));
    // Without a pending item: no entries, the slot shows page 1.
    EXPECT_EQ(FrGetChild(BkCipherList(Cipher()), 2), 0u);
    EXPECT_EQ(BkCipherSlotPage(FrGetChild(Cipher(), BK_CIPHER_CHILD_SLOT)), 1u);
    // Page 2's item is accepted, another book's page is not; dropped, the
    // cipher lists page 2 and the slot shows it.
    EXPECT_EQ(Over(kScrollPage2), 3u);
    EXPECT_EQ(Over(kPageItem3), 0u);
    Drop(kScrollPage2);
    EXPECT_EQ(BkScrollGetState(scroll).pending, kScrollPage2);
    EXPECT_EQ(Over(kScrollPage2), 0u);  // the pending item again
    const FrameId entry = FrGetChild(BkCipherList(Cipher()), 2);
    ASSERT_NE(entry, 0u);
    EXPECT_EQ(BkCipherSlotPage(FrGetChild(Cipher(), BK_CIPHER_CHILD_SLOT)), 2u);
    // Its add button: the scroll rolls up and asks for 108 {scroll, item, index 1}.
    FrNotifyParent(FrGetChild(entry, BK_ENTRY_CHILD_ADD), 6, 0, 0);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0], (std::vector<uintptr_t>{108, kScrollItem, kScrollPage2, 1}));
    EXPECT_EQ(BkScrollGetState(scroll).unrolled, 0u);
    // Rolled up, it waits while the server has not put the page in.
    Ticks(200);
    EXPECT_EQ(BkScrollGetState(scroll).unrolled, 0u);
    EXPECT_LT(BkScrollGetState(scroll).pos, 0.1f);
    // The item's data change sets page 2 present: the sheet unrolls with the page.
    SetItem(kScrollItem, 49, kScroll, 0x2);
    Ticks(1);
    EXPECT_EQ(BkScrollGetState(scroll).unrolled, 1u);
    EXPECT_TRUE(FrIsShown(FrGetChild(scroll, BK_SCROLL_CHILD_PAGE)));
    EXPECT_FALSE(FrIsShown(FrGetChild(scroll, BK_SCROLL_CHILD_CIPHER)));
    // While the scroll holds a page no item is accepted.
    EXPECT_EQ(Over(kScrollPage2), 0u);
    // The sheet's end shows only in the last quarter: f = (pos - 0.75) x 4 >= 0.1.
    const FrameId end = FrGetChild(scroll, BK_SCROLL_CHILD_END);
    EXPECT_FALSE(FrIsShown(end));
    for (int i = 0; i < 400 && BkScrollGetState(scroll).pos < 0.99f; ++i) {
        Ticks(1);
        EXPECT_EQ(FrIsShown(end) != 0, BkScrollGetState(scroll).pos >= 0.775f)
            << BkScrollGetState(scroll).pos;
    }
    EXPECT_TRUE(FrIsShown(end));
    // Taking it out: 109 {scroll, index 1, no bag, any slot}; rolled up until the mask clears.
    FrNotifyParent(FrGetChild(FrGetChild(FrGetChild(scroll, BK_SCROLL_CHILD_PAGE), 0),
                              BK_SCROLL_PAGE_CHILD_TAKE_OUT),
                   6, 0, 0);
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[1], (std::vector<uintptr_t>{109, kScrollItem, 1, 0, 0xFFFFFFFFu}));
    Ticks(200);
    EXPECT_EQ(BkScrollGetState(scroll).unrolled, 0u);
    SetItem(kScrollItem, 49, kScroll, 0);
    Ticks(1);
    EXPECT_EQ(BkScrollGetState(scroll).unrolled, 1u);
    EXPECT_TRUE(FrIsShown(FrGetChild(scroll, BK_SCROLL_CHILD_CIPHER)));
}

TEST_F(BkScrollTest, PendingItemLeavingTheBagsIsForgotten) {
    Drop(kScrollPage2);
    ASSERT_EQ(BkScrollGetState(scroll).pending, kScrollPage2);
    ItCliItemRemove(kScrollPage2);
    EXPECT_EQ(BkScrollGetState(scroll).pending, BK_PENDING_NONE);
    EXPECT_EQ(FrGetChild(BkCipherList(Cipher()), 2), 0u);
    // The window stays: the scroll item itself did not leave.
    EXPECT_TRUE(FrIsValid(window));
}

}  // namespace

namespace {

using namespace bkfix;

using BkPartsTest = CBookTest;

// A frame with a class message that counts what reaches it.
uint32_t& pBkProbeCount() {
    static uint32_t n = 0;
    return n;
}
uint32_t pBkProbeProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == 70) ++pBkProbeCount();
    return FrDefProc(msg, w, l);
}

TEST_F(BkPartsTest, ArtSetsHoldersViewsAndNote) {
    // Kind 2 has no rows; kind 0 has its seven; a second create frees the
    // first (no handle is left at the end, which the fixture checks).
    BkArtCreate(BK_KIND_COLLECTION);
    for (uint32_t row = 0; row < BK_ART_ROWS; ++row) EXPECT_EQ(BkArtHasMaterial(row), 0u) << row;
    BkArtCreate(BK_KIND_PAGED);
    BkArtCreate(BK_KIND_PAGED);
    uint32_t rows = 0;
    for (uint32_t row = 0; row < BK_ART_ROWS; ++row) rows += BkArtHasMaterial(row);
    EXPECT_EQ(rows, 7u);  // rows 3-6 and 8-10
    EXPECT_EQ(BkArtHasMaterial(BK_ART_SCROLL_PAPER), 0u);
    BkArtDestroy();

    // A holder ignores class messages without a page; replacing the page
    // keeps child id 0 and forwards to the new one only.
    const FrameId holder = Make(BkPageHolder, 0, 256, 450);
    FrSendMsg(holder, 70, 0, 0);
    EXPECT_EQ(pBkProbeCount(), 0u);
    const BkHolderPage first{0, pBkProbeProc, 0};
    FrSendMsg(holder, BK_HOLDER_SET_PAGE, reinterpret_cast<FrWord>(&first), 0);
    const FrameId old = FrGetChild(holder, 0);
    FrSendMsg(holder, BK_HOLDER_SET_PAGE, reinterpret_cast<FrWord>(&first), 0);
    EXPECT_FALSE(FrIsValid(old));
    ASSERT_NE(FrGetChild(holder, 0), 0u);
    FrSendMsg(holder, 70, 0, 0);
    EXPECT_EQ(pBkProbeCount(), 1u);
    EXPECT_EQ(Measure(holder).width, 256.0f);

    // A book view's scroll bar is the book's, 16 units thick.
    const FrameId view = FrCreate(m_parent, CTLVIEW_STYLE_VSCROLL8 | CTLVIEW_STYLE_ALWAYSBARS, 7,
                                  BkView, 0, nullptr);
    const CtlViewContent c{0, BkTextMl, 0};
    FrSendMsg(view, CTLVIEW_SETCONTENT, reinterpret_cast<FrWord>(&c), 0);
    FrSetPosition(view, FrPoint{0, 0}, FrSize{100, 100});
    FrRectUpdateAll();
    const FrameId bar = FrGetChild(view, CTLVIEW_CHILD_VBAR);
    ASSERT_NE(bar, 0u);
    EXPECT_TRUE(FrHasHandler(bar, BkScrollBar));
    EXPECT_NEAR(FrRectGetFrame(bar).right - FrRectGetFrame(bar).left, 16, 0.01f);

    // The note shows page 1's body only, and a note without it stays empty.
    Strings({u"Meet at the mill."});
    const FrameId w = Make(BkMain, 0, 400, 500);
    const uint32_t rec[2] = {kNoteItem, 0};
    FrSendMsg(w, BK_MAIN_OPEN, reinterpret_cast<FrWord>(rec), 0);
    const FrameId note = FrGetChild(w, 0);
    ASSERT_TRUE(FrHasHandler(note, BkNote));
    EXPECT_EQ(Measure(note).width, 400.0f);
    const FrameId sheet = FrGetChild(note, BK_NOTE_CHILD_SHEET);
    EXPECT_FALSE(FrIsShown(FrGetChild(sheet, BK_NOTE_PAGE_BODY)));
}

}  // namespace

namespace {

using namespace bkfix;

using BkCollectionDragTest = CBookTest;

TEST_F(BkCollectionDragTest, PresentRemovablePageStartsItsDragAfterThreeUnits) {
    const FrameId w = Make(BkMain, 0, 256, 256);
    const uint32_t rec[2] = {kCollItem, 0};
    FrSendMsg(w, BK_MAIN_OPEN, reinterpret_cast<FrWord>(rec), 0);
    const FrameId list = BkCollectionList(FrGetChild(w, 0));
    const FrameId present = FrGetChild(list, 1), missing = FrGetChild(list, 2);
    ASSERT_NE(present, 0u);
    // A missing page takes no press; a present one drags once the mouse is
    // 3 units away (2 units: 1.2^2 + 1.6^2 = 4 < 9).
    Mouse(missing, FR_MSG_MOUSE_DOWN, 10, 10, 0, 1);
    Mouse(missing, FR_MSG_MOUSE_MOVE, 20, 20, 0, 1);
    EXPECT_EQ(FrMouseGetDragSource(), 0u);
    Mouse(present, FR_MSG_MOUSE_DOWN, 10, 10, 0, 1);
    Mouse(present, FR_MSG_MOUSE_MOVE, 11.2f, 11.6f, 0, 1);
    EXPECT_EQ(FrMouseGetDragSource(), 0u);
    Mouse(present, FR_MSG_MOUSE_MOVE, 10, 13, 0, 1);
    EXPECT_EQ(FrMouseGetDragSource(), present);
    FrCancelDrag();
    FrCursorCloseFrame();
}

}  // namespace

namespace {

using namespace bkfix;

using BkCipherDragTest = CBookTest;

TEST_F(BkCipherDragTest, PendingItemDraggedOutAndDroppedIsForgotten) {
    const FrameId w = Make(BkMain, 0, 512, 490);
    const uint32_t rec[2] = {kScrollItem, 0};
    FrSendMsg(w, BK_MAIN_OPEN, reinterpret_cast<FrWord>(rec), 0);
    const FrameId scroll = FrGetChild(w, 0);
    const FrameId slot =
        FrGetChild(FrGetChild(FrGetChild(scroll, BK_SCROLL_CHILD_CIPHER), 0), BK_CIPHER_CHILD_SLOT);
    // Without a pending item no drag starts.
    Mouse(slot, FR_MSG_MOUSE_DOWN, 10, 10, 0, 1);
    Mouse(slot, FR_MSG_MOUSE_MOVE, 10, 20, 0, 1);
    EXPECT_EQ(FrMouseGetDragSource(), 0u);
    uint32_t answer = 3, dragged = kScrollPage2;
    FrameDragMsg d{1, 1, BK_DRAG_ITEM, &dragged, reinterpret_cast<FrWord>(&answer), 0, 0};
    FrMsgSendTop(scroll, FR_MSG_DROP, reinterpret_cast<FrWord>(&d), 0);
    // With one, a drag of the item starts; a refused drop keeps it, an accepted one forgets it.
    Mouse(slot, FR_MSG_MOUSE_DOWN, 10, 10, 0, 1);
    Mouse(slot, FR_MSG_MOUSE_MOVE, 10, 13, 0, 1);
    EXPECT_EQ(FrMouseGetDragSource(), slot);
    FrCancelDrag();
    FrCursorCloseFrame();
    FrameDragMsg end{0, 0, BK_DRAG_ITEM, &dragged, 0, 0, 0};
    FrMsgSendTop(slot, FR_MSG_DRAG_END, reinterpret_cast<FrWord>(&end), 0);
    EXPECT_EQ(BkScrollGetState(scroll).pending, kScrollPage2);
    end.result = 3;
    FrMsgSendTop(slot, FR_MSG_DRAG_END, reinterpret_cast<FrWord>(&end), 0);
    EXPECT_EQ(BkScrollGetState(scroll).pending, BK_PENDING_NONE);
}

}  // namespace

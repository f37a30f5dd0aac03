// The paged book: the page-turn state, the spread frames and the book frame.
#include "Products/Zv/Bk/BkBook.h"

#include <algorithm>
#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Time.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrCursor.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/Bk/BkArt.h"
#include "Products/Zv/Bk/BkButton.h"
#include "Products/Zv/Bk/BkContext.h"
#include "Products/Zv/Bk/BkPage.h"
#include "Products/Zv/Bk/BkText.h"
#include "Products/Zv/Bk/BkToc.h"

namespace {

// A drag completes once the mouse has come 35% of the way across the 512-wide book: forward below
// 332.8, backward above 179.2. The two limits mirror each other, as 512 - 332.8 = 179.2.
constexpr float kBkHalf = 256, kBkForwardLimit = 332.8f, kBkBackwardLimit = 179.2f;
constexpr uint32_t kBkCursorFile = 134684;
// Private queries, numbered far above the class messages in the header. The frame answers by
// writing through the pointer passed as w.
constexpr uint32_t kBkGetTurn = 0x7FFFFF20, kBkGetSpread = 0x7FFFFF21;

float pBkClamp(float x) { return std::clamp(x, 0.0f, BK_BOOK_WIDTH); }

// The result doubles as a turn direction: left is 0 like BK_DIR_BACKWARD, right is 1 like
// BK_DIR_FORWARD. BkTurnGrab stores it as such, so the two numberings must stay equal.
uint32_t pBkSide(uint32_t region) {
    if (region == 0 || region == 2 || region == 4) return 0;
    if (region == 1 || region == 3 || region == 5) return 1;
    return 2;
}

// BK_SOUND_NONE falls under the range check, so callers can pass on the result of any turn
// function without testing it.
void pBkPlaySound(uint32_t sound) {
    if (sound >= 3) return;
    char16_t name[8] = {};
    FileMakeName(FileId(BK_SOUND_FILES[sound]), name);
    UiSoundPlay(name, 0);
}

}  // namespace

// The zeroed pos and targetPos are equal and current equals target, so BkTurnStep leaves this
// state alone until a spread is set. smoothTime must not be 0, because BkTurnStep divides by it.
BkPageTurn BkTurnInit(uint32_t pageCount) {
    BkPageTurn t{};
    t.smoothTime = 0.15f;
    t.direction = BK_DIR_NONE;
    t.grabRegion = BK_REGION_NONE;
    t.next = BK_SPREAD_NONE;
    t.pageCount = pageCount;
    t.current = BK_SPREAD_NONE;
    t.target = BK_SPREAD_NONE;
    return t;
}

// The corners lie inside the halves and are therefore tested first: (500, 400) is corner 3, (500,
// 200) the right half 5. Upper bounds are exclusive, so x = 512 already gives BK_REGION_NONE.
uint32_t BkTurnHitRegion(float x, float y) {
    auto in = [](float v, float a, float b) { return v >= a && v < b; };
    if (in(x, 0, 64) && in(y, 0, 64)) return 0;
    if (in(x, 448, 512) && in(y, 0, 64)) return 1;
    if (in(x, 0, 64) && in(y, 386, 450)) return 2;
    if (in(x, 448, 512) && in(y, 386, 450)) return 3;
    if (in(x, 0, 256) && in(y, 0, 450)) return 4;
    if (in(x, 256, 512) && in(y, 0, 450)) return 5;
    return BK_REGION_NONE;
}

// Moves the leaf by dt seconds and, when it has landed, makes the uncovered spread the current
// one. A dt of 0 leaves pos where it is, which CBkBook::Reset relies on.
uint32_t BkTurnStep(BkPageTurn* t, float dt) {
    if (t->pos != t->targetPos) {
        const float omega = 2 / t->smoothTime, x = omega * dt;
        // e approximates exp(-x) and stays between 0 and 1 for any dt >= 0, so a long frame can't
        // make the spring diverge. With smoothTime 0.1 and dt 0.02, x is 0.4 and e about 0.671; a
        // resting leaf at 512 bound for 0 moves to (512 + 204.8) * 0.671, about 481.
        const float e = 1 / (1 + x + x * x / 2 + x * x * x / 6);
        const float change = t->pos - t->targetPos;
        const float temp = (t->velocity + omega * change) * dt;
        t->velocity = (t->velocity - omega * temp) * e;
        t->pos = t->targetPos + (change + temp) * e;
        // The spring only approaches its goal. Snapping within one unit makes the exact comparison
        // below, and the one in BkTurnGoTo, come true.
        if (std::fabs(t->pos - t->targetPos) < 1) t->pos = t->targetPos;
    }
    uint32_t sound = BK_SOUND_NONE;
    if (t->target != t->current && t->grabRegion == BK_REGION_NONE && t->pos == t->targetPos) {
        // The leaf has landed: the next one starts while the target is ahead.
        if (t->target > t->current) {
            // One leaf lands per pass. Going from 2 to 5, the first landing sets current to 3 and
            // next to 4 and puts pos back at the right edge; the last one leaves pos at its goal.
            t->current += 1;
            if (t->target > t->current) {
                t->pos = BK_BOOK_WIDTH;
                t->targetPos = 0;
                t->next = t->current + 1;
                if (t->flags & 1u) sound = BK_SOUND_TURN;
            }
        } else {
            t->current -= 1;
            if (t->target < t->current) {
                t->pos = 0;
                t->targetPos = BK_BOOK_WIDTH;
                t->next = t->current - 1;
                if (t->flags & 1u) sound = BK_SOUND_TURN;
            }
        }
        // A leaf that was let go and fell back doesn't get here, since its target equals current.
        // Its next stays set, but at its starting edge the strips have width 0 and
        // CBkSpread::Place hides them.
        if (t->current == t->target) t->next = BK_SPREAD_NONE;
        ASSERTMSG(t->current < t->pageCount, "BkBook: spread beyond the book");
    }
    return sound;
}

// Heads for spread n, which must be below pageCount, and lets go of a held leaf. Without
// immediate, current stays as it is and BkTurnStep advances it leaf by leaf.
uint32_t BkTurnGoTo(BkPageTurn* t, uint32_t n, uint32_t immediate) {
    ASSERTMSG(n < t->pageCount, "BkBook: spread beyond the book");
    t->target = n;
    t->grabRegion = BK_REGION_NONE;
    // A leaf still in motion keeps its pos and is steered from there; only a resting one is put at
    // the edge where its turn begins.
    const bool landed = t->pos == t->targetPos;
    // Measured before current is overwritten. The cast through int32_t turns BK_SPREAD_NONE into
    // -1, so spread 0 counts as one step away from it.
    const int64_t distance = std::llabs(int64_t(n) - int64_t(int32_t(t->current)));
    if (immediate) {
        t->pos = t->targetPos = 0;
        t->current = n;
        t->next = BK_SPREAD_NONE;
        t->direction = BK_DIR_NONE;
    } else if (n > t->current) {
        t->targetPos = 0;
        if (landed) t->pos = BK_BOOK_WIDTH;
        t->direction = BK_DIR_FORWARD;
        t->next = t->current + 1;
    } else if (n < t->current) {
        t->targetPos = BK_BOOK_WIDTH;
        if (landed) t->pos = 0;
        t->direction = BK_DIR_BACKWARD;
        t->next = t->current - 1;
    }
    // Bit 0 makes BkTurnStep sound every further leaf. It stays clear for three or more spreads,
    // where the single riffle covers the whole run.
    t->flags &= ~1u;
    t->smoothTime = 0.1f;
    if (immediate) return BK_SOUND_NONE;
    if (distance >= 3) return BK_SOUND_RIFFLE;
    t->flags |= 1u;
    return BK_SOUND_TURN;
}

// Limits the visible run to three leaves by first moving to three spreads short of the goal. From
// 2 to 10 the book is set to 7 at once, then turns 8, 9 and 10 with the riffle sound.
uint32_t BkTurnJump(BkPageTurn* t, uint32_t n) {
    if (n > t->current + 3) BkTurnGoTo(t, n - 3, 1);
    if (n + 3 < t->current) BkTurnGoTo(t, n + 3, 1);
    return BkTurnGoTo(t, n, 0);
}

void BkTurnGrab(BkPageTurn* t, float x, float y, uint32_t nowMs) {
    // No grab while a turn is still under way. A leaf that is falling back has target equal to
    // current and can be caught again.
    if (t->target != t->current) return;
    const uint32_t region = BkTurnHitRegion(x, y);
    if (region == BK_REGION_NONE) return;
    const uint32_t side = pBkSide(region);
    if (side == 1) {
        // The last spread has no leaf to the right, and below the contents has none to the left.
        // These checks keep the target set by BkTurnRelease inside the book.
        if (t->current + 1 >= t->pageCount) return;
        t->pos = BK_BOOK_WIDTH;
        t->next = t->current + 1;
    } else {
        if (t->current == 0) return;
        t->pos = 0;
        t->next = t->current - 1;
    }
    t->smoothTime = 0.15f;
    // pos starts at the outer edge and only the goal follows the mouse, so the leaf is drawn
    // towards the pointer by the spring instead of jumping to it.
    t->targetPos = pBkClamp(x);
    t->direction = side;
    t->grabX = x;
    t->grabY = y;
    t->grabRegion = region;
    t->grabTime = nowMs;
}

void BkTurnDrag(BkPageTurn* t, float x) {
    if (t->grabRegion < BK_REGION_NONE) t->targetPos = pBkClamp(x);
}

// Decides whether the held leaf turns or falls back. Only target and targetPos change here;
// current follows when BkTurnStep sees the leaf land.
uint32_t BkTurnRelease(BkPageTurn* t, float x, float y, uint32_t nowMs) {
    if (t->grabRegion >= BK_REGION_NONE) return BK_SOUND_NONE;
    uint32_t region = BkTurnHitRegion(x, y);
    // Outside the book the point counts as a half, so it can't match a grabbed corner and the drag
    // limits decide.
    if (region == BK_REGION_NONE) region = x < kBkHalf ? 4 : 5;
    bool complete = false;
    // Pressing and releasing in the same corner turns the leaf whatever the limits say. A click at
    // (500, 400) would otherwise fail x < 332.8 and fall back.
    if (t->grabRegion <= 3 && t->grabRegion == region)
        complete = true;  // a click on a corner
    else if (t->direction == BK_DIR_BACKWARD)
        complete = x > kBkBackwardLimit;
    else if (t->direction == BK_DIR_FORWARD)
        complete = x < kBkForwardLimit;
    if (complete && t->direction == BK_DIR_BACKWARD) {
        t->target = t->current - 1;
        t->targetPos = BK_BOOK_WIDTH;
    } else if (complete) {
        t->target = t->current + 1;
        t->targetPos = 0;
    } else {
        t->target = t->current;
        t->targetPos = t->direction == BK_DIR_BACKWARD ? 0 : BK_BOOK_WIDTH;
    }
    ASSERTMSG(t->target < t->pageCount, "BkBook: spread beyond the book");
    // The unsigned difference stays right when the millisecond clock wraps. A leaf turned within a
    // second of the grab gets the turn sound; a slower or abandoned one is put down.
    const uint32_t sound = complete && nowMs - t->grabTime <= 1000 ? BK_SOUND_TURN : BK_SOUND_DOWN;
    t->grabRegion = BK_REGION_NONE;
    return sound;
}

// Fades the shades over 64 units near both edges, shifted 20 units inwards. At pos 460 and at pos
// 52 the result is 0.5; from 84 to 428 it is 1, and up to 20 or from 492 on it is 0.
float BkTurnFoldAlpha(float pos) {
    float alpha = 1;
    if (pos + 20 > 448)
        alpha = (512 - (pos + 20)) / 64;
    else if (pos - 20 < 64)
        alpha = (pos - 20) / 64;
    return std::clamp(alpha, 0.0f, 1.0f);
}

// ---- Spread frames ----------------------------------------------------------------------

namespace {

// The children of one spread: either two entry pages or two contents columns, plus two fold shades
// that live as long as the frame. BK_SPREAD_SET picks the content, BK_SPREAD_PLACE lays it out.
struct CBkSpread {
    FrameId frame;
    uint32_t spread = BK_SPREAD_NONE;

    void OnCreate(FrWord) {
        for (uint32_t id : {BK_SPREAD_CHILD_FOLD_A, BK_SPREAD_CHILD_FOLD_B}) {
            FrameId f = FrGetChild(frame, id);
            if (!f)
                f = FrCreate(frame, 0, id,
                             id == BK_SPREAD_CHILD_FOLD_A ? BkFoldImageA : BkFoldImageB, 0,
                             nullptr);
            FrShow(f, 0);
            FrSetZOrder(f, 1);
            FrSetMouseFlags(f, 0, ~0u);
        }
        FrSetMouseFlags(frame, 0, ~0u);
    }
    void Drop(uint32_t id) {
        if (const FrameId f = FrGetChild(frame, id)) FrDestroy(f);
    }
    // An existing page is reused, so going from one entry to another only sends it new content.
    // Layout is invalidated only when a page has to be created.
    FrameId Ensure(uint32_t id, FrameProc page) {
        if (const FrameId f = FrGetChild(frame, id)) return f;
        FrInvalidateLayout(frame);
        return BkPageHolderCreate(frame, id, page);
    }
    // Pages and contents columns exclude each other. Place depends on that, because it looks for
    // the pages first and takes the columns only when they are absent.
    void Set(uint32_t n) {
        spread = n;
        if (n == BK_SPREAD_NONE) {
            for (uint32_t id : {0u, 1u, 4u, 5u}) Drop(id);
            return;
        }
        if (n == 0) {
            Drop(BK_SPREAD_CHILD_LEFT);
            Drop(BK_SPREAD_CHILD_RIGHT);
            const uint32_t count = BkContextGet()->pageCount;
            // The ranges meet at 10 and are cut to the page count: a count of 15 gives 1 to 10 and
            // 10 to 15. Both live on the stack, so a column must not keep the pointer.
            const BkTocRange left{std::min(1u, count), std::min(10u, count), 0};
            const BkTocRange right{std::min(10u, count), std::min(19u, count), 1};
            FrSendMsg(Ensure(BK_SPREAD_CHILD_TOC_LEFT, BkTocColumn), BK_TOC_FILL,
                      reinterpret_cast<FrWord>(&left), 0);
            FrSendMsg(Ensure(BK_SPREAD_CHILD_TOC_RIGHT, BkTocColumn), BK_TOC_FILL,
                      reinterpret_cast<FrWord>(&right), 0);
            return;
        }
        Drop(BK_SPREAD_CHILD_TOC_LEFT);
        Drop(BK_SPREAD_CHILD_TOC_RIGHT);
        FrSendMsg(Ensure(BK_SPREAD_CHILD_LEFT, BkLeftPage), BK_TEXT_SHOW_PAGE, n, 0);
        FrSendMsg(Ensure(BK_SPREAD_CHILD_RIGHT, BkRightPage), BK_TEXT_SHOW_PAGE, n, 0);
    }
    static void PlacePage(FrameId page, float x, float width, float shift) {
        // A strip of 8 units or less is hidden and keeps its old position. Place repeats this
        // threshold for the shades, and the two must agree.
        const bool shown = width > 8;
        FrShow(page, shown ? 1 : 0);
        if (!shown) return;
        FrSetPosition(page, FrPoint{x, 0}, FrSize{width, BK_BOOK_HEIGHT});
        FrSetScrollOffset(page, FrPoint{shift, 0});
    }
    // Lays out the open spread as two halves of 256, or the spread being uncovered as two strips
    // of equal width t. A spread without pages is left as it is.
    void Place(const BkSpreadPlace* p) {
        FrameId left = FrGetChild(frame, BK_SPREAD_CHILD_LEFT);
        FrameId right = FrGetChild(frame, BK_SPREAD_CHILD_RIGHT);
        if (!left) left = FrGetChild(frame, BK_SPREAD_CHILD_TOC_LEFT);
        if (!right) right = FrGetChild(frame, BK_SPREAD_CHILD_TOC_RIGHT);
        if (!left || !right) return;
        FrameId foldA = FrGetChild(frame, BK_SPREAD_CHILD_FOLD_A);
        FrameId foldB = FrGetChild(frame, BK_SPREAD_CHILD_FOLD_B);
        if (p->isCurrent) {
            PlacePage(left, 0, kBkHalf, 0);
            PlacePage(right, kBkHalf, kBkHalf, 0);
            FrShow(foldA, 0);
            FrShow(foldB, 0);
            return;
        }
        float xL = 0, t = 0;
        if (p->direction == BK_DIR_FORWARD) {
            // Going forward at pos 300, t is 106: the left page shows at 300 to 406 and the right
            // page at 406 to 512. Going backward at pos 300, t is 150 and the strips cover 0 to
            // 150 and 150 to 300.
            t = (BK_BOOK_WIDTH - p->pos) / 2;
            xL = p->pos;
        } else if (p->direction == BK_DIR_BACKWARD) {
            t = p->pos / 2;
            std::swap(foldA, foldB);  // the shades change roles
        } else {
            for (FrameId f : {left, right, foldA, foldB}) FrShow(f, 0);
            return;
        }
        const float xR = xL + t;
        const float width = std::round(t);
        PlacePage(left, std::round(xL) + 0.5f, width, 0);
        // The shift lines the right page up with its far edge. Forward at pos 300 it is 106 - 256
        // = -150, and 406 - 150 = 256 is the page's resting place, so its content stands still
        // while it is uncovered.
        PlacePage(right, xR, width, t - kBkHalf);
        const bool shown = width > 8;  // both pages share the width
        const float alpha = BkTurnFoldAlpha(p->pos);
        const uint32_t mirror = p->direction == BK_DIR_FORWARD ? 1 : 0;
        // Each shade is at most 128 wide and no wider than its strip. One ends at the seam xR and
        // the other begins there, overlapping by one unit.
        const float wA = std::min(width, 128.0f), wB = std::min(width, 128.0f);
        FrShow(foldA, shown ? 1 : 0);
        FrShow(foldB, shown ? 1 : 0);
        for (FrameId f : {foldA, foldB}) {
            FrSendMsg(f, BK_FOLD_SET_MIRROR, mirror, 0);
            FrInvalidate(f);
            FrSetAlpha(f, alpha);
        }
        if (shown) FrSetPosition(foldA, FrPoint{xR - wA + 0.5f, 0}, FrSize{wA, BK_BOOK_HEIGHT});
        if (shown) FrSetPosition(foldB, FrPoint{xR - 0.5f, 0}, FrSize{wB, BK_BOOK_HEIGHT});
    }
    // Renumbers the children's notifications for the book: page codes 8, 6 and 7 become 10, 9 and
    // 6, contents codes 6 and 7 become 12 and 13. CBkBook::Notify reads the new numbers.
    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId != FR_MSG_CHILD_NOTIFY) return;
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->childId == BK_SPREAD_CHILD_LEFT || n->childId == BK_SPREAD_CHILD_RIGHT) {
            if (n->code == 8) FrNotifyParent(frame, 10, 0, 0);
            if (n->code == 6) FrNotifyParent(frame, 9, n->word1, 0);
            if (n->code == 7) FrNotifyParent(frame, 6, 0, 0);
        } else if (n->childId == BK_SPREAD_CHILD_TOC_LEFT ||
                   n->childId == BK_SPREAD_CHILD_TOC_RIGHT) {
            if (n->code == 6) FrNotifyParent(frame, 12, n->word1, 0);
            if (n->code == 7) FrNotifyParent(frame, 13, n->word1, 0);
        }
    }
    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == BK_SPREAD_SET) Set(static_cast<uint32_t>(w));
        if (msg->msgId == BK_SPREAD_PLACE && w) Place(reinterpret_cast<const BkSpreadPlace*>(w));
        if (msg->msgId == kBkGetSpread) *reinterpret_cast<uint32_t*>(w) = spread;
    }
};

// What one spread frame shows. The index in CBkBook::slot equals the child id of its frame (0 or
// 1), which Spread and Notify rely on.
struct BkSlot {
    uint32_t isCurrent;
    uint32_t spread;
};

bool pBkBookOpen() { return BkContextExists() && BkContextGet()->book < BK_BOOK_NONE; }

// Mouse messages only alter the turn state. Each tick then advances it, shares the current and
// next spreads between the two frames and places them.
struct CBkBook {
    FrameId frame;
    BkPageTurn turn = BkTurnInit(0);
    BkSlot slot[2] = {{1, BK_SPREAD_NONE}, {0, BK_SPREAD_NONE}};

    void OnCreate(FrWord) {
        BkArtCreate(BK_KIND_PAGED);
        FrCreate(frame, 0, BK_BOOK_CHILD_SPREAD_A, BkSpread, 0, nullptr);
        FrSetZOrder(FrCreate(frame, 0, BK_BOOK_CHILD_SPREAD_B, BkSpread, 0, nullptr), -1);
        FrSetZOrder(
            FrCreate(frame, BK_CORNER_STYLE_CLOSE, BK_BOOK_CHILD_CLOSE, BkCornerButton, 0, nullptr),
            1);
        FrSetZOrder(FrCreate(frame, BK_CORNER_STYLE_CONTENTS, BK_BOOK_CHILD_CONTENTS,
                             BkCornerButton, 0, nullptr),
                    1);
        FrSubscribe(frame, FR_MSG_TIME_TICK);
        FrSetMouseFlags(frame, FR_MOUSE_DEFAULT, 0);
        char16_t name[8] = {};
        FileMakeName(FileId(kBkCursorFile), name);
        FrSetCursorImage(frame, name, FrCursorHotspot{7, 14});
    }
    FrameId Spread(uint32_t s) const { return FrGetChild(frame, s); }
    // Does nothing until a book is open. The step must come first, because a landing changes which
    // spreads are current and next.
    void Tick(float dt) {
        if (!pBkBookOpen()) return;
        pBkPlaySound(BkTurnStep(&turn, dt));
        // The slot already showing a spread keeps it, so a frame is rebuilt
        // only when its spread really changes.
        uint32_t nextSlot = 0;
        if (slot[0].spread == turn.next)
            nextSlot = 0;
        else if (slot[1].spread == turn.next)
            nextSlot = 1;
        else
            nextSlot = slot[0].spread == turn.current ? 1 : 0;
        // Example: slots hold 3 and 4, and the leaf to 4 lands with 5 as the target. Slot 1
        // already shows 4 and becomes the current one; slot 0 is refilled with 5.
        uint32_t currentSlot = 1 - nextSlot;
        if (slot[0].spread == turn.current)
            currentSlot = 0;
        else if (slot[1].spread == turn.current)
            currentSlot = 1;
        ASSERTMSG(currentSlot != nextSlot, "BkBook: both spreads in one slot");
        const BkSlot want[2] = {nextSlot == 0 ? BkSlot{0, turn.next} : BkSlot{1, turn.current},
                                nextSlot == 1 ? BkSlot{0, turn.next} : BkSlot{1, turn.current}};
        for (uint32_t s = 0; s < 2; ++s) {
            // Compared before the slot is overwritten. When the last leaf lands, next is
            // BK_SPREAD_NONE and the spare frame drops its pages.
            const bool changed = slot[s].spread != want[s].spread;
            slot[s] = want[s];
            if (changed) FrSendMsg(Spread(s), BK_SPREAD_SET, slot[s].spread, 0);
        }
        // Placing follows in a second loop, since Place needs the pages that BK_SPREAD_SET
        // creates. The current spread goes to -1, beneath the turning one at 0.
        for (uint32_t s = 0; s < 2; ++s) {
            const BkSpreadPlace p{turn.pos, slot[s].isCurrent, turn.direction};
            FrSendMsg(Spread(s), BK_SPREAD_PLACE, reinterpret_cast<FrWord>(&p), 0);
            FrSetZOrder(Spread(s), slot[s].isCurrent ? -1 : 0);
        }
    }
    // BK_SPREAD_NONE keeps the reader's place. The page count is refreshed first, because
    // BkTurnGoTo asserts against it.
    void Reset(uint32_t n) {
        turn.pageCount = BkContextGet()->pageCount;
        // A book that shrank under the reader opens again at the contents.
        if (n == BK_SPREAD_NONE && turn.current != BK_SPREAD_NONE &&
            (turn.current >= turn.pageCount || turn.target >= turn.pageCount))
            n = 0;
        if (n != BK_SPREAD_NONE) {
            BkTurnGoTo(&turn, n, 1);
            Tick(0);
        }
        // Tick sends a spread only when its number changed. Sending both again makes pages with
        // the same number take up the book's new content.
        for (uint32_t s = 0; s < 2; ++s) FrSendMsg(Spread(s), BK_SPREAD_SET, slot[s].spread, 0);
    }
    void Jump(uint32_t n) {
        // The number can come from a contents notification; out of range it is ignored here,
        // before the assertion in BkTurnGoTo.
        if (n >= turn.pageCount) return;
        pBkPlaySound(BkTurnJump(&turn, n));
    }
    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        const auto* mouse = reinterpret_cast<const FrameMouseMsg*>(w);
        switch (msg->msgId) {
            case FR_MSG_LAYOUT:
                // Both spread frames cover the whole book; the cut of the turning leaf is made by
                // placing the pages inside them.
                for (uint32_t s = 0; s < 2; ++s)
                    FrSetPosition(Spread(s), FrPoint{0, 0}, FrSize{BK_BOOK_WIDTH, BK_BOOK_HEIGHT});
                // The corner buttons reach beyond the book's 512 units: this one spans 506 to 570,
                // the other -58 to 6, so each overlaps the book by 6.
                FrSetPosition(FrGetChild(frame, BK_BOOK_CHILD_CLOSE), FrPoint{506, 380},
                              FrSize{64, 36});
                FrSetPosition(FrGetChild(frame, BK_BOOK_CHILD_CONTENTS), FrPoint{-58, 380},
                              FrSize{64, 36});
                break;
            case FR_MSG_MEASURE: {
                const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
                m->size[0] = BK_BOOK_WIDTH;
                m->size[1] = BK_BOOK_HEIGHT;
                break;
            }
            case FR_MSG_TIME_TICK:
                Tick(w ? reinterpret_cast<const float*>(w)[0] : 0);
                break;
            case FR_MSG_MOUSE_DOWN:
                if (pBkBookOpen() && mouse->button == 0)
                    BkTurnGrab(&turn, mouse->x, mouse->y, TimeGetMs());
                break;
            case FR_MSG_MOUSE_MOVE:
                if (mouse->buttons & 1u) BkTurnDrag(&turn, mouse->x);
                break;
            case FR_MSG_MOUSE_UP:
                // Without a held leaf BkTurnRelease returns BK_SOUND_NONE, so a button released
                // after a press elsewhere has no effect.
                if (mouse->button == 0)
                    pBkPlaySound(BkTurnRelease(&turn, mouse->x, mouse->y, TimeGetMs()));
                break;
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                Notify(n);
                break;
            }
            default:
                break;
        }
    }
    // Passes the spreads' notifications to the parent under the book's own codes. A contents code
    // 7 arrives as 13 and turns to the spread in its word; a page's code 8 arrives as 10 and
    // leaves as 8 with the spread number.
    void Notify(const FrameNotify* n) {
        if (n->childId == BK_BOOK_CHILD_SPREAD_A || n->childId == BK_BOOK_CHILD_SPREAD_B) {
            const uint32_t word = static_cast<uint32_t>(n->word1);
            switch (n->code) {
                case 6:
                    FrNotifyParent(frame, 7, 0, 0);
                    break;
                case 9:
                case 12:
                    FrNotifyParent(frame, 9, word, 0);
                    break;
                case 10:
                    FrNotifyParent(frame, 8, slot[n->childId].spread, 0);
                    break;
                case 13:
                    Jump(word);
                    break;
                default:
                    break;
            }
        } else if (n->childId == BK_BOOK_CHILD_CLOSE && n->code == 6) {
            FrNotifyParent(frame, 6, 0, 0);
        } else if (n->childId == BK_BOOK_CHILD_CONTENTS && n->code == 6) {
            Jump(0);
        }
    }
    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case BK_BOOK_OPENED:
                Reset(0);
                break;
            case BK_BOOK_CHANGED:
                Reset(BK_SPREAD_NONE);
                break;
            case BK_BOOK_REFRESH:
                // Refills both frames without touching the turn state, so a leaf in motion carries
                // on.
                for (uint32_t s = 0; s < 2; ++s)
                    FrSendMsg(Spread(s), BK_SPREAD_SET, slot[s].spread, 0);
                break;
            case kBkGetTurn:
                *reinterpret_cast<const BkPageTurn**>(w) = &turn;
                break;
            default:
                break;
        }
    }
};

}  // namespace

uint32_t BkSpread(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CBkSpread>::Proc(msg, w, l);
}
uint32_t BkBook(FrameMsg* msg, FrWord w, FrWord l) { return CtlInstance<CBkBook>::Proc(msg, w, l); }

// The pointer leads into the book frame's instance and must not outlive it. It stays null when the
// frame doesn't answer the query.
const BkPageTurn* BkBookGetTurn(FrameId book) {
    const BkPageTurn* t = nullptr;
    FrSendMsg(book, kBkGetTurn, reinterpret_cast<FrWord>(&t), 0);
    return t;
}

uint32_t BkSpreadGetSpread(FrameId spread) {
    uint32_t s = BK_SPREAD_NONE;
    FrSendMsg(spread, kBkGetSpread, reinterpret_cast<FrWord>(&s), 0);
    return s;
}

void BkBookTick(FrameId book, float dt) {
    // The tick handler reads the first of the two floats as the elapsed seconds.
    const float times[2] = {dt, dt};
    FrMsgSendTop(book, FR_MSG_TIME_TICK, reinterpret_cast<FrWord>(times), 0);
}

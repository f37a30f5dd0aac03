#pragma once
// The paged book: an open book 512 x 450 whose spreads turn like real pages.
// Spread 0 is the contents, spread n (1 <= n < pageCount) shows entry n on
// two facing pages. Two spread frames do the work: one shows the spread that
// lies open, the other the spread being uncovered, cut and shaded as the
// turning leaf. The leaf follows the mouse and settles with a critically
// damped spring; turning several spreads plays the leaves one after another.
//
//   BkPageTurn t = BkTurnInit(pageCount);
//   BkTurnGoTo(&t, 0, 1);            // open at the contents at once
//   BkTurnGrab(&t, 500, 200, now);   // the right half
//   BkTurnDrag(&t, 300);
//   BkTurnRelease(&t, 300, 200, now + 200);   // below 332.8: the leaf turns
//   BkTurnStep(&t, dt);              // every tick

#include <cstdint>

#include "Engine/frame/FrMsg.h"

constexpr float BK_BOOK_WIDTH = 512, BK_BOOK_HEIGHT = 450;
constexpr uint32_t BK_SPREAD_NONE = 0xFFFFFFFFu;
constexpr uint32_t BK_DIR_BACKWARD = 0, BK_DIR_FORWARD = 1, BK_DIR_NONE = 2;
constexpr uint32_t BK_REGION_NONE = 6;
// Page sounds: the leaf put down, a page turned, several pages riffled.
constexpr uint32_t BK_SOUND_DOWN = 0, BK_SOUND_TURN = 1, BK_SOUND_RIFFLE = 2,
                   BK_SOUND_NONE = 0xFFFFFFFFu;
constexpr uint32_t BK_SOUND_FILES[3] = {332785, 332789, 332791};

struct BkPageTurn {
    float smoothTime;
    float pos;        // x of the turning leaf's free edge, 0..512
    float targetPos;  // where pos moves to
    float velocity;
    uint32_t flags;  // bit 0: each further leaf of a multi-page turn sounds
    uint32_t direction;
    uint32_t grabRegion;  // 6: not held
    float grabX, grabY;
    uint32_t grabTime;
    uint32_t next;
    uint32_t pageCount;
    uint32_t current;
    uint32_t target;
};

BkPageTurn BkTurnInit(uint32_t pageCount);
// The hit region of a point of the book (0-3 corners, 4 left, 5 right, 6 none).
uint32_t BkTurnHitRegion(float x, float y);
// Each returns the page sound to play, BK_SOUND_NONE for none.
uint32_t BkTurnStep(BkPageTurn* t, float dt);
uint32_t BkTurnGoTo(BkPageTurn* t, uint32_t spread, uint32_t immediate);
uint32_t BkTurnJump(BkPageTurn* t, uint32_t spread);
void BkTurnGrab(BkPageTurn* t, float x, float y, uint32_t nowMs);
void BkTurnDrag(BkPageTurn* t, float x);
uint32_t BkTurnRelease(BkPageTurn* t, float x, float y, uint32_t nowMs);
// The fold shades' opacity at a leaf position.
float BkTurnFoldAlpha(float pos);

// The book frame (kind 0) and its spread frames.
enum : uint32_t {
    BK_BOOK_CHILD_SPREAD_A = 0,
    BK_BOOK_CHILD_SPREAD_B = 1,
    BK_BOOK_CHILD_CLOSE = 2,
    BK_BOOK_CHILD_CONTENTS = 3,
};
enum : uint32_t {
    BK_SPREAD_CHILD_LEFT = 0,
    BK_SPREAD_CHILD_RIGHT = 1,
    BK_SPREAD_CHILD_FOLD_A = 2,
    BK_SPREAD_CHILD_FOLD_B = 3,
    BK_SPREAD_CHILD_TOC_LEFT = 4,
    BK_SPREAD_CHILD_TOC_RIGHT = 5,
};
enum : uint32_t {
    BK_BOOK_OPENED = 64,   // start at the contents
    BK_BOOK_CHANGED = 65,  // the reader stays where it is
    BK_BOOK_REFRESH = 66,  // the inventory changed
};
enum : uint32_t {
    BK_SPREAD_PLACE = 64,  // const BkSpreadPlace*
    BK_SPREAD_SET = 65,    // the spread to show, BK_SPREAD_NONE for none
};
struct BkSpreadPlace {
    float pos;
    uint32_t isCurrent;
    uint32_t direction;
};
uint32_t BkBook(FrameMsg* msg, FrWord w, FrWord l);
uint32_t BkSpread(FrameMsg* msg, FrWord w, FrWord l);
// The book frame's turn state and the spread each spread frame shows.
const BkPageTurn* BkBookGetTurn(FrameId book);
uint32_t BkSpreadGetSpread(FrameId spread);
// Ticks the book by dt seconds, as its time tick does.
void BkBookTick(FrameId book, float dt);

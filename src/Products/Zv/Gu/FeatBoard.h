#pragma once
// The feat board "FeatBoard" (window table row 12): a ranking board that a
// non-player character presents. It shows the board's title and, on three
// tabbed category pages, the places, scores and names the mission client
// fetched, with medals for the first three places and a detail tip per entry;
// while open it asks for fresh entries every 30 seconds.
//
//   GmWindowSetProc(FEAT_BOARD_ROW, FeatBoard);
//   FrBroadcast(FEAT_EVENT_OPEN, reinterpret_cast<FrWord>(record), 0);  // {agent, board}

#include <cstdint>

#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Gm/GmRows.h"

constexpr uint32_t FEAT_BOARD_ROW = GM_ROW_FEAT_BOARD;
constexpr uint32_t FEAT_BOARDS = 13, FEAT_CATEGORIES = 3;

enum : uint32_t {
    FEAT_EVENT_OPEN = 0x10000042,  // word 1: {agent id, board index}
    // Children of the board and of a category page.
    FEAT_CHILD_TITLE = 0,
    FEAT_CHILD_PAGES = 1,
    FEAT_PAGE_HEADER = 0,
    FEAT_PAGE_LIST = 1,
    // Children of an entry row.
    FEAT_ROW_PLACE = 0,
    FEAT_ROW_VALUE = 1,
    FEAT_ROW_NAME = 2,
    FEAT_ROW_MEDAL = 3,
    // Children of the detail tip: medal, place line, map name, then the
    // member names from 3 and the bullets between them from 11.
    FEAT_TIP_MEDAL = 0,
    FEAT_TIP_LINE = 1,
    FEAT_TIP_MAP = 2,
    FEAT_TIP_NAMES = 3,
    FEAT_TIP_BULLETS = 11,
};

// The tab and column header texts of a category (100267 for an unknown one).
uint32_t FeatCategoryTabText(uint32_t category);
uint32_t FeatCategoryHeaderText(uint32_t category);
// The side of an entry row a medal takes (0 from place 4 on).
float FeatMedalSize(uint32_t rank);
// The detail tip's size for the widths of its text lines and member names
// (each name's width and height), with offered height; out = {width, height}.
void FeatTipMeasure(float mapWidth, float lineWidth, float fontHeight, float mapHeight,
                    float lineHeight, const float (*names)[2], uint32_t count, float out[2]);

uint32_t FeatBoard(FrameMsg* msg, FrWord w, FrWord l);
uint32_t FeatCategoryPage(FrameMsg* msg, FrWord w, FrWord l);
uint32_t FeatEntry(FrameMsg* msg, FrWord w, FrWord l);
uint32_t FeatDetailTip(FrameMsg* msg, FrWord w, FrWord l);

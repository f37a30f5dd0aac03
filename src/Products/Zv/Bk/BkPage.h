#pragma once
// The frames every book page is built from: the page base (paper, margins,
// a 256 x 450 size) that the pages name as their base class, the picture (a
// page or item picture, optionally greyed) and the page holder, a 256 x 450
// slot that hosts one page frame and forwards messages across it.

#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    BK_PAGE_SET_VARIANT = 64,  // 0 or 1: art row 3 or 4
    BK_PAGE_SET_STYLE = 65,    // 0 normal, 1 right-hand page, 2 no paper
};
constexpr uint32_t BK_PAGE_STYLE_NORMAL = 0, BK_PAGE_STYLE_RIGHT = 1, BK_PAGE_STYLE_NONE = 2;
constexpr float BK_PAGE_WIDTH = 256, BK_PAGE_HEIGHT = 450;

uint32_t BkPageBase(FrameMsg* msg, FrWord w, FrWord l);
// The art row the page paints now; BK_PAGE_NO_ART for style 2.
constexpr uint32_t BK_PAGE_NO_ART = 0xFFFFFFFFu;
uint32_t BkPageBaseArtRow(FrameId page);

// Picture request (class message 64): source 0 is a model file's UI texture,
// otherwise an image file; size class 0 is 64 x 64, 1 is 240 x 330.
constexpr uint32_t BK_PICTURE_SET = 64;
struct BkPictureRequest {
    uint32_t source;
    uint32_t file;
    uint32_t sizeClass;
    uint32_t greyed;
};
uint32_t BkPicture(FrameMsg* msg, FrWord w, FrWord l);
// The shown size and texture part of a size class.
void BkPictureSizeClass(uint32_t sizeClass, float size[2], float part[2]);
void BkPictureSet(FrameId picture, uint32_t source, uint32_t file, uint32_t sizeClass,
                  uint32_t greyed);

// Class 0x7FFFFFFF {style, procedure, parameter} replaces the hosted page.
constexpr uint32_t BK_HOLDER_SET_PAGE = 0x7FFFFFFF;
struct BkHolderPage {
    uint32_t style;
    FrameProc proc;
    FrWord param;
};
uint32_t BkPageHolder(FrameMsg* msg, FrWord w, FrWord l);
// Creates a holder as the parent's child with a page of the procedure.
FrameId BkPageHolderCreate(FrameId parent, uint32_t childId, FrameProc page);

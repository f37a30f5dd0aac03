#pragma once
// The book windows' look: the art set of the open book's kind (one material
// per image of the art table), the page corner, the page-fold shades, the
// book's text controls with their fonts and the book view.
//
//   BkArtCreate(BK_KIND_PAGED);           // a book frame's creation
//   HGrMaterial m = BkArtGetMaterial(3);  // a new handle, closed by the caller
//   BkArtDestroy();                       // the book window's destruction

#include <cstdint>

#include "Base/rtl/Handle.h"
#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrMsg.h"

constexpr uint32_t BK_ART_ROWS = 11;
enum : uint32_t {
    BK_ART_SCROLL_PAPER = 0,
    BK_ART_SCROLL_END = 1,
    BK_ART_CIPHER_SLOT = 2,
    BK_ART_PAPER = 3,
    BK_ART_PAPER_PLAIN = 4,
    BK_ART_MISSING = 5,
    BK_ART_PAPER_RIGHT = 6,
    BK_ART_NOTE = 7,
    BK_ART_FOLD_A = 8,
    BK_ART_FOLD_B = 9,
    BK_ART_CORNER = 10,
};

struct BkArtRow {
    uint32_t width, height;
    uint32_t kindMask;
    uint32_t file;
};
const BkArtRow& BkArtGetRow(uint32_t row);

void BkArtCreate(uint32_t kind);
void BkArtDestroy();
// 1 when the set holds the row's material.
uint32_t BkArtHasMaterial(uint32_t row);
HHandle BkArtGetMaterial(uint32_t row);
void BkArtGetSize(uint32_t row, uint32_t out[2]);
// The page corner (row 10) on layer 1 at a lower corner of the rectangle.
void BkArtDrawCorner(FrameId frame, uint32_t mirrored, const float rect[4]);
// One stage over a texture (operation 7, the given stage value, flags 992,
// blend 0); the texture stays the caller's.
HHandle BkArtMaterialOver(HHandle texture, uint32_t stageValue);

// The fold shades (rows 8 and 9): class message 64 sets the mirror flag
// shared by the procedure's frames.
constexpr uint32_t BK_FOLD_SET_MIRROR = 64;
uint32_t BkFoldImageA(FrameMsg* msg, FrWord w, FrWord l);
uint32_t BkFoldImageB(FrameMsg* msg, FrWord w, FrWord l);
uint32_t BkFoldMirrored(FrameProc proc);

// Text labels in fonts 12, 13 and 14, and the multi-line text in font 12.
uint32_t BkText12(FrameMsg* msg, FrWord w, FrWord l);
uint32_t BkText13(FrameMsg* msg, FrWord w, FrWord l);
uint32_t BkText14(FrameMsg* msg, FrWord w, FrWord l);
uint32_t BkTextMl(FrameMsg* msg, FrWord w, FrWord l);
// Shows an encoded text in a book text control; null empties it.
void BkTextSet(FrameId text, EncodedText value);
// A CtlView whose create parameter names its content (CtlViewContent*).
uint32_t BkView(FrameMsg* msg, FrWord w, FrWord l);
// The book view's scroll bar: CtlScroll drawn with the book's arrow, track
// and thumb images, parts 16 x 16.
uint32_t BkScrollBar(FrameMsg* msg, FrWord w, FrWord l);
// Creates a book view holding a frame of the procedure; the content frame.
FrameId BkViewCreate(FrameId parent, uint32_t style, uint32_t childId, FrameProc content);
FrameId BkViewContent(FrameId view);

#pragma once
// The game's look for the standard controls: skin procedures that name a
// standard control as their base (or are pushed on a frame) and answer its
// paint, margin, hit-test and look requests with the game's textures.
// Screens give these procedures to FrCreate or FrPushHandler.

#include <cstdint>

#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMsg.h"

// ---- Dialog frame (UiCtlDlg.cpp) ---------------------------------------------------------

// Handler flags of UiCtlDlg (also the dialog flags of the in-game window table).
enum : uint32_t {
    UI_DLG_CLOSABLE = 0x01,
    UI_DLG_NO_CLOSE_ACTION = 0x02,
    UI_DLG_NO_MOVE_EVENT = 0x04,
    UI_DLG_SIZE_X = 0x08,
    UI_DLG_SIZE_Y = 0x10,
    UI_DLG_SMALL_MARGINS = 0x20,
    UI_DLG_TITLE = 0x40,
    UI_DLG_HALF_BORDER = 0x80,
};

// Archive files of the dialog frame: nine-part borders (128 x 128 unless
// stated) and the close box (three 16 x 16 cells: normal, hovered, pressed).
enum : uint32_t {
    UI_FILE_DLG_BORDER = 134710,               // without title band
    UI_FILE_DLG_BODY = 134712,                 // titled, not sizable
    UI_FILE_DLG_BODY_SIZE_X = 293020,          // grip 0x08 alone, no tint
    UI_FILE_DLG_BODY_SIZE_Y = 293021,          // grip 0x10 alone, no tint
    UI_FILE_DLG_BODY_SIZE_XY = 134711,         // both grips, no tint
    UI_FILE_DLG_BODY_SIZABLE_FILLED = 158484,  // sizable with a tint
    UI_FILE_DLG_TITLE = 134731,                // title band, 128 x 32
    UI_FILE_CLOSE_BOX = 134733,                // 64 x 16
};

// Messages, events, actions and preferences the frames and skins use.
enum : uint32_t {
    UI_MSG_SET_TINT = 0x7FFFFFFF,        // word 1: the address of a 0xAARRGGBB colour
    UI_EVENT_WINDOW_MOVED = 0x10000083,  // word 1: the address of the frame id
    UI_ACTION_CLOSE = 9,                 // the "close the window" input action
    UI_PREF_NO_CLOSE_ACTION = 69,        // flag: windows ignore the close action
    UI_EVENT_PREF_FLAG = 0x1000013D,     // a flag preference changed: word 1 its index
    UI_SKIN_BLEND_DEFAULT = 7,           // stage operation of plain skin textures
};

uint32_t UiCtlDlg(FrameMsg* msg, FrWord w, FrWord l);
void UiCtlDlgPaintCaption(FrameId frame, uint32_t flags, const float rect[4]);
void UiCtlDlgBindClose(FrameId frame, uint32_t closable, uint32_t closeActionAllowed);
// 1 while flag preference 69 turns the close action off (0 before the
// preferences are loaded).
uint32_t UiCtlDlgCloseActionOff();

// ---- Buttons, tooltip, panels, pages, skin hooks (UiCtlBtn.cpp) ----------------------------

// Handler flags of UiCtlBtn; frame style bits it reads.
enum : uint32_t {
    UI_BTN_SMALL = 0x1,          // the small background set
    UI_BTN_MIN_WIDTH_100 = 0x2,  // wins over UI_BTN_MIN_WIDTH_120
    UI_BTN_MIN_WIDTH_120 = 0x4,
    UI_BTN_STYLE_SKINNED = 0x8000,    // skinned background and margins
    UI_BTN_STYLE_HIGHLIGHT = 0x1000,  // or 0x100000: the default-button background
    UI_BTN_STYLE_HIGHLIGHT2 = 0x100000,
};

// Handler flags of UiCtlTip and UiCtlFrameSkin.
enum : uint32_t {
    UI_TIP_CLOSABLE = 0x1,
    UI_FRAME_OUTER = 0x01,  // outer frame on layer 9, margins of the control below
    UI_FRAME_ALT_A = 0x02,
    UI_FRAME_ALT_B = 0x04,
    UI_FRAME_INSET = 0x08,
    UI_FRAME_ALT_C = 0x10,
    UI_FRAME_FADED = 0x20,  // the drawn item at half opacity
};

// Archive files of the button, tooltip, panel and page skins.
enum : uint32_t {
    UI_FILE_BTN_CHECK = 134699,  // check-mark list: six 21 x 21 cells, 128 x 32
    UI_FILE_BTN_HOVER = 134700,  // mouse-over overlay
    UI_FILE_BTN_DISABLED = 134703,
    UI_FILE_BTN_DOWN = 134704,
    UI_FILE_BTN_DOWN_HIGHLIGHT = 195338,
    UI_FILE_BTN_UP = 134705,
    UI_FILE_BTN_UP_HIGHLIGHT = 134702,
    UI_FILE_BTN_SMALL_DISABLED = 134707,
    UI_FILE_BTN_SMALL_DOWN = 134708,
    UI_FILE_BTN_SMALL_UP = 134709,
    UI_FILE_BTNSMALL_PRESSED = 134698,
    UI_FILE_BTNSMALL_HOVER = 134696,
    UI_FILE_BTNSMALL_CHECK = 157942,  // 64 x 64, the mark in its 32 x 32 corner
    UI_FILE_TIP_BORDER = 143005,
    UI_FILE_TIP_BORDER_FILLED = 284000,
    UI_FILE_TEXT_PANEL = 164469,  // 512 x 32
    UI_FILE_FRAME_OUTER = 144524,
    UI_FILE_FRAME_INSET = 156340,
    UI_FILE_FRAME_A = 134696,
    UI_FILE_FRAME_B = 134697,
    UI_FILE_FRAME_C = 191395,
    UI_FILE_FRAME_PLAIN = 134698,
    UI_FILE_PAGE_BODY = 134720,
    UI_FILE_PAGE_TAB_SELECTED = 134721,
    UI_FILE_PAGE_TAB = 134722,
};

uint32_t UiCtlBtn(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlBtnSmall(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlTip(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlTextPanelSkin(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlFrameSkin(FrameMsg* msg, FrWord w, FrWord l);
// The framed border and background that views, gold displays and dolls push
// over themselves is the frame skin (outer look with flag 1, inset with 8).
inline constexpr FrameProc UiCtlBorder = UiCtlFrameSkin;
uint32_t UiCtlPageSkin(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlPageBodySkin(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlPageTabSkin(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlMsgDlgSkin(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlViewSkin(FrameMsg* msg, FrWord w, FrWord l);

// ---- Expand button and hint panel (UiCtlHint.cpp) -----------------------------------------

// Handler flags of UiCtlHint: 0x01 a close box; 0x02 and 0x04 the colour set.
enum : uint32_t {
    UI_HINT_CLOSABLE = 0x01,
    UI_HINT_ALT_A = 0x02,
    UI_HINT_ALT_B = 0x04,
};

// Style bits the expand button adds to its class query.
constexpr uint32_t UI_BTN_EXPAND_STYLE = 0x6000;

// Archive files: the expand button's four 16 x 16 cells (collapsed, hovered,
// expanded, expanded and hovered) of a 32 x 32 texture, the hint borders
// (nine-part, 32 x 32) and the close boxes (two 16 x 16 cells, 32 x 16).
enum : uint32_t {
    UI_FILE_BTN_EXPAND = 193142,
    UI_FILE_HINT_BORDER = 151817,
    UI_FILE_HINT_BORDER_A = 151819,
    UI_FILE_HINT_BORDER_B = 344369,
    UI_FILE_HINT_CLOSE = 151818,
    UI_FILE_HINT_CLOSE_ALT = 151820,
};

uint32_t UiCtlBtnExpand(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlHint(FrameMsg* msg, FrWord w, FrWord l);

// ---- Drop lists, lists, scroll bars, text rows (UiCtlListSkin.cpp) --------------------------

uint32_t UiCtlDropListSkin(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlDropListPopupSkin(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlListSkin(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlListFramedSkin(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlScrollSkin(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlTextRowSkin(FrameMsg* msg, FrWord w, FrWord l);

// ---- Edit box and input-method candidate window (UiCtlEdit.cpp) -----------------------------

uint32_t UiCtlEdit(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlEditBox(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlImeCand(FrameMsg* msg, FrWord w, FrWord l);

// ---- Small skins (UiCtlSmallSkin.cpp) ---------------------------------------------------------

// Styles of UiCtlSeparator and UiCtlTextLabel.
enum : uint32_t {
    UI_SEPARATOR_SECOND = 0x400,  // the second line texture
    UI_SEPARATOR_HEADER = 0x800,  // a header separator
    UI_SEPARATOR_VERTICAL = 0x1000,
    UI_TEXT_LABEL_HALF_LINE_MARGINS = 0x8000,  // lower and upper margins of half a line
};

// Class message of UiCtlBullet: word 1 nonzero shows image 0 (on), zero image 1 (off).
constexpr uint32_t UI_BULLET_SET = 68;

uint32_t UiCtlSeparator(FrameMsg* msg, FrWord w, FrWord l);
// The divider line under headings and between groups of rows is the separator.
constexpr FrameProc UiCtlDivider = UiCtlSeparator;
uint32_t UiCtlSliderSkin(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlBullet(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlTextLabel(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlFont3Label(FrameMsg* msg, FrWord w, FrWord l);
// A heading: a text control in font 8.
uint32_t UiCtlTextHeading(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlFramedBtn(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlEditAutoCompleteSkin(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlCaptionBand(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlDropListFrame(FrameMsg* msg, FrWord w, FrWord l);

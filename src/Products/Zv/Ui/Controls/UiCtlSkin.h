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

uint32_t UiCtlDlg(FrameMsg* msg, FrWord w, FrWord l);
void UiCtlDlgPaintCaption(FrameId frame, uint32_t flags, const float rect[4]);
void UiCtlDlgBindClose(FrameId frame, uint32_t closable, uint32_t closeActionAllowed);

// ---- Buttons, tooltip, panels, pages, skin hooks (UiCtlBtn.cpp) ----------------------------

uint32_t UiCtlBtn(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlBtnSmall(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlTip(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlTextPanelSkin(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlFrameSkin(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlPageSkin(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlPageBodySkin(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlPageTabSkin(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlMsgDlgSkin(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlViewSkin(FrameMsg* msg, FrWord w, FrWord l);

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
uint32_t UiCtlSliderSkin(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlBullet(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlTextLabel(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlFont3Label(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlFramedBtn(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlEditAutoCompleteSkin(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlCaptionBand(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlDropListFrame(FrameMsg* msg, FrWord w, FrWord l);

#pragma once
// Error messages of failed server requests and the standard boxes that show
// them. The server client reports a failure as a request kind and a result
// record of 32-bit words (word 0 the error code; further words by kind:
// literal strings, server addresses, ban status and duration, sub-codes).
// UiErrorGetText turns it into the text the player reads, numbered with the
// displayed error number; the *Create calls put that text into a box under
// the caller's frame at the caller's child id. The box notifies its parent
// with code 6 (accepted) or 7 (declined) and destroys itself.
//
//   uint32_t number;
//   EncodedText t = UiErrorGetText(kind, record, &number);
//   UiErrorDialogCreate(frame, 5, kind, record);   // the same, in a box
//   UiErrorMsgBoxCreate(frame, 6, TextEncodeId(1234), 0, 0);

#include <cstdint>

#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrFrame.h"
#include "platform/ExeAddr.h"

// Box styles: the message box's own bits (UiErrorMsgBoxCreate's a and b).
enum : uint32_t {
    UI_ERROR_BOX_STYLE = 0xA0,
    UI_ERROR_BOX_NO_ICON = 0x400,
    UI_ERROR_BOX_WIDE = 0x800,
};

// What the boxes use of the pregame above the UI shell. (Territory names and
// web links are the UI start's: UiGetTerritoryNameText, UiUrlOpen; code 7
// names the mission client's last game server, MsCliGetServerAddress.)
struct UiErrorHooks {
    // The re-authentication dialog of the authentication box (ActDlgAuth);
    // null: code 14 is shown in a message box like any other code.
    FrameProc authDialog;
};

// The message box: the text with an "OK" button (text 23) and, unless a is
// nonzero, an icon; b makes it wide. Notifies code 6 when closed.
FrameId UiErrorMsgBoxCreate(FrameId parent, uint32_t childId, EncodedText text, uint32_t a,
                            uint32_t b);
// The error of a failed request in its box.
FrameId UiErrorDialogCreate(FrameId parent, uint32_t childId, uint32_t kind,
                            const uint32_t* record);
// The error text of code (with a literal string for the codes that name
// one), numbered, in the box of the code.
FrameId UiErrorCodeDialogCreate(FrameId parent, uint32_t childId, uint32_t code,
                                const char16_t* string);
FrameId UiErrorFrameCreateForCode(FrameId parent, uint32_t childId, uint32_t code);
// The box of code with text: the authentication box for 14, the two-button
// box for 104 (button 5 notifies 7, button 2 notifies 6), else the message
// box with the text numbered (wide for 227).
FrameId UiErrorFrameCreate(FrameId parent, uint32_t childId, EncodedText text, uint32_t code);

// Text 1240: the text with the number written "%03u".
EncodedText UiErrorNumbered(uint32_t code, EncodedText text);
// The general text of an error code of the auth and game servers; clears
// word (optional).
EncodedText UiErrorGetCodeText(uint32_t code, uint32_t* word);
// Codes 25, 29 and 31 name a literal string; others as UiErrorGetCodeText.
EncodedText UiErrorGetCodeStringText(uint32_t code, const char16_t* string);
// The text of a failed request of kind with the server addresses added;
// number (required) gets the displayed error number.
EncodedText UiErrorGetText(uint32_t kind, const uint32_t* record, uint32_t* number);
// The text of a ban of minutes for reason (0 minutes: no duration).
EncodedText UiErrorBanDurationText(uint32_t minutes, uint32_t reason);
// The text id of a game-server sub-code (codes 175 and 179); 0 when it has none.
uint32_t UiErrorSubCodeText(uint32_t subCode);

uint32_t UiErrorMsgBoxProc(FrameMsg* msg, FrWord w, FrWord l);

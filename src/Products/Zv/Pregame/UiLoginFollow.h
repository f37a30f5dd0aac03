#pragma once
// The dialogs of the login frame that follow an accepted login: the e-mail
// validation dialog (account status 2 or 3), the e-mail change dialog, the
// matrix-card dialog (the second login factor) and the end-user agreement.
// Each ends by notifying the login frame, which destroys it.
//
// Validation dialog, create parameter the address of an ActLoginResult:
// code 6 change the address, 7 give up, 8 go on without validating, 9 the
// validation e-mail was sent again. E-mail change dialog: code 6 (word 1:
// the GcChangeNameRecord of the change), 7 give up. Matrix card, create
// parameter the address of three cell positions (0-80): code 6 give up,
// 7 (word 1: the answer, at most 10 characters) answer. Agreement, create
// parameter the account's territory: code 6 (word 1: the version) accepted,
// 7 declined.

#include <cstdint>

#include "Engine/frame/FrMsg.h"

// The longest matrix-card answer (the server client sends 10 characters).
constexpr uint32_t ACT_MATRIX_ANSWER_CHARS = 10;
// Cells of the printed card.
constexpr uint32_t ACT_MATRIX_CELLS = 81;

// Children of the matrix-card dialog.
enum : uint32_t {
    ACT_MATRIX_TITLE = 0,
    ACT_MATRIX_CANCEL = 1,
    ACT_MATRIX_OK = 2,
    ACT_MATRIX_ENTRY = 3,
    ACT_MATRIX_TEXT = 4,
    ACT_MATRIX_GRID = 5,
    ACT_MATRIX_PAD = 6,
};

// Children of the validation dialog.
enum : uint32_t {
    ACT_VALIDATION_TITLE = 0,
    ACT_VALIDATION_CHANGE = 1,
    ACT_VALIDATION_RESEND = 2,
    ACT_VALIDATION_GO_ON = 3,
    ACT_VALIDATION_CANCEL = 4,
    ACT_VALIDATION_ERROR = 5,
    ACT_VALIDATION_WAIT = 6,
};

// Children of the e-mail change dialog.
enum : uint32_t {
    ACT_EMAIL_TITLE = 0,
    ACT_EMAIL_EDIT1 = 1,
    ACT_EMAIL_EDIT2 = 2,
    ACT_EMAIL_PASSWORD = 3,
    ACT_EMAIL_SUBMIT = 7,
    ACT_EMAIL_CANCEL = 8,
    ACT_EMAIL_WAIT = 9,
    ACT_EMAIL_BOX = 10,
};

// Children of the agreement dialog.
enum : uint32_t {
    ACT_EULA_TEXT = 0,
    ACT_EULA_ACCEPT = 1,
    ACT_EULA_DECLINE = 2,
};

// The agreement text without its leading byte-order mark (0xFEFF), and its
// length in characters.
const char16_t* ActEulaBody(const char16_t* text, uint32_t length, uint32_t* chars);

// The child id of card cell (row, column), both below 10.
uint32_t ActMatrixCellId(uint32_t row, uint32_t column);
// 1 when all three positions name a cell of the card.
uint32_t ActMatrixPositionsValid(const uint32_t positions[3]);

uint32_t ActDlgValidationError(FrameMsg* msg, FrWord w, FrWord l);
uint32_t ActCtlChangeEmail(FrameMsg* msg, FrWord w, FrWord l);
uint32_t ActMatrixCard(FrameMsg* msg, FrWord w, FrWord l);
uint32_t ActMatrixGrid(FrameMsg* msg, FrWord w, FrWord l);
uint32_t ActPinPad(FrameMsg* msg, FrWord w, FrWord l);
uint32_t ActDlgEula(FrameMsg* msg, FrWord w, FrWord l);
// One laid-out line of the agreement (create parameter: its FrTextLine).
uint32_t ActEulaLine(FrameMsg* msg, FrWord w, FrWord l);

#pragma once
// The re-authentication dialog ActDlgAuth: the authentication box of the
// error messages (code 14) shows it inside the dialog frame skin. It asks
// for the password of the logged-in account again and logs in with it;
// code 6 tells its parent the login was accepted, 7 that the player gave up.

#include <cstdint>

#include "Engine/frame/FrMsg.h"

// Children of the re-authentication dialog.
enum : uint32_t {
    ACT_AUTH_TITLE = 0,
    ACT_AUTH_LOGIN = 1,
    ACT_AUTH_BTN_LOGIN = 2,
    ACT_AUTH_BTN_CANCEL = 3,
    ACT_AUTH_WAIT = 4,
    ACT_AUTH_ERROR_A = 5,  // after result 11: the first empty entry takes the focus
    ACT_AUTH_ERROR_B = 6,  // after other results: the account entry takes the focus
};

uint32_t ActDlgAuth(FrameMsg* msg, FrWord w, FrWord l);

#pragma once
// The user interface's hooks in the program: what the UI start and the root
// frame call of the modules around them, the error box's and the language
// choice's links, and the text store's way to its files.

#include "Products/Zv/Gm/GmViewSkillCalls.h"
#include "Products/Zv/Ui/UiGmApi.h"
#include "Products/Zv/Ui/UiScreen.h"
#include "Products/Zv/Ui/UiStart.h"

// The UI start hooks of every module this program has; the platform's window
// and alert calls are the caller's (the Windows binding fills them).
UiStartHooks ZvUiStartHooks();
// The screenshots' map preferences and chat line; the folder and file calls
// are the caller's (the Windows binding fills them).
UiScreenHooks ZvUiScreenHooks();
// What the UI shell reaches of the game view (UiGmApi), and what the game view
// reaches of the skills family (GmViewSkillCalls).
UiGmApi ZvUiGmApi();
GmViewSkillCalls ZvUiGmSkillCalls();
// Fills the UI shell's table but its start-up and screenshot parts (the
// caller's), and the game view's rows and links.
void ZvUiInstall();
// Gives the current context's text store its way to the archive's text files
// (the UI start, in the context that runs the UI).
void ZvUiInstallTextFiles();
// Registers the fonts and text styles of the game-rule table's rows with the
// frame system; a font row that does not fit the frame system is skipped
// with a log line.
void ZvUiRegisterFonts();
void ZvUiRegisterTextStyles();
// Posts the play-time reminder (text id, minutes played) on the chat's channel 2.
void ZvUiPostPlayTime(uint32_t textId, uint32_t minutes);
// The text store's per-frame pump, with the frame time in milliseconds.
void ZvUiTextClock(uint32_t ms);
// Logout from the login and account screens: chat stops, then the server client logs out.
void ZvUiLogout();
// The markup control's list bullet image (null clears it).
void ZvUiSetMarkupImages(const char16_t* fileName);

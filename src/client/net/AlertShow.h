#pragma once
// The simple windows that the user-interface shell shows before, beside and
// after the game's own interface: an alert with a message, a web link and an
// "OK" button, and a question with "Yes" and "No". Both are modal: they pump
// the dialogs' messages until answered or closed.

#include <cstdint>

// Shows the alert and returns when it is closed.
void AlertShow(const char* message, uint32_t webPageKey);
// Shows the question: true for "Yes", false for "No" or when closed.
bool AlertAsk(const char* message, const char* question, uint32_t webPageKey);

// Opens the web page of a key (null: the browser, as OsUrlOpen does).
void AlertSetOpenPage(void (*openPage)(uint32_t key));

#pragma once
// What the UI shell's screens reach above the shell, in one table the program
// fills: the start-up and root's reaches (alerts, the game root, the agents,
// the platform's window), the screenshot and interface keys, the options
// pages, the tabard painter, the language choice, the error box and the
// district counts. A null member is skipped (each part's header says how).
// Callers that fill only their parts read the table, change them and set it:
//
//   UiHooks ui = UiGetHooks();
//   ui.start.alertShow = AlertShow;
//   UiSetHooks(&ui);

#include "Products/Zv/Ui/UiDistrict.h"
#include "Products/Zv/Ui/UiError.h"
#include "Products/Zv/Ui/UiLanguage.h"
#include "Products/Zv/Ui/UiOptions.h"
#include "Products/Zv/Ui/UiScreen.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/Ui/UiTabard.h"

struct UiHooks {
    UiStartHooks start;
    UiScreenHooks screen;
    UiOptionsHooks options;
    UiTabardHooks tabard;
    UiLanguageHooks language;
    UiErrorHooks error;
    UiDistrictHooks district;
};

void UiSetHooks(const UiHooks* hooks);  // null empties every part
const UiHooks& UiGetHooks();

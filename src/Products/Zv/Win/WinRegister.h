#pragma once
// Registers the game view's rows and children that this family's windows
// fill: the start menu, the credits, the commanders, the trade, tournament, NPC, attribute, dye,
// stylist, mission, mercenary and help windows.

void WinRegisterRows();

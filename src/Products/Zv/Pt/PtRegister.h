#pragma once
// Registers the game view's rows and children that this family's windows
// fill: the party window, its search and battle windows, the observer's windows and the scores.

void PtRegisterRows();

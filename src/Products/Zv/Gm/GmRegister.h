#pragma once
// Registers the game view's rows and children that this family's windows
// fill: the game view's own panes.

void GmRegisterRows();

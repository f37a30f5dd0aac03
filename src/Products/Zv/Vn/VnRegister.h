#pragma once
// Registers the game view's rows and children that this family's windows
// fill: the vendor window (both its rows) and its panes.

void VnRegisterRows();

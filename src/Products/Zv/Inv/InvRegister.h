#pragma once
// Registers the game view's rows and children that this family's windows
// fill: the inventory, storage, bag, equipment set, salvage and upgrade windows and the template
// windows.

void InvRegisterRows();

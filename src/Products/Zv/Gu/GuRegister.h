#pragma once
// Registers the game view's rows and children that this family's windows
// fill: the guild window and the feat board.

void GuRegisterRows();

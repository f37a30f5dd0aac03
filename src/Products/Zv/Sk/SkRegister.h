#pragma once
// Registers the game view's rows and children that this family's windows
// fill: the deck builder, the skill capture, place and tome windows, the skill and weapon bars, the
// skill and effect monitors, the damage monitor and the blurb.

void SkRegisterRows();

#pragma once
// Registers the game view's rows and children that this family's windows
// fill: the compass, the map window and the world map over the view.

void MapRegisterRows();

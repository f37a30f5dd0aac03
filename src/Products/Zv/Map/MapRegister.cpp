/*
 * Hands the game view one frame proc for each of three slots: compass and world map as children,
 * map window as row.
 */
#include "Products/Zv/Map/MapRegister.h"

#include <cstdint>

#include "Products/Zv/Gm/GmRows.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Map/Compass.h"
#include "Products/Zv/Map/GmMapWindow.h"
#include "Products/Zv/Map/GmMapWorld.h"

void MapRegisterRows() {
    GmViewSetChildProc(GM_CHILD_COMPASS, CompassFrameProc);
    GmWindowSetProc(GM_ROW_MAP_WINDOW, GmMapWindow);
    GmViewSetChildProc(GM_CHILD_MISSION_MAP, GmMapWorld);
}

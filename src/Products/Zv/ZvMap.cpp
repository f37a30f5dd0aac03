// The map's share of the program's start-up.
#include "Products/Zv/ZvMap.h"

#include "Base/rtl/Prop.h"
#include "Engine/Map/Map.h"

void ZvMapInstall() { PropRegisterDestroy(PROP_SLOT_MAP, MapDestroySlot); }

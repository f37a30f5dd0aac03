// The map's share of the program's start-up.
#include "Products/Zv/ZvMap.h"

#include "Base/rtl/Prop.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapQuery.h"

void ZvMapInstall() { PropRegisterDestroy(PROP_SLOT_MAP, MapDestroySlot); }

bool ZvMapSoundIsLoaded() { return MapIsLoaded() != 0; }

// The hook has no parameter for MapTraceRay's last argument, so it is fixed at 0.0f; a nonzero
// result becomes true.
bool ZvMapSoundTraceRay(const Vector3* from, const Vector3* to, uint32_t flags, float* fraction) {
    return MapTraceRay(from, to, flags, fraction, 0.0f) != 0;
}

// The map's share of the program's start-up.
#include "Products/Zv/ZvMap.h"

#include "Base/rtl/Prop.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapProp.h"
#include "Engine/Map/MapQuery.h"
#include "Engine/Map/Path.h"
#include "Engine/sound/SndEnvironment.h"

void ZvMapInstall() {
    PropRegisterDestroy(PROP_SLOT_MAP, MapDestroySlot);
    // The path chunk's expansion reads the props' blockers and plane owners.
    static const PathPropsCalls kPropsCalls = {
        PropsGetPathBlockers, [](Props* props, Array<uint16_t>* owners) {
            uint32_t count = 0;
            const uint16_t* table = PropsGetPathIndices(props, &count);
            for (uint32_t i = 0; i < count; ++i) owners->Append(table[i]);
        }};
    PathSetPropsCalls(&kPropsCalls);
}

const SndMapProcs* ZvMapSoundProcs() {
    static const SndMapProcs kProcs = {
        [] { return MapIsLoaded() != 0; },
        [](const Vector3* from, const Vector3* to, uint32_t flags, float* fraction) {
            return MapTraceRay(from, to, flags, fraction, 0.0f) != 0;
        }};
    return &kProcs;
}

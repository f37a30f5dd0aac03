// Feeds arbitrary bytes to the "PathEngine" chunk's row of the map chunk
// table: the import either refuses the chunk (and leaves no bridge) or
// keeps a bridge; a host build has no library, so no bridge holds a mesh
// and the map's queries stay on its own path data.
#include <cstddef>
#include <cstdint>

#include "Engine/Map/Map.h"
#include "Engine/Map/MapPe.h"
#include "MapFuzz.h"

using namespace mapfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!pStart(size)) return 0;
    const MapChunkHandler* row = MapChunkGetHandler(MAP_CHUNK_PATHENGINE);
    pCheck(row->import == PeChunkImport);
    Map map{};
    const uint32_t ok =
        row->import(MAP_STAGE_BLOATED, u"fuzz", MAP_FORM_CLIENT, static_cast<uint32_t>(size),
                    size ? data : nullptr, nullptr, nullptr, &map);
    pCheck(ok ? map.pathEngine != nullptr : map.pathEngine == nullptr);
    pCheck(PeHasMesh(static_cast<PeObject*>(map.pathEngine)) == 0);
    row->free(MAP_STAGE_BLOATED, &map);
    pCheck(map.pathEngine == nullptr);
    return 0;
}

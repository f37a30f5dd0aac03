/*
 * Makes, imports, expands and frees the path context held in map->path. Creating and importing
 * both demand that the field is still null, and freeing nulls it again, so a map can take a new
 * context only after the old one is gone.
 */
#include "Engine/Map/PathMapChunk.h"

#include "Base/rtl/EdAssert.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/Path.h"

void PathChunkCreate(const float*, uint32_t, uint32_t, MsProgress*, Map* map) {
    ASSERT(map->path == nullptr);
    const float origin[2] = {0.0f, 0.0f};
    map->path = PathCreate(map->guid, 1, origin);
}

void PathChunkFree(uint32_t, Map* map) {
    if (map->path != nullptr) PathDestroy(map->path);
    map->path = nullptr;
}

uint32_t PathChunkImport(uint32_t stage, const char16_t*, uint32_t, uint32_t size,
                         const uint8_t* data, const char16_t*, MsProgress* progress, Map* map) {
    ASSERT(stage == MAP_STAGE_BLOATED);
    ASSERT(map->path == nullptr);
    // A failed import leaves the field null, and that alone decides the returned 0.
    map->path = PathImport(map->guid, size, data, progress);
    return map->path != nullptr ? 1u : 0u;
}

uint32_t PathChunkBloat(uint32_t stage, uint32_t form, uint32_t size, const uint8_t* data,
                        const char16_t*, MapBloatContext* context, MsProgress*,
                        Array<uint8_t>* out) {
    // Other stages have nothing to expand here and count as success, with out left untouched.
    if (stage != MAP_STAGE_BLOATED) return 1;
    ASSERTMSG(form != MAP_FORM_SERVER, "Only servers can bloat server maps");
    return PathBloat(context->paramFlags >> 24, context, context->paramFlags, size, data, out);
}

#pragma once
// The shared building blocks of materials: texture sets (the ordered
// textures a material samples, id type 0), constant-name lists and material
// programs (shader tokens with the names of the constants they read, id
// types 9 for pixel and 10 for vertex programs). All three are interned:
// creating one equal to a live one returns the live one, so the back ends
// upload it once. A created object carries no reference for the caller:
// whoever keeps it (a material) takes one, and the last release destroys it
// and takes it out of its table.
//
// Textures are seen through GrTexSetTextureOps, which the texture module
// fills; until it does, every texture counts as ready, of kind 0, with its
// object id, and the generation stays 0.
//
//   GrTexSet* set = GrTexSetCreate(2, textures);
//   set->AddRef();                          // the material's reference
//   uint32_t n; const uint32_t* ids;
//   GrTexSetGetIds(set, &n, &ids);

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/graphics/GrId.h"

// How texture sets ask about their textures.
struct GrTexSetTextureOps {
    uint32_t (*isReady)(GrIdObject* texture);
    uint32_t (*getKind)(GrIdObject* texture);  // 2: cube texture
    uint32_t (*getId)(GrIdObject* texture);
    uint32_t (*generation)();  // changes when texture ids may change
};
// Null restores the stand-ins.
void GrTexSetSetTextureOps(const GrTexSetTextureOps* ops);

class GrTexSet final : public GrIdObject {
public:
    ~GrTexSet() override;
    uint32_t ready = 0;
    Array<GrIdObject*> textures;
    Array<uint32_t> textureIds;
    uint32_t generation = 0;
    uint32_t cubeMask = 0;
    uint32_t hash = 0;
};

class GrConstList final : public CRefObject {
public:
    ~GrConstList() override;
    Array<char*> names;
    uint32_t hash = 0;
};

class GrProgram final : public GrIdObject {
public:
    ~GrProgram() override;
    Array<uint8_t> code;
    uint32_t kind = 0;
    GrConstList* constNames = nullptr;
    uint32_t hash = 0;
};

// The interned set of the textures in order (each one must be given; the
// set holds a reference on each).
GrTexSet* GrTexSetCreate(uint32_t count, GrIdObject* const* textures);
// The current texture ids (refreshed when the generation moved).
void GrTexSetGetIds(GrTexSet* set, uint32_t* count, const uint32_t** ids);
// 1 once every texture has been ready; asks them in order, stopping at the
// first that is not.
uint32_t GrTexSetIsReady(GrTexSet* set);
// Callback slot 0: the ids of texture set id.
void DdiTextureSetGetTextures(uint32_t textureSetId, uint32_t* count, const uint32_t** ids);

// The interned list of copies of the names.
GrConstList* GrMatConstNamesCreate(uint32_t count, const char* const* names);
// The interned program of kind 0 (pixel) or another (vertex); it holds a
// reference on the name list.
GrProgram* GrMatProgramIntern(uint32_t kind, uint32_t byteCount, const void* tokens,
                              GrConstList* names);
// The tokens and constant names (0 and null without a list).
void GrMatProgramGetCode(const GrProgram* program, uint32_t* byteCount, const uint8_t** tokens,
                         uint32_t* constantCount, const char* const** names);

// The state word of a material's creation flags and blend mode.
uint32_t GrMatTranslateFlags(uint32_t flags, uint32_t blendMode);

// The hash of the texture set, name list and program tables (for tests of
// the interning rule).
uint32_t GrConstListHash(uint32_t count, const char* const* names);

// Module state: the three tables; shutdown destroys what is left in them.
void GrMatInternInit();
void GrMatInternShutdown();

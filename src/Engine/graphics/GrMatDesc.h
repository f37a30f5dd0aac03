#pragma once
// Material descriptions: the shared render setup a material references and
// the only part of it the back ends read (id type 8, pass by pass through
// callback slot 23). Four classes: over a material image (passes built from
// its 'GRSN' layers), over explicit passes and stages, over texture layers
// (both built with the stage setup), and over material programs. Equal
// descriptions are shared: a new one equal to a live one is discarded.
//
// A created description carries no reference for the caller: the material
// that keeps it takes one.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrMatStage.h"

class GrMatData;
class GrProgram;

// Description flag bits that take part in sharing.
constexpr uint32_t kGrMatDescIdentityMask = 0x3381B9FEu;

class GrMatDesc : public GrIdObject {
public:
    // Writes the records of one pass (at most recordCounts[pass]), sets
    // recordCounts[pass] and *isLast; false when it cannot (the back end
    // then gets the fallback pass).
    virtual bool BuildPass(uint32_t pass, uint32_t* recordCounts, GrMatStage* out,
                           uint32_t* isLast) = 0;
    // Bits of the texture-set entries used at a detail level.
    virtual uint32_t TextureMask(uint32_t level);
    virtual bool IsFileBased() const { return false; }

    uint32_t flags = 0;
    uint32_t uvSetCount = 0;
    uint32_t transformCount = 0;
    uint32_t hash = 0;
};

class GrMatFileDesc final : public GrMatDesc {
public:
    ~GrMatFileDesc() override;
    bool BuildPass(uint32_t pass, uint32_t* recordCounts, GrMatStage* out,
                   uint32_t* isLast) override;
    uint32_t TextureMask(uint32_t level) override;
    bool IsFileBased() const override { return true; }
    GrMatData* data = nullptr;  // referenced
    Array<uint32_t> transformMap;
};

class GrMatLayerDesc final : public GrMatDesc {
public:
    ~GrMatLayerDesc() override;
    bool BuildPass(uint32_t pass, uint32_t* recordCounts, GrMatStage* out,
                   uint32_t* isLast) override;
    Array<uint32_t> ops, uvSets, transforms, layerFlags;
};

// Multi-pass and program descriptions: stored records, copied per pass.
class GrMatRecordDesc final : public GrMatDesc {
public:
    ~GrMatRecordDesc() override;
    bool BuildPass(uint32_t pass, uint32_t* recordCounts, GrMatStage* out,
                   uint32_t* isLast) override;
    bool programs = false;
    Array<uint32_t> recordsPerPass;
    Array<GrMatStage> records;
    Array<uint32_t> texturesPerPass;   // program descriptions
    Array<GrProgram*> pixelPrograms;   // referenced
    Array<GrProgram*> vertexPrograms;  // referenced or null
};

// The shared layered description (ops below 16, layer flags and optional
// arrays as given to GrMatCreate; null arrays read as zeros).
GrMatDesc* GrMatDescCreateLayered(uint32_t count, const uint32_t* ops, const uint32_t* layerFlags,
                                  const uint32_t* uvSets, const uint32_t* transforms,
                                  uint32_t descFlags);
// The shared file description over a block and a transform map.
GrMatDesc* GrMatDescCreateFile(GrMatData* data, uint32_t mapCount, const uint32_t* map,
                               uint32_t descFlags);
// The shared multi-pass description (records built from the stages).
GrMatDesc* GrMatDescCreateMultiPass(uint32_t passCount, const uint32_t* passBlend,
                                    const uint32_t* passStageCounts, uint32_t stageCount,
                                    const uint32_t* stageArgs, const uint32_t* stageTextures,
                                    const uint32_t* colorOps, const uint32_t* alphaOps,
                                    const uint32_t* stageFlags, const uint32_t* uvSets,
                                    const uint32_t* transforms, uint32_t descFlags);
// The shared program description; translated is GrMatTranslateFlags of the
// material's flags and blend.
GrMatDesc* GrMatDescCreatePrograms(uint32_t passCount, GrProgram* const* pixelPrograms,
                                   GrProgram* const* vertexPrograms,
                                   const uint32_t* texturesPerPass, const uint32_t* stageFlags,
                                   const uint32_t* uvSets, const uint32_t* transforms,
                                   const uint32_t* passBlend, uint32_t translated);

// Callback slot 23: the records of one pass, or the fallback pass.
uint32_t DdiMaterialGetPassState(uint32_t descriptionId, uint32_t pass, uint32_t* recordCounts,
                                 GrMatStage* out, uint32_t* descriptionFlags, uint32_t* isLast);
// Callback slot 26: the chunk of a file description's data (waiting for it),
// its flags and transform map.
const void* DdiMaterialGetProgram(uint32_t descriptionId, uint32_t tag, uint32_t* descriptionFlags,
                                  uint32_t* transformMapCount, const uint32_t** transformMap);
// Callback slot 29.
uint32_t DdiMaterialIsReady(uint32_t descriptionId);

// Number of live descriptions (tests and shutdown).
uint32_t GrMatDescCount();
void GrMatDescShutdown();

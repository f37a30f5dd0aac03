#pragma once
// Material images ("HMAT", version 4): a header and chunks {u32 tag, u32 body
// size, body}, read by tag. 'GRMT' holds the texture and sort information,
// 'GRSN' the layers from which the stage setup builds fixed-function passes,
// 'DX9S' the precompiled techniques that the Direct3D 9 back end reads as
// stored. Images come from material files (one shared record per name, read
// in the background and polled at the end of each frame) or from memory.
//
// Every read checks what it takes against the chunk's body and the data: a
// chunk that is shorter than what it describes counts as missing, so a
// damaged file makes its materials invalid and their passes the fallback.
//
//   GrMatData* data = GrMatFileCreate(u"mats/stone.hmat");   // referenced
//   GrMatHeader h;
//   if (GrMatReadHeader(data, &h)) ...                       // waits for the file
//   data->Release();

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"

struct GrMatFileRec;

constexpr uint32_t GrMatTag(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}
constexpr uint32_t kGrMatTagGrmt = GrMatTag('G', 'R', 'M', 'T');
constexpr uint32_t kGrMatTagGrsn = GrMatTag('G', 'R', 'S', 'N');
constexpr uint32_t kGrMatTagDx9s = GrMatTag('D', 'X', '9', 'S');
constexpr uint32_t kGrMatVersion = 4;

// The bytes of a material image, shared by every description over them
// (equal images held in memory share one block).
class GrMatData final : public CRefObject {
public:
    ~GrMatData() override;
    Array<uint8_t> bytes;
    GrMatFileRec* file = nullptr;  // while the file it comes from may still be read
    uint32_t masks[4] = {};        // texture masks of the detail levels ('GRMT')
    uint32_t hash = 0;
};

// What a 'GRMT' chunk says, translated.
struct GrMatHeader {
    uint32_t uvSetCount;  // texArrayRange
    uint32_t textureCount;
    uint32_t transformCount;  // texTransformRange
    uint32_t sortOrder;
    uint32_t descFlags;  // description flag bits of the chunk's flags
    uint32_t textureTypes;
    uint32_t masks[4];
};

// The layers of a 'GRSN' chunk, converted to the engine's ops and flags.
struct GrMatLayers {
    Array<uint32_t> ops, uvSets, transforms, flags, textures;
};

// Pure readers over bytes (no file, no log).
// The first chunk with the tag whose header and body lie inside the data, or
// null (also for data below 16 bytes); *bodySize gets its body size.
const uint8_t* GrMatFindChunkIn(const uint8_t* data, uint32_t size, uint32_t tag,
                                uint32_t* bodySize);
uint32_t GrMatSortOrderFromCode(uint32_t code);
uint32_t GrMatHeaderFlags(uint32_t fileFlags);
uint32_t GrMatLayerOpFromFile(uint32_t code);
uint32_t GrMatUvSetFromFile(uint32_t value);
uint32_t GrMatLayerFlagsFromFile(uint32_t fileBits);

// Finds a chunk of the data, waiting for its file first.
const uint8_t* GrMatFindChunk(GrMatData* data, uint32_t tag, uint32_t* bodySize);
// Reads 'GRMT' (logging a range out of bounds) and stores its masks in the
// block; false when it is missing, short or out of range.
bool GrMatReadHeader(GrMatData* data, GrMatHeader* header);
// Reads 'GRSN'; false when it is missing or short, or holds a layer the stage
// setup cannot take (more than 32 layers, flag bit 21 without a combine op).
bool GrMatReadLayers(GrMatData* data, GrMatLayers* layers);

// The shared block of the named file (a new reference); its record reads it
// in the background. A disk file that cannot be opened is logged and leaves
// the block empty.
GrMatData* GrMatFileCreate(const char16_t* name);
// The shared block of an image held in memory (a new reference), copied.
GrMatData* GrMatDataCreate(uint32_t size, const void* image);
// Whether the block's file is still being read.
bool GrMatDataIsLoading(const GrMatData* data);
// The file name behind a block, or null.
const char16_t* GrMatDataFileName(const GrMatData* data);
// The materials' end-of-frame hook: one poll step of every pending file.
void GrMatFilePollAll();
// Number of file records alive (for shutdown checks and tests).
uint32_t GrMatFileRecordCount();

// Drops the tables (every block must be gone).
void GrMatFileShutdown();

#pragma once
// The composite data file (archive file 13290): every composite (a face, a
// hair style, a body part, a cape, an armour or weapon item) with its
// geometry and texture file ids, and per race and profession the lists of
// composites a character's base appearance is chosen from. Loaded once at
// start-up, read-only afterwards.
//
//   CpsDataLoad(CPS_DATA_FILE_ID);             // fatal when missing or corrupt
//   uint32_t n = 0;
//   const uint16_t* faces = CpsDataGetList(11, race, profession, &n);
//   const CpsCompositeDef* def = CpsDataGetComposite(faces[0]);
//   CpsDataShutdown();                         // tests: back to empty tables
//
// Game thread only; no lock.

#include <cstdint>

#include "Base/rtl/File.h"

constexpr FileId CPS_DATA_FILE_ID = 13290;
constexpr uint32_t CPS_PROFESSIONS = 11;
constexpr uint32_t CPS_LISTS = 20;
constexpr uint32_t CPS_VALUES = 11;
// Composite kinds from this one on are items (armour, weapons, capes).
constexpr uint32_t CPS_KIND_ITEM = 14;

// Header bits of a composite.
constexpr uint32_t CPS_HEADER_VALUE_MASK = 0x7ffu;
constexpr uint32_t CPS_HEADER_FORCE_TINT_B = 1u << 11;
constexpr uint32_t CPS_HEADER_KEEP_BASE = 1u << 14;
constexpr uint32_t CPS_HEADER_DEV = 1u << 17;

inline uint32_t CpsHeaderProfession(uint32_t header) { return header >> 18 & 0xfu; }
inline uint32_t CpsHeaderKind(uint32_t header) { return header >> 22; }

// Per race: the length and first pool position of each [profession][list].
struct CpsRaceLists {
    uint16_t count[CPS_PROFESSIONS][CPS_LISTS];
    uint16_t first[CPS_PROFESSIONS][CPS_LISTS];
};

// values: 0 geometry sex 0, 1-4 textures sex 0, 5 geometry sex 1, 6-9
// textures sex 1, 10 whole item model; archive file ids, 0 = none.
struct CpsCompositeDef {
    uint32_t header;
    uint32_t values[CPS_VALUES];
};

// What the parser reports; a callback returning 0 fails the parse.
struct CpsDataCallbacks {
    void* context;
    uint32_t (*setRaceCount)(void* context, uint32_t count);
    uint32_t (*addList)(void* context, uint32_t race, uint32_t profession, uint32_t list,
                        const uint16_t* ids, uint32_t count);
    uint32_t (*beginComposite)(void* context, uint32_t header);
    uint32_t (*storeValue)(void* context, uint32_t position, uint32_t value);
};

// Walks the file image; 1 on success, 0 when the data ends inside a list or
// an entry (or a callback refuses). Fewer than 4 trailing bytes are ignored.
uint32_t CpsDataParse(const void* data, uint32_t size, const CpsDataCallbacks* callbacks);

// Replaces the tables with the parsed file image; 0 (tables left empty) when
// the image is corrupt.
uint32_t CpsDataLoadImage(const void* data, uint32_t size);

// Outcome of reading the file from the archive.
enum CpsDataLoadResult : uint32_t {
    CPS_DATA_LOADED = 0,
    CPS_DATA_MISSING = 1,
    // The corrupt file was deleted from the default archive and the change committed.
    CPS_DATA_CORRUPT = 2,
};
CpsDataLoadResult CpsDataTryLoad(FileId id);
// CpsDataTryLoad, and the client stops on failure ("Failed to open composite
// data file", "Failed to parse composite data file (corrupt)").
void CpsDataLoad(FileId id);

// The ids of a list and their count, or null and 0; an empty list falls back
// to the race of the profession's chapter (race 0 for chapter 0).
const uint16_t* CpsDataGetList(uint32_t list, uint32_t race, uint32_t profession, uint32_t* count);
// The composite of a nonzero id below the table's count (fatal otherwise).
const CpsCompositeDef* CpsDataGetComposite(uint32_t id);
// 1 when id names a composite of the table.
uint32_t CpsDataIsComposite(uint32_t id);
// The whole table, entry 0 (not a usable composite) included.
const CpsCompositeDef* CpsDataGetComposites(uint32_t* count);
uint32_t CpsDataGetRaceCount();
// The encoded archive name of a file id (length >= 4).
void CpsDataMakeFileName(FileId id, char16_t* buffer, uint32_t length);
// 1 for the texture positions (1-4, 6-9), whose file id + 1 is the half-resolution file.
uint32_t CpsDataIsHalfResSlot(uint32_t position);

// Empties the tables.
void CpsDataShutdown();

#pragma once
// Expands a downloaded single-level HTEX texture into its full mip chain and
// writes it back as HTEX, optionally one step per call so that the work can
// be spread over frames.

#include <cstdint>

#include "Base/rtl/Array.h"

struct DnBloatState;

// With state null every step runs in this call. Otherwise the job's state is
// created on the first call and kept through *state; each call does one step
// and returns 1 while work is left. The last call (or a failure) frees the
// state, clears *state and returns 1 when the file was written into out, 0 on
// failure.
uint32_t DnBloat(uint32_t size, const uint8_t* data, Array<uint8_t>* out, DnBloatState** state);

// ---- Dispatch by kind ------------------------------------------------------------
// A received file's kind is decided from its first bytes; each kind goes to
// the expander of the subsystem that owns it. Models are expanded above this
// layer (the archive fill hands them, maps and terrain textures to the
// program's expanders); here they, and kinds without an expander, are stored
// as they arrived (nothing expanded).
// The file servers are not authenticated: a server map or a chunk file of an
// unknown type is a bad file that the caller deletes and fetches again, never
// a reason to stop.
enum : uint32_t {
    DNBLOAT_KIND_NONE = 0,
    DNBLOAT_KIND_HTEX = 1,          // "HTEX" texture
    DNBLOAT_KIND_SERVER_MAP = 2,    // chunk file type 1: never sent to clients
    DNBLOAT_KIND_MAP = 3,           // chunk file type 3
    DNBLOAT_KIND_MODEL = 4,         // chunk file type 2
    DNBLOAT_KIND_MODEL_B = 5,       // chunk file type 5
    DNBLOAT_KIND_TERRAIN_TEX = 6,   // "HTTX" terrain texture
    DNBLOAT_KIND_PLAIN_CHUNKS = 7,  // chunk file type 8
    DNBLOAT_KIND_INVALID_RIFF = 8,  // chunk file of any other type
};

// Classification bits for the archive fill.
enum : uint32_t {
    DNBLOAT_IN_CONTEXT = 1,  // expand in the game's event context
    DNBLOAT_DEFERRABLE = 2,  // may wait while downloads are throttled
};

// Results of DnBloatFile.
enum : uint32_t {
    DNBLOAT_DONE = 0,      // expanded into out, or nothing to expand (out empty)
    DNBLOAT_MORE = 1,      // a step ran; call again with the same state
    DNBLOAT_FAILED = 2,    // the expander failed on this data
    DNBLOAT_BAD_FILE = 3,  // a server map or an invalid chunk file type
};

uint32_t DnBloatGetKind(uint32_t size, const uint8_t* data);
// DNBLOAT_KIND_MAP when the data is a packed map, else 0.
uint32_t DnBloatIsMap(uint32_t size, const uint8_t* data);
uint32_t DnBloatClassify(uint32_t size, const uint8_t* data);

// Expands the file by its kind. With state null the whole expansion runs in
// this call; otherwise it runs one step per call (DNBLOAT_MORE) and *state
// holds the job until the last call. A set *stop abandons the job (the
// state is freed, DNBLOAT_DONE with out empty). check, when not null and
// filled by an expander, must begin with the data: a mismatch is logged.
uint32_t DnBloatFile(uint32_t fileId, uint32_t size, const uint8_t* data, Array<uint8_t>* out,
                     DnBloatState** state, Array<uint8_t>* check, const uint32_t* stop);
// Frees a job left unfinished.
void DnBloatAbandon(DnBloatState** state);

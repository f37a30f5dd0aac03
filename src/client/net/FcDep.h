#pragma once
// File dependencies: for every base id (the id loaders open) the current
// file id of its contents on the file servers and the base ids it needs.
// The table arrives as an ordinary data file of little-endian u32 words:
//
//   word 0        0 (format marker)
//   then, repeated to the end:
//                 file id (not 0), base id (not 0),
//                 base ids of its dependencies (any number), 0
//
// The file servers are not authenticated, so a table is outside input: a
// malformed table, one that names a base id twice, or one whose base ids
// are already loaded is refused whole with an error code (nothing is
// added) and the caller treats the file as damaged. A dependency the table
// lacks, or a cycle among dependencies, is skipped at resolution with a
// log line.
//
//   FcDepInit();
//   if (FcDepLoad(size, data) != FCDEP_OK) ...          // damaged table
//   Array<FcDepPair> want;  want.Append({0, baseId});
//   FcDepWork* work = nullptr;
//   FcDepResolve(&want, false, &work);                  // dependencies first
//   FcDepFreeWork(work);
//   FcDepShutdown();

#include <cstdint>

#include "Base/rtl/Array.h"

// One record of the table as a pair.
struct FcDepPair {
    uint32_t fileId;
    uint32_t baseId;
};

// Error codes of FcDepLoad and FcDepParsePairs.
enum : uint32_t {
    FCDEP_OK = 0,
    FCDEP_ERR_SHORT = 1,         // no data, fewer than 4 bytes, or a cut record
    FCDEP_ERR_MARKER = 2,        // word 0 is not 0
    FCDEP_ERR_FILE_ID = 3,       // a file id of 0
    FCDEP_ERR_BASE_ID = 4,       // a base id of 0
    FCDEP_ERR_UNTERMINATED = 5,  // a dependency list runs past the end
    FCDEP_ERR_DUPLICATE = 6,     // a base id named twice, or already loaded
};

// Base ids of the dependency tables themselves.
constexpr uint32_t FCDEP_TABLE_BASE_ID_OLD = 4096;
constexpr uint32_t FCDEP_TABLE_BASE_ID = 4097;

// Resolution work area, created by FcDepResolve and reused by its caller.
struct FcDepWork;

void FcDepInit();
// Frees the table; FcDepInit may follow.
void FcDepShutdown();

// Parses the table and adds every record; nothing is added on an error.
uint32_t FcDepLoad(uint32_t size, const uint8_t* data);
// Parses without storing, appending {file id, base id} per record. On an
// error the pairs appended so far stay.
uint32_t FcDepParsePairs(uint32_t size, const uint8_t* data, Array<FcDepPair>* pairs);
// FcDepParsePairs with a log line naming the error; true on success.
bool FcDepLoadPairs(uint32_t size, const uint8_t* data, Array<FcDepPair>* pairs);

// Replaces the pairs (only base ids are read) by the resolved list: every
// known file once, each after the files it depends on, the first requested
// file's tree first. Unknown base ids are skipped. With noDependencies only
// the requested files themselves are listed, in the order given.
void FcDepResolve(Array<FcDepPair>* pairs, bool noDependencies, FcDepWork** work);
// Appends {file id, base id} for every record, in load order.
void FcDepAllPairs(Array<FcDepPair>* pairs);
// Frees every record.
void FcDepClear();
void FcDepFreeWork(FcDepWork* work);

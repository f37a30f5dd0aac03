#pragma once
// Archive fill: the file client's side of the local archive. For each file
// a request needs, FcArchiveCheck tells whether the archive already holds
// the wanted version and, if not, which older version it holds, so that the
// server can send the new one as a delta against it. Received files become
// tasks that a timer works through: decompress with the older version as
// preset dictionary, check the CRC-32 over the plain bytes and the file id,
// expand packed kinds (DnBloat), write stream 0 under the file id, link the
// base id to it and drop the older version. Data that cannot be finished
// now (throttled, or at shutdown) is saved raw in stream 255 of the file id:
//
//   data (n bytes), zero fill to a multiple of 4,
//   u32 checksum, u32 plain size, u32 compressed size (0 = data is plain)
//
// and taken up again by the next run. Received data is outside input: any
// failure (decompression, checksum, unreadable saved data, a bad kind) ends
// in a whole-file request, never in an error shown to the user.
//
// Ids: a file has a base id (its first version) and a file id (its current
// version); the twin of an id is id | 0x80000000 and names an older version
// kept as a delta base.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "client/net/ExeArchive.h"

constexpr uint32_t FCARC_TWIN = 0x80000000u;
constexpr uint32_t FCARC_SAVED_STREAM = 255;
constexpr uint32_t FCARC_SAVED_TRAILER = 12;
constexpr uint32_t FCARC_OUTDATED_MIN_ID = 8192;

// Read results of FcArcStore::read.
enum : uint32_t {
    FCARC_READ_NONE = 0,     // no such stream, or corrupt
    FCARC_READ_DONE = 1,     // the plain bytes are in out
    FCARC_READ_PENDING = 2,  // not read yet: ask again later
};

// The archive as the fill uses it. FcArchiveStoreFor gives the one over an
// open archive file; tests give their own.
struct FcArcStore {
    void* context;
    uint32_t (*exists)(void* context, uint32_t fileId, uint32_t stream);
    uint32_t (*read)(void* context, uint32_t fileId, uint32_t stream, Array<uint8_t>* out);
    // Drops a read left pending.
    void (*readCancel)(void* context, uint32_t fileId, uint32_t stream);
    // raw: store as given; else compressed when that saves space.
    void (*write)(void* context, uint32_t fileId, uint32_t stream, const uint8_t* data,
                  uint32_t size, bool raw);
    uint32_t (*link)(void* context, uint32_t newId, uint32_t existingId);
    uint32_t (*remove)(void* context, uint32_t fileId);
    uint32_t (*idRange)(void* context, uint32_t fileId, uint32_t* lowest, uint32_t* highest);
    void (*enumStreams)(void* context, Array<ArchiveStreamRec>* records);
    void (*setAutoCommit)(void* context, uint32_t on);
};

class CArchiveFile;
// The store over an archive file (production).
FcArcStore FcArchiveStoreFor(CArchiveFile* file);

// What the fill calls in the file client, made without the fill's lock. A
// null field takes the file client's function.
struct FcArcCalls {
    void (*requestWhole)(uint32_t fileId, uint32_t baseId);
    void (*dropServer)();
    void (*finished)();  // a task finished: FcPump(true)
    bool (*loadDependencyTable)(uint32_t fileId, uint32_t size, const uint8_t* data);
    // The classification of plain data (DnBloatClassify).
    uint32_t (*classify)(uint32_t size, const uint8_t* data);
    // Whether the timer is armed (tests run FcArchiveStep by hand).
    bool noTimer;
};
void FcArchiveSetCalls(const FcArcCalls* calls);

void FcArchiveStart(const FcArcStore& store);
void FcArchiveShutdown();
// 1 when the archive holds the wanted version; else 0 with the older
// version to send (*haveId) and *held = 1 when the data is already in hand.
uint32_t FcArchiveCheck(uint32_t priority, uint32_t fileId, uint32_t baseId, uint32_t* haveId,
                        uint32_t* held);
// Takes ownership of data (MemAlloc).
void FcArchiveDeliver(uint32_t fileId, uint32_t haveId, uint32_t checksum, uint32_t plainSize,
                      uint32_t compressedSize, uint8_t* data);
// In an event context: it becomes the owning context, which walks the tasks
// that need one (FcArchivePoll) and finishes them all at its quit.
void FcArchiveAttachContext();
// One walk of the tasks that need the event context; 1 when a task finished.
// Does nothing outside the owning context, and after its quit.
uint32_t FcArchivePoll();
void FcArchiveSetThreshold(uint32_t lowestPriority, bool defer);
void FcArchiveResetPriorities();
// After the dependency table loaded: every stored file (first id 8192 or
// more) whose base id the table lists with another current id becomes a
// delta base (its ids move to their twins).
void FcArchiveMarkOutdated();
// One run of the timer walk; returns its next delay (EXE_TIMER_NEVER: idle).
uint32_t FcArchiveStep();
uint32_t FcArchiveTaskCount();
// Stream 0 of a stored file, waiting for the read; false when missing.
bool FcArchiveReadFile(uint32_t fileId, Array<uint8_t>* out);
void FcArchiveDeleteFile(uint32_t fileId, uint32_t baseId);

// Fills the FcLinks archive slots with this module; arcStart then takes a
// CArchiveFile*.
struct FcLinks;
void FcArchiveFillLinks(FcLinks* links);
// The production table: this module and FcSrv.
void FcFillLinks(FcLinks* links);

#pragma once
// File client requests. Modules ask for game data files by base id; the
// file client keeps one priority-ordered queue of requests, resolves each
// base id through the dependency table (FcDep) into the exact files the
// servers hold, drops what the archive already has, hands the rest to the
// file-server connection in batches of up to 16 {file id, older file id}
// pairs (at most 32 files in flight), passes received files to the archive
// fill and completes each request once all of its files are present.
//
// The server side and the archive fill sit beside this module and call back
// into it, so it reaches them through the FcLinks table that the program
// fills at start-up (tests fill it with their own stand-ins).
//
//   FcLinks links = {...};
//   FcInitialize(&links, archive, false);
//   uint32_t id = FcRequestFiles(ids, count, 1);      // priority 1
//   while (FcGetRequestState(id) != FC_STATE_DONE) ...
//   FcDestroy();

#include <cstdint>

#include "Base/rtl/Array.h"

struct PropContext;
struct EvtContext;

// Flags of FcRequestFiles (bits 0-1: priority 0 to 3).
enum : uint32_t {
    FC_REQUEST_PRIORITY_MASK = 3,
    FC_REQUEST_POST = 16,     // post code 0 with the request id when complete
    FC_REQUEST_NO_DEPS = 32,  // only the files named, not what they need
    FC_REQUEST_ALL = 64,      // every file of the dependency table
};

// Request and progress states: the server states of the connection side,
// and 3 for a finished request.
enum : uint32_t {
    FC_STATE_LOOKUP = 0,
    FC_STATE_SERVERS_KNOWN = 1,
    FC_STATE_CONNECTED = 2,
    FC_STATE_DONE = 3,
    FC_STATE_NO_SERVER = 4,
};

// Reserved base ids.
constexpr uint32_t FC_BASE_DEPENDENCY_TABLE = 4097;
constexpr uint32_t FC_BASE_START_FILE = 4102;

// Limits of dispatching.
constexpr uint32_t FC_MAX_IN_FLIGHT = 32;
constexpr uint32_t FC_BATCH_PAIRS = 16;

// A pair sent to a file server: the wanted file and the older version held
// (0 = send the whole file).
struct FcSrvPair {
    uint32_t fileId;
    uint32_t haveId;
};

struct FcProgress {
    uint32_t transferReceived;  // bytes of the file now in transfer
    uint32_t transferSize;      // its compressed size
    uint32_t filesDone;
    uint32_t filesDoneNoTransfer;
    uint32_t recordsReleased;
    uint32_t recordsCreated;
    uint32_t bytesReceived;  // from file servers in total
    uint32_t busy;           // requests still unresolved, or no start values yet
};

// The server side and the archive fill, as the file client calls them.
struct FcLinks {
    // Server side.
    void (*srvInitialize)(bool fullyQualifiedNames);
    void (*srvShutdown)();
    uint32_t (*srvGetState)();
    uint32_t (*srvGetPort)();
    void (*srvSetMode)(uint32_t mode);
    void (*srvSetBusy)(bool busy);
    void (*srvSendRequests)(const FcSrvPair* pairs, uint32_t count);
    void (*srvSendCancel)();
    void (*srvDropServer)();
    // The number of file servers known.
    uint32_t (*srvCount)();
    // Transfer figures for FcGetProgress: bytes of the current file, its
    // compressed size, bytes received in total.
    void (*srvGetTransfer)(uint32_t* received, uint32_t* size, uint32_t* total);
    // Archive fill.
    void (*arcStart)(void* archive);
    void (*arcShutdown)();
    // 1 when the archive holds the file; else 0 with the older version to
    // send and held = 1 when the data is already in hand.
    uint32_t (*arcCheck)(uint32_t priority, uint32_t fileId, uint32_t baseId, uint32_t* haveId,
                         uint32_t* held);
    // Takes ownership of data (allocated with MemAlloc).
    void (*arcDeliver)(uint32_t fileId, uint32_t haveId, uint32_t checksum, uint32_t plainSize,
                       uint32_t compressedSize, uint8_t* data);
    uint32_t (*arcPoll)();
    void (*arcSetThreshold)(uint32_t lowestPriority, bool defer);
    void (*arcResetPriorities)();
    void (*arcMarkOutdated)();
    // Stream 0 of a stored file; false when the archive lacks it.
    bool (*arcReadFile)(uint32_t fileId, Array<uint8_t>* out);
    // Deletes the ids from the archive and flushes it.
    void (*arcDeleteFile)(uint32_t fileId, uint32_t baseId);
    // Completion notice to a requesting context (EvtPost when null).
    void (*post)(EvtContext* context, uint32_t code, const void* data, uint32_t size);
};

void FcInitialize(const FcLinks* links, void* archive, bool fullyQualifiedNames);
void FcDestroy();

uint32_t FcRequestFiles(const uint32_t* baseIds, uint32_t count, uint32_t flags);
void FcCancelRequest(uint32_t requestId);
uint32_t FcGetRequestState(uint32_t requestId);
uint32_t FcGetProgress(FcProgress* progress);
uint32_t FcGetStartFile(uint32_t* fileId);
uint32_t FcRequestStartFile();
void FcSetMode(uint32_t flags);
uint32_t FcUpdate();
uint32_t FcGetPort();
PropContext* FcGetContext();

// From the server side, without its lock held.
void FcSetServerInfo(uint32_t startFileId, uint32_t depTableFileId);
// Data, sizes must not be 0; the data block passes to the callee. Returns 1
// to keep the connection, 0 for a file nobody asked for.
uint32_t FcFileReceived(uint32_t fileId, uint32_t checksum, uint32_t plainSize,
                        uint32_t compressedSize, uint8_t* data);
void FcServerCancelled(uint32_t fileId);
// The current server was lost by a fault while files were pending: the file
// it was sending (0 = none begun: the first one in flight) counts one
// failure. A file that has failed on as many servers as are known (at least
// twice) cannot be fetched: the request states report 4 until it is freed.
void FcServerFailed(uint32_t fileId);

// From the archive fill.
void FcRequestWhole(uint32_t fileId, uint32_t baseId);
// Drops the current server (it sent a damaged file); nothing once the server
// side shuts down.
void FcDropServer();
void FcPump(bool prune);
// A new dependency table arrived (or was read from the archive). A damaged
// table is deleted, requested again in full and its server dropped.
bool FcLoadDependencyTable(uint32_t fileId, uint32_t size, const uint8_t* data);

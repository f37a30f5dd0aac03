#pragma once
// The download front end: what the rest of the client sees of data
// delivery. It opens the local archive at start-up, runs the start-up
// download behind the splash, then takes the game modules' file requests,
// translates their flags for the file client, batches them while a batching
// mode is set, keeps the ones that are cancelled or re-issued later, can
// suspend every download, and calls waiting modules back once their files
// are in.
//
//   DnSetEnabled(true);
//   if (!DnInitialize()) stop();          // archive open (main thread)
//   DnStart(false, false, false, 0, false); // inside the client start handler
//   DnRequestFiles(n, ids, DN_REQ_KEEP_A);
//   DnUpdate();                            // each frame: flushes the batch
//   DnShutdown();

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/File.h"
#include "client/net/FcApi.h"

class CArchiveFile;

// Flags of DnRequestFiles.
enum : uint32_t {
    DN_REQ_KEEP_A = 1,        // kept: cancelled by DnCancelRequests, re-issued after a suspension
    DN_REQ_RELEASE = 2,       // after queueing, clear the tracker's held bit
    DN_REQ_NO_DEPS = 4,       // only the files named
    DN_REQ_LOW = 8,           // low priority (kept requests only, never while strict)
    DN_REQ_HIGH = 16,         // high priority (wins over DN_REQ_LOW)
    DN_REQ_ALL = 32,          // every file of the dependency table
    DN_REQ_KEEP_B = 0x10000,  // kept; cancelled also by the manifest requests
};

// What the front end reaches below and beside itself. A null field takes the
// production function (noted beside it); tests serve their own.
struct DnHooks {
    // The file client (FcRequestFiles ... FcDestroy; fcInitialize fills the real links).
    uint32_t (*requestFiles)(const uint32_t* ids, uint32_t count, uint32_t flags);
    void (*cancelRequest)(uint32_t requestId);
    uint32_t (*getRequestState)(uint32_t requestId);
    uint32_t (*getProgress)(FcProgress* progress);
    uint32_t (*getStartFile)(uint32_t* fileId);
    uint32_t (*requestStartFile)();
    void (*setMode)(uint32_t mode);
    uint32_t (*update)();
    void (*fcInitialize)(void* archive, bool fqdn);
    void (*fcDestroy)();
    // TimeGetRealMs (the real clock: the splash runs inside one event), ExeSleep.
    uint32_t (*now)();
    void (*sleep)(uint32_t ms);
    // Opens or creates the archive file (ExeFileArchiveOpen); null with *error set.
    CArchiveFile* (*archiveOpen)(const char16_t* path, uint32_t* error,
                                 void (*progress)(void*, uint32_t, uint32_t));
    // The auto-commit of the open archive (FileSetAutoCommit on its handle).
    void (*archiveSetAutoCommit)(uint32_t on);
    // The error dialog: its message.
    void (*showError)(const char* text);
    // The disc install: the install source ("CD"; empty when none), the record
    // of an installed chapter, and the install itself (DnArchiveInstallFromDisc).
    void (*installSource)(char16_t* out, uint32_t size);
    void (*setChapter)(uint32_t chapter);
    bool (*installFromDisc)();
    // The newer program fetched from the servers: its bytes read from the
    // open archive by file id (false when it cannot be read).
    bool (*readFile)(uint32_t fileId, Array<uint8_t>* out);
    // Hands a verified newer program over to run in place (OsPatchRun) or,
    // run from elsewhere, installs it (InInstallTo); nonzero when started.
    uint32_t (*patchRun)(const void* data, uint32_t size, const char16_t* path, uint32_t image);
    uint32_t (*installTo)(const void* data, uint32_t size, const char16_t* path, uint32_t arg);
    // The install folder (InFolderGetDefault), where the install splash starts.
    void (*installFolder)(uint32_t n, char16_t* out);
    // The install splash: the registered installed path, n characters, false
    // when none (InGetInstallPath); the folder check, 1 when the folder can
    // take the installation, reporting its own errors (InFolderCheck); the
    // folder dialog, 1 and the chosen folder, 0 when cancelled (InFolderBrowse).
    bool (*getInstallPath)(uint32_t n, char16_t* out);
    uint32_t (*folderCheck)(void* owner, uint32_t n, char16_t* path);
    uint32_t (*folderBrowse)(uint32_t n, char16_t* path);
};
// Replaces the hooks (null: all defaults). Call before DnInitialize.
void DnSetHooks(const DnHooks* hooks);
// The hooks in force, every field filled (for the tracker and the splash).
const DnHooks& DnHooksInUse();

void DnSetEnabled(bool enabled);
bool DnIsEnabled();
// Opens the archive; false when the process must stop.
bool DnInitialize();
// Starts the file client and runs the splash; false when the process must stop.
bool DnStart(bool notInstalled, bool image, bool reinstall, uint32_t patchArg, bool fqdn);
void DnShutdown();

void DnRequestFiles(uint32_t count, const uint32_t* ids, uint32_t flags);
void DnCancelRequests();
// Drops the batched requests that were not issued yet.
void DnCancelPending();
// Whether the download progress window may open (1 at start).
void DnProgressAllow(uint32_t allow);
uint32_t DnProgressIsAllowed();
void DnRequestManifestFiles();
void DnRequestManifestSets();
// 0: issue at once; 1 to 4 batch requests until the next flush.
void DnSetMode(uint32_t mode);
void DnSuspend(bool on);
bool DnIsSuspended();
// set 0 runs when every file record is done, set 1 also waits for an idle file client.
void DnCallWhenLoaded(void (*function)(), uint32_t set);
void DnRemoveWhenLoaded(void (*function)());
bool DnWasRequested();
// Each frame: flushes the batch and runs the file client's update.
uint32_t DnUpdate();
// The loading screen's figures (see DnTrack.h); then the completion check.
uint32_t DnGetLoadProgress(struct DnTrackOut* out);
// Whether file records are still waiting to be done.
bool DnHasPendingDownloads();
// Bytes received from the file servers in total.
uint32_t DnGetBytesReceived();
// Whether the download progress tracker can run: there is a file client to
// ask and an archive to commit (DnTrackBegin needs both).
bool DnCanTrack();
void DnCloseSplash();

// The archive: its object, auto-commit (0 lets changes accumulate).
CArchiveFile* DnArchiveGet();
void DnArchiveFlush(bool autoCommit);
bool DnArchiveOpen(bool allowed);
void DnArchiveClose();
// The archive's path: the program's folder, "Zv" and ".dat" (per platform).
void DnArchivePath(char16_t* out, uint32_t size);
// The files-by-id handle over the open archive file (per platform; the
// host build has none and returns null).
HArchive DnArchiveAttach(CArchiveFile* file);
// The archive open's progress while it repairs: the repair window with its
// bar, destroyed once done reaches total.
void DnArchiveRepairProgress(void* context, uint32_t done, uint32_t total);

// Counts for tests: kept requests in list A and list B, the open batch's ids.
uint32_t DnKeptCount(uint32_t list);
uint32_t DnBatchCount();
uint32_t DnGetMode();
// The splash dialog of the start-up run (null when none is open).
class DnSplashView* DnGetSplash();
// Frees every list and forgets the state (tests; DnShutdown also does it).
void DnStateShutdown();

#pragma once
// The store's preloading of product images: one global table of the archive
// files the store asked the download front end for, and whether each has
// arrived. The root asks for the files of the groups on show on every
// update; pages ask StoreFileIsReady before they draw an image. A file that
// becomes ready is announced once with StoreEvtFileReady (file id).

#include <cstdint>

#include "Base/rtl/File.h"
#include "Engine/frame/FrMsg.h"

// What the table calls outside itself (StoreHooks.h); null members are the
// download front end's request, the archive's open, ready test and close, and FrBroadcast.
struct StoreFileHooks {
    void (*request)(uint32_t count, const uint32_t* ids, uint32_t flags);
    HFile (*open)(FileId id, uint32_t flags, uint32_t* error);
    uint32_t (*isReady)(HFile file);
    void (*close)(HHandle file);
    void (*broadcast)(uint32_t msgId, FrWord w, FrWord l);
};

// 1 when the file is ready; 0 while it is not, and for id 0. The first call
// for an id queues its download.
uint32_t StoreFileRequest(FileId id, uint32_t release);
uint32_t StoreFileIsReady(FileId id);
// Asks for every file of the store rows first..last (inclusive) that belong
// to the account's region (or to every region).
void StoreFileRequestGroup(uint32_t first, uint32_t last);
// Closes and forgets every record.
void StoreFileReleaseAll();
// The number of records (tests).
uint32_t StoreFileCount();

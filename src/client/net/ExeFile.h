#pragma once
// Archive files and their streams over the platform's asynchronous file I/O:
// one shared object per open path, reads into reference-counted buffers
// whose CRC is checked when they land, decompression on first access and
// compression on write. Everything runs under one lock.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/File.h"
#include "client/net/ExeArchive.h"

class CArchiveFile;

// Flags are FILE_FLAG_* and errors FILE_ERR_* (Base/rtl/File.h): a stream
// open reads with FILE_FLAG_READ; an archive open creates or writes with
// FILE_FLAG_WRITE and reads only with FILE_FLAG_READ_ONLY.

using ExeFileProgressProc = void (*)(void* context, uint32_t step, uint32_t total);

CArchiveFile* ExeFileArchiveOpen(const char16_t* path, uint32_t flags, uint32_t* error,
                                 ExeFileProgressProc progress);
void ExeFileArchiveRelease(CArchiveFile* file);

uint32_t ExeFileStreamExists(CArchiveFile* file, uint32_t fileId, uint32_t stream);
uint32_t ExeFileStreamOpen(CArchiveFile* file, uint32_t fileId, uint32_t stream, uint32_t flags,
                           uint32_t* openMark);
uint32_t ExeFileStreamIsReady(CArchiveFile* file, uint32_t fileId, uint32_t stream);
// The plain data (waiting for the read); size 0 for a corrupt stream. The
// caller releases it with ExeFileDataRelease.
const void* ExeFileStreamGetData(CArchiveFile* file, uint32_t fileId, uint32_t stream,
                                 uint32_t* size);
// The stored form (payload and trailer) without decompressing.
const void* ExeFileStreamGetStored(CArchiveFile* file, uint32_t fileId, uint32_t stream,
                                   uint32_t* size, uint32_t* trailer);
void ExeFileStreamClose(CArchiveFile* file, uint32_t fileId, uint32_t stream, uint32_t* openMark);
// flags bit 0: store raw.
void ExeFileStreamWrite(CArchiveFile* file, uint32_t fileId, uint32_t stream, const void* data,
                        uint32_t size, uint32_t flags, uint32_t* openMark);
// Writes an already stored form (payload and trailer) unchanged.
void ExeFileStreamWriteStored(CArchiveFile* file, uint32_t fileId, uint32_t stream,
                              const void* data, uint32_t size, uint32_t trailer,
                              uint32_t* openMark);
uint32_t ExeFileLink(CArchiveFile* file, uint32_t newId, uint32_t existingId);
uint32_t ExeFileDelete(CArchiveFile* file, uint32_t fileId);
uint32_t ExeFileGetIdRange(CArchiveFile* file, uint32_t fileId, uint32_t* lowest,
                           uint32_t* highest);
void ExeFileSetAutoCommit(CArchiveFile* file, uint32_t on);
void ExeFileEnumStreams(CArchiveFile* file, Array<ArchiveStreamRec>* records);
// Waits until no commit of the archive runs and nothing is left uncommitted.
void ExeFileArchiveWaitIdle(CArchiveFile* file);
ExeArchive* ExeFileGetArchive(CArchiveFile* file);

void ExeFileDataRelease(const void* data);
void ExeFileSetIoLimit(uint32_t limit);

// ---- Plain disk files ------------------------------------------------------------
// A disk file read whole into memory and written whole; one shared object
// per open path. Implemented in ExeFileDisk.cpp.

class CPlainFile;

// Opens or shares a disk file (flags: FILE_FLAG_READ to read the whole file,
// FILE_FLAG_WRITE, FILE_FLAG_READ_ONLY); null with an error code on failure.
CPlainFile* ExeFileDiskOpen(const char16_t* path, uint32_t flags, uint32_t* error);
uint32_t ExeFileDiskIsReady(CPlainFile* file);
// The whole-file data (waiting for the read); null and size 0 when the file
// was not read. The caller releases it with ExeFileDataRelease.
const void* ExeFileDiskGetData(CPlainFile* file, uint32_t* size);
// Writes the data at offset 0; replace = 1 makes it the whole content.
void ExeFileDiskWrite(CPlainFile* file, const void* data, uint32_t size, uint32_t replace);
void ExeFileDiskRelease(CPlainFile* file);
// 1 when deleted; else 0 with error 5 (open here) or 4 (refused).
uint32_t ExeFileDiskDelete(const char16_t* path, uint32_t* error);
// Text starting with the mark 0xFEFF from data returned by a get-data call:
// marked text unchanged, swapped text turned, 8-bit text widened. Releases
// the data given; the result is released with ExeFileDataRelease.
const void* ExeFileDataToText(const void* data, uint32_t length, uint32_t* outLength);

#pragma once
// What archive files (ExeFile.cpp) and plain disk files (ExeFileDisk.cpp)
// share: the one lock, the buffer blocks handed to callers, the table of
// open files of both kinds, and the bytes-in-flight count with its limit.

#include <cstdint>

#include "platform/CritSect.h"

struct ExeIoFile;

namespace IExeFile {

// A reference-counted buffer; the bytes follow the header, then a 16-bit 0
// so that text can be read as terminated.
struct CFileData {
    uint32_t refs;
    uint32_t corrupt;
    uint32_t expectedCrc;
    uint32_t trailer;
    uint32_t request;
    uint32_t readers;  // the first reader adds a reference, the last removes it
    uint32_t size;
    uint32_t state;  // 0 idle, 1 reading, 2 writing
    uint32_t pad[2];
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this + 1); }
};
static_assert(sizeof(CFileData) % 8 == 0);

CFileData* DataNew(uint32_t size);
CFileData* DataOf(const void* bytes);
void DataRelease(CFileData* d);
// Makes the caller a reader of d and returns its bytes.
const void* DataAddReader(CFileData* d);
// Ends one reader of d; the last drops the readers' reference.
void DataDropReader(CFileData* d);

enum : uint32_t {
    KIND_PLAIN = 0,
    KIND_ARCHIVE = 1,
};

}  // namespace IExeFile

// The base of every open file of this layer, listed in the open-file table
// under its path.
class CDiskFile {
public:
    virtual ~CDiskFile();
    char16_t* path = nullptr;
    uint32_t kind = IExeFile::KIND_PLAIN;
    uint32_t refs = 1;
    uint32_t pending = 0;
    ExeIoFile* os = nullptr;
    uint32_t openError = 0;
    uint64_t size = 0;
    uint64_t time = 0;
};

namespace IExeFile {

CCritSect& Lock();

// The platform's open flags for FILE_FLAG_READ_ONLY and FILE_FLAG_WRITE.
uint32_t OsOpenFlags(uint32_t flags);
// One more request whose completion the file awaits; the first keeps the
// file alive until the last completes.
void PendingAdd(CDiskFile* f);

// The open file of that path (compared without case), or null.
CDiskFile* FileFind(const char16_t* path);
// Lists f under its path, which it must already hold.
void FileAdd(CDiskFile* f);
void FileRemove(CDiskFile* f);

// Bytes of reads and writes started and not yet completed.
void InFlightAdd(uint32_t bytes);
void InFlightDone(uint32_t bytes);
// Waits, with the lock left, until the bytes in flight are below the I/O
// limit. Called with the lock held.
void Throttle();

}  // namespace IExeFile

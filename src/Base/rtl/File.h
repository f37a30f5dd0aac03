#pragma once
// Files by id: the one file interface of game code. A file is named by an
// ordinary path or by a game data file id (with an optional stream number)
// encoded as a short 16-bit name whose characters are all 256 or above, so
// every routine that takes a file name accepts both kinds.
//
// This module only dispatches. Archive streams come from an archive provider
// (IFileArchive: the local archive store, or the in-memory archive below);
// disk files come from the disk provider that the platform layer installs
// (FileSetDiskProvider). Handles are "HFile" and "HArchive" with key 'file'.

#include <cstdint>

#include "Base/rtl/Handle.h"

using FileId = uint32_t;
using HFile = HHandle;
using HArchive = HHandle;

// Highest id that a name can carry (65280 x 65280).
constexpr FileId FILE_ID_MAX = 4261478400u;

// Open flags: bit 0 read, bit 1 write (create), bit 2 replace (disk writes),
// bit 3 read only (an archive or disk file open that must not write); other
// bits pass through to the provider. The platform's own open flags are the
// different EXE_OPEN_* set.
enum : uint32_t {
    FILE_FLAG_READ = 1,
    FILE_FLAG_WRITE = 2,
    FILE_FLAG_REPLACE = 4,
    FILE_FLAG_READ_ONLY = 8,
};

// Error codes of every file layer: the platform maps OS errors to 2 to 5
// (ExeMapWin32Error), and the layers above pass them through unchanged.
enum : uint32_t {
    FILE_ERR_OK = 0,
    FILE_ERR_NO_ARCHIVE = 1,   // an id with no default archive
    FILE_ERR_NOT_FOUND = 2,    // no such file, or not a disk file
    FILE_ERR_PATH = 3,         // path not found, or any other failure
    FILE_ERR_ACCESS = 4,       // access denied or already exists
    FILE_ERR_SHARING = 5,      // open in another way, or read only
    FILE_ERR_NOT_ARCHIVE = 6,  // not an archive, and not to be created
};

// Longest absolute path, terminator included.
constexpr uint32_t FILE_PATH_CHARS = 260;

// ---- Providers -------------------------------------------------------------------

// An archive of streams by file id. Data returned by StreamGetData is the
// plain content and stays valid until handed back with DataRelease.
class IFileArchive {
public:
    virtual ~IFileArchive();
    // Access bits (FILE_FLAG_READ, FILE_FLAG_WRITE) the archive was opened with.
    virtual uint32_t AccessFlags() = 0;
    // Opens the stream; false when it is not there (a read) or cannot be made.
    virtual bool StreamOpen(FileId id, uint8_t stream, uint32_t flags, uint32_t* openMark) = 0;
    virtual void StreamClose(FileId id, uint8_t stream, uint32_t openMark) = 0;
    virtual bool StreamIsReady(FileId id, uint8_t stream, uint32_t openMark) = 0;
    // Waits for the read; size 0 (and possibly null) for a damaged stream.
    virtual const void* StreamGetData(FileId id, uint8_t stream, uint32_t openMark,
                                      uint32_t* size) = 0;
    virtual void DataRelease(const void* data) = 0;
    virtual bool StreamWrite(FileId id, uint8_t stream, const void* data, uint32_t size,
                             uint32_t* openMark) = 0;
    virtual bool Delete(FileId id) = 0;
    virtual bool StreamExists(FileId id, uint8_t stream) = 0;
    virtual bool GetIdRange(FileId id, FileId* lowest, FileId* highest) = 0;
    virtual void SetAutoCommit(uint32_t on) = 0;
    // Called once when the last handle to the archive goes.
    virtual void Release() = 0;
};

// An open disk file.
class IFileDisk {
public:
    virtual ~IFileDisk();
    virtual bool IsReady() = 0;
    virtual const void* GetData(uint32_t* size) = 0;
    virtual void DataRelease(const void* data) = 0;
    virtual bool Write(const void* data, uint32_t size, uint32_t replace) = 0;
    virtual void Release() = 0;
};

using FileProgressProc = void (*)(uint32_t done, uint32_t total);

// The OS side of paths, installed by the platform layer.
struct FileDiskProvider {
    // Makes path absolute into out (size characters); false when it cannot.
    bool (*fullPath)(char16_t* out, const char16_t* path, uint32_t size);
    // Opens an absolute path; null with *error set on failure.
    IFileDisk* (*open)(const char16_t* path, uint32_t flags, uint32_t* error);
    // Deletes an absolute path: 0 or an error code.
    uint32_t (*remove)(const char16_t* path);
    // Opens an archive file; null with *error set on failure. May be null.
    IFileArchive* (*archiveOpen)(const char16_t* path, uint32_t flags, uint32_t* error,
                                 FileProgressProc progress);
};

// Installs the disk provider (null: paths cannot be opened, error 3).
void FileSetDiskProvider(const FileDiskProvider* provider);

// Folders on disk, installed by the platform layer beside the disk provider.
using FileListProc = void (*)(void* context, const char16_t* name, uint32_t isFolder);
struct FileFolderProvider {
    // Creates the absolute folder and every missing level: 0 or an error code.
    uint32_t (*create)(const char16_t* path);
    // Calls proc for each file and folder directly in the absolute folder
    // (not "." and ".."): 0, or an error code when the folder cannot be read.
    uint32_t (*list)(const char16_t* path, FileListProc proc, void* context);
};

// Installs the folder provider (null: folders can be neither made nor read, error 3).
void FileSetFolderProvider(const FileFolderProvider* provider);
// Creates the folder of a path with every missing level: 0 or an error code.
uint32_t FileCreateFolder(const char16_t* path);
// Lists the folder of a path (see FileFolderProvider::list): 0 or an error code.
uint32_t FileListFolder(const char16_t* path, FileListProc proc, void* context);

// ---- Names -----------------------------------------------------------------------

// Two-character name of stream 0 and its terminator (3 characters).
void FileMakeName(FileId id, char16_t* buffer);
// As above with the stream character for streams 1 to 255 (4 characters).
void FileMakeStreamName(FileId id, uint32_t stream, char16_t* buffer);
// The id of an archive name and its stream; 0 and stream 0 for a path.
FileId FileNameToIdStream(const char16_t* name, uint32_t* stream);
FileId FileNameToId(const char16_t* name);
// Whether a name that downloaded data gives stays inside the archive or the
// program's folders: an archive name, or a relative path with no drive, no
// leading separator (so no UNC share), no ':' and no ".." component.
bool FileNameIsContained(const char16_t* name);

// ---- Opening ---------------------------------------------------------------------

HFile FileOpen(const char16_t* name, uint32_t flags, uint32_t* error);
HFile FileOpenId(FileId id, uint32_t flags, uint32_t* error);
HFile FileOpenStream(HArchive archive, FileId id, uint32_t stream, uint32_t flags, uint32_t* error);
HArchive FileArchiveOpen(const char16_t* path, uint32_t flags, uint32_t* error,
                         FileProgressProc progress);
// Wraps an archive provider in a handle; the handle owns it (Release at the end).
HArchive FileArchiveAttach(IFileArchive* archive);
// Makes archive the default one (null clears it). Outside event contexts only.
void FileArchiveSetDefault(HArchive archive);
// 1 while a default archive is set (the file calls that take a null archive need one).
uint32_t FileArchiveHasDefault();

// Tells the module whether an event context is current on the calling thread
// (the event layer installs it; none means never).
void FileSetContextQuery(bool (*isContextCurrent)());

// ---- Reading ---------------------------------------------------------------------

uint32_t FileIsReady(HFile file);
const void* FileLockData(HFile file, uint32_t* size);
void FileUnlockData(HFile file, const void* data);
// The data as 16-bit text starting with 0xFEFF: marked text as it is (swapped
// text turned), 8-bit text widened. *length counts characters with the mark.
// Unlock the result with FileUnlockData.
const char16_t* FileReadText(HFile file, uint32_t* length);
// The provider object behind the handle (IFileArchive* or IFileDisk*).
void* FileGetObject(HFile file);

// ---- Writing and archive maintenance ---------------------------------------------

uint32_t FileWrite(HFile file, const void* data, uint32_t size);
uint32_t FileDelete(HArchive archive, FileId id);
uint32_t FileDeleteByName(const char16_t* name, uint32_t* error);
uint32_t FileStreamExists(HArchive archive, FileId id, uint32_t stream);
uint32_t FileStreamExistsByName(HArchive archive, const char16_t* name);
uint32_t FileGetIdRange(HArchive archive, FileId id, FileId* lowest, FileId* highest);
void FileSetAutoCommit(HArchive archive, uint32_t on);

// ---- In-memory archive -----------------------------------------------------------

// An archive held in memory, opened for reading and writing: the stand-in
// for the local archive until the archive store is plugged in, and the
// archive of tests.
IFileArchive* FileMemArchiveCreate();

#pragma once
// Path operations that need the operating system: module names, full paths,
// the current, temporary and documents folders, directory creation and
// removal, and recursive file search. Splitting and joining paths is in
// Base/rtl/Path.h. The operating-system calls exist in the Windows builds.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Path.h"

// PathFindRecord kinds.
enum : uint32_t {
    PATH_KIND_FILE = 1,
    PATH_KIND_DIR = 2,
    PATH_KIND_HIDDEN = 4,
    PATH_KIND_SYSTEM = 8,
};

struct PathFindRecord {
    uint32_t kind;
    uint64_t size;
    uint64_t lastWrite;  // file time
    char16_t path[PATH_MAX_CHARS];
};

// PathFindFiles flags.
enum : uint32_t {
    PATH_FIND_FILES = 1,
    PATH_FIND_DIRS = 2,
    PATH_FIND_HIDDEN = 4,
    PATH_FIND_SYSTEM = 8,
    PATH_FIND_RECURSE = 16,
};

// PathCreateDirectory and PathRemoveDirectory flags.
enum : uint32_t {
    PATH_DIR_ALL_LEVELS = 1,     // create every missing level / remove parents
    PATH_DIR_REPORT_EXISTS = 2,  // an existing directory is reported
    PATH_DIR_WIN32_ERROR = 4,    // return the Win32 error code
    PATH_DIR_OF_FILE = 8,        // the path names a file: use its directory
};

// PathCreateDirectory results (without PATH_DIR_WIN32_ERROR).
enum : uint32_t {
    PATH_CREATE_OK = 0,
    PATH_CREATE_FAILED = 1,
    PATH_CREATE_ACCESS_DENIED = 2,
    PATH_CREATE_FILE_IN_WAY = 3,
    PATH_CREATE_EXISTS = 4,
};

// The result of PathCreateDirectory from the last CreateDirectory call's
// Win32 error (0 = created) and what is at the path now.
uint32_t OsPathCreateResult(uint32_t error, bool isDirectory, uint32_t flags);

void GetModuleName(void* module, char16_t* buffer, uint32_t size);
void GetExeName(char16_t* buffer, uint32_t size);
void GetDir(char16_t* buffer, uint32_t size);
bool OsSetCurrentDir(const char16_t* path);
void SetDirToModule();
void GetTempDir(char16_t* buffer, uint32_t size);
void GetPersonalDir(char16_t* buffer, uint32_t size);
// Drive and directory of the program's executable file.
void PathGetModuleDir(char16_t* buffer, uint32_t n);

bool PathGetFullPath(char16_t* out, const char16_t* path, uint32_t size);
// Changes the process's current directory for the duration of the call.
bool PathGetFullPathFrom(char16_t* out, const char16_t* path, uint32_t size,
                         const char16_t* baseDir);

uint32_t PathCreateDirectory(const char16_t* path, uint32_t flags);
uint32_t PathRemoveDirectory(const char16_t* path, uint32_t flags);
bool PathIsFile(const char16_t* path);
bool PathDeleteFile(const char16_t* path);
void PathFindFiles(Array<PathFindRecord>* records, const char16_t* pattern, uint32_t flags);

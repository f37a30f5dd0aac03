#pragma once
// Lets files by id open ordinary paths and archive files through ExeFile.

#include <cstdint>

class CArchiveFile;
class IFileArchive;

// Installs the disk provider of the File module (once, at process start).
void FileProviderInstall();

// An archive provider over an open archive file; it owns the file (released
// with the provider). access: FILE_FLAG_READ and FILE_FLAG_WRITE bits.
IFileArchive* FileProviderWrapArchive(CArchiveFile* file, uint32_t access);

#pragma once
// The archive file on disk that the map tests on the real platform share: a
// path in the temporary folder, the archive file made there afresh as the
// default for files by id, and the file let go and deleted again. Helpers
// that assert are run inside ASSERT_NO_FATAL_FAILURE.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "client/net/ExeFile.h"
#include "client/net/FileProvider.h"

// The full path of the name in the temporary folder.
inline std::u16string MapTempPath(const char16_t* name) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    wchar_t full[MAX_PATH];
    GetFullPathNameW(dir, MAX_PATH, full, nullptr);
    return std::u16string(reinterpret_cast<const char16_t*>(full)) + name;
}

inline const wchar_t* MapW(const std::u16string& s) {
    return reinterpret_cast<const wchar_t*>(s.c_str());
}

// An empty archive file at the path (what was there deleted first), read
// and written through the file provider and made the default archive.
inline void MapArchiveFileOpen(const std::u16string& path, HArchive* archive) {
    DeleteFileW(MapW(path));
    uint32_t error = 99;
    CArchiveFile* file = ExeFileArchiveOpen(path.c_str(), FILE_FLAG_WRITE, &error, nullptr);
    ASSERT_NE(file, nullptr) << error;
    *archive = FileArchiveAttach(FileProviderWrapArchive(file, FILE_FLAG_READ | FILE_FLAG_WRITE));
    FileArchiveSetDefault(*archive);
}

// The default archive let go and closed, and its file deleted.
inline void MapArchiveFileClose(HArchive archive, const std::u16string& path) {
    FileArchiveSetDefault(nullptr);
    HandleClose(archive);
    DeleteFileW(MapW(path));
}

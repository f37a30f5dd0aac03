// Where the program keeps its archive, and its files-by-id handle.
#include "client/net/DnApi.h"
#include "client/net/FileProvider.h"
#include "platform/OsPath.h"

void DnArchivePath(char16_t* out, uint32_t size) {
    char16_t dir[FILE_PATH_CHARS];
    PathGetModuleDir(dir, FILE_PATH_CHARS);
    PathCombine(out, dir, u"Zv.dat", size);
}

HArchive DnArchiveAttach(CArchiveFile* file) {
    return FileArchiveAttach(FileProviderWrapArchive(file, FILE_FLAG_READ | FILE_FLAG_WRITE));
}

// The disk provider of the File module: thin adapters from its interfaces
// onto ExeFile's plain disk files and archive streams.

#include "client/net/FileProvider.h"

#include "Base/rtl/File.h"
#include "client/net/ExeFile.h"
#include "platform/OsPath.h"

namespace {

// Plugs ExeFile into the File module by wrapping its handles in small heap objects that implement
// IFileDisk and IFileArchive. The open functions get an ExeFile handle first and build an adapter
// only when that worked, so an adapter starts with an open handle. Release hands the handle back
// to ExeFile and then deletes the adapter itself, so nothing may be called on it afterwards.
// FileProviderInstall registers the two function tables through which the File module reaches all
// this.
class CDiskAdapter final : public IFileDisk {
public:
    explicit CDiskAdapter(CPlainFile* file) : m_file(file) {}
    bool IsReady() override { return ExeFileDiskIsReady(m_file) != 0; }
    const void* GetData(uint32_t* size) override { return ExeFileDiskGetData(m_file, size); }
    void DataRelease(const void* data) override { ExeFileDataRelease(data); }
    bool Write(const void* data, uint32_t size, uint32_t replace) override {
        ExeFileDiskWrite(m_file, data, size, replace);
        return true;
    }
    void Release() override {
        ExeFileDiskRelease(m_file);
        delete this;
    }

private:
    CPlainFile* m_file;
};

class CArchiveAdapter final : public IFileArchive {
public:
    CArchiveAdapter(CArchiveFile* file, uint32_t access) : m_file(file), m_access(access) {}
    uint32_t AccessFlags() override { return m_access; }
    bool StreamOpen(FileId id, uint8_t stream, uint32_t flags, uint32_t* openMark) override {
        // Only the read and write bits reach ExeFile; any other flag the caller passes is dropped
        // here.
        return ExeFileStreamOpen(m_file, id, stream, flags & (FILE_FLAG_READ | FILE_FLAG_WRITE),
                                 openMark) != 0;
    }
    void StreamClose(FileId id, uint8_t stream, uint32_t openMark) override {
        // The mark arrived by value, so ExeFile gets the address of this call's copy and the
        // caller's own mark stays unchanged.
        ExeFileStreamClose(m_file, id, stream, &openMark);
    }
    bool StreamIsReady(FileId id, uint8_t stream, uint32_t) override {
        return ExeFileStreamIsReady(m_file, id, stream) != 0;
    }
    const void* StreamGetData(FileId id, uint8_t stream, uint32_t, uint32_t* size) override {
        return ExeFileStreamGetData(m_file, id, stream, size);
    }
    void DataRelease(const void* data) override { ExeFileDataRelease(data); }
    bool StreamWrite(FileId id, uint8_t stream, const void* data, uint32_t size,
                     uint32_t* openMark) override {
        ExeFileStreamWrite(m_file, id, stream, data, size, 0, openMark);
        return true;
    }
    bool Delete(FileId id) override { return ExeFileDelete(m_file, id) != 0; }
    bool StreamExists(FileId id, uint8_t stream) override {
        return ExeFileStreamExists(m_file, id, stream) != 0;
    }
    bool GetIdRange(FileId id, FileId* lowest, FileId* highest) override {
        return ExeFileGetIdRange(m_file, id, lowest, highest) != 0;
    }
    void SetAutoCommit(uint32_t on) override { ExeFileSetAutoCommit(m_file, on); }
    void Release() override {
        ExeFileArchiveRelease(m_file);
        delete this;
    }

private:
    CArchiveFile* m_file;
    uint32_t m_access;
};

// The caller's progress procedure during the archive open on this thread.
thread_local FileProgressProc t_progress;

// Passed to ExeFileArchiveOpen as its progress callback. It ignores the context argument and finds
// the caller's procedure in t_progress instead; a null one means the caller wants no progress.
void pProgress(void*, uint32_t step, uint32_t total) {
    if (t_progress) t_progress(step, total);
}

IFileDisk* pOpen(const char16_t* path, uint32_t flags, uint32_t* error) {
    CPlainFile* f = ExeFileDiskOpen(path, flags, error);
    return f ? new CDiskAdapter(f) : nullptr;
}

// Turns ExeFile's success flag into an error code: 0 when the file was deleted, otherwise the code
// ExeFile stored.
uint32_t pRemove(const char16_t* path) {
    uint32_t error = 0;
    return ExeFileDiskDelete(path, &error) ? 0 : error;
}

IFileArchive* pArchiveOpen(const char16_t* path, uint32_t flags, uint32_t* error,
                           FileProgressProc progress) {
    // Must be set before the open, which is when pProgress reads it, and cleared after it so that
    // no stale procedure stays behind on this thread.
    t_progress = progress;
    CArchiveFile* f = ExeFileArchiveOpen(path, flags, error, pProgress);
    t_progress = nullptr;
    if (!f) return nullptr;
    // Read access is reported even if the caller did not ask for it; write access only if
    // FILE_FLAG_WRITE was in flags.
    return new CArchiveAdapter(f, FILE_FLAG_READ | (flags & FILE_FLAG_WRITE));
}

const FileDiskProvider s_provider = {PathGetFullPath, pOpen, pRemove, pArchiveOpen};

uint32_t pCreateFolder(const char16_t* path) {
    // A folder that already exists counts as success, so callers can create one without looking
    // first. Failures other than a denied access all become FILE_ERR_PATH.
    const uint32_t r = PathCreateDirectory(path, PATH_DIR_ALL_LEVELS);
    return r == PATH_CREATE_OK || r == PATH_CREATE_EXISTS ? FILE_ERR_OK
           : r == PATH_CREATE_ACCESS_DENIED               ? FILE_ERR_ACCESS
                                                          : FILE_ERR_PATH;
}

// Collects the whole listing before the first callback. The callback gets the bare name without
// its folder, and 1 for a folder or 0 for a file. An empty listing makes no callbacks and still
// returns FILE_ERR_OK.
uint32_t pListFolder(const char16_t* path, FileListProc proc, void* context) {
    char16_t pattern[PATH_MAX_CHARS];
    PathCombine(pattern, path, u"*", PATH_MAX_CHARS);
    Array<PathFindRecord> found;
    PathFindFiles(&found, pattern, PATH_FIND_FILES | PATH_FIND_DIRS);
    for (uint32_t i = 0; i < found.Count(); ++i)
        proc(context, PathFindFileName(found[i].path), (found[i].kind & PATH_KIND_DIR) ? 1u : 0u);
    return FILE_ERR_OK;
}

const FileFolderProvider s_folderProvider = {pCreateFolder, pListFolder};

}  // namespace

void FileProviderInstall() {
    // Both tables have static storage, so the pointers handed over stay valid for the life of the
    // process.
    FileSetDiskProvider(&s_provider);
    FileSetFolderProvider(&s_folderProvider);
}

IFileArchive* FileProviderWrapArchive(CArchiveFile* file, uint32_t access) {
    return new CArchiveAdapter(file, access);
}

/*
 * Sends file calls to one of two back ends: an archive of numbered streams or the disk provider. A
 * name is first decoded as an id; a nonzero id goes to the default archive, anything else is a
 * path that the provider makes absolute. Opening wraps the provider's object in a CFileObj behind
 * a handle, and later calls resolve the handle and branch on which of its two pointers is set.
 * Locks must be undone before the object goes. Providers and the default archive sit in module
 * state, so paths fail with FILE_ERR_PATH until a disk provider is installed. An archive kept in
 * memory closes the module.
 */
#include "Base/rtl/File.h"

#include "Base/rtl/Array.h"
#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"

IFileArchive::~IFileArchive() = default;
IFileDisk::~IFileDisk() = default;

namespace IFile {

// A text made by FileReadText and the data it was made from.
struct TextHold {
    char16_t* text;
    // Null when the file gave no data; FileUnlockData then has nothing to hand back to the
    // provider.
    const void* data;
};

// One class stands for three kinds of object: a disk file (disk set), a stream (archive set, id
// nonzero) and an archive (archive set, id 0). The destructor and pArchiveOrDefault tell them
// apart by these fields alone.
class CFileObj : public CRefObject {
public:
    ~CFileObj() override;

    IFileArchive* archive = nullptr;
    IFileDisk* disk = nullptr;
    FileId id = 0;
    uint8_t stream = 0;
    // Reading and writing are checked against these bits. FileArchiveAttach leaves them 0, so an
    // archive handle fails those checks.
    uint32_t flags = 0;
    // The provider's mark for this open: StreamOpen fills it in, and the calls that read, write or
    // close the stream pass it back.
    uint32_t openMark = 0;
    uint32_t lockCount = 0;
    CFileObj* parent = nullptr;  // a stream's archive object, referenced
    Array<TextHold> texts;
};

// The module state: set through FileSetDiskProvider, FileArchiveSetDefault and
// FileSetContextQuery.
struct FileState {
    const FileDiskProvider* disk;
    // Holds no reference; ~CFileObj clears it when that archive goes. The default therefore lasts
    // only as long as something else, such as its handle or an open stream, keeps the archive
    // object.
    CFileObj* defaultArchive;
    bool (*isContextCurrent)();
};
// Static storage starts zeroed: no provider, no default archive and no context query.
FileState s_file;

bool pContextCurrent() { return s_file.isContextCurrent != nullptr && s_file.isContextCurrent(); }

CFileObj::~CFileObj() {
    ASSERTMSG(lockCount == 0, "A file is closed with its data locked");
    if (s_file.defaultArchive == this) {
        ASSERTMSG(!pContextCurrent(), "The default archive is closed in an event context");
        s_file.defaultArchive = nullptr;
    }
    if (disk != nullptr) {
        disk->Release();
    } else if (archive != nullptr) {
        if (id != 0) {
            // The stream is closed before the parent is released, because that release may be the
            // last one and take the archive provider with it.
            archive->StreamClose(id, stream, openMark);
            if (parent != nullptr) parent->Release();
        } else {
            // Only the archive object releases the provider; streams borrow the pointer and rely
            // on their parent reference.
            archive->Release();
        }
    }
}

// The object behind a handle; a missing one is fatal.
CFileObj* pGet(HHandle handle) {
    CFileObj* obj = HandleGetAs<CFileObj>(handle, HANDLE_KEY_FILE);
    ASSERTMSG(obj != nullptr, "Not a file handle");
    return obj;
}

// The archive object of an archive handle, or the default archive for null.
CFileObj* pArchiveOrDefault(HArchive handle) {
    if (handle == nullptr) return s_file.defaultArchive;
    // A handle that resolves to nothing gives null, as does a missing default, so callers must
    // test the result before they use it.
    CFileObj* obj = HandleGetAs<CFileObj>(handle, HANDLE_KEY_FILE);
    if (obj != nullptr) ASSERTMSG(obj->archive != nullptr && obj->id == 0, "Not an archive handle");
    return obj;
}

void pOneKind(const CFileObj* obj) {
    // Comparing the two tests with != is an exclusive or: both pointers set fails just as both
    // null does.
    ASSERTMSG((obj->archive != nullptr) != (obj->disk != nullptr),
              "A file is neither a stream nor a disk file");
}

void pSetError(uint32_t* error, uint32_t value) {
    if (error != nullptr) *error = value;
}

HFile pMakeHandle(CFileObj* obj, const char* typeName) {
    return HandleCreate(obj, typeName, HANDLE_KEY_FILE, nullptr, nullptr);
}

HFile pOpenStream(CFileObj* archive, FileId id, uint32_t stream, uint32_t flags, uint32_t* error) {
    if (archive == nullptr) {
        pSetError(error, FILE_ERR_NO_ARCHIVE);
        return nullptr;
    }
    // A stream asks for no access the archive was not opened with.
    ASSERTMSG((flags & ~archive->archive->AccessFlags() & (FILE_FLAG_READ | FILE_FLAG_WRITE)) == 0,
              "The archive is not open for that access");
    uint32_t mark = 0;
    // The object is made only after the provider agrees, so a refusal leaves nothing to undo.
    // Whatever its cause, the caller sees FILE_ERR_NOT_FOUND.
    if (!archive->archive->StreamOpen(id, static_cast<uint8_t>(stream), flags, &mark)) {
        pSetError(error, FILE_ERR_NOT_FOUND);
        return nullptr;
    }
    CFileObj* obj = new CFileObj;
    obj->archive = archive->archive;
    obj->id = id;
    obj->stream = static_cast<uint8_t>(stream);
    obj->flags = flags;
    obj->openMark = mark;
    // The stream keeps its archive alive.
    obj->parent = archive;
    archive->AddRef();
    pSetError(error, FILE_ERR_OK);
    return pMakeHandle(obj, "HFile");
}

// A true result also proves that s_file.disk is set; FileOpen, FileArchiveOpen and
// FileDeleteByName rely on this when they use it without another test. out needs room for
// FILE_PATH_CHARS characters.
bool pFullPath(const char16_t* path, char16_t* out) {
    if (s_file.disk == nullptr || s_file.disk->fullPath == nullptr) return false;
    return s_file.disk->fullPath(out, path, FILE_PATH_CHARS);
}

}  // namespace IFile

using namespace IFile;

// ---- Providers --------------------------------------------------------------------

void FileSetDiskProvider(const FileDiskProvider* provider) { s_file.disk = provider; }

namespace {
const FileFolderProvider* s_folders;
}  // namespace

void FileSetFolderProvider(const FileFolderProvider* provider) { s_folders = provider; }

uint32_t FileCreateFolder(const char16_t* path) {
    ASSERTMSG(path != nullptr, "path != nullptr");
    char16_t full[FILE_PATH_CHARS];
    // Both providers take part: the disk provider makes the path absolute and the folder provider
    // acts on it. With either missing the result is FILE_ERR_PATH.
    if (s_folders == nullptr || s_folders->create == nullptr || !pFullPath(path, full))
        return FILE_ERR_PATH;
    return s_folders->create(full);
}

uint32_t FileListFolder(const char16_t* path, FileListProc proc, void* context) {
    ASSERTMSG(path != nullptr && proc != nullptr, "path != nullptr && proc != nullptr");
    char16_t full[FILE_PATH_CHARS];
    if (s_folders == nullptr || s_folders->list == nullptr || !pFullPath(path, full))
        return FILE_ERR_PATH;
    return s_folders->list(full, proc, context);
}

void FileSetContextQuery(bool (*isContextCurrent)()) { s_file.isContextCurrent = isContextCurrent; }

// ---- Names --------------------------------------------------------------------

void FileMakeName(FileId id, char16_t* buffer) { FileMakeStreamName(id, 0, buffer); }

void FileMakeStreamName(FileId id, uint32_t stream, char16_t* buffer) {
    ASSERTMSG(id != 0, "id != 0");
    ASSERTMSG(id <= FILE_ID_MAX, "id <= FILE_ID_MAX");
    // The two base-65280 digits of id - 1, each raised by 256 so that no character is 0 or an
    // 8-bit one. For id 70000, 69999 % 65280 = 4719 gives 4975 and 69999 / 65280 = 1 gives 257. At
    // FILE_ID_MAX both digits are 65279 and give 65535, the most a character holds.
    buffer[0] = static_cast<char16_t>((id - 1) % 65280 + 256);
    buffer[1] = static_cast<char16_t>((id - 1) / 65280 + 256);
    // Stream 0, like a number above 255, gets no third character, so the name is then that of
    // stream 0.
    if (stream >= 1 && stream <= 255) {
        buffer[2] = static_cast<char16_t>(256 + stream);
        buffer[3] = 0;
    } else {
        buffer[2] = 0;
    }
}

FileId FileNameToIdStream(const char16_t* name, uint32_t* stream) {
    ASSERTMSG(name != nullptr, "name != nullptr");
    uint32_t s = 0;
    FileId id = 0;
    // The tests run left to right, so a short ordinary string is not read past its terminator. A
    // third character must be the last one and 256 or above; anything else is a path.
    if (name[0] >= 256 && name[1] >= 256 && (name[2] == 0 || (name[2] >= 256 && name[3] == 0))) {
        // Undoes FileMakeStreamName in one step: 0xFF00FF is 256 * 65280 + 256 - 1, both offsets
        // less the 1 taken from the id. The characters 4975 and 257 give 257 * 65280 + 4975 -
        // 16711935 = 70000. The smallest name, 256 and 256, gives 1, which leaves 0 free to mean a
        // path.
        id = static_cast<uint32_t>(name[1]) * 65280u + name[0] - 0xFF00FFu;
        // Stream 5 is stored as 261, and 261 & 0xFF is 5 again; a terminator in this place gives
        // stream 0.
        s = name[2] & 0xFFu;
    }
    if (stream != nullptr) *stream = s;
    return id;
}

FileId FileNameToId(const char16_t* name) { return FileNameToIdStream(name, nullptr); }

// ---- Opening --------------------------------------------------------------------

bool FileNameIsContained(const char16_t* name) {
    if (name == nullptr || name[0] == 0) return false;
    // Archive names skip the path rules below: their characters are 256 or above, so none can be a
    // separator, a dot or a colon.
    if (FileNameToId(name)) return true;
    if (name[0] == u'\\' || name[0] == u'/') return false;
    // A component of dots and spaces with two dots or more climbs a folder
    // (the system drops trailing dots and spaces).
    for (const char16_t* c = name; *c;) {
        uint32_t dots = 0;
        bool other = false;
        for (; *c && *c != u'\\' && *c != u'/'; ++c) {
            // A colon is refused in any position, which covers drive letters such as C: as well as
            // the file:stream form.
            if (*c == u':') return false;
            if (*c == u'.')
                ++dots;
            else if (*c != u' ')
                other = true;
        }
        // Refuses "..", "..." and ". ." but lets "." and "..a" through: one dot stays in the same
        // folder, and a letter makes an ordinary name.
        if (!other && dots >= 2) return false;
        // Steps over the separator; at the terminator c stays put so that the outer loop ends.
        if (*c) ++c;
    }
    return true;
}

HFile FileOpen(const char16_t* name, uint32_t flags, uint32_t* error) {
    ASSERTMSG(name != nullptr, "name != nullptr");
    uint32_t stream = 0;
    FileId id = FileNameToIdStream(name, &stream);
    if (id != 0) {
        if (s_file.defaultArchive == nullptr) {
            pSetError(error, FILE_ERR_NO_ARCHIVE);
            return nullptr;
        }
        return pOpenStream(s_file.defaultArchive, id, stream, flags, error);
    }
    char16_t full[FILE_PATH_CHARS];
    if (!pFullPath(name, full)) {
        pSetError(error, FILE_ERR_PATH);
        return nullptr;
    }
    uint32_t err = FILE_ERR_NOT_FOUND;
    IFileDisk* disk = s_file.disk->open != nullptr ? s_file.disk->open(full, flags, &err) : nullptr;
    if (disk == nullptr) {
        // A provider that returns null but leaves the code at FILE_ERR_OK is reported as not
        // found, so a failure does not look like success. The same code stands when the provider
        // has no open function.
        pSetError(error, err != FILE_ERR_OK ? err : FILE_ERR_NOT_FOUND);
        return nullptr;
    }
    CFileObj* obj = new CFileObj;
    obj->disk = disk;
    obj->flags = flags;
    pSetError(error, FILE_ERR_OK);
    return pMakeHandle(obj, "HFile");
}

HFile FileOpenId(FileId id, uint32_t flags, uint32_t* error) {
    // An id of 0 is an ordinary error here, while FileOpenStream treats it as fatal. The same
    // holds for a missing default archive, which pOpenStream reports to the caller.
    if (id == 0) {
        pSetError(error, FILE_ERR_NO_ARCHIVE);
        return nullptr;
    }
    return pOpenStream(s_file.defaultArchive, id, 0, flags, error);
}

HFile FileOpenStream(HArchive archive, FileId id, uint32_t stream, uint32_t flags,
                     uint32_t* error) {
    CFileObj* a = pArchiveOrDefault(archive);
    ASSERTMSG(a != nullptr, "a != nullptr");
    ASSERTMSG(id != 0, "id != 0");
    return pOpenStream(a, id, stream, flags, error);
}

HArchive FileArchiveOpen(const char16_t* path, uint32_t flags, uint32_t* error,
                         FileProgressProc progress) {
    ASSERTMSG(path != nullptr, "path != nullptr");
    // The archive is opened through the disk provider, so a name that encodes an id is not
    // accepted.
    ASSERTMSG(FileNameToId(path) == 0, "FileNameToId(path) == 0");
    char16_t full[FILE_PATH_CHARS];
    if (!pFullPath(path, full)) {
        pSetError(error, FILE_ERR_PATH);
        return nullptr;
    }
    uint32_t err = FILE_ERR_NOT_FOUND;
    IFileArchive* a = s_file.disk->archiveOpen != nullptr
                          ? s_file.disk->archiveOpen(full, flags, &err, progress)
                          : nullptr;
    if (a == nullptr) {
        pSetError(error, err != FILE_ERR_OK ? err : FILE_ERR_NOT_FOUND);
        return nullptr;
    }
    pSetError(error, FILE_ERR_OK);
    // The open flags went to the provider and are not kept in the object; pOpenStream asks
    // AccessFlags for the access instead.
    return FileArchiveAttach(a);
}

HArchive FileArchiveAttach(IFileArchive* archive) {
    ASSERTMSG(archive != nullptr, "archive != nullptr");
    CFileObj* obj = new CFileObj;
    obj->archive = archive;
    return pMakeHandle(obj, "HArchive");
}

uint32_t FileArchiveHasDefault() { return s_file.defaultArchive != nullptr ? 1u : 0u; }

void FileArchiveSetDefault(HArchive archive) {
    CFileObj* obj = nullptr;
    if (archive != nullptr) {
        obj = pGet(archive);
        ASSERTMSG(obj->archive != nullptr && obj->id == 0,
                  "obj->archive != nullptr && obj->id == 0");
    }
    ASSERTMSG(!pContextCurrent(), "The default archive is closed in an event context");
    // No reference is taken and the former default is not released; whoever holds its handle still
    // has to close it.
    s_file.defaultArchive = obj;
}

// ---- Reading -------------------------------------------------------------------

uint32_t FileIsReady(HFile file) {
    CFileObj* obj = pGet(file);
    pOneKind(obj);
    ASSERTMSG(obj->flags & FILE_FLAG_READ, "obj->flags & FILE_FLAG_READ");
    if (obj->disk != nullptr) return obj->disk->IsReady() ? 1u : 0u;
    return obj->archive->StreamIsReady(obj->id, obj->stream, obj->openMark) ? 1u : 0u;
}

const void* FileLockData(HFile file, uint32_t* size) {
    ASSERTMSG(size != nullptr, "size != nullptr");
    CFileObj* obj = pGet(file);
    pOneKind(obj);
    ASSERTMSG(obj->flags & FILE_FLAG_READ, "obj->flags & FILE_FLAG_READ");
    *size = 0;
    const void* data = obj->disk != nullptr
                           ? obj->disk->GetData(size)
                           : obj->archive->StreamGetData(obj->id, obj->stream, obj->openMark, size);
    if (data == nullptr) *size = 0;
    // Counted even when data is null, so each FileLockData needs its FileUnlockData; a file that
    // goes with the count above 0 is fatal.
    ++obj->lockCount;
    return data;
}

namespace IFile {
void pReleaseData(CFileObj* obj, const void* data) {
    if (obj->disk != nullptr)
        obj->disk->DataRelease(data);
    else
        obj->archive->DataRelease(data);
}
}  // namespace IFile

void FileUnlockData(HFile file, const void* data) {
    CFileObj* obj = pGet(file);
    ASSERTMSG(obj->flags & FILE_FLAG_READ, "obj->flags & FILE_FLAG_READ");
    ASSERTMSG(obj->lockCount != 0, "obj->lockCount != 0");
    // A text of FileReadText hands back the data it was made from.
    for (uint32_t i = 0; i < obj->texts.Count(); ++i) {
        // Matching is by address, so the caller must pass the very pointer that FileReadText
        // returned. A pointer from FileLockData matches no text and goes to the provider as it is.
        if (obj->texts[i].text == data) {
            // Saved first, because the entry is gone after RemoveUnordered.
            const void* raw = obj->texts[i].data;
            FREE(obj->texts[i].text);
            obj->texts.RemoveUnordered(i);
            data = raw;
            break;
        }
    }
    --obj->lockCount;
    // Null comes from a lock that gave no data. Nothing is handed back then, but the count still
    // had to drop.
    if (data != nullptr) pReleaseData(obj, data);
}

// Keeps the file's data locked until FileUnlockData gets the returned text. The text is a separate
// block, entered in obj->texts together with the raw data so that one unlock can give back both.
const char16_t* FileReadText(HFile file, uint32_t* length) {
    ASSERTMSG(length != nullptr, "length != nullptr");
    uint32_t size = 0;
    const uint8_t* bytes = static_cast<const uint8_t*>(FileLockData(file, &size));
    CFileObj* obj = pGet(file);
    char16_t* text;
    uint32_t count;
    ByteReader r(bytes, size);
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        // The mark counts as a character and an odd last byte is dropped: 7 bytes give 3
        // characters, the first being 0xFEFF. The block has room for one more, the terminator.
        count = size / 2;
        text = static_cast<char16_t*>(ALLOC((count + 1) * 2));
        for (uint32_t i = 0; i < count; ++i) text[i] = static_cast<char16_t>(r.U16());
    } else if (size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        count = size / 2;
        text = static_cast<char16_t*>(ALLOC((count + 1) * 2));
        for (uint32_t i = 0; i < count; ++i)
            text[i] = static_cast<char16_t>(__builtin_bswap16(r.U16()));  // big-endian
    } else {
        // 8-bit text: widened byte by byte behind a mark.
        count = size + 1;
        // The two bytes "AB" give count 3 and a block of 8 bytes: 0xFEFF, A, B and the terminator.
        // Empty or null data also lands here and gives the mark alone, with length 1. Bytes above
        // 127 are not decoded; each becomes one character of the same value.
        text = static_cast<char16_t*>(ALLOC((count + 1) * 2));
        text[0] = 0xFEFF;
        for (uint32_t i = 0; i < size; ++i) text[i + 1] = bytes[i];
    }
    text[count] = 0;
    obj->texts.Append(TextHold{text, bytes});
    *length = count;
    return text;
}

// No reference is added, so the pointer must not outlive the open file or archive. The caller has
// to know which kind it opened and cast back to exactly that interface, as the void pointer does
// not tell.
void* FileGetObject(HFile file) {
    CFileObj* obj = pGet(file);
    pOneKind(obj);
    if (obj->disk != nullptr) return obj->disk;
    return obj->archive;
}

// ---- Writing and archive maintenance --------------------------------------------

uint32_t FileWrite(HFile file, const void* data, uint32_t size) {
    CFileObj* obj = pGet(file);
    ASSERTMSG(data != nullptr || size == 0, "data != nullptr || size == 0");
    pOneKind(obj);
    ASSERTMSG(obj->flags & FILE_FLAG_WRITE, "obj->flags & FILE_FLAG_WRITE");
    if (obj->disk != nullptr)
        return obj->disk->Write(data, size, (obj->flags & FILE_FLAG_REPLACE) ? 1u : 0u) ? 1u : 0u;
    ASSERTMSG(obj->id != 0, "obj->id != 0");
    // openMark goes by address, so a provider can change it during a write and later calls on this
    // handle pass the new value.
    return obj->archive->StreamWrite(obj->id, obj->stream, data, size, &obj->openMark) ? 1u : 0u;
}

uint32_t FileDelete(HArchive archive, FileId id) {
    CFileObj* a = pArchiveOrDefault(archive);
    ASSERTMSG(a != nullptr, "a != nullptr");
    ASSERTMSG(id != 0, "id != 0");
    return a->archive->Delete(id) ? 1u : 0u;
}

uint32_t FileDeleteByName(const char16_t* name, uint32_t* error) {
    ASSERTMSG(name != nullptr, "name != nullptr");
    // The stream number is dropped, since deletion works on whole ids: a name that carries stream
    // 5 asks for the entire id to go.
    FileId id = FileNameToId(name);
    if (id != 0) {
        if (s_file.defaultArchive == nullptr) {
            pSetError(error, FILE_ERR_NO_ARCHIVE);
            return 0;
        }
        if (!s_file.defaultArchive->archive->Delete(id)) {
            pSetError(error, FILE_ERR_NOT_FOUND);
            return 0;
        }
        pSetError(error, FILE_ERR_OK);
        return 1;
    }
    char16_t full[FILE_PATH_CHARS];
    if (!pFullPath(name, full)) {
        pSetError(error, FILE_ERR_PATH);
        return 0;
    }
    // A provider without a remove function counts as refusing access.
    uint32_t err = s_file.disk->remove != nullptr ? s_file.disk->remove(full) : FILE_ERR_ACCESS;
    pSetError(error, err);
    return err == FILE_ERR_OK ? 1u : 0u;
}

uint32_t FileStreamExists(HArchive archive, FileId id, uint32_t stream) {
    CFileObj* a = pArchiveOrDefault(archive);
    ASSERTMSG(a != nullptr, "a != nullptr");
    ASSERTMSG(id != 0, "id != 0");
    return a->archive->StreamExists(id, static_cast<uint8_t>(stream)) ? 1u : 0u;
}

uint32_t FileStreamExistsByName(HArchive archive, const char16_t* name) {
    uint32_t stream = 0;
    FileId id = FileNameToIdStream(name, &stream);
    // A path names nothing in an archive, so the answer is 0 before the archive handle is even
    // looked up.
    if (id == 0) return 0;
    return FileStreamExists(archive, id, stream);
}

uint32_t FileGetIdRange(HArchive archive, FileId id, FileId* lowest, FileId* highest) {
    ASSERTMSG(lowest != nullptr, "lowest != nullptr");
    ASSERTMSG(highest != nullptr, "highest != nullptr");
    *lowest = 0;
    *highest = 0;
    CFileObj* a = pArchiveOrDefault(archive);
    ASSERTMSG(a != nullptr, "a != nullptr");
    ASSERTMSG(id != 0, "id != 0");
    return a->archive->GetIdRange(id, lowest, highest) ? 1u : 0u;
}

void FileSetAutoCommit(HArchive archive, uint32_t on) {
    CFileObj* a = pArchiveOrDefault(archive);
    ASSERTMSG(a != nullptr, "a != nullptr");
    a->archive->SetAutoCommit(on);
}

// ---- In-memory archive -------------------------------------------------------------

namespace IFile {

// There is one entry per pair of id and stream, since StreamWrite appends only when pFind has no
// match. The archive owns bytes and frees it on a rewrite, in Delete and in its destructor.
struct MemStream {
    FileId id;
    uint32_t stream;
    uint8_t* bytes;
    uint32_t size;
};

// Keeps no state per open: contents are found by id and stream, so closing does nothing, streams
// are ready at once, and the mark is handed out but not checked.
class CFileMemArchive final : public IFileArchive {
public:
    ~CFileMemArchive() override {
        for (MemStream& s : m_streams) FREE(s.bytes);
    }
    uint32_t AccessFlags() override { return FILE_FLAG_READ | FILE_FLAG_WRITE; }
    bool StreamOpen(FileId id, uint8_t stream, uint32_t flags, uint32_t* openMark) override {
        *openMark = ++m_nextMark;
        // Opening to write adds no entry, so StreamExists stays false until the first StreamWrite.
        // Opening only to read needs an existing entry.
        return (flags & FILE_FLAG_WRITE) != 0 || pFind(id, stream) != nullptr;
    }
    void StreamClose(FileId, uint8_t, uint32_t) override {}
    bool StreamIsReady(FileId, uint8_t, uint32_t) override { return true; }
    const void* StreamGetData(FileId id, uint8_t stream, uint32_t, uint32_t* size) override {
        // A copy per lock, so a later write cannot move data under a reader.
        MemStream* s = pFind(id, stream);
        *size = 0;
        if (s == nullptr) return nullptr;
        // An empty stream still gets a block of 1 byte, so it yields a pointer with size 0, while
        // a missing stream yields null.
        void* copy = ALLOC(s->size != 0 ? s->size : 1);
        MemCopy(copy, s->bytes, s->size);
        *size = s->size;
        return copy;
    }
    void DataRelease(const void* data) override { FREE(const_cast<void*>(data)); }
    bool StreamWrite(FileId id, uint8_t stream, const void* data, uint32_t size,
                     uint32_t*) override {
        MemStream* s = pFind(id, stream);
        if (s == nullptr) {
            m_streams.Append(MemStream{id, stream, nullptr, 0});
            s = &m_streams.Last();
        }
        // A write replaces the whole content and appends nothing. Readers hold their own copies,
        // so freeing the old block does not disturb them.
        FREE(s->bytes);
        s->bytes = static_cast<uint8_t*>(ALLOC(size != 0 ? size : 1));
        MemCopy(s->bytes, data, size);
        s->size = size;
        return true;
    }
    bool Delete(FileId id) override {
        bool found = false;
        // Runs from the end because a removal shifts the later entries down. With ids 5, 7, 5 and
        // id 5 to delete, entry 2 goes, entry 1 stays and entry 0 goes; the streams of an id may
        // lie anywhere in the array.
        for (uint32_t i = m_streams.Count(); i-- > 0;) {
            if (m_streams[i].id == id) {
                FREE(m_streams[i].bytes);
                m_streams.RemoveOrdered(i);
                found = true;
            }
        }
        return found;
    }
    bool StreamExists(FileId id, uint8_t stream) override { return pFind(id, stream) != nullptr; }
    bool GetIdRange(FileId id, FileId* lowest, FileId* highest) override {
        // The range is the id alone, and only an id that has stream 0 gets one; an id with just
        // stream 3 gives false.
        if (pFind(id, 0) == nullptr) return false;
        *lowest = id;
        *highest = id;
        return true;
    }
    void SetAutoCommit(uint32_t) override {}
    // Needs an object made with new, as FileMemArchiveCreate does, and must be the last use of it.
    // For an attached archive ~CFileObj makes this call.
    void Release() override { delete this; }

private:
    // The result points into m_streams, so it must not be kept across an append or a removal.
    MemStream* pFind(FileId id, uint32_t stream) {
        for (MemStream& s : m_streams)
            if (s.id == id && s.stream == stream) return &s;
        return nullptr;
    }
    Array<MemStream> m_streams;
    // Raised before use, so the first open gets mark 1.
    uint32_t m_nextMark = 0;
};

}  // namespace IFile

// The caller owns the result until FileArchiveAttach puts it behind a handle; if it is not
// attached, the caller has to call Release.
IFileArchive* FileMemArchiveCreate() { return new CFileMemArchive; }

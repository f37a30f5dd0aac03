// Archive files and streams over the platform's asynchronous file requests.
// Buffers are CFileData blocks whose bytes follow the header, so that a
// completion finds its buffer from the request's data pointer.

#include "client/net/ExeFile.h"
#include "client/net/ExeFileShared.h"

#include <new>

#include "Base/rtl/Crc.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "client/core/EdError.h"
#include "platform/CritSect.h"
#include "platform/ExeApi.h"

namespace IExeFile {

// Shares open archives between callers and serves their streams from reference-counted memory
// blocks, while the archive store decides where bytes lie on disk. A stream open resolves file id
// and stream number to a table entry, finds or creates the record for that entry and starts an
// asynchronous read. The store calls back into the I/O procedures here, and the platform reports
// each finished request to pIoProc, which updates the buffer and tells the store. One module-wide
// lock guards files, streams, buffers and counters, and is left while waiting so that completions
// can get in. Opens, readers and requests hold separate references, so a buffer can outlive the
// stream that loaded it.
enum : uint32_t {
    REQ_DATA = 1,  // the request's buffer is a CFileData's bytes
    REQ_COPY = 2,  // a private copy freed on completion
};

// Header and payload are one zeroed allocation. Two extra zero bytes follow the payload and are
// not counted in size. The caller owns the single starting reference, and state, trailer, readers
// and expectedCrc start at 0.
CFileData* DataNew(uint32_t size) {
    auto* d = static_cast<CFileData*>(
        MemAlloc(sizeof(CFileData) + size + 2, MEM_FLAG_ZERO, "ExeFile", __LINE__));
    d->refs = 1;
    d->size = size;
    return d;
}
// Steps back one header from the payload, so the pointer must be exactly what Bytes() returned,
// not an address further inside the data.
CFileData* DataOf(const void* bytes) {
    return reinterpret_cast<CFileData*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(bytes))) -
           1;
}
void DataRelease(CFileData* d) {
    if (--d->refs == 0) MemFree(d);
}
// All readers together hold one reference: with refs 1, three readers give refs 2 and readers 3,
// and the last DataDropReader brings refs back to 1.
const void* DataAddReader(CFileData* d) {
    if (d->readers++ == 0) d->refs++;
    return d->Bytes();
}
void DataDropReader(CFileData* d) {
    ASSERT(d->readers > 0);
    if (--d->readers == 0) DataRelease(d);
}

// One open stream, shared by its openers. refs counts opens, and data holds one reference of its
// own. The record is looked up by entry, so fileId and stream just tell which pair created it.
struct CArchiveStream {
    uint32_t refs;
    uint32_t entry;
    uint32_t fileId;
    uint32_t stream;
    CFileData* data;
};

// The static is built on first use, so the lock does not depend on the start-up order of other
// globals.
CCritSect& Lock() {
    static CCritSect s_lock;
    return s_lock;
}

uint32_t OsOpenFlags(uint32_t flags) {
    uint32_t os = 0;
    if (flags & FILE_FLAG_READ_ONLY) os |= EXE_OPEN_READ_ONLY;
    if (flags & FILE_FLAG_WRITE) os |= EXE_OPEN_CREATE;
    return os;
}

// The first outstanding flush or barrier takes one file reference for the whole group, and pIoProc
// drops it when pending returns to 0. This keeps the file alive when its last user releases it
// during a commit.
void PendingAdd(CDiskFile* f) {
    if (f->pending++ == 0) f->refs++;
}

namespace {

// The module state, under the lock: open files of both kinds, the bytes of
// reads and writes in flight and their limit (ExeFileSetIoLimit, 0 = none).
struct ExeFileState {
    Array<CDiskFile*> files;
    uint32_t inFlight;
    uint32_t ioLimit;
};
ExeFileState& pState() {
    static ExeFileState s_state{};
    return s_state;
}
Array<CDiskFile*>& pFiles() { return pState().files; }

}  // namespace

// Paths compare without regard to case, but are not normalised: two spellings of the same file
// count as two files.
CDiskFile* FileFind(const char16_t* path) {
    for (CDiskFile* f : pFiles())
        if (StrCmpIW(f->path, path) == 0) return f;
    return nullptr;
}
void FileAdd(CDiskFile* f) {
    ASSERT(f->path && !FileFind(f->path));
    pFiles().Append(f);
}
void FileRemove(CDiskFile* f) {
    Array<CDiskFile*>& files = pFiles();
    for (uint32_t i = 0; i < files.Count(); ++i)
        if (files[i] == f) {
            // Moves no more than needed and changes the order of the list, which nothing here
            // relies on.
            files.RemoveUnordered(i);
            return;
        }
}

void InFlightAdd(uint32_t bytes) { pState().inFlight += bytes; }
void InFlightDone(uint32_t bytes) {
    // inFlight is unsigned, so taking off more than was added would wrap to a huge value and make
    // Throttle wait forever.
    ASSERT(pState().inFlight >= bytes);
    pState().inFlight -= bytes;
}
// Waits until the bytes in flight fall below the limit. The coming request is not counted in
// advance: with limit 100 and 90 in flight, a 50-byte request still starts and makes 140, and the
// next caller waits. The lock is left on each pass because completions need it to lower the count.
// State read before this call may therefore be stale after it.
void Throttle() {
    while (pState().ioLimit && pState().inFlight >= pState().ioLimit) {
        Lock().Leave();
        ExeSleep(0);
        Lock().Enter();
    }
}

}  // namespace IExeFile

using namespace IExeFile;

CDiskFile::~CDiskFile() {
    if (path) MemFree(path);
}

class CArchiveFile : public CDiskFile {
public:
    CArchiveFile() { kind = KIND_ARCHIVE; }
    uint32_t requests = 0;  // reads and writes in flight
    ExeArchive* archive = nullptr;
    // Set just around a store call that reads or writes a stream, so that pProcReadAsync and
    // pProcWrite can recognise that stream's buffer. Null at other times.
    CArchiveStream* current = nullptr;
    uint32_t writable = 0;
    // Decides in pFileRelease whether the file is closed with the archive's end of used space.
    uint32_t modified = 0;
    Array<CArchiveStream*> streams;
    ExeFileProgressProc progress = nullptr;
};

namespace {

void pFileRelease(CArchiveFile* f);

// Completion handler of the platform's requests. userData holds the file pointer given to
// ExeFileOpen. Reads and writes settle their byte count and buffer; the remaining operations are
// flushes and barriers, which settle pending.
void pIoProc(ExeIoFile*, uint32_t op, ExeFileInfo* info, uintptr_t* userData) {
    CCritSectLock lock(Lock());
    auto* f = reinterpret_cast<CArchiveFile*>(*userData);
    if (op == EXE_FILE_OP_READ || op == EXE_FILE_OP_WRITE) {
        InFlightDone(info->size);
        f->requests--;
        // The store learns of the write's end before the buffer reference goes, because it may
        // need those bytes again after a failure.
        if (op == EXE_FILE_OP_WRITE && f->archive)
            ExeArchiveIoComplete(f->archive, ARCHIVE_IO_WRITE, info->status,
                                 static_cast<uint64_t>(info->offsetHigh) << 32 | info->offsetLow);
        if (info->user == REQ_COPY) {
            MemFree(info->buffer);
            return;
        }
        CFileData* d = DataOf(info->buffer);
        // An expectedCrc of 0 means there is nothing to check. It is filled in by
        // ExeArchiveReadStream after the request starts, which works because the opener holds the
        // lock that this handler needs.
        if (op == EXE_FILE_OP_READ &&
            (info->status != 0 ||
             (d->expectedCrc && CrcCompute(0, d->Bytes(), d->size) != d->expectedCrc))) {
            d->corrupt = 1;
        }
        d->state = 0;
        // Drops the request's reference. If the stream was closed or rewritten meanwhile, and no
        // reader is left, this frees the buffer.
        DataRelease(d);
        return;
    }
    if (f->archive) ExeArchiveIoComplete(f->archive, op, info->status, 0);
    // Must come last, since releasing the final reference deletes f.
    if (--f->pending == 0) pFileRelease(f);
}

// ---- Archive procedures ----

void pProcRead(void* c, void* buffer, uint64_t offset, uint32_t size) {
    auto* f = static_cast<CArchiveFile*>(c);
    ExeFileRead(f->os, buffer, static_cast<uint32_t>(offset), static_cast<uint32_t>(offset >> 32),
                size, EXE_IO_IMMEDIATE, 0);
}
// Runs inside ExeArchiveReadStream with f->current set. The added reference keeps the bytes valid
// until pIoProc, even if the stream closes first.
void pProcReadAsync(void* c, void* buffer, uint64_t offset, uint32_t size) {
    auto* f = static_cast<CArchiveFile*>(c);
    CFileData* d = DataOf(buffer);
    ASSERT(f->current && f->current->data == d);
    d->refs++;
    d->state = 1;
    InFlightAdd(size);
    f->requests++;
    d->request = ExeFileRead(f->os, buffer, static_cast<uint32_t>(offset),
                             static_cast<uint32_t>(offset >> 32), size, EXE_IO_NOTIFY, REQ_DATA);
}
// A stream's own payload is written in place under an extra reference. Other buffers, such as
// table or header images, may be reused by the store as soon as this returns, so they are copied
// and the copy is freed on completion.
void pProcWrite(void* c, const void* buffer, uint64_t offset, uint32_t size) {
    auto* f = static_cast<CArchiveFile*>(c);
    InFlightAdd(size);
    f->requests++;
    if (f->current && f->current->data && buffer == f->current->data->Bytes()) {
        CFileData* d = f->current->data;
        d->refs++;
        d->state = 2;
        d->request =
            ExeFileWrite(f->os, buffer, static_cast<uint32_t>(offset),
                         static_cast<uint32_t>(offset >> 32), size, EXE_IO_NOTIFY, REQ_DATA);
        return;
    }
    void* copy = MemAlloc(size, 0, "ExeFile", __LINE__);
    MemCopy(copy, buffer, size);
    ExeFileWrite(f->os, copy, static_cast<uint32_t>(offset), static_cast<uint32_t>(offset >> 32),
                 size, EXE_IO_NOTIFY, REQ_COPY);
}
void pProcWriteSync(void* c, const void* buffer, uint64_t offset, uint32_t size) {
    auto* f = static_cast<CArchiveFile*>(c);
    ExeFileWrite(f->os, buffer, static_cast<uint32_t>(offset), static_cast<uint32_t>(offset >> 32),
                 size, EXE_IO_IMMEDIATE, 0);
}
void pProcFlush(void* c) {
    auto* f = static_cast<CArchiveFile*>(c);
    PendingAdd(f);
    ExeFileFlush(f->os, 1, 0xFFFFFFFFu, 0xFFFFFFFFu, 0);
}
void pProcBarrier(void* c) {
    auto* f = static_cast<CArchiveFile*>(c);
    PendingAdd(f);
    ExeFilePostMarker(f->os, 1, 0);
}
void pProcProgress(void* c, uint32_t step, uint32_t total) {
    auto* f = static_cast<CArchiveFile*>(c);
    if (f->progress) f->progress(nullptr, step, total);
}

// Drops one reference under the lock; the last one closes the file. A running flush or barrier
// holds a reference, so none is outstanding at that point.
void pFileRelease(CArchiveFile* f) {
    if (--f->refs) return;
    if (f->streams.Count()) {
        // Closing with streams open is a caller's fault: name them in the report.
        Array<char> text;
        for (CArchiveStream* s : f->streams)
            StrBufPrintfA(text, "File 0x%x:0x%x", s->fileId, s->stream);
        EdAddReportInfo("Open files", text.Data());
        ASSERTMSG(false, "Open files");
    }
    FileRemove(f);
    uint64_t end = 0;
    // The archive is closed before the OS file because it supplies end, the offset that a modified
    // file is closed with.
    if (f->archive) ExeArchiveClose(f->archive, &end);
    if (f->modified)
        ExeFileClose(f->os, static_cast<uint32_t>(end), static_cast<uint32_t>(end >> 32));
    else
        ExeFileClose(f->os, 0xFFFFFFFFu, 0xFFFFFFFFu);
    delete f;
}

// Searching by entry makes two file ids that resolve to the same entry share one record and one
// buffer.
CArchiveStream* pStreamFind(CArchiveFile* f, uint32_t entry) {
    for (CArchiveStream* s : f->streams)
        if (s->entry == entry) return s;
    return nullptr;
}

// Returns null both when the archive has no such stream and when it exists but nobody has it open.
CArchiveStream* pStreamOpenFor(CArchiveFile* f, uint32_t fileId, uint32_t stream) {
    uint32_t entry;
    if (!ExeArchiveFindStream(f->archive, fileId, stream, &entry)) return nullptr;
    return pStreamFind(f, entry);
}

void pStreamRelease(CArchiveFile* f, CArchiveStream* s) {
    if (--s->refs) return;
    for (uint32_t i = 0; i < f->streams.Count(); ++i)
        if (f->streams[i] == s) {
            f->streams.RemoveUnordered(i);
            break;
        }
    // Drops the stream's reference only; readers and running requests keep the bytes alive through
    // their own.
    if (s->data) DataRelease(s->data);
    delete s;
}

// Waits for a running read of d with the lock left.
void pWaitRead(CArchiveFile* f, CFileData* d) {
    while (d->state == 1) {
        uint32_t request = d->request;
        Lock().Leave();
        // Ended by the read's completion, which a pool worker signals.
        ExeFileWait(f->os, request, 0xFFFFFFFFu);
        Lock().Enter();
    }
}

// Takes over the caller's reference to d and makes it the stream's data. With openMark 0 the write
// also counts as an open, so the caller must close the stream later; with openMark 1 the open is
// already counted and just the data changes.
void pWriteStored(CArchiveFile* f, uint32_t fileId, uint32_t stream, CFileData* d,
                  uint32_t* openMark) {
    f->modified = 1;
    uint32_t entry = 0;
    CArchiveStream* s = pStreamOpenFor(f, fileId, stream);
    bool isNew = s == nullptr;
    if (isNew) {
        s = new CArchiveStream{1, 0, fileId, stream, nullptr};
    } else if (*openMark == 0) {
        s->refs++;
    }
    if (isNew && *openMark) {
        // The caller's mark names a stream that no longer exists.
        ASSERT(!*openMark);
    }
    // Readers of the old data keep their bytes unchanged, as they hold their own reference.
    if (s->data) DataRelease(s->data);
    s->data = d;
    ASSERT(f->current == nullptr);
    // Lets pProcWrite see that the buffer is this stream's payload and write it without a copy.
    f->current = s;
    ExeArchiveWriteStream(f->archive, fileId, stream, &entry, d->Bytes(), d->size,
                          static_cast<uint16_t>(d->trailer));
    f->current = nullptr;
    if (isNew) {
        // A new record gets its entry only now, because the store chooses it during the write.
        s->entry = entry;
        f->streams.Append(s);
    } else {
        ASSERT(s->entry == entry);
    }
    *openMark = 1;
}

}  // namespace

// Returns the already open file for a known path, else opens and loads it. The lock is held
// throughout the load, so a second opener of the path waits and then shares the result.
CArchiveFile* ExeFileArchiveOpen(const char16_t* path, uint32_t flags, uint32_t* error,
                                 ExeFileProgressProc progress) {
    ASSERT(path && path[0] && error);
    CCritSectLock lock(Lock());
    *error = 0;
    if (CDiskFile* open = FileFind(path)) {
        // Open as a plain disk file: one path cannot be both.
        if (open->kind != KIND_ARCHIVE) {
            *error = FILE_ERR_SHARING;
            return nullptr;
        }
        auto* f = static_cast<CArchiveFile*>(open);
        // A file first opened without write access is not upgraded; the caller gets the error of
        // that first open, or a sharing error if it had none.
        if ((flags & FILE_FLAG_WRITE) && !f->writable) {
            *error = f->openError ? f->openError : FILE_ERR_SHARING;
            return nullptr;
        }
        f->refs++;
        return f;
    }
    auto* f = new CArchiveFile;
    f->path = StrDupW(path);
    f->progress = progress;
    f->os = ExeFileOpen(path, pIoProc, &f->openError, OsOpenFlags(flags),
                        reinterpret_cast<uintptr_t>(f), &f->size, &f->time);
    if (!f->os) {
        *error = f->openError;
        delete f;
        return nullptr;
    }
    // The platform can return a handle together with an error. Such a file is usable for reading,
    // but stays unwritable and gets no write procedures below.
    f->writable = (flags & FILE_FLAG_WRITE) && f->openError == 0;
    ArchiveIo io{};
    io.context = f;
    io.read = pProcRead;
    io.readAsync = pProcReadAsync;
    io.progress = pProcProgress;
    if (f->openError == 0) {
        io.write = pProcWrite;
        io.writeSync = pProcWriteSync;
        io.flush = pProcFlush;
        io.barrier = pProcBarrier;
    }
    // Listed before loading, so that a failed load can go through pFileRelease like a normal
    // close.
    FileAdd(f);
    ExeArchiveOpen((flags & FILE_FLAG_WRITE) ? 1 : 0, f->size, io, &f->archive);
    if (!f->archive) {
        pFileRelease(f);
        *error = FILE_ERR_NOT_ARCHIVE;
        return nullptr;
    }
    // A repair counts as a change, but only a writable file may be closed with a new end.
    if (ExeArchiveWasRepaired(f->archive)) f->modified = f->writable;
    return f;
}

void ExeFileArchiveRelease(CArchiveFile* f) {
    ASSERT(f);
    CCritSectLock lock(Lock());
    pFileRelease(f);
}

uint32_t ExeFileStreamExists(CArchiveFile* f, uint32_t fileId, uint32_t stream) {
    ASSERT(f && fileId);
    CCritSectLock lock(Lock());
    uint32_t entry;
    return ExeArchiveFindStream(f->archive, fileId, stream, &entry);
}

// Returns whether the open is acceptable, while openMark tells whether a stream was really opened.
// With neither low flag bit it just tests existence. A write-only open returns 1 with the mark
// still 0, and the first write then creates the open.
uint32_t ExeFileStreamOpen(CArchiveFile* f, uint32_t fileId, uint32_t stream, uint32_t flags,
                           uint32_t* openMark) {
    ASSERT(f && fileId && openMark && *openMark == 0);
    if ((flags & 3) == 0) return ExeFileStreamExists(f, fileId, stream);
    if (!(flags & FILE_FLAG_READ)) return 1;
    CCritSectLock lock(Lock());
    Throttle();
    uint32_t entry, size, trailer;
    if (ExeArchiveGetStream(f->archive, fileId, stream, &entry, &size, &trailer)) {
        CArchiveStream* s = pStreamFind(f, entry);
        if (s) {
            s->refs++;
        } else {
            s = new CArchiveStream{1, entry, fileId, stream, DataNew(size)};
            s->data->trailer = trailer;
            f->streams.Append(s);
            // An empty stream starts no read; its state is already 0, so it is ready at once.
            if (size) {
                f->current = s;
                ExeArchiveReadStream(f->archive, entry, s->data->Bytes(), &s->data->expectedCrc);
                f->current = nullptr;
            }
        }
        *openMark = 1;
    }
    // With write access a missing stream is no failure, so 1 can be returned while openMark stays
    // 0.
    return (flags & FILE_FLAG_WRITE) ? 1 : *openMark;
}

uint32_t ExeFileStreamIsReady(CArchiveFile* f, uint32_t fileId, uint32_t stream) {
    CCritSectLock lock(Lock());
    CArchiveStream* s = pStreamOpenFor(f, fileId, stream);
    if (!s) {
        LogPrintfA(kLogError, "File 0x%x stream 0x%x deleted while open for reading", fileId,
                   stream);
        ASSERT(s);
    }
    // Only a running read makes a stream unready. During a write (state 2) the bytes are already
    // complete in memory.
    return s->data->state != 1;
}

// Returns the stored bytes, trailer included, after waiting for a running read. The result is a
// reader's hold that must be given back through ExeFileDataRelease, even when size is 0 because
// the data is corrupt.
const void* ExeFileStreamGetStored(CArchiveFile* f, uint32_t fileId, uint32_t stream,
                                   uint32_t* size, uint32_t* trailer) {
    CCritSectLock lock(Lock());
    for (;;) {
        CArchiveStream* s = pStreamOpenFor(f, fileId, stream);
        ASSERT(s);
        CFileData* d = s->data;
        // Taken before the wait, so that d survives while the lock is left.
        DataAddReader(d);
        pWaitRead(f, d);
        // The stream may have been rewritten during the wait. Then this buffer is out of date and
        // the loop starts again with the new one.
        s = pStreamOpenFor(f, fileId, stream);
        if (!s || s->data != d) {
            DataDropReader(d);
            continue;
        }
        *size = d->corrupt ? 0 : d->size;
        *trailer = d->corrupt ? 0 : d->trailer;
        return d->Bytes();
    }
}

// Returns the plain data, decompressing on first use. The result needs ExeFileDataRelease, on
// failure too, where size is 0 and the pointer is still held.
const void* ExeFileStreamGetData(CArchiveFile* f, uint32_t fileId, uint32_t stream,
                                 uint32_t* size) {
    uint32_t stored, trailer;
    const void* bytes = ExeFileStreamGetStored(f, fileId, stream, &stored, &trailer);
    CCritSectLock lock(Lock());
    CFileData* d = DataOf(bytes);
    if (d->corrupt) {
        *size = 0;
    } else if (d->trailer == 0) {
        *size = d->size;
        return bytes;
    } else {
        uint32_t length = 0;
        uint32_t kind = ArchiveStreamInspect(d->Bytes(), d->size, d->trailer, &length);
        if (kind == ARCHIVE_UNPACK_RAW) {
            *size = length;
            return bytes;
        }
        if (kind == ARCHIVE_UNPACK_COMPRESSED) {
            CFileData* plain = DataNew(length);
            if (ArchiveStreamDecompress(d->Bytes(), d->size, d->trailer, plain->Bytes(), length)) {
                // The lock was left between ExeFileStreamGetStored and here, so another thread may
                // have replaced the data already. In that case the fresh copy is dropped and the
                // whole call repeats.
                CArchiveStream* s = pStreamOpenFor(f, fileId, stream);
                ASSERT(s);
                if (s->data == d) {
                    // The plain copy replaces the stored form, and its trailer is 0, so later
                    // calls return it directly. ExeFileStreamGetStored also returns the plain
                    // bytes with trailer 0 from then on.
                    s->data = plain;
                    DataRelease(d);
                } else {
                    DataRelease(plain);
                    plain = nullptr;
                }
                DataDropReader(d);
                if (!plain) return ExeFileStreamGetData(f, fileId, stream, size);
                // Same result as DataAddReader on a new block: one reference for the stream and
                // one for its readers, refs 2 in all.
                plain->readers = 1;
                plain->refs++;
                *size = length;
                return plain->Bytes();
            }
            DataRelease(plain);
        }
    }
    LogPrintfA(kLogError, "File 0x%x stream 0x%x is corrupt", fileId, stream);
    // Reached for an invalid trailer, failed decompression or a failed read. The flag makes later
    // calls report size 0 without trying again.
    d->corrupt = 1;
    *size = 0;
    if (f->writable) ExeArchiveMarkCorrupt(f->archive);
    return bytes;
}

void ExeFileStreamClose(CArchiveFile* f, uint32_t fileId, uint32_t stream, uint32_t* openMark) {
    ASSERT(f && openMark);
    CCritSectLock lock(Lock());
    // Does nothing for a stream that was never opened, or whose mark an earlier close has reset.
    if (*openMark != 1) return;
    CArchiveStream* s = pStreamOpenFor(f, fileId, stream);
    ASSERT(s);
    pStreamRelease(f, s);
    *openMark = 0;
}

void ExeFileStreamWrite(CArchiveFile* f, uint32_t fileId, uint32_t stream, const void* data,
                        uint32_t size, uint32_t flags, uint32_t* openMark) {
    ASSERT(f && fileId && openMark && (data || size == 0));
    CCritSectLock lock(Lock());
    Throttle();
    ASSERT(f->writable);
    CFileData* d = DataNew(size);
    uint16_t trailer = 0;
    // The packed form never needs more than size bytes, so the block is large enough, and d->size
    // becomes the stored length. The caller's data is not needed after the return.
    d->size = ArchiveStreamPack(data, size, flags & 1, d->Bytes(), &trailer);
    d->trailer = trailer;
    pWriteStored(f, fileId, stream, d, openMark);
}

// For data already in stored form: the last trailer bytes are its trailer. Nothing is packed here,
// and the trailer is parsed when ExeFileStreamGetData reads the stream.
void ExeFileStreamWriteStored(CArchiveFile* f, uint32_t fileId, uint32_t stream, const void* data,
                              uint32_t size, uint32_t trailer, uint32_t* openMark) {
    ASSERT(f && fileId && openMark && (data || size == 0) && trailer <= size);
    CCritSectLock lock(Lock());
    Throttle();
    ASSERT(f->writable);
    CFileData* d = DataNew(size);
    MemCopy(d->Bytes(), data, size);
    d->trailer = trailer;
    pWriteStored(f, fileId, stream, d, openMark);
}

uint32_t ExeFileLink(CArchiveFile* f, uint32_t newId, uint32_t existingId) {
    ASSERT(f && newId && existingId);
    CCritSectLock lock(Lock());
    f->modified = 1;
    return ExeArchiveLink(f->archive, newId, existingId);
}

uint32_t ExeFileDelete(CArchiveFile* f, uint32_t fileId) {
    ASSERT(f && fileId);
    CCritSectLock lock(Lock());
    // Set before the result is known, so even a delete that finds nothing makes the file close
    // with the archive's end.
    f->modified = 1;
    return ExeArchiveDelete(f->archive, fileId);
}

uint32_t ExeFileGetIdRange(CArchiveFile* f, uint32_t fileId, uint32_t* lowest, uint32_t* highest) {
    ASSERT(f && fileId);
    CCritSectLock lock(Lock());
    return ExeArchiveGetIdRange(f->archive, fileId, lowest, highest);
}

void ExeFileSetAutoCommit(CArchiveFile* f, uint32_t on) {
    CCritSectLock lock(Lock());
    ExeArchiveSetAutoCommit(f->archive, on);
}

void ExeFileEnumStreams(CArchiveFile* f, Array<ArchiveStreamRec>* records) {
    CCritSectLock lock(Lock());
    ExeArchiveEnumStreams(f->archive, records);
}

// Polls until the store has nothing uncommitted and no request is outstanding. The caller needs
// its own reference to f, which is used again after each sleep.
void ExeFileArchiveWaitIdle(CArchiveFile* f) {
    Lock().Enter();
    while (!ExeArchiveIsIdle(f->archive) || f->pending || f->requests) {
        Lock().Leave();
        ExeSleep(1);
        Lock().Enter();
    }
    Lock().Leave();
}

// The pointer is borrowed: f owns the archive and destroys it on its last release.
ExeArchive* ExeFileGetArchive(CArchiveFile* f) { return f->archive; }

void ExeFileDataRelease(const void* data) {
    ASSERT(data);
    CCritSectLock lock(Lock());
    DataDropReader(DataOf(data));
}

// The limit covers all files together, and 0 turns it off. Threads already waiting in Throttle see
// the new value on their next pass.
void ExeFileSetIoLimit(uint32_t limit) {
    CCritSectLock lock(Lock());
    pState().ioLimit = limit;
}

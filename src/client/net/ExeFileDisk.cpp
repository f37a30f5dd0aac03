// Plain disk files: read whole into a buffer on open, written whole through a
// queue that keeps the file consistent while it grows or shrinks. They share
// the lock, the open-file table and the I/O limit with the archive files.

#include <new>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "client/net/ExeFile.h"
#include "client/net/ExeFileShared.h"
#include "platform/ExeApi.h"
#include "platform/OsPath.h"
#include "platform/OsStr.h"

using namespace IExeFile;

namespace {

struct DiskOp {
    uint64_t offset;
    uint32_t length;
    uint32_t barrier;
    CFileData* data;  // null: set the file's length to offset
};

}  // namespace

class CPlainFile : public CDiskFile {
public:
    CFileData* data = nullptr;     // the whole-file buffer
    CFileData* writing = nullptr;  // buffer of the write in flight
    uint32_t flushes = 0;
    uint32_t writes = 0;
    Array<DiskOp> queue;
    uint64_t highWater = 0;
    uint64_t logical = 0;
};

namespace {

// A block owned by one reader alone, released by ExeFileDataRelease.
CFileData* pReaderBlock(uint32_t size) {
    CFileData* d = DataNew(size);
    d->readers = 1;
    return d;
}

void pFileRelease(CPlainFile* f) {
    if (--f->refs) return;
    FileRemove(f);
    if (f->logical < f->highWater)
        ExeFileClose(f->os, static_cast<uint32_t>(f->logical),
                     static_cast<uint32_t>(f->logical >> 32));
    else
        ExeFileClose(f->os, 0xFFFFFFFFu, 0xFFFFFFFFu);
    if (f->data) DataRelease(f->data);
    delete f;
}

// Returns true when the file object went away.
bool pPendingDone(CPlainFile* f) {
    if (--f->pending) return false;
    bool last = f->refs == 1;
    pFileRelease(f);
    return last;
}

void pFlush(CPlainFile* f, uint64_t end) {
    f->flushes++;
    ExeFileFlush(f->os, 1, static_cast<uint32_t>(end), static_cast<uint32_t>(end >> 32), 0);
}

// Starts a write or set-size; the operation's pending count carries over.
void pStart(CPlainFile* f, const DiskOp& op) {
    if (!op.data) {
        f->highWater = op.offset;
        pFlush(f, op.offset);
        return;
    }
    if (op.offset + op.length > f->highWater) f->highWater = op.offset + op.length;
    f->writes++;
    f->writing = op.data;
    InFlightAdd(op.length);
    op.data->state = 2;
    op.data->request =
        ExeFileWrite(f->os, op.data->Bytes() + op.offset, static_cast<uint32_t>(op.offset),
                     static_cast<uint32_t>(op.offset >> 32), op.length, EXE_IO_NOTIFY, 0);
}

void pSubmit(CPlainFile* f, const DiskOp& op) {
    PendingAdd(f);
    if (op.data) op.data->refs++;
    bool idle = f->writes == 0 && f->flushes == 0 && f->queue.Count() == 0;
    if (idle && !op.barrier) {
        pStart(f, op);
        return;
    }
    f->queue.Append(op);
    // A barrier write waits for everything before it to reach the disk.
    if (idle) {
        PendingAdd(f);
        pFlush(f, 0xFFFFFFFFFFFFFFFFull);
    }
}

// Moves the queue on after a write or flush completed.
void pDrive(CPlainFile* f, bool afterWrite) {
    if (f->queue.Count() == 0) return;
    if (afterWrite && f->queue[0].barrier) {
        PendingAdd(f);
        pFlush(f, 0xFFFFFFFFFFFFFFFFull);
        return;
    }
    if (f->flushes || f->writes) return;
    DiskOp op = f->queue[0];
    f->queue.RemoveOrdered(0);
    pStart(f, op);
}

void pIoProc(ExeIoFile*, uint32_t op, ExeFileInfo* info, uintptr_t* userData) {
    CCritSectLock lock(Lock());
    auto* f = reinterpret_cast<CPlainFile*>(*userData);
    if (op == EXE_FILE_OP_READ) {
        InFlightDone(info->size);
        CFileData* d = DataOf(info->buffer);
        if (info->status != 0) {
            d->corrupt = 1;
            d->size = 0;
        }
        d->state = 0;
        DataRelease(d);
        pPendingDone(f);
        return;
    }
    // The writer has gone on; a lost write or length change is at least logged.
    if (info->status != 0 && op != EXE_FILE_OP_MARKER)
        LogPrintfW(kLogError, u"ExeFile: %S of %s failed [%u]",
                   op == EXE_FILE_OP_WRITE ? "write" : "flush", f->path, info->status);
    if (op == EXE_FILE_OP_WRITE) {
        f->writes--;
        InFlightDone(info->size);
        CFileData* d = f->writing;
        f->writing = nullptr;
        d->state = 0;
        DataRelease(d);
        pDrive(f, true);
        pPendingDone(f);
        return;
    }
    f->flushes--;
    pDrive(f, false);
    pPendingDone(f);
}

}  // namespace

CPlainFile* ExeFileDiskOpen(const char16_t* path, uint32_t flags, uint32_t* error) {
    ASSERT(path && path[0] && error);
    CCritSectLock lock(Lock());
    Throttle();
    *error = 0;
    CPlainFile* f = nullptr;
    if (CDiskFile* open = FileFind(path)) {
        // Open as an archive: one path cannot be both.
        if (open->kind != KIND_PLAIN) {
            *error = FILE_ERR_SHARING;
            return nullptr;
        }
        f = static_cast<CPlainFile*>(open);
        if ((flags & FILE_FLAG_WRITE) && f->openError) {
            *error = f->openError;
            return nullptr;
        }
        f->refs++;
    } else {
        f = new CPlainFile;
        f->os = ExeFileOpen(path, pIoProc, &f->openError, OsOpenFlags(flags),
                            reinterpret_cast<uintptr_t>(f), &f->size, &f->time);
        if (!f->os) {
            *error = f->openError ? f->openError : FILE_ERR_PATH;
            delete f;
            return nullptr;
        }
        // The whole file goes into one buffer with a 32-bit size.
        if ((flags & FILE_FLAG_READ) && f->size >= 0xFFFFFFF0ull) {
            ExeFileClose(f->os, 0xFFFFFFFFu, 0xFFFFFFFFu);
            delete f;
            *error = FILE_ERR_ACCESS;
            return nullptr;
        }
        f->path = StrDupW(path);
        f->highWater = f->size;
        f->logical = f->size;
        FileAdd(f);
    }
    if ((flags & FILE_FLAG_READ) && !f->data) {
        uint32_t size = static_cast<uint32_t>(f->size);
        f->data = DataNew(size);
        if (size) {
            CFileData* d = f->data;
            d->refs++;
            d->state = 1;
            PendingAdd(f);
            InFlightAdd(size);
            d->request = ExeFileRead(f->os, d->Bytes(), 0, 0, size, EXE_IO_NOTIFY, 0);
        }
    }
    return f;
}

uint32_t ExeFileDiskIsReady(CPlainFile* f) {
    ASSERT(f);
    CCritSectLock lock(Lock());
    return !f->data || f->data->state != 1;
}

const void* ExeFileDiskGetData(CPlainFile* f, uint32_t* size) {
    ASSERT(f && size);
    CCritSectLock lock(Lock());
    for (;;) {
        CFileData* d = f->data;
        if (!d) {
            *size = 0;
            return nullptr;
        }
        if (d->state != 1) {
            *size = d->size;
            return DataAddReader(d);
        }
        // Wait with the lock left; a write may replace the buffer meanwhile.
        d->refs++;
        uint32_t request = d->request;
        Lock().Leave();
        // Ended by the read's completion, which a pool worker signals.
        ExeFileWait(f->os, request, 0xFFFFFFFFu);
        Lock().Enter();
        DataRelease(d);
    }
}

void ExeFileDiskWrite(CPlainFile* f, const void* data, uint32_t size, uint32_t replace) {
    ASSERT(f && (data || size == 0));
    CCritSectLock lock(Lock());
    Throttle();
    CFileData* d = DataNew(size);
    if (size) MemCopy(d->Bytes(), data, size);
    if (f->data) DataRelease(f->data);
    f->data = d;
    uint64_t old = f->logical;
    if (!replace || size == old) {
        if (size) pSubmit(f, DiskOp{0, size, 0, d});
    } else if (size > old) {
        // The new tail first, then the old range once the tail is on disk, so
        // an interruption never leaves old bytes past new ones.
        pSubmit(f, DiskOp{old, static_cast<uint32_t>(size - old), 0, d});
        if (old) pSubmit(f, DiskOp{0, static_cast<uint32_t>(old), 1, d});
    } else {
        if (size) pSubmit(f, DiskOp{0, size, 0, d});
        pSubmit(f, DiskOp{size, 0, 0, nullptr});
    }
    f->logical = size;
}

void ExeFileDiskRelease(CPlainFile* f) {
    ASSERT(f);
    CCritSectLock lock(Lock());
    pFileRelease(f);
}

uint32_t ExeFileDiskDelete(const char16_t* path, uint32_t* error) {
    ASSERT(path && path[0] && error);
    CCritSectLock lock(Lock());
    *error = 0;
    if (FileFind(path)) {
        *error = FILE_ERR_SHARING;
        return 0;
    }
    if (!PathDeleteFile(path)) {
        *error = FILE_ERR_ACCESS;
        return 0;
    }
    return 1;
}

const void* ExeFileDataToText(const void* data, uint32_t length, uint32_t* outLength) {
    ASSERT(data && outLength);
    const auto* b = static_cast<const uint8_t*>(data);
    if (length >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        *outLength = length;
        return data;
    }
    CFileData* text;
    if (length >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        text = pReaderBlock(length);
        uint8_t* t = text->Bytes();
        uint32_t i = 0;
        for (; i + 1 < length; i += 2) {
            t[i] = b[i + 1];
            t[i + 1] = b[i];
        }
        if (i < length) t[i] = b[i];
        *outLength = length;
    } else {
        uint32_t n = 0;
        while (n < length && b[n]) ++n;
        text = pReaderBlock(2 * length + 2);
        char* src = static_cast<char*>(MemAlloc(n + 1, MEM_FLAG_ZERO, "ExeFileDisk", __LINE__));
        MemCopy(src, b, n);
        auto* wide =
            static_cast<char16_t*>(MemAlloc((n + 1) * 2, MEM_FLAG_ZERO, "ExeFileDisk", __LINE__));
        uint32_t chars = OsStrAnsiToWide(wide, src, n + 1);
        uint8_t* t = text->Bytes();
        t[0] = 0xFF;
        t[1] = 0xFE;
        for (uint32_t i = 0; i < chars && i < length; ++i) {
            t[2 + 2 * i] = static_cast<uint8_t>(wide[i]);
            t[3 + 2 * i] = static_cast<uint8_t>(wide[i] >> 8);
        }
        MemFree(wide);
        MemFree(src);
        *outLength = 2 * length + 2;
    }
    ExeFileDataRelease(data);
    return text->Bytes();
}

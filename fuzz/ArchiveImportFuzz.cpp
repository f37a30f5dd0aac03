// Merges outside bytes, taken as a downloaded archive, into a local archive
// that already holds a few files: the source loads read-only (repairing in
// memory when needed), its streams are listed and imported, and the local
// archive must then open cleanly with every imported stream readable.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzFiles.h"
#include "client/net/ArchiveImport.h"
#include "client/net/ExeFile.h"

ExeIoFile* ExeFileOpen(const char16_t* path, ExeFileProc proc, uint32_t* status, uint32_t flags,
                       uintptr_t userData, uint64_t* size, uint64_t* lastWrite) {
    return ExeApiGet().fileOpen(path, proc, status, flags, userData, size, lastWrite);
}
bool PathDeleteFile(const char16_t* path) { return fuzzfiles::Files().erase(path) != 0; }

namespace {

uint32_t pGoOn(void*, uint64_t done, uint64_t total) {
    if (done > total) std::abort();  // progress past the total
    return 1;
}

void pPut(CArchiveFile* f, uint32_t id, uint32_t stream, const char* text, uint32_t size) {
    uint32_t mark = 0;
    ExeFileStreamWrite(f, id, stream, text, size, 0, &mark);
    ExeFileStreamClose(f, id, stream, &mark);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (256u << 10)) return 0;
    fuzzfiles::Install();
    fuzzfiles::Files().clear();
    fuzzfiles::Files()[u"/src.dat"].bytes.assign(data, data + size);
    uint32_t error = 0;
    CArchiveFile* target = ExeFileArchiveOpen(u"/local.dat", FILE_FLAG_WRITE, &error, nullptr);
    if (!target) std::abort();
    pPut(target, 1, 0, "local file one", 14);
    pPut(target, 2, 1, "local file two, stream 1", 24);
    CArchiveFile* source = ExeFileArchiveOpen(u"/src.dat", FILE_FLAG_READ_ONLY, &error, nullptr);
    if (source) {
        Array<ArchiveStreamRec> records;
        ExeFileEnumStreams(source, &records);
        if (records.Count()) {
            uint32_t cancelled = 0;
            ExeFileImport(source, target, &records, pGoOn, nullptr, &cancelled);
        }
        ExeFileArchiveRelease(source);
    }
    ExeFileArchiveWaitIdle(target);
    ExeFileArchiveRelease(target);
    fuzzfiles::Pump();
    // The merged archive opens without a repair, and every stream it lists reads.
    CArchiveFile* again = ExeFileArchiveOpen(u"/local.dat", FILE_FLAG_READ_ONLY, &error, nullptr);
    if (!again || ExeArchiveWasRepaired(ExeFileGetArchive(again))) std::abort();
    Array<ArchiveStreamRec> merged;
    ExeFileEnumStreams(again, &merged);
    for (const ArchiveStreamRec& r : merged) {
        uint32_t mark = 0;
        if (!ExeFileStreamOpen(again, r.firstId, r.stream, FILE_FLAG_READ, &mark)) std::abort();
        uint32_t stored = 0, trailer = 0;
        const void* bytes = ExeFileStreamGetStored(again, r.firstId, r.stream, &stored, &trailer);
        if (stored + trailer != r.length && r.length != 0) std::abort();
        ExeFileDataRelease(bytes);
        ExeFileStreamClose(again, r.firstId, r.stream, &mark);
    }
    ExeFileArchiveRelease(again);
    fuzzfiles::Pump();
    return 0;
}

// Archive import: marks what the target lacks, copies it in offset order
// under temporary ids, then links each file's ids to it.

#include "client/net/ArchiveImport.h"

#include <algorithm>

#include "Base/rtl/EdAssert.h"

namespace {

// Set on a file's lastId to form the temporary id its streams are written under: 0x00000123
// becomes 0x80000123.
constexpr uint32_t TEMP_BIT = 0x80000000u;
constexpr uint32_t IMPORT_IO_LIMIT = 0x4000000u;

// The merge against the target's streams in ExeFileImport needs both arrays in this order.
bool pByIdStream(const ArchiveStreamRec& a, const ArchiveStreamRec& b) {
    if (a.firstId != b.firstId) return a.firstId < b.firstId;
    return a.stream < b.stream;
}
bool pByOffset(const ArchiveStreamRec& a, const ArchiveStreamRec& b) {
    if (a.offset != b.offset) return a.offset < b.offset;
    return pByIdStream(a, b);
}

// Clears the target's ids around firstId one at a time, asking for the range again after each
// delete. It stops when no range is found or when the range was down to one id. Both links name
// the temporary id, so that id is deleted last.
void pPlace(CArchiveFile* target, const ArchiveStreamRec& r) {
    uint32_t temp = r.lastId | TEMP_BIT;
    for (;;) {
        uint32_t lowest = 0, highest = 0;
        if (!ExeFileGetIdRange(target, r.firstId, &lowest, &highest)) break;
        ExeFileDelete(target, highest);
        ExeFileDelete(target, highest | TEMP_BIT);
        if (lowest == highest) break;
    }
    ExeFileLink(target, r.lastId, temp);
    ExeFileLink(target, r.firstId, temp);
    ExeFileDelete(target, temp);
}

}  // namespace

void ExeFileImport(CArchiveFile* source, CArchiveFile* target, Array<ArchiveStreamRec>* records,
                   ExeFileImportProgressProc progress, void* context, uint32_t* cancelled) {
    ASSERT(source && target && records && records->Count() && progress && cancelled);
    *cancelled = 0;
    Array<ArchiveStreamRec> have;
    ExeFileEnumStreams(target, &have);
    std::sort(records->begin(), records->end(), pByIdStream);
    std::sort(have.begin(), have.end(), pByIdStream);

    uint64_t total = 0;
    uint32_t t = 0;
    uint32_t candidate = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < records->Count(); ++i) {
        ArchiveStreamRec& r = (*records)[i];
        // Each record starts as one to copy; a match in the target clears that below.
        r.flags = IMPORT_COPY;
        // A change of lastId ends the run of one file's streams, which the sort has put next to
        // each other. Only then is it known which record of the run is to trigger the placing.
        if (i > 0 && (*records)[i - 1].lastId != r.lastId) {
            if (candidate != 0xFFFFFFFFu) (*records)[candidate].flags |= IMPORT_PLACE;
            candidate = 0xFFFFFFFFu;
        }
        // The copy goes by rising offset, so the record with the greatest offset arrives last.
        // With offsets 100, 900 and 400 in one run, the one at 900 is kept.
        if (candidate == 0xFFFFFFFFu || r.offset > (*records)[candidate].offset) candidate = i;
        // Merge step: t only moves forward, so both lists are walked once.
        while (t < have.Count() && (have[t].firstId < r.firstId ||
                                    (have[t].firstId == r.firstId && have[t].stream < r.stream)))
            ++t;
        if (t < have.Count() && have[t].firstId == r.firstId && have[t].stream == r.stream) {
            r.flags = 0;
            if (have[t].lastId > r.lastId) candidate = 0xFFFFFFFFu;
            ++t;
        }
        if (r.flags) total += r.length;
    }
    // No later lastId closes the last run, so it is closed here. It must happen before the next
    // sort, because candidate is an index into the present order.
    if (candidate != 0xFFFFFFFFu) (*records)[candidate].flags |= IMPORT_PLACE;
    std::sort(records->begin(), records->end(), pByOffset);

    ExeFileSetAutoCommit(target, 0);
    ExeFileSetIoLimit(IMPORT_IO_LIMIT);
    uint64_t done = 0;
    for (uint32_t i = 0; i < records->Count(); ++i) {
        const ArchiveStreamRec& r = (*records)[i];
        if (i) ASSERT(r.offset >= (*records)[i - 1].offset);
        if (!(r.flags & IMPORT_COPY)) continue;
        uint32_t mark = 0;
        if (ExeFileStreamOpen(source, r.lastId, r.stream, FILE_FLAG_READ, &mark)) {
            uint32_t size = 0, trailer = 0;
            const void* bytes = ExeFileStreamGetStored(source, r.lastId, r.stream, &size, &trailer);
            if (size) {
                uint32_t out = 0;
                ExeFileStreamWriteStored(target, r.lastId | TEMP_BIT, r.stream, bytes, size,
                                         trailer, &out);
                ExeFileStreamClose(target, r.lastId | TEMP_BIT, r.stream, &out);
            }
            ExeFileDataRelease(bytes);
            ExeFileStreamClose(source, r.lastId, r.stream, &mark);
        }
        // Counted even when the source stream did not open, so that done reaches total. Lengths
        // 100, 200 (already in the target) and 50 report 100 of 150, then 150 of 150.
        done += r.length;
        if (!progress(context, done, total)) {
            *cancelled = 1;
            // Leaves before pPlace, so the file of this record is not linked to its ids. The two
            // settings after the loop are still restored.
            break;
        }
        if (r.flags & IMPORT_PLACE) pPlace(target, r);
    }
    ExeFileSetIoLimit(0);
    ExeFileSetAutoCommit(target, 1);
}

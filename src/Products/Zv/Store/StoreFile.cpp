// The store's preloaded product images.
#include "Products/Zv/Store/StoreFile.h"
#include "Products/Zv/Store/StoreHooks.h"

#include "Base/rtl/Handle.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/Mem.h"
#include <new>
#include "Products/Zv/Store/StoreCart.h"
#include "client/net/DnApi.h"

namespace {

// Tracks the download of store files in one hash table keyed by file id, with a record for each
// file asked for. A request creates the record, then repeated calls try to open the file and test
// it until it is ready, so callers must keep asking. Readiness is broadcast from inside the
// request that discovers it. Outside calls go through pFiles, which fills gaps in the hook table
// with the defaults.
struct StoreFileRec {
    uint32_t fileId;
    HFile file;
    uint32_t ready;
    HashNode<StoreFileRec> node;
};

struct FileTable {
    FileTable() : table(LIST_OFFSET(StoreFileRec, node)) {}
    // The root releases every record when it goes; at exit only the buckets remain.
    ~FileTable() { table.FreeBuckets(); }
    Hash<StoreFileRec, uint32_t> table;
};

FileTable& pTable() {
    static FileTable t;
    return t;
}

void pClose(HHandle h) { HandleClose(h); }

// The file calls: the download front end's and the archive's where the
// store's table has none.
StoreFileHooks pFiles() {
    const StoreFileHooks& h = StoreGetHooks().files;
    return {h.request ? h.request : DnRequestFiles, h.open ? h.open : FileOpenId,
            h.isReady ? h.isReady : FileIsReady, h.close ? h.close : pClose,
            h.broadcast ? h.broadcast : FrBroadcast};
}

}  // namespace

uint32_t StoreFileRequest(FileId id, uint32_t release) {
    if (id == 0) return 0;
    auto& table = pTable().table;
    StoreFileRec* rec = table.Find(id);
    if (!rec) {
        pFiles().request(1, &id, DN_REQ_HIGH);
        rec = static_cast<StoreFileRec*>(MemAlloc(sizeof(StoreFileRec), 0, __FILE__, __LINE__));
        // MemAlloc returns raw memory, so the record is constructed in place; StoreFileReleaseAll
        // mirrors this with an explicit destructor call before MemFree.
        new (rec) StoreFileRec{id, 0, 0, {}};
        table.InsertKey(rec, id);
    }
    // A ready record returns here, so release matters only on the call that first finds the file
    // ready.
    if (rec->ready) return 1;
    if (!rec->file) rec->file = pFiles().open(id, 1, nullptr);
    if (!rec->file || !pFiles().isReady(rec->file)) return 0;
    // Set before the broadcast, so a handler that asks for the same id gets 1 and causes no second
    // announcement.
    rec->ready = 1;
    pFiles().broadcast(StoreEvtFileReady, FrWord(id), 0);
    if (release) {
        pFiles().close(rec->file);
        rec->file = 0;
    }
    return 1;
}

uint32_t StoreFileIsReady(FileId id) { return StoreFileRequest(id, 1); }

void StoreFileRequestGroup(uint32_t first, uint32_t last) {
    const uint32_t region = StoreAccountRegion();
    for (uint32_t r = first; r <= last && r < STORE_PRODUCTS; ++r) {
        const ConstStoreRow* row = ConstStoreGetRow(r);
        const uint32_t rowRegion = StoreRowRegion(row);
        // A row region of 0 belongs to every region.
        if (rowRegion != 0 && rowRegion != region) continue;
        for (uint32_t i = 0; i < 4; ++i)
            if (const uint32_t id = StoreRowFile(row, i)) StoreFileRequest(id, 0);
    }
}

void StoreFileReleaseAll() {
    auto& table = pTable().table;
    while (StoreFileRec* rec = table.Head()) {
        if (rec->file) pFiles().close(rec->file);
        table.Remove(rec);
        rec->~StoreFileRec();
        MemFree(rec);
    }
}

uint32_t StoreFileCount() { return pTable().table.Count(); }

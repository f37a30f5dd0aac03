// The store's preloaded product images.
#include "Products/Zv/Store/StoreFile.h"

#include "Base/rtl/Handle.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/Mem.h"
#include <new>
#include "Products/Zv/Store/StoreCart.h"
#include "client/net/DnApi.h"

namespace {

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

const StoreFileHooks kDefault = {DnRequestFiles, FileOpenId, FileIsReady, pClose, FrBroadcast};
StoreFileHooks g_hooks = kDefault;

}  // namespace

void StoreFileSetHooks(const StoreFileHooks* hooks) {
    g_hooks = kDefault;
    if (!hooks) return;
    if (hooks->request) g_hooks.request = hooks->request;
    if (hooks->open) g_hooks.open = hooks->open;
    if (hooks->isReady) g_hooks.isReady = hooks->isReady;
    if (hooks->close) g_hooks.close = hooks->close;
    if (hooks->broadcast) g_hooks.broadcast = hooks->broadcast;
}

uint32_t StoreFileRequest(FileId id, uint32_t release) {
    if (id == 0) return 0;
    auto& table = pTable().table;
    StoreFileRec* rec = table.Find(id);
    if (!rec) {
        g_hooks.request(1, &id, DN_REQ_HIGH);
        rec = static_cast<StoreFileRec*>(MemAlloc(sizeof(StoreFileRec), 0, __FILE__, __LINE__));
        new (rec) StoreFileRec{id, 0, 0, {}};
        table.InsertKey(rec, id);
    }
    if (rec->ready) return 1;
    if (!rec->file) rec->file = g_hooks.open(id, 1, nullptr);
    if (!rec->file || !g_hooks.isReady(rec->file)) return 0;
    rec->ready = 1;
    g_hooks.broadcast(StoreEvtFileReady, FrWord(id), 0);
    if (release) {
        g_hooks.close(rec->file);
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
        if (rowRegion != 0 && rowRegion != region) continue;
        for (uint32_t i = 0; i < 4; ++i)
            if (const uint32_t id = StoreRowFile(row, i)) StoreFileRequest(id, 0);
    }
}

void StoreFileReleaseAll() {
    auto& table = pTable().table;
    while (StoreFileRec* rec = table.Head()) {
        if (rec->file) g_hooks.close(rec->file);
        table.Remove(rec);
        rec->~StoreFileRec();
        MemFree(rec);
    }
}

uint32_t StoreFileCount() { return pTable().table.Count(); }

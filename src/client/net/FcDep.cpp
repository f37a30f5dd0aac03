// File dependencies: the table by base id and its resolution into a
// request list with every dependency ahead of the files that need it.
#include "client/net/FcDep.h"

#include <algorithm>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Pool.h"
#include "platform/CritSect.h"

namespace {

// Bucket count handed to the table's Init; it sets how keys spread over chains, not how many
// entries fit.
constexpr uint32_t kTableBuckets = 2048;
constexpr uint32_t kResultBuckets = 0x10000;

// Keys hash as the 4 bytes of the id.
template <class T>
struct IdTraits {
    static uint32_t Hash(uint32_t key) {
        uint8_t bytes[4];
        ByteStore32(bytes, key);
        return HashKeyBytes(bytes, 4);
    }
    static bool Equal(const T& element, uint32_t key) { return element.key == key; }
};

// One file known to the table, owned by the State pool and linked into the hash through its
// embedded node. Dependencies are kept as base ids and looked up only during a resolution, so a
// file may name a dependency that a later FcDepLoad brings in.
struct Entry {
    uint32_t key;  // base id
    HashNode<Entry> node;
    uint32_t fileId;
    uint32_t depCount;
    // An index, not a pointer, because each load may move the shared array when it grows or is
    // trimmed.
    uint32_t depFirst;  // index into the shared dependency array
    bool onPath;        // expansion of this entry is under way in a resolution
};

// A copy of the ids taken from an Entry, so that the result list can be read after the table lock
// is released.
struct ResultNode {
    uint32_t key;  // base id
    HashNode<ResultNode> node;
    uint32_t fileId;
};

struct State {
    CCritSect lock;
    Hash<Entry, uint32_t, IdTraits<Entry>> table;
    Pool<Entry> entries;
    Array<uint32_t> deps;
};

State* s_state;

State& pState() {
    if (s_state == nullptr) FcDepInit();
    return *s_state;
}

// A parsed record: its words within the data.
struct Record {
    uint32_t fileId;
    uint32_t baseId;
    // Lets FcDepLoad come back for the ids after the whole table has been checked, so the data
    // must stay valid until then.
    uint32_t depPos;  // byte offset of the first dependency
    uint32_t depCount;
};

// Walks the table's records; `onRecord(const Record&)` is called for each.
template <class F>
uint32_t pParse(uint32_t size, const uint8_t* data, F&& onRecord) {
    if (data == nullptr || size < 4) return FCDEP_ERR_SHORT;
    ByteReader r(data, size);
    // The marker word is 0. A table of just these 4 bytes is valid and holds no records.
    if (r.U32() != 0) return FCDEP_ERR_MARKER;
    while (!r.AtEnd()) {
        if (r.Left() < 8) return FCDEP_ERR_SHORT;
        Record rec;
        rec.fileId = r.U32();
        rec.baseId = r.U32();
        if (rec.fileId == 0) return FCDEP_ERR_FILE_ID;
        if (rec.baseId == 0) return FCDEP_ERR_BASE_ID;
        rec.depPos = static_cast<uint32_t>(r.Pos());
        rec.depCount = 0;
        // A zero word ends the list and is not counted. Example: the words 0, 9, 5, 6, 0 give one
        // record with file id 9, base id 5, depPos 12 and depCount 1.
        for (;;) {
            if (r.Left() < 4) return FCDEP_ERR_UNTERMINATED;
            if (r.U32() == 0) break;
            ++rec.depCount;
        }
        // Runs before the following records are checked, so a callback may have seen several
        // records when the parse ends in an error.
        onRecord(rec);
    }
    return FCDEP_OK;
}

const char* pErrorName(uint32_t error) {
    switch (error) {
        case FCDEP_ERR_SHORT:
            return "short";
        case FCDEP_ERR_MARKER:
            return "bad format marker";
        case FCDEP_ERR_FILE_ID:
            return "file id 0";
        case FCDEP_ERR_BASE_ID:
            return "base id 0";
        case FCDEP_ERR_UNTERMINATED:
            return "unterminated dependency list";
        case FCDEP_ERR_DUPLICATE:
            return "duplicate base id";
        default:
            return "unknown";
    }
}

}  // namespace

struct FcDepWork {
    Array<uintptr_t> stack;  // entry addresses, bit 0 = already expanded
    Pool<ResultNode> nodes;
    Hash<ResultNode, uint32_t, IdTraits<ResultNode>> results;
};

void FcDepInit() {
    if (s_state != nullptr) return;
    s_state = new State;
    s_state->table.Init(LIST_OFFSET(Entry, node), kTableBuckets);
}

void FcDepShutdown() {
    if (s_state == nullptr) return;
    FcDepClear();
    delete s_state;
    s_state = nullptr;
}

// Appends to pairs without clearing it. On an error, the pairs of the records ahead of the damage
// stay in the array. Duplicate base ids are not looked for here, unlike in FcDepLoad.
uint32_t FcDepParsePairs(uint32_t size, const uint8_t* data, Array<FcDepPair>* pairs) {
    ASSERT(pairs != nullptr);
    return pParse(size, data, [&](const Record& rec) {
        pairs->Append(FcDepPair{rec.fileId, rec.baseId});
    });
}

bool FcDepLoadPairs(uint32_t size, const uint8_t* data, Array<FcDepPair>* pairs) {
    uint32_t error = FcDepParsePairs(size, data, pairs);
    if (error == FCDEP_OK) return true;
    LogPrintfA(kLogError, "FcDep: damaged dependency table (%s)", pErrorName(error));
    return false;
}

uint32_t FcDepLoad(uint32_t size, const uint8_t* data) {
    // Check the whole file before taking anything from it.
    Array<Record> records;
    uint32_t error = pParse(size, data, [&](const Record& rec) { records.Append(rec); });
    if (error == FCDEP_OK && records.Count() > 1) {
        Array<uint32_t> ids;
        ids.Reserve(records.Count());
        for (const Record& rec : records) ids.Append(rec.baseId);
        // Sorting brings equal base ids side by side, so one pass over neighbours finds a
        // duplicate within the file.
        std::sort(ids.begin(), ids.end());
        if (std::adjacent_find(ids.begin(), ids.end()) != ids.end()) error = FCDEP_ERR_DUPLICATE;
    }

    State& st = pState();
    // Held from the check against loaded entries through the last insert, so no other load can add
    // one of these base ids in between, and a resolution sees all of this table or none of it.
    CCritSectLock hold(st.lock);
    if (error == FCDEP_OK) {
        for (const Record& rec : records) {
            if (st.table.Find(rec.baseId) != nullptr) {
                error = FCDEP_ERR_DUPLICATE;
                break;
            }
        }
    }
    if (error != FCDEP_OK) {
        LogPrintfA(kLogError, "FcDep: damaged dependency table (%s)", pErrorName(error));
        return error;
    }

    // Upper bound: every word after the marker counted as a dependency. For the 20-byte example in
    // pParse this reserves 4 more words although only 1 is used; the trim at the end gives the
    // rest back.
    st.deps.Reserve(st.deps.Count() + (size - 4) / 4);
    for (const Record& rec : records) {
        Entry* e = st.entries.New();
        e->key = rec.baseId;
        e->fileId = rec.fileId;
        e->depCount = rec.depCount;
        e->depFirst = st.deps.Count();
        e->onPath = false;
        ByteReader in(data + rec.depPos, 4 * rec.depCount);
        for (uint32_t i = 0; i < rec.depCount; ++i) st.deps.Append(in.U32());
        st.table.InsertKey(e, rec.baseId);
    }
    st.deps.SetCapacity(st.deps.Count(), st.deps.Count());
    return FCDEP_OK;
}

// Replaces pairs with the resolved list, depth first and without recursion. Pairs whose base id is
// not in the table drop out, and file ids come from the table, not from the input. With
// noDependencies, the result is just the known input files, each once. *work is created on first
// use and can be passed again; the caller frees it with FcDepFreeWork.
void FcDepResolve(Array<FcDepPair>* pairs, bool noDependencies, FcDepWork** work) {
    ASSERT(pairs != nullptr && work != nullptr);
    if (*work == nullptr) {
        *work = new FcDepWork;
        (*work)->results.Init(LIST_OFFSET(ResultNode, node), kResultBuckets);
    }
    FcDepWork& w = **work;
    State& st = pState();
    {
        // Covers the whole walk: the stack holds raw Entry addresses, and onPath is a flag in the
        // shared entries.
        CCritSectLock hold(st.lock);
        w.stack.Clear();
        // Pushed last to first, so that the first pair is popped first.
        for (uint32_t i = pairs->Count(); i-- > 0;) {
            Entry* e = st.table.Find((*pairs)[i].baseId);
            if (e == nullptr) continue;
            // Bit 0 is free because Entry is aligned to at least 4 bytes. Setting it at once makes
            // the entry count as expanded, so its dependencies are never pushed.
            w.stack.Append(reinterpret_cast<uintptr_t>(e) | (noDependencies ? 1u : 0u));
        }
        while (!w.stack.Empty()) {
            uintptr_t ref = w.stack.Pop();
            Entry* e = reinterpret_cast<Entry*>(ref & ~uintptr_t(1));
            const bool expanded = (ref & 1) != 0;
            if (!expanded && e->depCount != 0) {
                // Already listed: its dependencies were listed before it.
                if (w.results.Find(e->key) != nullptr) continue;
                // Example: A needs B and B needs A. Starting at A, the second A is met while the
                // first is still open and is skipped, so the list becomes B, A.
                if (e->onPath) {
                    LogPrintfA(kLogError, "FcDep: dependency cycle through %#x skipped", e->key);
                    continue;
                }
                e->onPath = true;
                // Goes below the dependencies, so it is popped once they are all done. If A needs
                // B and C, the stack is A (expanded), B, C, and the results come out as C, B, A.
                w.stack.Append(ref | 1);
                for (uint32_t i = 0; i < e->depCount; ++i) {
                    uint32_t depId = st.deps[e->depFirst + i];
                    Entry* d = st.table.Find(depId);
                    if (d == nullptr) {
                        LogPrintfA(kLogError, "FcDep (%#x, %#x:%#x) missing dependency skipped",
                                   depId, e->fileId, e->key);
                        continue;
                    }
                    w.stack.Append(reinterpret_cast<uintptr_t>(d));
                }
                continue;
            }
            // Each entry marked onPath has its expanded reference on the stack, so when the stack
            // is empty every flag is clear again for the next resolution.
            e->onPath = false;
            // Still needed here: files without dependencies, and all files under noDependencies,
            // skip the earlier lookup and may be reached more than once.
            if (w.results.Find(e->key) != nullptr) continue;
            ResultNode* n = w.nodes.New();
            n->key = e->key;
            n->fileId = e->fileId;
            w.results.InsertKey(n, e->key);
        }
    }
    pairs->Clear();
    pairs->Reserve(w.results.Count());
    // Emptying the results also returns the nodes to the pool, which leaves the work object ready
    // for its next use.
    while (ResultNode* n = w.results.Head()) {
        pairs->Append(FcDepPair{n->fileId, n->key});
        w.results.Remove(n);
        w.nodes.Delete(n);
    }
}

void FcDepAllPairs(Array<FcDepPair>* pairs) {
    ASSERT(pairs != nullptr);
    State& st = pState();
    CCritSectLock hold(st.lock);
    for (Entry* e : st.table) pairs->Append(FcDepPair{e->fileId, e->key});
}

// Entries and the dependency array go together, since depFirst means nothing without the array.
// The state itself stays, so a new table can be loaded afterwards.
void FcDepClear() {
    if (s_state == nullptr) return;
    State& st = *s_state;
    CCritSectLock hold(st.lock);
    while (Entry* e = st.table.Head()) {
        // Unlink first: the hash node lies inside the entry that is about to be deleted.
        st.table.Remove(e);
        st.entries.Delete(e);
    }
    st.deps.Free();
}

void FcDepFreeWork(FcDepWork* work) { delete work; }

#include "Base/rtl/Handle.h"

#include <cstdio>
#include <mutex>
#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/List.h"
#include "Base/rtl/Mem.h"

namespace IHandle {

// The allocation lock; one type so the lock can be swapped in one place.
using CLock = std::recursive_mutex;

// Records followed by the link that chains the page into the page list.
struct Page {
    HandleRec records[HANDLE_PAGE_RECORDS];
    ListLink<Page> link;
};

struct State {
    CLock lock;
    List<Page> pages{LIST_OFFSET(Page, link)};
    uint32_t pageCount = 0;
    uint32_t liveCount = 0;
    HandleRec* freeList[2] = {nullptr, nullptr};
    uint32_t selector = 0;  // the free list that receives closed records
};

// Built on first use and never destroyed, so handles may be created by static
// initialisers and still be closed during process exit.
State& pState() {
    alignas(State) static unsigned char storage[sizeof(State)];
    static State* state = new (storage) State();
    return *state;
}

HandleRec* pPop(State& state, uint32_t list) {
    HandleRec* rec = state.freeList[list];
    if (rec) state.freeList[list] = rec->nextFree;
    return rec;
}

void pPush(State& state, uint32_t list, HandleRec* rec) {
    rec->nextFree = state.freeList[list];
    state.freeList[list] = rec;
}

// Takes a free record; the list that does not receive closed records first,
// so a just-closed record is reused as late as possible.
HandleRec* pTakeRecord() {
    State& state = pState();
    std::lock_guard<CLock> guard(state.lock);
    uint32_t s = state.selector;
    uint32_t other = (s - 1) & 1;
    HandleRec* rec = pPop(state, other);
    if (!rec) {
        rec = pPop(state, s);
        if (rec) {
            state.selector = other;
        } else {
            ASSERT(state.liveCount == HANDLE_PAGE_RECORDS * state.pageCount);
            Page* page = new (ALLOCZERO(sizeof(Page))) Page();
            state.pages.InsertTail(page);
            ++state.pageCount;
            // Record 0 is handed out now; the others join the free list.
            for (uint32_t i = 1; i < HANDLE_PAGE_RECORDS; ++i) {
                HandleRec* r = &page->records[i];
                r->object = nullptr;
                r->accessKey = HANDLE_KEY_FREE;
                pPush(state, other, r);
            }
            rec = &page->records[0];
        }
    }
    ASSERT(state.liveCount + 1 != 0);
    ++state.liveCount;
    return rec;
}

// Returns a record to the list that receives closed records. Pages are kept
// when the live count reaches 0: HandleGet takes no lock, so a stale handle
// must keep pointing at a free record that it can recognise, never at freed
// memory.
void pReturnRecord(HandleRec* rec) {
    State& state = pState();
    std::lock_guard<CLock> guard(state.lock);
    pPush(state, state.selector, rec);
    ASSERT(state.liveCount != 0);
    --state.liveCount;
}

}  // namespace IHandle

CRefObject::~CRefObject() { ASSERT(m_refCount == 0); }

void CRefObject::AddRef() { ++m_refCount; }

void CRefObject::Release() {
    ASSERT(m_refCount > 0);
    if (--m_refCount == 0) delete this;
}

HHandle HandleCreate(CRefObject* object, const char* typeName, uint32_t accessKey,
                     HandleCloseProc closeProc, HandleDuplicateProc duplicateProc) {
    ASSERT(object != nullptr);
    object->AddRef();
    HandleRec* rec = IHandle::pTakeRecord();
    rec->typeName = typeName;
    rec->accessKey = accessKey;
    rec->closeProc = closeProc;
    rec->duplicateProc = duplicateProc;
    rec->object = object;
    return rec;
}

CRefObject* HandleGet(HHandle handle, uint32_t accessKey) {
    if (!handle) return nullptr;
    ASSERT(handle->object != nullptr);
    if (handle->accessKey == 0 || handle->accessKey == accessKey) return handle->object;
    char message[128];
    std::snprintf(message, sizeof(message),
                  "accessKey (0x%x) != rec->accessKey (0x%x),  recObject (0x%x)",
                  static_cast<unsigned>(accessKey), static_cast<unsigned>(handle->accessKey),
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(handle->object)));
    EdAssertFailed(message, __FILE__, __LINE__);
}

void HandleClose(HHandle handle) {
    ASSERT(handle != nullptr);
    ASSERT(handle->object != nullptr);
    CRefObject* object = handle->object;
    HandleCloseProc closeProc = handle->closeProc;
    object->Release();
    handle->object = nullptr;
    handle->accessKey = HANDLE_KEY_FREE;
    if (closeProc) closeProc(handle);
    IHandle::pReturnRecord(handle);
}

void HandleCloseSafe(HHandle handle) {
    if (handle) HandleClose(handle);
}

HHandle HandleDuplicate(HHandle handle) {
    ASSERT(handle != nullptr);
    ASSERT(handle->object != nullptr);
    HHandle dup = HandleCreate(handle->object, handle->typeName, handle->accessKey,
                               handle->closeProc, handle->duplicateProc);
    if (handle->duplicateProc) handle->duplicateProc(handle, dup);
    return dup;
}

uint32_t HandlePageCount() {
    IHandle::State& state = IHandle::pState();
    std::lock_guard<IHandle::CLock> guard(state.lock);
    return state.pageCount;
}

uint32_t HandleLiveCount() {
    IHandle::State& state = IHandle::pState();
    std::lock_guard<IHandle::CLock> guard(state.lock);
    return state.liveCount;
}

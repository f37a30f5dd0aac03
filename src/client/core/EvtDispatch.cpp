/*
 * Keeps one handler list per event type and calls the handlers in descending priority, passing one
 * shared EvtDispatchInfo along until a handler sets the stop word. Each running dispatch marks its
 * place with a cursor node from its own stack, linked in among the handlers, so insertion and
 * removal must skip cursors and destruction must not free them.
 */
#include "client/core/EvtDispatch.h"

#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"

EvtHandlerLists::EvtHandlerLists() {
    for (List<EvtListener>& list : lists) list.SetLinkOffset(LIST_OFFSET(EvtListener, link));
}

EvtHandlerLists::~EvtHandlerLists() { EvtDestroyHandlers(this); }

// Handlers of equal priority stay in the order they were added: with 5, 3 and 1 present, a new 3
// goes before the 1.
void EvtHandlerInsert(EvtHandlerLists* lists, uint32_t type, EvtHandlerProc proc,
                      int32_t priority) {
    void* block = MemAlloc(sizeof(EvtListener), 0, "EvtDispatch", 70);
    auto* listener = new (block) EvtListener{0, proc, priority, {}};
    List<EvtListener>& list = lists->lists[type];
    // Before the first handler of lower priority, skipping dispatch cursors.
    for (EvtListener* at = list.Head(); at != nullptr; at = list.Next(at)) {
        if (at->cursor == 0 && at->priority < priority) {
            list.InsertBefore(listener, at);
            return;
        }
    }
    list.InsertTail(listener);
}

// Takes out the first match only, so a proc added twice needs two calls.
void EvtHandlerRemove(EvtHandlerLists* lists, uint32_t type, EvtHandlerProc proc) {
    List<EvtListener>& list = lists->lists[type];
    for (EvtListener* at = list.Head(); at != nullptr; at = list.Next(at)) {
        if (at->cursor == 0 && at->proc == proc) {
            at->~EvtListener();  // unlinks
            MemFree(at);
            return;
        }
    }
}

void EvtDispatch(EvtHandlerLists* lists, uint32_t mode, uint32_t type, uint32_t size,
                 const void* data, void* out) {
    ASSERTMSG(type < EVT_TYPES, "EvtDispatch: event type out of range");
    uint32_t stop = 0;
    EvtDispatchInfo info{mode, type, size, &stop, out};
    List<EvtListener>& list = lists->lists[type];
    EvtListener cursor{1, nullptr, 0, {}};
    list.InsertHead(&cursor);
    for (;;) {
        EvtListener* next = list.Next(&cursor);
        if (next == nullptr) break;
        // The cursor moves past the handler before the call, so the handler may remove and free
        // itself without the dispatch losing its place.
        list.InsertAfter(&cursor, next);
        if (next->cursor != 0) break;  // another dispatch's place: the outer one goes on from there
        next->proc(&info, data);
        if (stop != 0) break;
    }
    list.Unlink(&cursor);
}

void EvtDestroyHandlers(EvtHandlerLists* lists) {
    for (List<EvtListener>& list : lists->lists) {
        while (EvtListener* head = list.Head()) {
            if (head->cursor != 0) {
                list.Unlink(head);  // a cursor lives on its dispatcher's stack
                continue;
            }
            head->~EvtListener();
            MemFree(head);
        }
    }
}
